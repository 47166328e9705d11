// A plain wall's openings are cut in the wall's plane (SolidSubtractAll through the prisms'
// union): its face is GEOS's region of the face less the union of the openings' outlines, on
// the random rounds of a slab's holes, near the origin and at a surveyor's coordinates; and the
// wall is that face extruded, closed, of that volume and surface.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/solid_boolean.h"
#include "planar_outlines.h"
#include "slab_fixtures.h"
#include "slab_geos.h"

namespace {

constexpr double THICKNESS = 0.25;

// The round as a wall: the outline's box, THICKNESS thick, less a prism through it of each hole
// (those that make a prism).
::testing::AssertionResult WallIsGeosRegion(GEOSContextHandle_t h, const SlabRound& round)
{
    double x0 = round.contours[0][0].x, x1 = x0, y0 = round.contours[0][0].y, y1 = y0;
    for (const Vec4& p : round.contours[0]) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    std::vector<std::vector<Vec4>> contours = {
        {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)}};
    SolidPtr wall(SolidCreateBox(x1 - x0, y1 - y0, THICKNESS, 0));
    SolidTranslate(wall.get(), x0, y0, 0);
    Matrix4 through;
    Mat4Translation(&through, 0, 0, -0.1);
    std::vector<SolidRecord*> prisms;
    for (std::size_t k = 1; k < round.contours.size(); k++) {
        PathRecord* path = MakePath(round.contours[k]);
        SolidRecord* prism = SolidExtrudePath(path, THICKNESS + 0.2, &through);
        PathDestroy(&path);
        if (!prism) continue;
        prisms.push_back(prism);
        contours.push_back(round.contours[k]);
    }
    std::vector<const SolidRecord*> raw(prisms.begin(), prisms.end());
    SolidPtr cut(SolidSubtractAll(wall.get(), raw.data(), raw.size()));
    for (SolidRecord*& prism : prisms) SolidDestroy(&prism);

    // The face on the wall's far side (its normal up), and the volume and surface about the
    // wall's corner.
    SlabCaps face;
    std::map<const PointNode*, uint32_t> index;
    double volume = 0, surface = 0;
    for (const FaceRecord* f : ListItems<FaceRecord>(cut.get() ? cut->faces : nullptr)) {
        Vec4 c[3] = {f->a->position, f->b->position, f->c->position};
        for (Vec4& p : c) p = Vec4Make(p.x - x0, p.y - y0, p.z);
        const Vec4 u = Vec4Make(c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z);
        const Vec4 w = Vec4Make(c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z);
        surface += std::hypot(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x) / 2;
        volume += (c[0].x * (c[1].y * c[2].z - c[1].z * c[2].y) - c[0].y * (c[1].x * c[2].z - c[1].z * c[2].x) +
                   c[0].z * (c[1].x * c[2].y - c[1].y * c[2].x)) / 6;
        if (std::fabs(c[0].z - THICKNESS) > 1e-9 || std::fabs(c[1].z - THICKNESS) > 1e-9 || std::fabs(c[2].z - THICKNESS) > 1e-9)
            continue;
        uint32_t corner[3];
        int i = 0;
        for (const PointNode* n : {f->a, f->b, f->c}) {
            auto found = index.emplace(n, static_cast<uint32_t>(face.points.size()));
            if (found.second) face.points.push_back(n->position);
            corner[i++] = found.first->second;
        }
        face.triangles.push_back({corner[0], corner[1], corner[2]});
    }
    const SlabCapsRegion region = SlabCapsRegionOf(face, cut.get() != nullptr, contours[0][0]);
    const SlabCapsVerdict v = SlabRegionAgainstGeos(h, contours, region);
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << v.what;
    bool wrong = !v.Right();
    double area = 0;
    for (const auto& t : region.triangles) area += SlabContoursTurn(t[0], t[1], t[2]) / 2;
    const double box = (x1 - x0) * (y1 - y0);
    if (area > 1e-9 * box && !SolidIsClosed(cut.get(), true)) wrong = true, r << "the wall is open; ";
    if (std::fabs(volume - THICKNESS * area) > 1e-9 * THICKNESS * box)
        wrong = true, r << "volume " << volume << " for a face of " << area << "; ";
    // No face but the two sides and the walls along the face's boundary.
    const double sides = 2 * area + THICKNESS * region.boundary;
    if (std::fabs(surface - sides) > 1e-9 * (box + THICKNESS * region.boundary))
        wrong = true, r << "surface " << surface << " for " << sides << " of the sides and the walls along the boundary; ";
    return wrong ? r : ::testing::AssertionSuccess();
}

// The rounds whose contours do not cross themselves (an opening is a prism), near the origin
// or far from it; the failures are counted, the first few shown with the seed.
void CheckWalls(bool far)
{
    GeosContext geos;
    const int rounds = RandomRounds(300, 60);
    int tried = 0, failed = 0;
    std::string seeds;
    for (int seed = 1; seed <= rounds; seed++) {
        const SlabRound round = SlabRoundDraw(static_cast<uint32_t>(seed));
        if (round.crossing || (std::fabs(round.contours[0][0].x) > 1e4) != far) continue;
        tried++;
        ::testing::AssertionResult right = WallIsGeosRegion(geos.h, round);
        if (right) continue;
        failed++;
        seeds += " " + std::to_string(seed);
        if (failed <= 5) ADD_FAILURE() << "seed " << seed << " (" << round.what << "): " << right.message();
    }
    EXPECT_EQ(failed, 0) << failed << " of " << tried << " walls differ from GEOS, seeds" << seeds;
}

}  // namespace

TEST(PrismCutGeos, RandomWallsNearTheOriginAreGeosRegion) { CheckWalls(false); }

TEST(PrismCutGeos, RandomWallsFarFromTheOriginAreGeosRegion) { CheckWalls(true); }
