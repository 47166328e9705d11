// Shapefile import: shapes made by shapelib itself for the edge cases, and by GDAL's
// ogr2ogr, a writer of its own, for the coordinates.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <string>
#include <vector>

#include "base/list.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/element.h"
#include "model/io/exchange.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "tests/model/io/exchange_support.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

namespace {

class ShapefileTest : public ExchangeFileTest {
protected:
    // One file of shapes of one type, each shape given by its part starts and its points.
    struct Shape {
        std::vector<int> parts;
        std::vector<double> x, y;
    };
    std::string Write(const char* name, int type, const std::vector<Shape>& shapes)
    {
        const std::string path = dir + name;
        SHPHandle h = SHPCreate(path.c_str(), type);
        EXPECT_NE(h, nullptr);
        for (const Shape& s : shapes) {
            std::vector<double> z(s.x.size(), 7.0);
            SHPObject* o = SHPCreateObject(type, -1, static_cast<int>(s.parts.size()), s.parts.data(), nullptr,
                                           static_cast<int>(s.x.size()), s.x.data(), s.y.data(), z.data(), nullptr);
            SHPWriteObject(h, -1, o);
            SHPDestroyObject(o);
        }
        SHPClose(h);
        return path + ".shp";
    }
    int32_t Import(const std::string& path) { return ImportShapefile(Wide(path).c_str(), made); }
    std::string Kinds() const
    {
        std::string kinds;
        for (const ElementHeader* e : ListItems<const ElementHeader>(made))
            kinds += e->kind == KIND_SYMBOL ? 'S' : e->kind == KIND_CURVE ? 'C' : e->kind == KIND_SLAB ? 'L' : '?';
        return kinds;
    }
    static std::string Points(const PathRecord* p)
    {
        std::string out;
        char buffer[64];
        for (const PointNode* n : ListItems<const PointNode>(p->points)) {
            std::snprintf(buffer, sizeof buffer, "(%g %g %g)", n->position.x, n->position.y, n->position.z);
            out += buffer;
        }
        return out;
    }
    static const PathRecord* Outline(const void* slab)
    {
        return ListItemAs<PathRecord>(static_cast<const SlabRecord*>(slab)->contours->contours, 0);
    }
};

TEST_F(ShapefileTest, EachShapeTypeMakesItsElements)
{
    const Shape square{{0}, {0, 0, 1, 1, 0}, {0, 1, 1, 0, 0}};
    const Shape twoRings{{0, 5}, {0, 0, 4, 4, 0, 1, 2, 2, 1, 1}, {0, 4, 4, 0, 0, 1, 1, 2, 2, 1}};
    // A ring of two distinct corners (and a repeat) encloses nothing.
    const Shape sliver{{0}, {0, 1, 1, 0}, {0, 0, 0, 0}};
    struct Case {
        const char* name;
        int type;
        std::vector<Shape> shapes;
        const char* kinds;
    } cases[] = {
        {"points", SHPT_POINT, {{{}, {1}, {2}}, {{}, {3}, {4}}}, "SS"},
        {"arcs", SHPT_ARC, {{{0, 2}, {0, 1, 5, 6}, {0, 0, 1, 1}}}, "C"},
        {"polygons", SHPT_POLYGON, {square, twoRings, sliver}, "LLL"},
        {"pointz", SHPT_POINTZ, {{{}, {1}, {2}}}, ""},
        {"polygonz", SHPT_POLYGONZ, {square}, ""},
        {"multipoint", SHPT_MULTIPOINT, {{{}, {1, 2}, {1, 2}}}, ""},
    };
    for (const Case& c : cases) {
        ExchangeDestroyMade(made);
        ASSERT_EQ(Import(Write(c.name, c.type, c.shapes)), 1) << c.name;
        EXPECT_EQ(Kinds(), c.kinds) << c.name;
    }
    // The arc's two parts make one polyline of all four points, z 0 for a flat shape.
    Import(Write("arc", SHPT_ARC, {{{0, 2}, {0, 1, 5, 6}, {0, 0, 1, 1}}}));
    ASSERT_EQ(Kinds(), "C");
    EXPECT_EQ(Points(static_cast<CurveRecord*>(made->head->item)->path), "(0 0 0)(1 0 0)(5 1 0)(6 1 0)");
}

// Every shapefile ring repeats its first point; our contours hold each corner once.
TEST_F(ShapefileTest, RingsDropRepeatedPoints)
{
    ASSERT_EQ(Import(Write("ring", SHPT_POLYGON, {{{0}, {0, 0, 0, 2, 2, 0}, {0, 3, 3, 3, 0, 0}}})), 1);
    ASSERT_EQ(Kinds(), "L");
    const PathRecord* p = Outline(made->head->item);
    EXPECT_EQ(p->open, 0);
    EXPECT_EQ(Points(p), "(0 0 0)(0 3 0)(2 3 0)(2 0 0)");
}

TEST_F(ShapefileTest, AFileShapelibCannotOpenIsRefused)
{
    Spill(dir + "junk.shp", "not a shapefile");
    for (const std::string& path : {dir + "missing.shp", dir + "junk.shp", dir + std::string(300, 'a') + ".shp"}) {
        fake.prompts.clear();
        EXPECT_EQ(Import(path), 0);
        ASSERT_FALSE(fake.prompts.empty());
        EXPECT_EQ(fake.prompts.back().message, 17);
        EXPECT_EQ(made->count, 0u);
    }
}

// Points, a line and a polygon with a hole written by GDAL land where the site puts them.
TEST_F(ShapefileTest, ShapefilesWrittenByGdalImportToTheirCoordinates)
{
    g_document->currentUser->origin = Vec4{100, 200, 0, 1};
    const char* layers[][2] = {
        {"points", R"({"type":"FeatureCollection","features":[
            {"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1.5,2.25]}},
            {"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[-3,4]}}]})"},
        {"lines", R"({"type":"FeatureCollection","features":[
            {"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0],[10,0],[10,5]]}}]})"},
        {"polygons", R"({"type":"FeatureCollection","features":[
            {"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[
              [[0,0],[8,0],[8,6],[0,6],[0,0]],[[2,2],[2,4],[4,4],[4,2],[2,2]]]}}]})"},
    };
    std::string seen[3];
    for (int k = 0; k < 3; k++) {
        Spill(dir + layers[k][0] + ".geojson", layers[k][1]);
        int status = 0;
        const std::string log = RunCommand("ogr2ogr -f 'ESRI Shapefile' '" + dir + layers[k][0] + ".shp' '" + dir +
                                               layers[k][0] + ".geojson'",
                                           &status);
        ASSERT_EQ(status, 0) << "ogr2ogr (gdal-bin, .ci/deps.sh) must run: " << log;
        ExchangeDestroyMade(made);
        ASSERT_EQ(Import(dir + layers[k][0] + ".shp"), 1) << layers[k][0];
        seen[k] = Kinds() + ":";
        for (const void* e : ListItems<const void>(made)) {
            const ElementHeader* h = static_cast<const ElementHeader*>(e);
            if (h->kind == KIND_SYMBOL) {
                const Vec4& p = static_cast<const SymbolRecord*>(e)->position;
                seen[k] += "(" + std::to_string(p.x) + " " + std::to_string(p.y) + ")";
            } else if (h->kind == KIND_CURVE) {
                seen[k] += Points(static_cast<const CurveRecord*>(e)->path);
            } else {
                seen[k] += "[" + Points(Outline(e)) + "]";
            }
        }
    }
    EXPECT_EQ(seen[0], "SS:(101.500000 202.250000)(97.000000 204.000000)");
    EXPECT_EQ(seen[1], "C:(100 200 0)(110 200 0)(110 205 0)");
    // GDAL writes the outer ring clockwise and the hole counter-clockwise; the hole is a slab
    // of its own.
    EXPECT_EQ(seen[2], "LL:[(100 200 0)(100 206 0)(108 206 0)(108 200 0)][(102 202 0)(104 202 0)(104 204 0)(102 204 0)]");
}

}  // namespace
