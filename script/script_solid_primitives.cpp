// The primitives that build script solids: each reads its optional operands from the
// front (the first operand of another type ends the reading and the defaults stand),
// builds the mesh, marks it a script solid and appends it to the document's solid list.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/work_prices.h"
#include "geometry/csg_node.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "script/script_account.h"
#include "script/script_primitive_args.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_walk.h"

int32_t ScriptCountsFit(std::initializer_list<double> counts, double multiplied)
{
    std::vector<int64_t> truncated;
    truncated.reserve(counts.size());
    for (double c : counts) truncated.push_back(ScriptTruncate(c));
    // A size past what an int32 holds is past the limits as well.
    int64_t size = ScriptTruncate(multiplied);
    if (SolidCountsFit(truncated.data(), truncated.size(), size)) return 1;
    ReportInterpreterMessage(SCRIPT_COUNT_NOTE, nullptr);
    return 0;
}

// The primitives of this family, named by the primitives' table.
namespace script_solids {

// A count the builders take unsigned: a negative one is none rather than billions.
uint32_t Count(double v) { return static_cast<uint32_t>(std::max(0, ScriptTruncate(v))); }

// The one-element list of the new solid's number, its place in the solid list from 1.
ScriptCell* Appended(SolidRecord* s)
{
    // Numbered after the maquette's solids, as when nothing waited for the end of the script.
    ScriptModelWorkNow();
    // A builder gives null for parameters it refuses, and when memory runs out (the
    // evaluator clears errno before each primitive); a unit box fails for memory only.
    if (!s && errno != ENOMEM) s = SolidCreateBox(1, 1, 1, 0);
    if (!s) {
        ScriptOutOfMemory();
        return g_scriptEmptyList;
    }
    if (!g_document || !g_document->solids || !ScriptChargeSolid(s)) {
        SolidDestroy(&s);
        return g_scriptEmptyList;
    }
    s->originFlags = SOLID_ORIGIN_PROCEDURE;
    const int32_t n = ScriptSolidAppend(s);
    return n ? ScriptCons(ScriptMakeNumber(n), g_scriptEmptyList) : g_scriptEmptyList;
}

void AppendPoint(PathRecord* path, const Vec4& p)
{
    PointNode* node = PointNodeCreate();
    if (!node) return;
    node->position = p;
    ListAppend(path->points, node);
}

// A closed path of a list's numbers in pairs; non-numbers are skipped, with an unpaired
// number before them. *stopped when the walk stopped (a circular list, the work).
PathRecord* PairsContour(ScriptCell* list, bool* stopped)
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    path->open = 0;
    bool half = false;
    double x = 0;
    *stopped = !ScriptWalkList(list, [&](ScriptCell* c) {
        if (c->type != SCRIPT_NUMBER) {
            half = false;
        } else if (!half) {
            x = c->number;
            half = true;
        } else {
            if (!ScriptVisitItems(1)) return false;
            AppendPoint(path, Vec4{x, c->number, 0, 1});
            half = false;
        }
        return true;
    });
    if (*stopped) PathDestroy(&path);
    return path;
}

// A closed path of a list of lists of numbers read three at a time.
PathRecord* TriplesContour(ScriptCell* list, bool* stopped)
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    path->open = 0;
    std::vector<ScriptCell*> points;
    *stopped = !ScriptWalkElements(list, &points);
    for (size_t p = 0; !*stopped && p < points.size(); ++p) {
        std::vector<ScriptCell*> cells;
        *stopped = !ScriptWalkElements(points[p], &cells);
        if (!*stopped && !ScriptVisitItems(cells.size() / 3)) *stopped = true;
        for (size_t i = 0; !*stopped && i + 2 < cells.size();) {
            if (cells[i]->type == SCRIPT_NUMBER && cells[i + 1]->type == SCRIPT_NUMBER &&
                cells[i + 2]->type == SCRIPT_NUMBER) {
                AppendPoint(path, Vec4{cells[i]->number, cells[i + 1]->number, cells[i + 2]->number, 1});
                i += 3;
            } else {
                ++i;
            }
        }
    }
    if (*stopped) PathDestroy(&path);
    return path;
}

// The kept contours of the list operands, counter-clockwise, in *kept (null when none is
// kept). False, with *kept null, when the work stopped: a circular list, a contour past the
// count limit, the account.
bool Contours(ScriptCell* a, PathRecord* (*read)(ScriptCell*, bool*), RegionRecord** kept)
{
    *kept = nullptr;
    RegionRecord* region = RegionCreate();
    if (!region) return true;
    for (; ScriptIsPair(a); a = a->pair.cdr) {
        if (a->pair.car->type != SCRIPT_PAIR) continue;
        bool stopped = false;
        PathRecord* path = read(a->pair.car, &stopped);
        // The count limit and the charge of the pairs of edges the check compares both come
        // before the check, which takes time in the square of the points.
        const uint64_t n = path ? path->points->count : 0;
        if (!stopped && n >= 3 && !ScriptCountsFit({}, double(RegionPointCount(region) + n) * SOLID_SQUARE_COST_WEIGHT))
            stopped = true;
        if (stopped || (n >= 3 && !ScriptWork(PATH_EDGE_PAIR_WORK * PathEdgePairs(n)))) {
            PathDestroy(&path);
            RegionDestroy(&region);
            return false;
        }
        if (!path || n < 3 || PathSelfIntersects(path)) {
            PathDestroy(&path);
            continue;
        }
        if (PathSignedArea(path) < 0) ListReverse(path->points);
        ListAppend(region->contours, path);
    }
    if (region->contours->count == 0) RegionDestroy(&region);
    *kept = region;
    return true;
}

ScriptCell* PrimCube(ScriptCell* a)
{
    double v[1] = {1};
    ScriptReadOptional(a, v, 1);
    return Appended(SolidCreateBox(v[0], v[0], v[0], 0));
}

ScriptCell* PrimBox(ScriptCell* a)
{
    double v[4] = {1, 1, 1, 0};
    ScriptReadOptional(a, v, 4);
    return Appended(SolidCreateBox(v[0], v[1], v[2], v[3]));
}

ScriptCell* PrimCone(ScriptCell* a)
{
    double v[3] = {1, 0.5, 3};
    ScriptReadOptional(a, v, 3);
    if (!ScriptCountsFit({v[2]})) return g_scriptEmptyList;
    return Appended(SolidCreateCone(v[0], v[1], Count(v[2])));
}

ScriptCell* PrimPointedArch(ScriptCell* a)
{
    double v[3] = {1, 0.01, 3};
    ScriptReadOptional(a, v, 3);
    if (!ScriptCountsFit({v[2]})) return g_scriptEmptyList;
    return Appended(SolidCreatePointedArch(v[0], v[1], Count(v[2])));
}

ScriptCell* PrimCylinder(ScriptCell* a)
{
    if (ScriptIsPair(a) && a->pair.car->type == SCRIPT_PAIR) {
        Vec4 p[2] = {{0, 0, 0, 1}, {0, 0, 1, 1}};
        size_t read = 0;
        double v[2] = {0.01, 3};
        ScriptReadOptional(ScriptReadPoints(a, p, 2, &read), v, 2);
        if (!ScriptCountsFit({v[1]})) return g_scriptEmptyList;
        return Appended(SolidCreateCylinderBetween(&p[0], &p[1], v[0], Count(v[1])));
    }
    double v[3] = {1, 0.01, 3};
    ScriptReadOptional(a, v, 3);
    if (!ScriptCountsFit({v[2]})) return g_scriptEmptyList;
    return Appended(SolidCreateCylinder(v[0], v[1], Count(v[2])));
}

ScriptCell* PrimOctahedron(ScriptCell* a)
{
    double v[1] = {1};
    ScriptReadOptional(a, v, 1);
    return Appended(SolidCreateOctahedron(v[0]));
}

ScriptCell* PrimPrism(ScriptCell* a)
{
    if (ScriptIsPair(a) && a->pair.car->type == SCRIPT_PAIR) {
        Vec4 p[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0.5, 1, 0, 1}};
        size_t read = 0;
        double v[1] = {0.01};
        ScriptReadOptional(ScriptReadPoints(a, p, 3, &read), v, 1);
        return Appended(SolidCreatePrismFromPoints(&p[0], &p[1], &p[2], v[0]));
    }
    double v[4] = {1, 1, 1, 0};
    ScriptReadOptional(a, v, 4);
    return Appended(SolidCreatePrism(v[0], v[1], v[2], v[3]));
}

ScriptCell* PrimSphere(ScriptCell* a)
{
    double v[2] = {1, 16};
    ScriptReadOptional(a, v, 2);
    if (!ScriptCountsFit({v[1], v[1]})) return g_scriptEmptyList;
    return Appended(SolidCreateSphere(v[0], Count(v[1]), Count(v[1])));
}

ScriptCell* PrimTetrahedron(ScriptCell* a)
{
    double v[1] = {1};
    ScriptReadOptional(a, v, 1);
    return Appended(SolidCreateTetrahedron(v[0]));
}

ScriptCell* PrimTorus(ScriptCell* a)
{
    double v[4] = {1, 32, 0.5, 16};
    ScriptReadOptional(a, v, 4);
    if (!ScriptCountsFit({v[1], v[3]})) return g_scriptEmptyList;
    return Appended(SolidCreateTorus(v[0], Count(v[1]), v[2], Count(v[3])));
}

ScriptCell* PrimTube(ScriptCell* a)
{
    double v[4] = {1, 0.5, 0.1, 16};
    ScriptReadOptional(a, v, 4);
    if (!ScriptCountsFit({v[3]})) return g_scriptEmptyList;
    return Appended(SolidCreateTube(v[0], v[1], v[2], Count(v[3])));
}

ScriptCell* PrimVault(ScriptCell* a)
{
    double v[4] = {1, 0.1, 1.5, 16};
    ScriptReadOptional(a, v, 4);
    if (!ScriptCountsFit({v[3]})) return g_scriptEmptyList;
    return Appended(SolidCreateVault(v[0], v[1], v[2], Count(v[3])));
}

ScriptCell* PrimDome(ScriptCell* a)
{
    double v[3] = {1, 0.1, 16};
    ScriptReadOptional(a, v, 3);
    // Two spheres are built to be cut into the shell.
    if (!ScriptCountsFit({v[2], v[2]}, 2)) return g_scriptEmptyList;
    return Appended(SolidCreateDome(v[0], v[1], Count(v[2]), Count(v[2])));
}

ScriptCell* PrimArrow(ScriptCell* a)
{
    double v[4] = {1, 0.1, 1, 45};
    ScriptReadOptional(a, v, 4);
    return Appended(SolidCreateArrow(v[0], v[1], v[2], v[3]));
}

ScriptCell* PrimExtrusion(ScriptCell* a)
{
    double v[2] = {0.01, 1};
    RegionRecord* region = nullptr;
    if (!Contours(ScriptReadOptional(a, v, 2), PairsContour, &region)) return g_scriptEmptyList;
    if (!region) return Appended(SolidCreateBox(2, 1, 0.1, 0));
    // The smoothed outline is capped by cutting it into ears.
    if (!ScriptCountsFit({v[1]}, RegionPointCount(region) * double(SOLID_SQUARE_COST_WEIGHT))) {
        RegionDestroy(&region);
        return g_scriptEmptyList;
    }
    RegionRecord* smoothed = RegionSmooth(region, ScriptTruncate(v[1]));
    RegionDestroy(&region);
    SolidRecord* s = smoothed ? SolidExtrude(smoothed, 1, v[0], 0) : nullptr;
    RegionDestroy(&smoothed);
    return Appended(s ? s : SolidCreateBox(2, 1, 0.1, 0));
}

ScriptCell* PrimRevolution(ScriptCell* a)
{
    double v[2] = {32, 1};
    ScriptCell* rest = ScriptReadOptional(a, v, 2);
    bool stopped = false;
    PathRecord* profile =
        ScriptIsPair(rest) && rest->pair.car->type == SCRIPT_PAIR ? PairsContour(rest->pair.car, &stopped) : PathCreate();
    if (stopped) return g_scriptEmptyList;
    if (profile) profile->open = 0;
    if (profile && !ScriptCountsFit({v[0], v[1]}, profile->points->count)) {
        PathDestroy(&profile);
        return g_scriptEmptyList;
    }
    SolidRecord* s = profile ? SolidCreateRevolution(profile, Count(v[0]), ScriptTruncate(v[1])) : nullptr;
    PathDestroy(&profile);
    return Appended(s ? s : SolidCreateBox(2, 1, 0.1, 0));
}

ScriptCell* PrimLoft(ScriptCell* a)
{
    double v[2] = {1, 1};
    RegionRecord* region = nullptr;
    if (!Contours(ScriptReadOptional(a, v, 2), TriplesContour, &region)) return g_scriptEmptyList;
    SolidRecord* s = nullptr;
    if (region && !ScriptCountsFit({v[0], v[1]}, RegionPointCount(region) * double(SOLID_SQUARE_COST_WEIGHT))) {
        RegionDestroy(&region);
        return g_scriptEmptyList;
    }
    if (region) {
        RegionRecord* smoothed = RegionSmooth(region, ScriptTruncate(v[1]));
        if (smoothed) {
            RegionDestroy(&region);
            region = smoothed;
        }
        RegionRecord* lofted = RegionInterpolateContours(region, ScriptTruncate(v[0]));
        if (lofted) {
            RegionDestroy(&region);
            region = lofted;
        }
        s = SolidCreateLoft(region);
        RegionDestroy(&region);
    }
    return Appended(s ? s : SolidCreateBox(1, 1, 1, 0));
}

ScriptCell* PrimShell(ScriptCell* a)
{
    Vec4 p[9] = {{0, 0, 0, 1},  {5, 0, 5, 1},  {10, 0, 0, 1},  {0, 5, 0, 1},  {5, 5, 5, 1},
                 {10, 5, 0, 1}, {0, 10, 0, 1}, {5, 10, 5, 1}, {10, 10, 0, 1}};
    size_t read = 0;
    double v[3] = {1, 1, 0.01};
    if (ScriptIsPair(a) && a->pair.car->type == SCRIPT_PAIR)
        ScriptReadOptional(ScriptReadPoints(a, p, 9, &read), v, 3);
    bool three = read == 9;
    if (!ScriptCountsFit({v[0], v[1]}, SOLID_SHELL_VERTICES_PER_CELL)) return g_scriptEmptyList;
    return Appended(SolidCreateShell(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], three ? &p[6] : nullptr,
                                     three ? &p[7] : nullptr, three ? &p[8] : nullptr, ScriptTruncate(v[0]),
                                     ScriptTruncate(v[1]), v[2]));
}

ScriptCell* PrimTerrain(ScriptCell* a)
{
    double v[3] = {10, 10, 0.01};
    ScriptCell* rest = ScriptReadOptional(a, v, 3);
    if (!ScriptCountsFit({v[0], v[1]}, SOLID_SHELL_VERTICES_PER_CELL)) return g_scriptEmptyList;
    RegionRecord* region = RegionCreate();
    PathRecord* path = PathCreate();
    if (!region || !path) {
        RegionDestroy(&region);
        PathDestroy(&path);
        return Appended(nullptr);
    }
    path->open = 1;
    ScriptCell* list = ScriptIsPair(rest) ? rest->pair.car : g_scriptEmptyList;
    bool ended = false;
    const bool walked = ScriptWalkList(list, [&](ScriptCell* item) {
        if (ended || item->type != SCRIPT_PAIR) return true;
        double xyz[3];
        if (!ScriptReadNumbers(item, xyz, 3)) {
            ended = true;
            return true;
        }
        if (!ScriptVisitItems(1)) return false;
        AppendPoint(path, Vec4{xyz[0], xyz[1], xyz[2], 1});
        return true;
    });
    ListAppend(region->contours, path);
    if (!walked) {
        RegionDestroy(&region);
        return g_scriptEmptyList;
    }
    SolidRecord* s = SolidCreateTerrain(region, ScriptTruncate(v[0]), ScriptTruncate(v[1]), v[2]);
    RegionDestroy(&region);
    return Appended(s);
}

// The node stays in the document's list until the document goes: charged as a record kept.
ScriptCell* PrimQuadric(ScriptCell*)
{
    CsgNode* node = g_document && g_document->csgTrees && ScriptChargeRecord(sizeof(CsgNode)) ? CsgNodeCreate() : nullptr;
    if (node && !ListAppend(g_document->csgTrees, node)) CsgNodeDestroy(&node);
    return ScriptMakeNumber(0);
}

}  // namespace script_solids

