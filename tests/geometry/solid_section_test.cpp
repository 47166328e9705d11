// The part of a closed solid on one side of a plane: face by face, and by the exact boolean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "base/random.h"
#include "bench/work_units.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "geometry/solid_section.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_families.h"
#include "tests/geometry/solid_checks.h"

namespace {

double Uniform(double lo, double hi) { return lo + (hi - lo) * RandomNext() / static_cast<double>(RANDOM_MAX); }

// The frame whose y is the distance from the plane through p of unit normal n (the side kept:
// y >= 0), x and z along the plane.
Matrix4 PlaneFrame(const Vec4& p, Vec4 n)
{
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = Vec4{n.x / l, n.y / l, n.z / l, 0};
    // Any direction across n, then the third.
    Vec4 u = std::fabs(n.z) < 0.9 ? Vec4{-n.y, n.x, 0, 0} : Vec4{0, -n.z, n.y, 0};
    const double lu = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    u = Vec4{u.x / lu, u.y / lu, u.z / lu, 0};
    const Vec4 w{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x, 0};
    Matrix4 m{};
    const Vec4 rows[3] = {u, n, w};
    for (int r = 0; r < 3; r++) {
        m.m[r] = rows[r].x, m.m[4 + r] = rows[r].y, m.m[8 + r] = rows[r].z;
        m.m[12 + r] = -(rows[r].x * p.x + rows[r].y * p.y + rows[r].z * p.z);
    }
    m.m[15] = 1;
    return m;
}

// Closed solids of curved and flat faces, none a prism, near the origin and far out; random
// planes through each, either way round: the exact boolean's two sides are closed and make
// the whole, and agree with the face-by-face cut's wherever that one is made. The cut of a
// solid that is no prism was once a box taken away in 3D, and kept more than the whole.
TEST(SolidSection, TheExactAndTheFaceByFaceCutsAgreeAndMakeTheWhole)
{
    const struct {
        const char* name;
        std::function<SolidRecord*()> make;
    } solids[] = {
        {"sphere", [] { return SolidCreateSphere(1.5, 24, 12); }},
        {"torus", [] { return SolidCreateTorus(2, 24, 0.5, 12); }},
        {"cone", [] { return SolidCreateCone(3, 1, 17); }},
        {"pointed arch", [] { return SolidCreatePointedArch(0.3, 1.2, 9); }},
        {"octahedron", [] { return SolidCreateOctahedron(1); }},
    };
    const int rounds = RandomRounds(12, 1);
    RandomSeed(8100);
    for (const auto& s : solids)
        for (const double far : {0.0, 1e6})
            for (int r = 0; r < rounds; r++) {
                SCOPED_TRACE(testing::Message() << s.name << " at " << far << ", round " << r);
                SolidRecord* solid = s.make();
                ASSERT_NE(solid, nullptr);
                SolidTranslate(solid, far, -far, 0);
                // Between two of its corners, or at one: the plane meets the solid.
                const uint32_t count = solid->vertices->count;
                const Vec4 c0 = static_cast<const PointNode*>(ListItemAt(solid->vertices, RandomNext() % count))->position;
                const Vec4 c1 = static_cast<const PointNode*>(ListItemAt(solid->vertices, RandomNext() % count))->position;
                const double t = r % 3 ? Uniform(0, 1) : 0.0;
                const Vec4 p = Vec4Make(c0.x + t * (c1.x - c0.x), c0.y + t * (c1.y - c0.y), c0.z + t * (c1.z - c0.z));
                const Vec4 n{Uniform(-1, 1), Uniform(-1, 1), r % 2 ? 0.0 : Uniform(-1, 1), 0};
                const double whole = SolidVolume(solid);
                double sum = 0;
                for (const double turn : {1.0, -1.0}) {
                    const Matrix4 frame = PlaneFrame(p, Vec4{turn * n.x, turn * n.y, turn * n.z, 0});
                    SolidRecord *exact = nullptr, *faces = nullptr;
                    if (SolidSectionKeepExact(solid, frame, nullptr, &exact) != SOLID_SECTION_MADE) {
                        // Only a plane that touches the solid leaves nothing on one side.
                        double front = -1e300;
                        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
                            Vec4 q = v->position;
                            Vec4Transform(&q, &frame);
                            front = std::fmax(front, q.y);
                        }
                        EXPECT_LE(front, 1e-9 * (1 + far));
                        continue;
                    }
                    const double kept = SolidVolume(exact);
                    // A sliver by a corner the plane grazes may round to no volume.
                    if (kept > 1e-12 * (1 + far)) {
                        EXPECT_TRUE(SolidIsClosed(exact, true));
                    }
                    EXPECT_GE(kept, -1e-12);
                    EXPECT_LE(kept, whole + 1e-12 * (1 + far));
                    sum += kept;
                    if (SolidSectionKeep(solid, frame, 1e-10 * (1 + far), nullptr, &faces) == SOLID_SECTION_MADE) {
                        EXPECT_TRUE(SolidIsClosed(faces, true));
                        EXPECT_NEAR(SolidVolume(faces), kept, 1e-9 * (1 + far * 1e-6));
                    }
                    SolidDestroy(&exact);
                    SolidDestroy(&faces);
                }
                EXPECT_NEAR(sum, whole, 1e-12 * (1 + far));
                SolidDestroy(&solid);
            }
}

// Told to stop at each eighth of the `charged` units of a whole cut, `cut` stops within a few
// batches of it and keeps nothing.
void ExpectStopsAtEachEighth(uint64_t charged, const std::function<SolidSectionOutcome(WorkMeter*, SolidRecord**)>& cut)
{
    for (int k = 1; k < 8; k++) {
        const uint64_t at = charged * k / 8;
        SCOPED_TRACE(at);
        StoppingWork work(at);
        WorkMeter meter;
        SolidRecord* kept = nullptr;
        EXPECT_EQ(cut(&meter, &kept), SOLID_SECTION_STOPPED);
        EXPECT_EQ(kept, nullptr);
        EXPECT_LT(StoppingWork::Units(), at + 4 * kWorkMeterBatch);
    }
}

// The exact boolean runs whole: its work is charged ahead, a batch at a time, so a stop told
// anywhere before it begins is heard there, nothing is kept, and no one charge is large.
TEST(SolidSection, TheExactCutIsChargedAheadAndStopsBeforeItBegins)
{
    SolidRecord* sphere = SolidCreateSphere(1, 48, 24);
    ASSERT_NE(sphere, nullptr);
    const Matrix4 frame = PlaneFrame(Vec4Make(0.1, 0, 0), Vec4{1, 0.2, 0.1, 0});
    uint64_t charged = 0;
    {
        StoppingWork work(UINT64_MAX);
        WorkMeter meter;
        SolidRecord* kept = nullptr;
        ASSERT_EQ(SolidSectionKeepExact(sphere, frame, &meter, &kept), SOLID_SECTION_MADE);
        meter.Flush();
        charged = StoppingWork::Units();
        EXPECT_GE(charged, 100 * static_cast<uint64_t>(sphere->faces->count));
        EXPECT_LE(StoppingWork::Largest(), 4 * kWorkMeterBatch);
        SolidDestroy(&kept);
    }
    ExpectStopsAtEachEighth(charged, [&](WorkMeter* meter, SolidRecord** kept) {
        return SolidSectionKeepExact(sphere, frame, meter, kept);
    });
    SolidDestroy(&sphere);
}

// A slab of many more points than one sorted run: the sorts of its points and edges are
// merged a pass at a time, charged. Either way round the plane, the face-by-face cut is made
// and checked, and the two sides make the whole; told to stop anywhere, it stops within a few
// batches and keeps nothing; freeing it is charged a unit a face and a vertex, whatever the
// meter says.
TEST(SolidSection, ABigSolidIsCutAndCheckedByChargedSortsAndFreedCharged)
{
    // A slab of many slits.
    RegionRecord* region = RegionCreate();
    const double g = 40;
    for (const std::vector<Vec4>& c : SlabFamilySlits(2000).contours)
        ListAppend(region->contours, PathCreateClosed(c.data(), static_cast<uint32_t>(c.size())));
    SolidRecord* slab = SolidExtrude(region, 1, 1, 0);
    RegionDestroy(&region);
    ASSERT_NE(slab, nullptr);
    ASSERT_GT(slab->vertices->count, 3 * 4096u);
    // Across the holes, askew.
    const Vec4 p = Vec4Make(g / 2.0 + 0.1, g / 2.0, 0.5);
    const Vec4 n{1, 0, 0, 0};
    // Turned right-handed, as an elevation's frame is: the face-by-face cut makes it.
    const auto rightHanded = [](Matrix4 m) {
        for (int k = 0; k < 16; k += 4) m.m[k] = -m.m[k];
        return m;
    };
    const Matrix4 frame = rightHanded(PlaneFrame(p, n));
    double sum = 0;
    uint64_t charged = 0;
    for (const double turn : {1.0, -1.0}) {
        const Matrix4 side = rightHanded(PlaneFrame(p, Vec4{turn * n.x, turn * n.y, turn * n.z, 0}));
        StoppingWork work(UINT64_MAX);
        WorkMeter meter;
        SolidRecord* kept = nullptr;
        ASSERT_EQ(SolidSectionKeep(slab, side, 1e-10, &meter, &kept), SOLID_SECTION_MADE);
        EXPECT_EQ(SolidSectionCheck(kept, side, 1e-10, &meter), SOLID_SECTION_MADE);
        meter.Flush();
        if (turn > 0) charged = StoppingWork::Units();
        sum += SolidVolume(kept);
        SolidDestroy(&kept);
    }
    EXPECT_NEAR(sum, SolidVolume(slab), 1e-9 * g * g);
    // As the section does: a part whose check was stopped is not kept.
    ExpectStopsAtEachEighth(charged, [&](WorkMeter* meter, SolidRecord** kept) {
        SolidSectionOutcome outcome = SolidSectionKeep(slab, frame, 1e-10, meter, kept);
        if (outcome == SOLID_SECTION_MADE) outcome = SolidSectionCheck(*kept, frame, 1e-10, meter);
        if (outcome == SOLID_SECTION_STOPPED) SolidDestroy(kept);
        return outcome;
    });
    const uint64_t items = slab->faces->count + slab->vertices->count;
    for (const uint64_t stopAt : {uint64_t{1}, UINT64_MAX}) {
        SolidRecord* copy = SolidCopy(slab);
        ASSERT_NE(copy, nullptr);
        StoppingWork work(stopAt);
        WorkMeter meter;
        SolidDestroyCharged(&copy, &meter);
        meter.Flush();
        EXPECT_EQ(copy, nullptr);
        if (stopAt == UINT64_MAX) EXPECT_EQ(StoppingWork::Units(), items);
    }
    SolidDestroy(&slab);
}

}  // namespace

namespace {

// Random boxes lying against a random plane on either side of it, one face in it (put off it
// by the roundings of turning the box into place), near the origin and far out: in front, the
// cut keeps the box whole, closed; behind, it keeps nothing and says so, never that the cut
// could not be made. A solid touching the plane was once cut, refused by the check and told
// uncut to the user.
TEST(SolidSection, ABoxTouchingThePlaneIsKeptWholeInFrontAndNothingBehind)
{
    RandomSeed(8300);
    for (int r = 0; r < RandomRounds(200, 20); r++) {
        const double far = r % 2 ? std::pow(10.0, Uniform(3, 7)) : 0.0;
        const Vec4 p = Vec4Make(far + Uniform(-50, 50), -far + Uniform(-50, 50), Uniform(-1, 1));
        const Vec4 n{Uniform(-1, 1), Uniform(-1, 1), r % 3 ? 0.0 : Uniform(-1, 1), 0};
        Matrix4 frame = PlaneFrame(p, n);
        // Turned, not mirrored, so that the box stays the right way out.
        for (int k : {2, 6, 10, 14}) frame.m[k] = -frame.m[k];
        Matrix4 toWorld;
        Mat4Invert(&toWorld, &frame);
        const bool front = r % 4 < 2;
        const double w = Uniform(0.1, 5), h = Uniform(0.01, 3), d = Uniform(0.1, 5);
        SCOPED_TRACE(testing::Message() << "round " << r << (front ? ", in front" : ", behind") << " at " << far);
        SolidRecord* box = SolidCreateBox(w, h, d, 0.0);
        ASSERT_NE(box, nullptr);
        SolidTranslate(box, Uniform(-5, 5), front ? 0.0 : -h, Uniform(-5, 5));
        SolidTransform(box, &toWorld);
        double magnitude = std::max({std::fabs(frame.m[12]), std::fabs(frame.m[13]), std::fabs(frame.m[14])});
        for (const PointNode* v : ListItems<PointNode>(box->vertices))
            magnitude = std::max({magnitude, std::fabs(v->position.x), std::fabs(v->position.y), std::fabs(v->position.z)});
        SolidRecord* kept = nullptr;
        const SolidSectionOutcome outcome = SolidSectionKeep(box, frame, CoordinateResolution(magnitude), nullptr, &kept);
        if (front) {
            ASSERT_EQ(outcome, SOLID_SECTION_MADE);
            EXPECT_TRUE(SolidIsClosed(kept, true));
            EXPECT_NEAR(SolidVolume(kept), SolidVolume(box), 1e-12 * (1 + far));
        } else {
            EXPECT_EQ(outcome, SOLID_SECTION_NONE_KEPT);
            EXPECT_EQ(kept, nullptr);
        }
        SolidDestroy(&kept);
        SolidDestroy(&box);
    }
}

}  // namespace
