// Times the subtraction of one sphere from another with the manifold-3d package, on the
// same sphere meshes as bench/solid_boolean.cpp. Arguments: n (points around), m
// (divisions from pole to pole), the second sphere's offset x y z, and the repeats.
// Prints the fastest time in milliseconds.
import Module from 'manifold-3d';

const [n, m, dx, dy, dz, repeats] = process.argv.slice(2).map(Number);
const wasm = await Module();
wasm.setup();

function sphere(cx, cy, cz) {
  const p = [cx, cy, cz + 1];
  for (let i = 1; i < m; i++)
    for (let k = 0; k < n; k++) {
      const phi = (i * Math.PI) / m, theta = (k * 2 * Math.PI) / n;
      p.push(cx + Math.sin(phi) * Math.cos(theta), cy + Math.sin(phi) * Math.sin(theta), cz + Math.cos(phi));
    }
  p.push(cx, cy, cz - 1);
  const south = p.length / 3 - 1;
  const ring = (i, k) => 1 + i * n + (k % n);
  const t = [];
  for (let k = 0; k < n; k++) t.push(0, ring(0, k), ring(0, k + 1));
  for (let i = 0; i + 2 < m; i++)
    for (let k = 0; k < n; k++) {
      t.push(ring(i, k), ring(i + 1, k), ring(i + 1, k + 1));
      t.push(ring(i, k), ring(i + 1, k + 1), ring(i, k + 1));
    }
  for (let k = 0; k < n; k++) t.push(south, ring(m - 2, k + 1), ring(m - 2, k));
  const mesh = new wasm.Mesh({ numProp: 3, vertProperties: new Float32Array(p), triVerts: new Uint32Array(t) });
  return new wasm.Manifold(mesh);
}

const a = sphere(0, 0, 0);
const b = sphere(dx, dy, dz);
let best = Infinity;
let triangles = 0;
for (let r = 0; r < repeats; r++) {
  const start = process.hrtime.bigint();
  const result = a.subtract(b);
  triangles = result.getMesh().numTri;
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  result.delete();
  best = Math.min(best, ms);
}
console.log(`${best} ${triangles}`);
