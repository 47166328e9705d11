#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "base/list.h"
#include "views/facade_overlays.h"
#include "views/facade_scene.h"

#include "tests/support/scene_builders.h"
#include "tests/support/star_work.h"

namespace {

// A facade line along +x: its normal, the direction the viewer looks, is +y.
const Vec4 kNormal = Vec4Make(0, 1, 0, 0);
const Vec4 kNoOffset = Vec4Make(0, 0, 0, 0);

// The profile (in the x-z plane, counter-clockwise seen from -y) extruded from y = 0 to
// y = 1; the caps are fans from the first point.
SolidRecord* Extrude(const std::vector<std::pair<double, double>>& profile)
{
    SolidRecord* s = SolidCreate();
    std::vector<PointNode*> front, back;
    for (const auto& p : profile) {
        Vec4 f = Vec4Make(p.first, 0, p.second), b = Vec4Make(p.first, 1, p.second);
        front.push_back(SolidAddVertex(s, &f, 0));
        back.push_back(SolidAddVertex(s, &b, 0));
    }
    const size_t n = profile.size();
    for (size_t i = 1; i + 1 < n; ++i) {
        SolidAddFace(s, front[0], front[i], front[i + 1]);
        SolidAddFace(s, back[0], back[i + 1], back[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        SolidAddFace(s, front[i], back[j], front[j]);
        SolidAddFace(s, front[i], back[i], back[j]);
    }
    return s;
}

double TotalLength(const std::vector<FacadeSegment>& segments)
{
    double sum = 0.0;
    for (const FacadeSegment& s : segments) sum += Vec4Distance(&s.from, &s.to);
    return sum;
}

void ExpectScratchCleared(const SolidRecord* solid)
{
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        EXPECT_EQ(v->mark, -1);
        EXPECT_EQ(v->neighbours->count, 0u);
    }
}

TEST(FacadeEdges, OutlinesOfTheFacesTowardTheViewer)
{
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> profile;
        size_t segments;
        double length;
    } cases[] = {
        // Only the front face faces the viewer; the sides are edge-on, its diagonal is flat.
        {"cube", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, 4.0},
        // The L's outline, none of the fan's inner diagonals.
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 6, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolidRecord* solid = Extrude(c.profile);
        // Marks left over from other users of the scratch fields must not matter.
        for (PointNode* v : ListItems<PointNode>(solid->vertices)) v->mark = 7;
        const std::vector<FacadeSegment> segments = FacadeEdgeSegments(solid, kNormal, kNoOffset);
        EXPECT_EQ(segments.size(), c.segments);
        EXPECT_NEAR(TotalLength(segments), c.length, 1e-12);
        for (const FacadeSegment& s : segments) {
            EXPECT_EQ(s.from.y, 0.0);  // all on the front, none from the hidden back
            EXPECT_EQ(s.to.y, 0.0);
        }
        ExpectScratchCleared(solid);
        // Looking the other way, the back face's outline shows instead.
        const std::vector<FacadeSegment> back = FacadeEdgeSegments(solid, Vec4Make(0, -1, 0, 0), kNoOffset);
        ASSERT_EQ(back.size(), c.segments);
        EXPECT_EQ(back[0].from.y, 1.0);
        ExpectScratchCleared(solid);
        SolidDestroy(&solid);
    }
}

// The edges as the view's own description tells them, step by step: link each face's
// corners one by one, then for every pair scan the face list for the faces that share it.
std::vector<FacadeSegment> ScannedSegments(SolidRecord* solid, const Vec4& normal)
{
    std::vector<FacadeSegment> segments;
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        ListClear(v->neighbours);
        v->mark = -1;
    }
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        PointNode* c[3] = {f->a, f->b, f->c};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j) PointNodeAddNeighbour(c[i], c[j]);
        const bool facing = !(Vec4AngleBetween(&normal, &f->normal) < FACADE_FACING_ANGLE);
        for (PointNode* p : c) p->mark = facing ? 0 : (p->mark != 0 ? 1 : 0);
    }
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        if (v->mark != 0) continue;
        for (PointNode* w : ListItems<PointNode>(v->neighbours)) {
            if (w->mark != 0) continue;
            const FaceRecord* found[2] = {};
            int count = 0;
            for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
                const bool hasV = f->a == v || f->b == v || f->c == v, hasW = f->a == w || f->b == w || f->c == w;
                if (hasV && hasW) found[count++] = f;
                if (count == 2) break;
            }
            if (count == 1 || (count == 2 && std::fabs(Vec4AngleBetween(&found[0]->normal, &found[1]->normal)) >
                                                 FACADE_CREASE_ANGLE))
                segments.push_back({v->position, w->position});
        }
        v->mark = 1;
    }
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        ListClear(v->neighbours);
        v->mark = -1;
    }
    return segments;
}

TEST(FacadeEdges, TheSameEdgesInTheSameOrderAsTheScanOfTheFaces)
{
    const struct {
        const char* name;
        SolidRecord* solid;
    } cases[] = {
        {"star of 12 holes", SceneStarSlab(12)},
        {"L", Extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})},
        {"sphere", SolidCreateSphere(1, 12, 6)},
    };
    const Vec4 normals[] = {kNormal, Vec4Make(0, -1, 0, 0), Vec4Make(1, 0, 0, 0), Vec4Make(0.6, 0.8, 0, 0),
                            Vec4Make(0, 0, -1, 0)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.solid, nullptr);
        for (const Vec4& n : normals) {
            const std::vector<FacadeSegment> expected = ScannedSegments(c.solid, n);
            const std::vector<FacadeSegment> got = FacadeEdgeSegments(c.solid, n, kNoOffset);
            ASSERT_EQ(got.size(), expected.size());
            EXPECT_FALSE(got.empty());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(Vec4Compare(&got[i].from, &expected[i].from), 0) << i;
                EXPECT_EQ(Vec4Compare(&got[i].to, &expected[i].to), 0) << i;
            }
            ExpectScratchCleared(c.solid);
        }
        SolidRecord* solid = c.solid;
        SolidDestroy(&solid);
    }
}

// A peer's star of holes stays in the document and is drawn at every repaint: the edges of
// twice the holes cost about twice the work, however many faces share the middle point.
TEST(FacadeEdges, AStarOfHolesCostsInProportionToItsFaces)
{
    EXPECT_TRUE(StarWorkGrowsWithTheFaces(1000, [](SolidRecord* star) {
        WorkMeter meter;
        EXPECT_FALSE(FacadeEdgeSegments(star, kNormal, kNoOffset, &meter).empty());
    }));
}

::testing::AssertionResult SameSegments(const std::vector<FacadeSegment>& a, const std::vector<FacadeSegment>& b)
{
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " segments against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (Vec4Compare(&a[i].from, &b[i].from) != 0 || Vec4Compare(&a[i].to, &b[i].to) != 0)
            return ::testing::AssertionFailure() << "segment " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Solids are edited in place, through functions and by hand: whatever changes the edges,
// the kept ones are found again and match a fresh search; a repaint of nothing changed
// finds nothing again.
TEST(FacadeEdges, KeptEdgesFollowEveryEditOfTheSolid)
{
    const std::vector<std::pair<double, double>> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const Vec4 offset = FacadeEdgeOffset(kNormal, 2.0);
    const struct {
        const char* name;
        void (*edit)(SolidRecord*, Vec4* normal, Vec4* offset);
    } cases[] = {
        {"moved", [](SolidRecord* s, Vec4*, Vec4*) { SolidTranslate(s, 0.5, 0, 0.25); }},
        {"rotated", [](SolidRecord* s, Vec4*, Vec4*) { SolidRotate(s, 0, 0, 0.3); }},
        {"scaled", [](SolidRecord* s, Vec4*, Vec4*) { SolidScale(s, 2, 1, 1); }},
        {"a vertex set by hand",
         [](SolidRecord* s, Vec4*, Vec4*) { static_cast<PointNode*>(ListItemAt(s->vertices, 0))->position.z -= 0.5; }},
        // The faces toward the viewer turned away, their corners where they were.
        {"normals alone",
         [](SolidRecord* s, Vec4*, Vec4*) {
             for (FaceRecord* f : ListItems<FaceRecord>(s->faces))
                 if (f->normal.y < -0.5) f->normal.y = 1.0;
         }},
        {"a face taken out", [](SolidRecord* s, Vec4*, Vec4*) { ListRemoveAt(s->faces, 0); }},
        {"faces in another order", [](SolidRecord* s, Vec4*, Vec4*) { ListReverse(s->faces); }},
        // As the section cuts a solid: emptied and filled again, the freed records' places
        // free for the new ones.
        {"emptied and refilled",
         [](SolidRecord* s, Vec4*, Vec4*) {
             ListClear(s->faces);
             ListClear(s->vertices);
             SolidRecord* cut = Extrude({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
             std::swap(s->faces, cut->faces);
             std::swap(s->vertices, cut->vertices);
             SolidDestroy(&cut);
         }},
        {"emptied", [](SolidRecord* s, Vec4*, Vec4*) { ListClear(s->faces); }},
        {"another normal", [](SolidRecord*, Vec4* n, Vec4*) { *n = Vec4Make(0.6, 0.8, 0, 0); }},
        {"another offset", [](SolidRecord*, Vec4*, Vec4* o) { *o = FacadeEdgeOffset(kNormal, 4.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolidRecord* solid = Extrude(ell);
        FacadeEdgeCache cache;
        Vec4 n = kNormal, o = offset;
        const std::vector<FacadeSegment> before = cache.Segments(solid, n, o);
        EXPECT_TRUE(SameSegments(cache.Segments(solid, n, o), before));
        EXPECT_EQ(cache.Found(), 1u);
        c.edit(solid, &n, &o);
        const std::vector<FacadeSegment> fresh = FacadeEdgeSegments(solid, n, o);
        EXPECT_FALSE(SameSegments(fresh, before));
        EXPECT_TRUE(SameSegments(cache.Segments(solid, n, o), fresh));
        EXPECT_EQ(cache.Found(), 2u);
        SolidDestroy(&solid);
    }
}

// A solid deleted and another made where it was: the kept edges of the first are not the
// second's, and a sweep forgets the solids a repaint did not draw.
TEST(FacadeEdges, KeptEdgesOfADeletedSolidAreForgotten)
{
    FacadeEdgeCache cache;
    SolidRecord* first = Extrude({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const std::vector<FacadeSegment> square = cache.Segments(first, kNormal, kNoOffset);
    cache.Sweep();
    SolidDestroy(&first);
    SolidRecord* second = Extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(SameSegments(cache.Segments(second, kNormal, kNoOffset), FacadeEdgeSegments(second, kNormal, kNoOffset)));
    EXPECT_FALSE(SameSegments(cache.Segments(second, kNormal, kNoOffset), square));
    SolidDestroy(&second);
    cache.Sweep();
    cache.Sweep();
    // Nothing kept: a solid at any place is searched afresh.
    SolidRecord* third = Extrude({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const size_t found = cache.Found();
    cache.Segments(third, kNormal, kNoOffset);
    EXPECT_EQ(cache.Found(), found + 1);
    SolidDestroy(&third);
}

// What the cache keeps of a solid is about its size: a box's four edges seen from the front,
// kept in room for 64, took 4 KB a box, 400 MB for a project of 100,000 walls.
TEST(FacadeEdges, KeptEdgesTakeAboutWhatTheSolidHas)
{
    std::vector<SolidRecord*> boxes;
    for (int i = 0; i < 1000; ++i) boxes.push_back(SolidCreateBox(4, 0.2, 3, 0));
    const size_t before = mallinfo2().uordblks;
    {
        FacadeEdgeCache cache;
        for (SolidRecord* box : boxes) ASSERT_EQ(cache.Segments(box, kNormal, kNoOffset).size(), 4u);
        const size_t kept = mallinfo2().uordblks - before;
        EXPECT_LT(kept, 1000 * size_t{2048}) << kept / 1000 << " bytes a box";
    }
    for (SolidRecord* box : boxes) SolidDestroy(&box);
}

namespace {

// Stops the work once `stopAt` units are charged.
uint64_t s_charged = 0, s_stopAt = 0;
bool StopAtUnit(uint64_t units) { return (s_charged += units) >= s_stopAt; }

}  // namespace

// A preparation stopped at any point keeps nothing half found: the solid is drawn without its
// edges, its scratch cleared, until a preparation finds them as a fresh search does; past the
// stop the edges already kept stay. One whole finds them at once, and the paint keeps them.
TEST(FacadeEdges, AStoppedPreparationHoldsTheSolidUntilAPreparationFindsItsEdges)
{
    SolidRecord* star = SceneStarSlab(300);
    ASSERT_NE(star, nullptr);
    SolidRecord* kept = Extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    const std::vector<FacadeSegment> fresh = FacadeEdgeSegments(star, kNormal, kNoOffset);
    s_charged = 0;
    s_stopAt = UINT64_MAX;
    {
        const WorkSeam outer = WorkSeamInstall(StopAtUnit);
        WorkMeter meter;
        FacadeEdgeSegments(star, kNormal, kNoOffset, &meter);
        WorkSeamRestore(outer);
    }
    const uint64_t finding = s_charged;
    ASSERT_GT(finding, 4 * kWorkMeterBatch);
    for (uint64_t stopAt : {uint64_t{1}, finding / 2, finding - 2 * kWorkMeterBatch}) {
        SCOPED_TRACE(stopAt);
        FacadeEdgeCache cache;
        const size_t keptFound = cache.Segments(kept, kNormal, kNoOffset).size();
        s_charged = 0;
        s_stopAt = stopAt;
        const WorkSeam outer = WorkSeamInstall(StopAtUnit);
        WorkMeter meter;
        EXPECT_FALSE(cache.Prepare(star, kNormal, kNoOffset, &meter));
        EXPECT_TRUE(cache.Prepare(kept, kNormal, kNoOffset, &meter)) << "the kept edges were dropped";
        WorkSeamRestore(outer);
        ExpectScratchCleared(star);
        EXPECT_EQ(cache.Held(), 1u);
        const size_t found = cache.Found();
        EXPECT_TRUE(cache.Segments(star, kNormal, kNoOffset).empty());
        EXPECT_EQ(cache.Segments(kept, kNormal, kNoOffset).size(), keptFound);
        EXPECT_EQ(cache.Found(), found) << "the paint found what the stop left";

        WorkMeter again;
        EXPECT_TRUE(cache.Prepare(star, kNormal, kNoOffset, &again));
        EXPECT_EQ(cache.Held(), 0u);
        EXPECT_TRUE(SameSegments(cache.Segments(star, kNormal, kNoOffset), fresh));
        EXPECT_EQ(cache.Found(), found + 1);
    }
    // A held solid whose lists change size is no longer the one held: the paint finds it.
    FacadeEdgeCache cache;
    cache.Hold(kept);
    ListRemoveAt(kept->faces, 0);
    EXPECT_TRUE(SameSegments(cache.Segments(kept, kNormal, kNoOffset), FacadeEdgeSegments(kept, kNormal, kNoOffset)));
    EXPECT_EQ(cache.Held(), 0u);
    SolidDestroy(&star);
    SolidDestroy(&kept);
}

namespace {

// A sheet of n x n squares seen from the front, folded along every row: a crease between each
// two rows, so that its edges are about n * n segments, and its tables many times a batch.
SolidRecord* FoldedSheet(int n)
{
    SolidRecord* s = SolidCreate();
    std::vector<PointNode*> at;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            // Added as the builders do, with no search for a vertex already there.
            PointNode* p = PointNodeCreate();
            p->position = Vec4Make(i, 0.5 * (j % 2), j);
            ListAppend(s->vertices, p);
            at.push_back(p);
        }
    const auto v = [&](int i, int j) { return at[static_cast<size_t>(j) * (n + 1) + i]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            ListAppend(s->faces, FaceCreate(s, v(i, j), v(i + 1, j), v(i + 1, j + 1)));
            ListAppend(s->faces, FaceCreate(s, v(i, j), v(i + 1, j + 1), v(i, j + 1)));
        }
    return s;
}

// The pages this thread touched for the first time, so far.
long FirstTouches()
{
    rusage used{};
    getrusage(RUSAGE_THREAD, &used);
    return used.ru_minflt;
}

// The most pages touched for the first time between two charges, and how many charges.
long s_touchedAt = 0, s_mostTouched = 0;
uint64_t s_calls = 0, s_stopAtCall = 0;
bool MeasureTouches(uint64_t)
{
    const long now = FirstTouches();
    s_mostTouched = std::max(s_mostTouched, now - s_touchedAt);
    s_touchedAt = now;
    ++s_calls;
    return false;
}
bool StopAtCall(uint64_t) { return ++s_calls >= s_stopAtCall; }

}  // namespace

// The finding of a big solid's edges in the user's build reads Escape by the work it charges:
// no table is filled or copied whole between two charges. Fresh pages are what such a fill
// costs most (its first touch): a table of a slab's corner links filled in one go held Escape
// off for half a second. Large blocks are taken fresh from the system, so that every first
// touch counts.
TEST(FacadeEdges, NoTableIsFilledWholeBetweenTwoCharges)
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    SolidRecord* sheet = FoldedSheet(300);
    const std::vector<FacadeSegment> fresh = FacadeEdgeSegments(sheet, kNormal, kNoOffset);
    ASSERT_GT(fresh.size(), 80000u);
    FacadeEdgeCache cache;
    s_calls = 0;
    s_mostTouched = 0;
    const WorkSeam outer = WorkSeamInstall(MeasureTouches);
    s_touchedAt = FirstTouches();
    WorkMeter meter;
    EXPECT_TRUE(cache.Prepare(sheet, kNormal, kNoOffset, &meter));
    WorkSeamRestore(outer);
    EXPECT_TRUE(SameSegments(cache.Segments(sheet, kNormal, kNoOffset), fresh));
    ASSERT_GT(s_calls, 1000u);
    // A batch is 64 KB, 16 pages: a megabyte is several batches of every table at once.
    EXPECT_LE(s_mostTouched, 256) << "pages touched between two charges";
    SolidDestroy(&sheet);
}

// Stopped at any of its charges, the filling and copying of the tables included, a
// preparation leaves the sheet held and drawn without edges, its scratch cleared; the next
// preparation finds what a fresh search finds.
TEST(FacadeEdges, APreparationStoppedAtAnyChargeHoldsTheSolid)
{
    SolidRecord* sheet = FoldedSheet(60);
    const std::vector<FacadeSegment> fresh = FacadeEdgeSegments(sheet, kNormal, kNoOffset);
    ASSERT_GT(fresh.size(), 3000u);
    s_calls = 0;
    s_stopAtCall = UINT64_MAX;
    {
        const WorkSeam outer = WorkSeamInstall(StopAtCall);
        WorkMeter meter;
        FacadeEdgeCache cache;
        EXPECT_TRUE(cache.Prepare(sheet, kNormal, kNoOffset, &meter));
        WorkSeamRestore(outer);
    }
    const uint64_t calls = s_calls;
    ASSERT_GT(calls, 50u);
    for (uint64_t stopAt = 1; stopAt <= calls; ++stopAt) {
        SCOPED_TRACE(stopAt);
        FacadeEdgeCache cache;
        s_calls = 0;
        s_stopAtCall = stopAt;
        const WorkSeam outer = WorkSeamInstall(StopAtCall);
        WorkMeter meter;
        const bool whole = cache.Prepare(sheet, kNormal, kNoOffset, &meter);
        WorkSeamRestore(outer);
        ExpectScratchCleared(sheet);
        if (whole) {
            // Stopped once the edges were found: kept, whatever the meter says then.
            EXPECT_TRUE(SameSegments(cache.Segments(sheet, kNormal, kNoOffset), fresh));
            continue;
        }
        EXPECT_EQ(cache.Held(), 1u);
        const size_t found = cache.Found();
        EXPECT_TRUE(cache.Segments(sheet, kNormal, kNoOffset).empty());
        EXPECT_EQ(cache.Found(), found) << "the paint found what the stop left";
        WorkMeter again;
        EXPECT_TRUE(cache.Prepare(sheet, kNormal, kNoOffset, &again));
        EXPECT_EQ(cache.Held(), 0u);
        EXPECT_TRUE(SameSegments(cache.Segments(sheet, kNormal, kNoOffset), fresh));
    }
    SolidDestroy(&sheet);
}

// A face's corner outside the solid's vertex list still draws its edges: moved, they move.
TEST(FacadeEdges, KeptEdgesFollowACornerOutsideTheVertexList)
{
    SolidRecord* s = SolidCreate();
    Vec4 p[2] = {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0)};
    PointNode* a = SolidAddVertex(s, &p[0], 0);
    PointNode* b = SolidAddVertex(s, &p[1], 0);
    PointNode* outside = PointNodeCreate();
    outside->position = Vec4Make(0, 0, 1);
    ListAppend(s->faces, FaceCreate(s, a, b, outside));
    FacadeEdgeCache cache;
    const std::vector<FacadeSegment> before = cache.Segments(s, kNormal, kNoOffset);
    outside->position.z = 2;
    FaceRecord* face = static_cast<FaceRecord*>(ListItemAt(s->faces, 0));
    const Vec4 normal = face->normal;
    const std::vector<FacadeSegment> fresh = FacadeEdgeSegments(s, kNormal, kNoOffset);
    ASSERT_EQ(Vec4Compare(&face->normal, &normal), 0);
    EXPECT_FALSE(SameSegments(fresh, before));
    EXPECT_TRUE(SameSegments(cache.Segments(s, kNormal, kNoOffset), fresh));
    SolidDestroy(&s);
    PointNodeDestroy(&outside);
}

TEST(FacadeEdges, EdgesMoveTowardTheViewer)
{
    SolidRecord* cube = SolidCreateBox(1, 1, 1, 0);
    const Vec4 offset = FacadeEdgeOffset(kNormal, 2.0);
    EXPECT_DOUBLE_EQ(offset.y, -0.0005);
    for (const FacadeSegment& s : FacadeEdgeSegments(cube, kNormal, offset)) {
        EXPECT_DOUBLE_EQ(s.from.y, -0.0005);
        EXPECT_DOUBLE_EQ(s.to.y, -0.0005);
    }
    const Vec4 none = FacadeEdgeOffset(kNormal, 0.0);  // a degenerate view matrix
    EXPECT_EQ(none.y, 0.0);
    SolidDestroy(&cube);
}

TEST(FacadeEdges, CreasesAboveTheThresholdAndOpenBorders)
{
    // Two triangles of an open mesh folded along their common edge (x = 0) by an angle.
    const struct {
        double fold;
        size_t segments;
    } cases[] = {{0.0, 4}, {0.01, 4}, {0.03, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fold);
        SolidRecord* s = SolidCreate();
        Vec4 p[4] = {Vec4Make(0, 0, 0), Vec4Make(0, 0, 1), Vec4Make(-1, 0, 0),
                     Vec4Make(std::cos(c.fold), -std::sin(c.fold), 0)};
        PointNode* v[4];
        for (int i = 0; i < 4; ++i) v[i] = SolidAddVertex(s, &p[i], 0);
        ASSERT_NE(SolidAddFace(s, v[0], v[1], v[2]), nullptr);
        ASSERT_NE(SolidAddFace(s, v[0], v[3], v[1]), nullptr);
        EXPECT_EQ(FacadeEdgeSegments(s, kNormal, kNoOffset).size(), c.segments);
        ExpectScratchCleared(s);
        SolidDestroy(&s);
    }
}

TEST(FacadeEdges, EmptySolidsDrawNothing)
{
    SolidRecord* empty = SolidCreate();
    EXPECT_TRUE(FacadeEdgeSegments(empty, kNormal, kNoOffset).empty());
    EXPECT_TRUE(FacadeEdgeSegments(nullptr, kNormal, kNoOffset).empty());
    SolidDestroy(&empty);
}

TEST(FacadeEdges, SectionFacesLieInTheFacadePlane)
{
    SolidRecord* cube = SolidCreateBox(1, 1, 1, 0);
    const struct {
        double planeY;
        int32_t expected;
    } cases[] = {{0.0, 2}, {1.0, 2}, {0.5, 0}, {1e-9, 0}, {5e-11, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planeY);
        int32_t count = 0;
        for (FaceRecord* f : ListItems<FaceRecord>(cube->faces))
            count += FacadeIsSectionFace(f, kNormal, Vec4Make(3, c.planeY, 0));
        EXPECT_EQ(count, c.expected);
    }
    SolidDestroy(&cube);
}

TEST(FacadeEdges, WheelPansAlongTheLineOrUpAndDown)
{
    // The visible corners of a facade along the plan's y axis: 10 m along y, 6 m high.
    const Vec4 c1 = Vec4Make(3, 0, 0), c2 = Vec4Make(3, 10, 6);
    const struct {
        int32_t ctrl, shift, rotation;
        double y, z;
    } cases[] = {{1, 0, 120, -1.0, 0.0}, {1, 0, -120, 1.0, 0.0}, {0, 1, 120, 0.0, 0.6},
                 {0, 1, -120, 0.0, -0.6}, {1, 1, 120, -1.0, 0.6}, {0, 0, 120, 0.0, 0.0}};
    for (const auto& c : cases) {
        const Vec4 v = FacadeWheelPan(c1, c2, c.ctrl, c.shift, c.rotation);
        EXPECT_EQ(v.x, 0.0);
        EXPECT_DOUBLE_EQ(v.y, c.y);
        EXPECT_DOUBLE_EQ(v.z, c.z);
    }
}

TEST(FacadeOverlays, HeightGridLabels)
{
    const struct {
        int32_t k;
        double step, originZ;
        int32_t decimals;
        const char* label;
    } cases[] = {
        {1, 1.0, 0.0, 2, "1.00"},  {-1, 1.0, 0.0, 2, "-1.00"}, {0, 1.0, 0.0, 2, "0.00"},
        {0, 1.0, 1.5, 2, "-1.50"}, {2, 1.0, 1.5, 2, "0.50"},   {1, 1.0, 0.0, 0, "1"},
        {3, 0.1, 0.0, 2, "0.30"},  {1, 0.3, 0.3, 2, "0.00"},   {-7, 0.25, 0.0, 1, "-1.8"},
    };
    for (const auto& c : cases) EXPECT_EQ(FacadeGridLabel(c.k, c.step, c.originZ, c.decimals), c.label) << c.k;
}

TEST(FacadeOverlays, HeightGridLines)
{
    EXPECT_TRUE(FacadeGridLines(100, 19.0, 200).empty());  // one metre 19 pixels high: no grid
    EXPECT_TRUE(FacadeGridLines(100, NAN, 200).empty());
    const std::vector<FacadeGridLine> lines = FacadeGridLines(100, 20.0, 200);
    ASSERT_EQ(lines.size(), 9u);  // 20 .. 180
    EXPECT_EQ(lines[0].k, 0);
    for (const FacadeGridLine& l : lines) EXPECT_DOUBLE_EQ(l.y, 100 + 20.0 * l.k);
    // Far steps keep their exact place: no error piles up over many lines.
    const std::vector<FacadeGridLine> fine = FacadeGridLines(0.0, 20.3, 100000);
    EXPECT_EQ(fine.back().y, 20.3 * fine.back().k);
    EXPECT_EQ(fine.size(), 4927u);
}

TEST(FacadeOverlays, BearingsOfTheFacadeNormal)
{
    const struct {
        Vec4 a, b;
        double degrees;
    } cases[] = {
        {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), 0.0},    // normal +y: north
        {Vec4Make(0, 0, 0), Vec4Make(0, 1, 0), 270.0},  // normal -x: west
        {Vec4Make(0, 0, 0), Vec4Make(-1, 0, 0), 180.0},
        {Vec4Make(0, 0, 0), Vec4Make(0, -1, 0), 90.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(FacadeNormalBearing(c.a, c.b) * 180.0 / M_PI, c.degrees, 1e-9);
    EXPECT_EQ(FacadeBearingLabel(M_PI / 2), "<90.00\u00b0>");
}

TEST(FacadeOverlays, SunMarkersWrapAroundNorth)
{
    SpaData row[SUN_TABLE_COLUMNS] = {};
    for (SpaData& s : row) {
        s.zenith = 50;
        s.azimuth = 180;
    }
    row[12].sunrise = 6.4;
    row[12].sunset = 18.7;
    row[9].azimuth = 359;
    const struct {
        double bearing;
        int32_t record;
    } cases[] = {{5, 9}, {355, 9}, {349.5, 9}, {9.5, -1}, {180, 19}};
    for (const auto& c : cases) EXPECT_EQ(FacadeSunMarkerRecord(row, c.bearing), c.record) << c.bearing;
    EXPECT_NEAR(FacadeCircularDifference(5, 359), 6.0, 1e-12);

    row[15].zenith = 95;  // below the horizon
    row[15].azimuth = 359;
    row[9].zenith = -1;
    EXPECT_EQ(FacadeSunMarkerRecord(row, 5), -1);

    // A polar day carries no times: no hour range, and no record outside the row.
    row[12].sunrise = SOLAR_NO_EVENT;
    row[12].sunset = SOLAR_NO_EVENT;
    EXPECT_EQ(FacadeSunMarkerRecord(row, 180), -1);
    // A sunset after 23:00 reaches the sunrise record, no further.
    row[12].sunrise = 1.0;
    row[12].sunset = 23.5;
    row[24].azimuth = 90;
    EXPECT_EQ(FacadeSunMarkerRecord(row, 90), 24);
    EXPECT_EQ(FacadeSunMarkerLabel(0), "21/1");
    EXPECT_EQ(FacadeSunMarkerLabel(11), "21/12");
}

TEST(FacadeOverlays, FloorMarkersFollowTheGrid)
{
    EXPECT_DOUBLE_EQ(FacadeFloorMarkerY(100, 3.0, 1.0, 20.0), 160.0);
    EXPECT_DOUBLE_EQ(FacadeFloorMarkerY(100, 3.0, 0.0, 20.0), 100.0);  // no step: at the origin
}

}  // namespace
