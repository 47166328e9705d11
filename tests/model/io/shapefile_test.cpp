// Shapefile import: shapes made by shapelib itself for the edge cases, and by GDAL's
// ogr2ogr, a writer of its own, for the coordinates.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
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
        // The second ring of twoRings is a hole of the first: one slab holds both.
        {"polygons", SHPT_POLYGON, {square, twoRings, sliver}, "LL"},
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

// Every shapefile ring repeats its first point; our contours hold each corner once, and run
// counter-clockwise as every contour does in memory (the file's outer rings are clockwise).
TEST_F(ShapefileTest, RingsDropRepeatedPoints)
{
    ASSERT_EQ(Import(Write("ring", SHPT_POLYGON, {{{0}, {0, 0, 0, 2, 2, 0}, {0, 3, 3, 3, 0, 0}}})), 1);
    ASSERT_EQ(Kinds(), "L");
    const PathRecord* p = Outline(made->head->item);
    EXPECT_EQ(p->open, 0);
    EXPECT_EQ(Points(p), "(2 0 0)(2 3 0)(0 3 0)(0 0 0)");
}

// A floor of 15 x 9 m with a stair hole of 2 x 4 m is one slab of 127 m², not a slab of
// 135 m² and another of 8 m². A multipolygon gives each outer ring followed by its holes.
TEST_F(ShapefileTest, HolesAreContoursOfTheirOuterRing)
{
    // Rings as the shapefile wants them: outer clockwise, holes counter-clockwise.
    const auto cw = [](double x0, double y0, double x1, double y1) {
        return std::vector<std::vector<double>>{{x0, x0, x1, x1, x0}, {y0, y1, y1, y0, y0}};
    };
    const auto ccw = [](double x0, double y0, double x1, double y1) {
        return std::vector<std::vector<double>>{{x0, x1, x1, x0, x0}, {y0, y0, y1, y1, y0}};
    };
    const auto shape = [](std::vector<std::vector<std::vector<double>>> rings) {
        Shape s;
        for (const auto& r : rings) {
            s.parts.push_back(static_cast<int>(s.x.size()));
            s.x.insert(s.x.end(), r[0].begin(), r[0].end());
            s.y.insert(s.y.end(), r[1].begin(), r[1].end());
        }
        return s;
    };
    const struct {
        const char* name;
        Shape shape;
        std::vector<size_t> contours;  // of each slab
        std::vector<double> areas;     // net, of each slab
    } cases[] = {
        {"floor with a stair hole", shape({cw(0, 0, 15, 9), ccw(3, 3, 5, 7)}), {2}, {127}},
        {"two holes", shape({cw(0, 0, 15, 9), ccw(3, 3, 5, 7), ccw(8, 1, 9, 2)}), {3}, {126}},
        {"multipolygon", shape({cw(0, 0, 10, 10), ccw(1, 1, 2, 2), cw(20, 0, 30, 10), ccw(21, 1, 23, 2)}), {2, 2}, {99, 98}},
        // Holes listed after both outlines still find the outline that holds them.
        {"holes after their outlines", shape({cw(0, 0, 10, 10), cw(20, 0, 30, 10), ccw(1, 1, 2, 2), ccw(21, 1, 23, 2)}),
         {2, 2}, {99, 98}},
        // The format does not order the rings: a hole may come before its outline.
        {"a hole before its outline", shape({ccw(4, 4, 6, 6), cw(0, 0, 10, 10)}), {2}, {96}},
        {"holes before their outlines", shape({ccw(21, 1, 23, 2), ccw(1, 1, 2, 2), cw(0, 0, 10, 10), cw(20, 0, 30, 10)}),
         {2, 2}, {99, 98}},
        {"a hole between two outlines, in the second",
         shape({cw(0, 0, 10, 10), ccw(21, 1, 23, 2), cw(20, 0, 30, 10)}), {1, 2}, {100, 98}},
        // A writer that ignores the ring order: a counter-clockwise ring in no outline is one.
        {"counter-clockwise rings only", shape({ccw(0, 0, 10, 10), ccw(20, 0, 30, 10)}), {1, 1}, {100, 100}},
        {"a hole in no outline", shape({cw(0, 0, 10, 10), ccw(50, 50, 52, 52)}), {1, 1}, {100, 4}},
        {"an island in a hole", shape({cw(0, 0, 10, 10), ccw(2, 2, 8, 8), cw(4, 4, 6, 6)}), {2, 1}, {64, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeDestroyMade(made);
        ASSERT_EQ(Import(Write("holes", SHPT_POLYGON, {c.shape})), 1);
        ASSERT_EQ(made->count, c.contours.size());
        for (size_t i = 0; i < c.contours.size(); i++) {
            const SlabRecord* slab = ListItemAs<SlabRecord>(made, static_cast<uint32_t>(i));
            EXPECT_EQ(slab->contours->contours->count, c.contours[i]) << i;
            EXPECT_NEAR(SlabNetArea(slab), c.areas[i], 1e-9) << i;
        }
    }
}

// GDAL reads the rings of a polygon in any order as one area: the slabs made of a file whose
// holes come before their outlines enclose what GDAL measures.
TEST_F(ShapefileTest, HolesBeforeTheirOutlinesEncloseWhatGdalReads)
{
    // A 10 x 10 m square with a 2 x 2 m hole, the hole listed first; then two squares whose
    // holes both come first.
    const std::vector<Shape> shapes = {
        {{0, 5}, {4, 6, 6, 4, 4, 0, 0, 10, 10, 0}, {4, 4, 6, 6, 4, 0, 10, 10, 0, 0}},
        {{0, 5, 10, 15},
         {1, 2, 2, 1, 1, 21, 23, 23, 21, 21, 0, 0, 10, 10, 0, 20, 20, 30, 30, 20},
         {1, 1, 2, 2, 1, 1, 1, 2, 2, 1, 0, 10, 10, 0, 0, 0, 10, 10, 0, 0}},
    };
    const std::string path = Write("firsthole", SHPT_POLYGON, shapes);
    int status = 0;
    const std::string log =
        RunCommand("ogrinfo -q -geom=NO '" + path + "' -sql 'SELECT OGR_GEOM_AREA FROM firsthole'", &status);
    ASSERT_EQ(status, 0) << "ogrinfo (gdal-bin, .ci/deps.sh) must run: " << log;
    std::vector<double> gdal;
    for (size_t at = log.find("OGR_GEOM_AREA (Real) = "); at != std::string::npos;
         at = log.find("OGR_GEOM_AREA (Real) = ", at + 1))
        gdal.push_back(std::stod(log.substr(at + 23)));
    ASSERT_EQ(gdal, (std::vector<double>{96, 197})) << log;

    ASSERT_EQ(Import(path), 1);
    ASSERT_EQ(Kinds(), "LLL");
    std::vector<double> ours;
    for (const SlabRecord* slab : ListItems<const SlabRecord>(made)) ours.push_back(SlabNetArea(slab));
    EXPECT_NEAR(ours[0], gdal[0], 1e-9);
    EXPECT_NEAR(ours[1] + ours[2], gdal[1], 1e-9);
    EXPECT_NEAR(ours[1], 99, 1e-9);
    EXPECT_NEAR(ours[2], 98, 1e-9);
}

// A vertex of an imported shape that is not finite or lies beyond the extent refuses the whole
// file, naming its record; a file that imports nothing says so.
TEST_F(ShapefileTest, BadCoordinatesRefuseTheFileNamingTheRecord)
{
    const Shape square{{0}, {0, 0, 1, 1, 0}, {0, 1, 1, 0, 0}};
    const struct {
        const char* name;
        int type;
        std::vector<Shape> shapes;
        int32_t result;
        const char* prompt;
    } cases[] = {
        {"nan point", SHPT_POINT, {{{}, {1}, {2}}, {{}, {NAN}, {4}}}, 0, "1251 2"},
        {"infinite arc", SHPT_ARC, {{{0}, {0, INFINITY}, {0, 0}}}, 0, "1251 1"},
        {"polygon beyond the extent", SHPT_POLYGON, {square, square, {{0}, {0, 0, 2e8, 0}, {0, 1, 1, 0}}}, 0, "1251 3"},
        {"at the extent", SHPT_POINT, {{{}, {1e8}, {-1e8}}}, 1, "none"},
        // Shapes that are not imported refuse nothing.
        {"nan in a multipoint", SHPT_MULTIPOINT, {{{}, {NAN, 2}, {1, 2}}}, 1, "1250 "},
        {"no shape", SHPT_POINT, {}, 1, "1250 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeDestroyMade(made);
        fake.prompts.clear();
        EXPECT_EQ(Import(Write(c.name, c.type, c.shapes)), c.result);
        if (!c.result) {
            EXPECT_EQ(made->count, 0u);
        }
        EXPECT_EQ(fake.prompts.empty() ? "none" : std::to_string(fake.prompts.back().message) + " " + fake.prompts.back().text,
                  c.prompt);
    }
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
                for (const PathRecord* c : ListItems<const PathRecord>(static_cast<const SlabRecord*>(e)->contours->contours))
                    seen[k] += "[" + Points(c) + "]";
            }
        }
    }
    EXPECT_EQ(seen[0], "SS:(101.500000 202.250000)(97.000000 204.000000)");
    EXPECT_EQ(seen[1], "C:(100 200 0)(110 200 0)(110 205 0)");
    // GDAL writes the outer ring clockwise and the hole counter-clockwise: one slab, its
    // outline and then its hole, both counter-clockwise.
    EXPECT_EQ(seen[2], "L:[(108 200 0)(108 206 0)(100 206 0)(100 200 0)][(102 202 0)(104 202 0)(104 204 0)(102 204 0)]");
}

}  // namespace
