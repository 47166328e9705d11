// Opens an IFC file with web-ifc and prints: products (building element proxies), IFCFACE
// entities, meshes streamed and triangles of their geometry.
const fs = require('fs');
const WebIFC = require('web-ifc');

(async () => {
    const api = new WebIFC.IfcAPI();
    await api.Init();
    const model = api.OpenModel(new Uint8Array(fs.readFileSync(process.argv[2])));
    const proxies = api.GetLineIDsWithType(model, WebIFC.IFCBUILDINGELEMENTPROXY).size();
    const faces = api.GetLineIDsWithType(model, WebIFC.IFCFACE).size();
    let meshes = 0, triangles = 0;
    api.StreamAllMeshes(model, (mesh) => {
        meshes++;
        for (let k = 0; k < mesh.geometries.size(); k++) {
            const geometry = api.GetGeometry(model, mesh.geometries.get(k).geometryExpressID);
            triangles += geometry.GetIndexDataSize() / 3;
            geometry.delete();
        }
    });
    api.CloseModel(model);
    console.log(`${proxies} ${faces} ${meshes} ${triangles}`);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
