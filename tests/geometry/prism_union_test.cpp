// A box less prisms across it, through the subtraction of many cuts (the way a wall loses its
// openings), where a cut's outline reaches the box's faces.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_fixtures.h"

namespace {

// The outline of a solid's corners seen across y, in (x less x0, z).
PlanarOutline HullAcross(const SolidRecord* solid, double x0)
{
    PlanarOutline points;
    for (const PointNode* v : ListItems<PointNode>(solid->vertices)) points.push_back({v->position.x - x0, v->position.z});
    return PlanarHull(points);
}

double Perimeter(const PlanarOutline& p)
{
    double length = 0.0;
    for (size_t i = 0; i < p.size(); i++)
        length += std::hypot(p[(i + 1) % p.size()][0] - p[i][0], p[(i + 1) % p.size()][1] - p[i][1]);
    return length;
}

// A box 4 by 0.25 by 3 less an arch 1.5 wide and 2.1 high stood up across it by a quarter turn
// (whose cosine leaves the arch's foot a rounding above where it was put), a metre along and at
// a sill's height, near the origin and two kilometres out. An arch on the floor is a door: the
// box keeps no face across its threshold, and loses its bottom there. A sill of a millimetre
// stays, out there as well, where the boolean's tolerance is 2 mm: what is near the floor is so
// by the box's size, not by its distance from the origin.
TEST(PrismSubtract, ACutReachingTheBasesFaceWithinItsToleranceIsCutToIt)
{
    const double length = 4.0, thickness = 0.25, height = 3.0, width = 1.5;
    const struct {
        double sill, place;
    } cases[] = {{0.0, 0.0}, {0.0, 2000.0}, {1e-3, 0.0}, {1e-3, 2000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sill " << c.sill << ", at " << c.place);
        SolidPtr box(SolidCreateBox(length, thickness, height, 0.0));
        SolidTranslate(box.get(), c.place, c.place, 0.0);
        const double whole = SolidArea(box.get());
        SolidPtr arch(SolidCreateArchOpening(width, 2.1, thickness, 32));
        SolidRotate(arch.get(), PI / 2.0, 0.0, 0.0);
        SolidTranslate(arch.get(), c.place + 1.0, c.place + thickness, c.sill);
        const SolidRecord* cuts[] = {arch.get()};
        SolidPtr wall(SolidSubtractAll(box.get(), cuts, 1));
        ASSERT_NE(wall.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(wall.get()));
        // The arch's outline as drawn, its foot where it was put.
        PlanarOutline outline = HullAcross(arch.get(), c.place);
        for (auto& p : outline)
            if (std::fabs(p[1] - c.sill) < 1e-9) p[1] = c.sill;
        const double door = c.sill == 0.0 ? width : 0.0;
        const double expected = whole - 2.0 * PlanarArea(outline) + thickness * (Perimeter(outline) - 2.0 * door);
        EXPECT_NEAR(SolidArea(wall.get()), expected, 1e-9);
        for (const FaceRecord* f : ListItems<FaceRecord>(wall->faces)) {
            const double z = std::fmax(f->a->position.z, std::fmax(f->b->position.z, f->c->position.z));
            const double x = (f->a->position.x + f->b->position.x + f->c->position.x) / 3.0 - c.place;
            EXPECT_FALSE(z <= 1e-9 && x > 1.0 && x < 1.0 + width && c.sill == 0.0) << "a face across the threshold";
        }
    }
}

}  // namespace

namespace {

// A cut a tenth of a micrometre high along the floor of a box 4 by 3 lies wholly within the
// tolerance of the floor: moved onto it, its outline would shrink to a line and cut nothing.
// It is cut as drawn, as one a little higher is.
TEST(PrismSubtract, ACutThinnerThanTheToleranceAlongTheBasesFaceIsCutAsDrawn)
{
    for (const double high : {1e-7, 1e-5}) {
        SCOPED_TRACE(testing::Message() << "a cut " << high << " high");
        SolidPtr box(SolidCreateBox(4.0, 3.0, 0.25, 0.0));
        SolidPtr cut(SolidCreateBox(1.0, high, 0.25, 0.0));
        SolidTranslate(cut.get(), 1.0, 0.0, 0.0);
        const SolidRecord* cuts[] = {cut.get()};
        SolidPtr wall(SolidSubtractAll(box.get(), cuts, 1));
        ASSERT_NE(wall.get(), nullptr);
        EXPECT_TRUE(SolidIsClosed(wall.get()));
        EXPECT_NEAR(SolidVolume(wall.get()), 3.0 - high * 0.25, 1e-12);
    }
}

}  // namespace
