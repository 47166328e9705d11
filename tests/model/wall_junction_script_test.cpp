// Walls ending at one point, typed as the user's own text and built by the user's rebuild:
// the joint and the mitred walls stay within the walls the user drew, checked against GEOS's
// union of the walls' plain outlines.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/geometry/geos_reference.h"
#include "tests/geometry/solid_checks.h"
#include "tests/support/user_text_session.h"

namespace {

constexpr double LENGTH = 10.0, HEIGHT = 3.0;

// The script reads no exponent.
std::string Number(double v)
{
    char text[60];
    std::snprintf(text, sizeof text, v == std::floor(v) ? "%.0f" : "%.12f", v);
    return text;
}

// count walls 10 m long from (x, y), the n-th (from 1) at n * fan / count degrees, as the user
// who reported 1,600 of them round the origin typed it, to the byte; then any walls of more.
std::string FanText(double x, double y, int count, double fan, const std::string& more)
{
    const std::string k = std::to_string(count), at = [&] {
        char text[40];
        std::snprintf(text, sizeof text, "%.1f", fan);
        return std::string(text);
    }();
    auto offset = [](double origin, const std::string& e) {
        return origin == 0.0 ? e : "(+ " + Number(origin) + " " + e + ")";
    };
    return "(state (w n) (جدار 0 0 0 0 3 " + Number(x) + " " + Number(y) + " " +
           offset(x, "(* 10 (جتا (/ (* n " + at + ") " + k + ")))") + " " +
           offset(y, "(* 10 (جيب (/ (* n " + at + ") " + k + ")))") + ") (if (< n " + k +
           ") (w (+ n 1)) n)) (w 1)" + more;
}

std::string WallText(double x, double y, double degrees)
{
    const double a = degrees * PI / 180.0;
    return " (جدار 0 0 0 0 3 " + Number(x) + " " + Number(y) + " " + Number(x + LENGTH * std::cos(a)) + " " +
           Number(y + LENGTH * std::sin(a)) + ")";
}

// What the walls come to: mitred, with the joint between them, their solids lie side by side
// within the disc of their length; or each wall stays whole and there is no joint, the walls
// lying over one another all along, as two walls at a small angle always did; or some of each.
enum class Outcome { MITRED, WHOLE, BOTH };

struct Crowd {
    const char* name;
    int count;
    double fan;  // degrees the count walls are spread over
    double opposite;  // degrees of one more wall, or negative: none
    Outcome outcome;
};

const Crowd kCrowds[] = {
    {"three walls round the point", 3, 360.0, -1.0, Outcome::MITRED},
    {"eight walls round the point", 8, 360.0, -1.0, Outcome::MITRED},
    {"64 walls round the point", 64, 360.0, -1.0, Outcome::MITRED},
    {"200 walls round the point, mitred 8 m out", 200, 360.0, -1.0, Outcome::MITRED},
    {"256 walls round the point", 256, 360.0, -1.0, Outcome::WHOLE},
    {"1,600 walls round the point", 1600, 360.0, -1.0, Outcome::WHOLE},
    {"two walls a degree apart", 2, 2.0, -1.0, Outcome::WHOLE},
    {"two walls a degree apart and one opposite", 2, 2.0, 180.0, Outcome::BOTH},
    {"eight walls within ten degrees and one opposite", 8, 10.0, 185.0, Outcome::BOTH},
};

// The area of the union of the walls' plain outlines, in the frame of the point, from their
// ends and thickness alone.
double UnionArea(const List* walls, double x, double y, double thickness)
{
    GEOSContextHandle_t h = geos_reference::Context();
    std::vector<GEOSGeometry*> outlines;
    for (const WallRecord* w : ListItems<WallRecord>(walls)) {
        const double sx = w->start.x - x, sy = w->start.y - y, ex = w->end.x - x, ey = w->end.y - y;
        const double length = std::hypot(ex - sx, ey - sy);
        const double nx = -(ey - sy) / length * thickness, ny = (ex - sx) / length * thickness;
        outlines.push_back(geos_reference::Polygon({{sx, sy}, {ex, ey}, {ex + nx, ey + ny}, {sx + nx, sy + ny}}));
    }
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, outlines.data(), static_cast<unsigned>(outlines.size()));
    GEOSGeometry* united = GEOSUnaryUnion_r(h, all);
    double area = 0.0;
    EXPECT_EQ(GEOSArea_r(h, united, &area), 1);
    GEOSGeom_destroy_r(h, united);
    GEOSGeom_destroy_r(h, all);
    return area;
}

// However many walls end at one point and however close they lie, no solid reaches past the
// walls: each within the disc of the walls' length (to their far corners), closed, none of
// the walls' union lost; mitred, the solids lie within that disc together, or they are the
// walls whole; far out, the same. Before, the joint of walls whose faces meet past their
// length took those far meetings: 1,600 walls made a joint 127 m across, 38,197 m3, out of
// walls of 7.5 m3; 256 walls one reaching 10.19 m; two walls a degree apart beside one
// opposite a joint 14 m long.
TEST(WallJunctionScript, AJunctionStaysWithinItsMembers)
{
    for (const Crowd& crowd : kCrowds) {
        std::vector<double> volumes[2];
        int k = 0;
        for (const double origin : {0.0, 1e6}) {
            SCOPED_TRACE(std::string(crowd.name) + " at " + Number(origin));
            UserTextSession session;
            const std::string more = crowd.opposite < 0.0 ? "" : WallText(origin, origin, crowd.opposite);
            ScriptEvaluateScript(FanText(origin, origin, crowd.count, crowd.fan, more).c_str(), 0);
            const List* walls = g_document->currentFloor->walls;
            const int members = crowd.count + (crowd.opposite < 0.0 ? 0 : 1);
            ASSERT_EQ(walls->count, static_cast<uint32_t>(members));
            const WallRecord* first = static_cast<const WallRecord*>(walls->head->item);
            const double thickness = CompositeThickness(first->composite);
            const double reach = std::hypot(LENGTH, thickness);
            MaquetteRebuild();

            double total = 0.0;
            for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
                EXPECT_TRUE(SolidIsClosed(s));
                double far = 0.0;
                for (const PointNode* p : ListItems<PointNode>(s->vertices))
                    far = std::fmax(far, std::hypot(p->position.x - origin, p->position.y - origin));
                EXPECT_LE(far, reach + 1e-9 + 1e-14 * origin) << "solid of " << s->ownerId;
                const double volume = SolidVolume(s);
                if (crowd.outcome == Outcome::WHOLE)
                    EXPECT_NEAR(volume, LENGTH * thickness * HEIGHT, 1e-9 + 1e-14 * origin)
                        << "solid of " << s->ownerId;
                volumes[k].push_back(volume);
                total += volume;
            }
            const double united = UnionArea(walls, origin, origin, thickness) * HEIGHT;
            const double disc = PI * reach * reach * HEIGHT;
            EXPECT_LE(united, disc);
            // Nothing of the walls is lost.
            EXPECT_GE(total, united - 1e-9 * united);
            if (crowd.outcome == Outcome::MITRED) EXPECT_LE(total, disc);
            if (crowd.outcome == Outcome::WHOLE) EXPECT_EQ(volumes[k].size(), static_cast<size_t>(members));
            k++;
        }
        // Far out the same solids as at the point.
        ASSERT_EQ(volumes[0].size(), volumes[1].size()) << crowd.name;
        for (size_t i = 0; i < volumes[0].size(); i++)
            EXPECT_NEAR(volumes[1][i], volumes[0][i], 1e-6 * (1.0 + volumes[0][i])) << crowd.name << " solid " << i;
    }
}

}  // namespace
