/*
 * Checks the numbers behind the 3D model view without drawing anything: overlay line segments, sun
 * points, view matrix, projection, depth planes, scene box, legend rows and raster sizes, then
 * mouse navigation. The scene tests are mostly tables of inputs and expected values passed to
 * functions that return segments or fill an output, with bad input expected to give an empty list
 * or 0. The navigation tests feed mouse events one after another to ModelNavigate, which keeps the
 * drag in a ModelNavigation and writes its results to global zoom, offsets and walk camera. Those
 * globals outlive a test, so the fixture resets the view and display flags on both sides of each
 * one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "base/list.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/model_view.h"
#include "model/raster.h"
#include "base/services.h"
#include "views/model_navigation.h"
#include "views/model_scene.h"

namespace {

// Ignores w, so a point passes on its three coordinates alone.
bool Finite(const Vec4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Builds the camera from an all-zero record, so fields that neither CameraLookAt nor the next line
// sets are 0. The field of view is 60 degrees; its half, 30 degrees, is the M_PI / 6 in the
// Projection test.
CameraRecord Camera(Vec4 eye, Vec4 target)
{
    CameraRecord c{};
    CameraLookAt(&c, &eye, &target);
    c.fieldOfView = M_PI / 3;
    return c;
}

// Reads m in column-major order, with the translation in m[12] to m[14]. It takes w as 1 whatever
// p.w holds and leaves out the bottom row, so it suits a modelview matrix but not a perspective
// projection, which needs the divide by w.
Vec4 Apply(const double m[16], const Vec4& p)
{
    return Vec4Make(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

TEST(ModelScene, GridLinesFromAnIntegerIndex)
{
    // A step of 0.1 or 0.3 has no exact binary value, so a position summed step by step could
    // drift or lose the last line; 5 * 0.3 must still end at 1.5. One bad step, even if the other
    // is good, leaves no grid at all.
    const struct {
        double sx, sy;
        size_t lines;
        double last;
    } cases[] = {{1.0, 1.0, 22, 5.0}, {0.3, 0.3, 22, 1.5}, {0.1, 2.0, 22, 0.5}, {0.0, 1.0, 0, 0},
                 {-1.0, 1.0, 0, 0},   {1.0, NAN, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sx);
        const std::vector<ModelSegment> lines = ModelGridLines(c.sx, c.sy);
        // 22 is 11 positions, from -5 to 5 steps, in each of two directions.
        ASSERT_EQ(lines.size(), c.lines);
        if (lines.empty()) continue;
        EXPECT_NEAR(lines.back().from.x, c.last, 1e-12);  // the last line along y, at 5 steps
        EXPECT_NEAR(lines.front().from.x, -5 * c.sx, 1e-12);
    }
}

TEST(ModelScene, HeliodonRing)
{
    const ModelRingRadii r = ModelHeliodonRadii(1.0);
    // The band reaches 0.125 to either side of the ring at 5 steps. The inner radius 4.875 is the
    // one the sun point and sun path tests pass in, and the outer one returns in the scene box
    // test.
    EXPECT_DOUBLE_EQ(r.inner, 4.875);
    EXPECT_DOUBLE_EQ(r.ring, 5.0);
    EXPECT_DOUBLE_EQ(r.outer, 5.125);
    const std::vector<ModelSegment> ring = ModelCompassRing(1.0);
    // 217 segments in all for a step of 1; a change to the ring's subdivision or to its extra line
    // shows up here.
    EXPECT_EQ(ring.size(), 73u + 2 * 72u);
    // The south line runs from the centre.
    int fromCentre = 0;
    for (const ModelSegment& s : ring) fromCentre += s.from.x == 0 && s.from.y == 0;
    EXPECT_EQ(fromCentre, 1);
    EXPECT_TRUE(ModelCompassRing(0.0).empty());
}

TEST(ModelScene, SunPoints)
{
    // With zenith 45 and azimuth 180 the expected y is -2.4375 and z is about 3.447, so the
    // horizontal reach there is half of r0, not r0 times the sine of 45 degrees.
    const double r0 = 4.875;
    const struct {
        double zenith, azimuth;
        Vec4 point;
    } cases[] = {
        {0, 0, Vec4Make(0, 0, r0)},
        {90, 90, Vec4Make(r0, 0, 0)},  // east on the horizon
        {90, 0, Vec4Make(0, r0, 0)},   // north
        {45, 180, Vec4Make(0, -r0 / 2, r0 * std::cos(M_PI / 4))},
    };
    for (const auto& c : cases) {
        const Vec4 p = ModelSunPoint(c.zenith, c.azimuth, r0);
        EXPECT_NEAR(p.x, c.point.x, 1e-12);
        EXPECT_NEAR(p.y, c.point.y, 1e-12);
        EXPECT_NEAR(p.z, c.point.z, 1e-12);
    }
    EXPECT_EQ(ModelSunMark(Vec4Make(1, 2, 3), 0.2).size(), 7u);
}

TEST(ModelScene, SunPaths)
{
    // Only entry 12 gets a sunrise and sunset below; the other columns stay zero, so the path must
    // take its times from that entry.
    SpaData row[SUN_TABLE_COLUMNS] = {};
    // The count is the whole hours strictly between rise and set, plus the two ends. From 6.4 to
    // 18.7 that is 7 to 18, 12 hours, plus 2 = 14; from 12.2 to 12.9 there is no whole hour, which
    // leaves the 2 ends.
    const struct {
        double rise, set;
        size_t points;
    } cases[] = {{6.4, 18.7, 14}, {12.2, 12.9, 2}, {SOLAR_NO_EVENT, SOLAR_NO_EVENT, 0}, {0.5, 23.9, 25}};
    for (const auto& c : cases) {
        row[12].sunrise = c.rise;
        row[12].sunset = c.set;
        EXPECT_EQ(ModelSunPath(row, 4.875).size(), c.points) << c.rise;
    }
}

TEST(ModelScene, WindRoseWithoutIntensityDrawsNoSpokes)
{
    // Spokes are scaled by the largest intensity, so a rose whose largest is zero or below has
    // nothing to divide by and must come back empty.
    const double calm[8] = {0, 0, 0, 0, 0, 0, 0, 0}, negative[8] = {-1, -2, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(ModelWindRoseSpokes(calm, 1.0).empty());
    EXPECT_TRUE(ModelWindRoseSpokes(negative, 1.0).empty());
    // The NAN in the last direction must neither spoil the largest value nor reach any coordinate,
    // which the Finite checks below confirm.
    const double north[8] = {10, 5, 0, 0, 0, 0, 0, NAN};
    const std::vector<ModelSegment> spokes = ModelWindRoseSpokes(north, 1.0);
    // Three segments for each of the 8 directions, including those of zero intensity, so direction
    // k starts at index 3 * k.
    ASSERT_EQ(spokes.size(), 24u);
    for (const ModelSegment& s : spokes) {
        EXPECT_TRUE(Finite(s.from));
        EXPECT_TRUE(Finite(s.to));
    }
    // North: from the ring point (0, 5) inward by the full 5 m, raised to 1 step.
    EXPECT_NEAR(spokes[0].from.y, 5.0, 1e-12);
    EXPECT_NEAR(spokes[0].to.y, 0.0, 1e-12);
    EXPECT_NEAR(spokes[1].to.z, 1.0, 1e-12);
    // Index 4 is the second segment of the second direction, the counterpart of spokes[1]; its
    // height is 5 / 10 of a step.
    EXPECT_NEAR(spokes[4].to.z, 0.5, 1e-12);  // North-East at half the largest
}

TEST(ModelScene, ViewMatrixOrbitsTheTarget)
{
    const CameraRecord c = Camera(Vec4Make(5, 0, 2), Vec4Make(0, 0, 1));
    // The eye is 5 across and 1 up from the target, hence the root of 25 + 1.
    const double d = std::sqrt(26.0);
    const struct {
        // Zoom multiplies the viewing distance, so 2 moves the view back. The target then lies 2d
        // ahead, and the camera's own eye, halfway along that line, lies d ahead at z = -d.
        double zoom;
        Vec4 eyeAt;
    } cases[] = {{1.0, Vec4Make(0, 0, 0)}, {2.0, Vec4Make(0, 0, -d)}};
    for (const auto& k : cases) {
        double m[16];
        ModelViewMatrix(c, k.zoom, 0, 0, m);
        const Vec4 t = Apply(m, c.target), e = Apply(m, c.eye);
        EXPECT_NEAR(t.x, 0, 1e-12);
        EXPECT_NEAR(t.y, 0, 1e-12);
        EXPECT_NEAR(t.z, -k.zoom * d, 1e-12);
        EXPECT_NEAR(e.x, k.eyeAt.x, 1e-12);
        EXPECT_NEAR(e.y, k.eyeAt.y, 1e-12);
        EXPECT_NEAR(e.z, k.eyeAt.z, 1e-12);
    }
    // Up in the model stays up on the screen.
    double m[16];
    ModelViewMatrix(c, 1.0, 0, 0, m);
    const Vec4 above = Apply(m, Vec4Make(0, 0, 2));
    EXPECT_GT(above.y, 0.0);
}

TEST(ModelScene, Projection)
{
    const CameraRecord c = Camera(Vec4Make(10, 0, 0), Vec4Make(0, 0, 0));
    ModelProjection p;
    // The eye is 10 from the target, so the orthographic view is 20 wide and right is 10. The 400
    // by 200 viewport halves that for top.
    ASSERT_EQ(ModelProjectionOf(c, 1.0, 1, 100.0, 400, 200, &p), 1);
    EXPECT_DOUBLE_EQ(p.right, 10.0);  // twice the distance across
    EXPECT_DOUBLE_EQ(p.top, 5.0);
    EXPECT_DOUBLE_EQ(p.nearPlane, 1.0 / (std::tan(M_PI / 6) * 2.0));
    EXPECT_EQ(ModelProjectionOf(c, 1.0, 0, 100.0, 0, 200, &p), 0);  // a viewport without area
    EXPECT_EQ(ModelProjectionOf(c, 1.0, 0, 100.0, 400, 0, &p), 0);
    CameraRecord flat = c;
    // A zero angle has a zero tangent, which the near plane formula above divides by.
    flat.fieldOfView = 0.0;
    EXPECT_EQ(ModelProjectionOf(flat, 1.0, 0, 100.0, 400, 200, &p), 0);
}

// The depth of a model point in front of the eye of modelview m.
double Depth(const double m[16], const Vec4& p) { return -Apply(m, p).z; }

TEST(ModelScene, DepthRangeHoldsTheSceneBox)
{
    const struct {
        const char* name;
        Vec4 eye, target, low, high;
        int32_t orthographic;
    } cases[] = {
        {"a house", {16, -2, 2, 1}, {9, 4.5, 1.5, 1}, {-5, -5, -0.5, 1}, {12, 10, 5.5, 1}, 0},
        // Two thousand walls over three kilometres: the far end lies well past 100 m.
        {"a town", {0, -250, 15, 1}, {0, 0, 15, 1}, {-1500, 0, 0, 1}, {1500, 3000, 40, 1}, 0},
        {"inside the town", {10, 10, 2, 1}, {20, 10, 2, 1}, {-1500, -1500, 0, 1}, {1500, 1500, 40, 1}, 0},
        {"orthographic, partly behind the eye", {0, -10, 2, 1}, {0, 0, 2, 1}, {-5, -20, 0, 1}, {5, 20, 4, 1}, 1},
    };
    for (const auto& c : cases) {
        const CameraRecord camera = Camera(c.eye, c.target);
        double m[16];
        ModelViewMatrix(camera, 1.0, 0, 0, m);
        ModelDepthRange r{};
        ASSERT_EQ(ModelDepthRangeOf(m, c.low, c.high, c.orthographic, &r), 1) << c.name;
        EXPECT_LT(r.nearPlane, r.farPlane) << c.name;
        double nearest = 1e300, farthest = -1e300;
        // The bits of k pick low or high for x, y and z, so k = 5 is high x, low y, high z. All
        // eight corners are needed because a turned view can put the nearest or farthest at any of
        // them.
        for (int k = 0; k < 8; ++k) {
            const Vec4 corner = Vec4Make(k & 1 ? c.high.x : c.low.x, k & 2 ? c.high.y : c.low.y,
                                         k & 4 ? c.high.z : c.low.z);
            nearest = std::min(nearest, Depth(m, corner));
            farthest = std::max(farthest, Depth(m, corner));
        }
        EXPECT_GE(r.farPlane, farthest) << c.name;
        // The slack is 5 percent and a centimetre. In "a town" the eye stands 250 before the box
        // and its far side is at 3250, so the far plane may lie between 3250 and about 3412.5.
        EXPECT_LE(r.farPlane, farthest * 1.05 + 0.01) << c.name;  // not far beyond either
        if (c.orthographic) {
            // With no perspective divide the near plane may be negative; in the last case the box
            // starts 10 behind the eye and must still be held.
            EXPECT_LE(r.nearPlane, nearest) << c.name;
        } else {
            // Above 0 and a fraction of the far plane the depth buffer resolves.
            EXPECT_GT(r.nearPlane, 0.0) << c.name;
            EXPECT_GE(r.nearPlane * MODEL_DEPTH_RATIO, r.farPlane * 0.999) << c.name;
            // Holds only when the nearest corner is clear of the smallest near plane the ratio
            // allows. Inside the town the nearest depth is negative, and a perspective near plane
            // cannot follow it there.
            if (nearest > r.farPlane / MODEL_DEPTH_RATIO * 1.1) EXPECT_LE(r.nearPlane, nearest) << c.name;
        }
    }
    // A box wholly behind the eye, or not finite, has no range.
    const CameraRecord camera = Camera(Vec4Make(0, -10, 2), Vec4Make(0, 0, 2));
    double m[16];
    ModelViewMatrix(camera, 1.0, 0, 0, m);
    ModelDepthRange r{};
    // The eye looks along +y from y = -10, so this box has depths from -20 to -10.
    EXPECT_EQ(ModelDepthRangeOf(m, Vec4Make(-1, -30, 0), Vec4Make(1, -20, 1), 0, &r), 0);
    EXPECT_EQ(ModelDepthRangeOf(m, Vec4Make(-1, 0, 0), Vec4Make(NAN, 1, 1), 0, &r), 0);
    EXPECT_EQ(ModelDepthRangeOf(m, Vec4Make(-1, 0, 0), Vec4Make(INFINITY, 1, 1), 1, &r), 0);
}

TEST(ModelScene, FarLimitCutsTheFittedRange)
{
    // The limit lowers the far plane only. If the near plane would then lie beyond it, it is moved
    // too: to the limit divided by the depth ratio in perspective, or to 1 before the limit in
    // orthographic. A limit of 0 or NAN leaves the range as it was.
    const struct {
        const char* name;
        ModelDepthRange fitted;
        double limit;
        int32_t orthographic;
        double nearPlane, farPlane;
    } cases[] = {
        {"a house inside the limit", {4, 30}, 100, 0, 4, 30},
        {"a town reaching past it", {4, 3000}, 100, 0, 4, 100},
        {"a scene wholly beyond it", {150, 3000}, 100, 0, 100 / MODEL_DEPTH_RATIO, 100},
        {"orthographic, beyond it", {150, 300}, 100, 1, 99, 100},
        {"orthographic, partly behind the eye", {-20, 300}, 100, 1, -20, 100},
        {"a limit that is no distance", {4, 3000}, 0, 0, 4, 3000},
        {"a limit that is not a number", {4, 3000}, NAN, 0, 4, 3000},
    };
    for (const auto& c : cases) {
        ModelDepthRange r = c.fitted;
        ModelDepthRangeLimit(&r, c.limit, c.orthographic);
        EXPECT_DOUBLE_EQ(r.nearPlane, c.nearPlane) << c.name;
        EXPECT_DOUBLE_EQ(r.farPlane, c.farPlane) << c.name;
    }
}

TEST(ModelScene, SceneBoxHoldsTheSolidsAndTheShownOverlays)
{
    DocumentCreate(0);
    ASSERT_NE(g_document, nullptr);
    DisplayFlagsReset();
    // With no solids the first box comes from the overlays alone, which also shows that the reset
    // flags leave some of them on.
    ListClear(g_document->solids);
    const CameraRecord camera = Camera(Vec4Make(0, -10, 2), Vec4Make(100, 50, 2));
    Vec4 low{}, high{};
    // The grid and the heliodon under the target, up to the sun's height.
    ASSERT_EQ(ModelSceneBox(camera, 1.0, 1.0, &low, &high), 1);
    EXPECT_LE(low.x, 100 - 5.125);
    EXPECT_GE(high.x, 100 + 5.125);
    EXPECT_LE(low.y, 50 - 5.125);
    EXPECT_GE(high.y, 50 + 5.125);
    EXPECT_GE(high.z, 5.0);
    EXPECT_LT(low.z, 0.0);
    // A solid far off widens it.
    SolidRecord* wall = SolidCreateBox(8, 0.2, 3, 0);
    // The box is built from its low corner, so x runs from 2000 to 2008 and y starts at -700, far
    // outside the overlays around (100, 50).
    SolidTranslate(wall, 2000, -700, 0);
    ListAppend(g_document->solids, wall);
    ASSERT_EQ(ModelSceneBox(camera, 1.0, 1.0, &low, &high), 1);
    EXPECT_DOUBLE_EQ(high.x, 2008);
    EXPECT_DOUBLE_EQ(low.y, -700);
    // Without overlays only the solids count; with nothing drawn there is no box.
    g_displayFlags.grid = g_displayFlags.heliodon = g_displayFlags.rose = 0;
    ASSERT_EQ(ModelSceneBox(camera, 1.0, 1.0, &low, &high), 1);
    EXPECT_DOUBLE_EQ(low.x, 2000);
    EXPECT_DOUBLE_EQ(high.z, 3);
    ListClear(g_document->solids);
    EXPECT_EQ(ModelSceneBox(camera, 1.0, 1.0, &low, &high), 0);
    // The trajectory when it is shown.
    g_displayFlags.trajectory = 1;
    ASSERT_EQ(ModelSceneBox(camera, 1.0, 1.0, &low, &high), 1);
    EXPECT_GT(high.x - low.x + high.y - low.y + high.z - low.z, 0.5);
    DisplayFlagsReset();
    DocumentDestroy();
}

TEST(ModelScene, SunHoursLegend)
{
    const struct {
        int32_t arabic;
        const char *first, *last;
        // The right-to-left layout measures from the right edge of the 600 wide viewport, and its
        // labels give the later hour first.
        int32_t x0, labelX;
    } cases[] = {{0, "[00, 01]", "[11, 12]", 30, 50}, {1, "[01, 00]", "[12, 11]", 600 - 40, 600 - 90}};
    for (const auto& c : cases) {
        const std::vector<ModelLegendRow> rows = ModelLegendRows(600, 400, c.arabic);
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows[0].label, c.first);
        EXPECT_EQ(rows[11].label, c.last);
        EXPECT_EQ(rows[0].sunClass, 11);  // the lowest row is blue
        EXPECT_EQ(rows[11].sunClass, 0);
        EXPECT_EQ(rows[0].x0, c.x0);
        EXPECT_EQ(rows[0].labelX, c.labelX);
        EXPECT_EQ(rows[0].y0, 400 - 40);
        EXPECT_EQ(rows[0].labelY, rows[0].y0);
        // Row 0 starts at y = 360 and row 11 ends at 150, so y falls as the rows climb the screen.
        EXPECT_EQ(rows[11].y1, 400 - 220 - 30);
    }
}

TEST(ModelScene, RasterUploads)
{
    // 2 by 2 pixels of 3 bytes.
    uint8_t pixels[12] = {};
    RasterRecord r{};
    r.width = 2;
    r.height = 2;
    r.pixels = pixels;
    EXPECT_EQ(ModelRasterUploadable(&r), 1);
    r.pixels = nullptr;
    EXPECT_EQ(ModelRasterUploadable(&r), 0);
    r.pixels = pixels;
    r.width = 0;
    EXPECT_EQ(ModelRasterUploadable(&r), 0);
    // The buffer still has 12 bytes, so the answer must come from the sizes alone, without reading
    // pixels.
    r.width = 100000;
    r.height = 100000;  // more bytes than a size can hold
    EXPECT_EQ(ModelRasterUploadable(&r), 0);
}

class ModelNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DisplayFlagsReset();
        ModelResetView();
        // The walker looks along -x and slightly down, so walking backward raises x.
        g_walkCamera = Camera(Vec4Make(5, 0, 2), Vec4Make(0, 0, 1));
    }
    void TearDown() override
    {
        DisplayFlagsReset();
        ModelResetView();
    }
    ModelNavigation nav;
};

TEST_F(ModelNavigationTest, WheelZoomsAndComesBack)
{
    EXPECT_EQ(ModelNavigate(&nav, 10, 10, 0, 120, 400, 400, 0, 0), 1);
    // One notch scales by 1 / 0.9. Both values are compared exactly, so the notch back must cancel
    // the first to the last bit and zoom cannot creep over many turns of the wheel.
    EXPECT_EQ(g_modelZoom, 1.1111111111111112);
    ModelNavigate(&nav, 10, 10, 0, -120, 400, 400, 0, 0);
    EXPECT_EQ(g_modelZoom, 1.0);
}

TEST_F(ModelNavigationTest, DragsTurnAndTilt)
{
    const struct {
        int32_t arabic;
        double azimuth;
    } cases[] = {{0, -1.0}, {1, 1.0}};
    for (const auto& c : cases) {
        ModelResetView();
        // A fresh state makes the next press record its position again instead of measuring from
        // the previous case's drag.
        nav = ModelNavigation();
        EXPECT_EQ(ModelNavigate(&nav, 200, 200, 1, 0, 400, 400, 0, c.arabic), 0);  // only recorded
        EXPECT_EQ(g_modelPolarOffset, 0.0);
        EXPECT_EQ(ModelNavigate(&nav, 300, 100, 1, 0, 400, 400, 0, c.arabic), 1);  // up and right by a quarter
        // 100 pixels of 400 give 1 radian, so a drag over the whole viewport gives 4. Arabic
        // mirrors the horizontal turn but not the tilt.
        EXPECT_DOUBLE_EQ(g_modelPolarOffset, 1.0);
        EXPECT_DOUBLE_EQ(g_modelAzimuthOffset, c.azimuth);
        ModelNavigate(&nav, 300, 100, 0, 0, 400, 400, 0, c.arabic);  // released
        EXPECT_EQ(nav.dragging, 0);
    }
}

TEST_F(ModelNavigationTest, TinyViewportsDoNotMove)
{
    // Each size is below 4 pixels, less than one pixel per radian at the scale of 4 radians a
    // viewport.
    for (int size : {0, 1, 3}) {
        ModelResetView();
        nav = ModelNavigation();
        ModelNavigate(&nav, 0, 0, 1, 0, size, 400, 0, 0);
        EXPECT_EQ(ModelNavigate(&nav, 2, 2, 1, 0, size, 400, 0, 0), 0);
        // Here the width is ample, and 2 pixels of 400 would turn the view by 0.02, yet the
        // azimuth must stay 0: one tiny side stops both motions.
        ModelNavigate(&nav, 0, 0, 1, 0, 400, size, 0, 0);
        EXPECT_EQ(g_modelPolarOffset, 0.0);
        EXPECT_EQ(g_modelAzimuthOffset, 0.0);
    }
}

TEST_F(ModelNavigationTest, WalkStepsOneMetre)
{
    g_displayFlags.walk = 1;
    ModelNavigate(&nav, 0, 0, 0, 120, 400, 400, 1, 0);  // away from the user: backward
    // The step is a full 1 along the ground although the view slopes down, so the direction is
    // levelled before it is scaled. Eye and target move together, which keeps the view direction,
    // and the height stays 2.
    EXPECT_NEAR(g_walkCamera.eye.x, 6.0, 1e-12);
    EXPECT_NEAR(g_walkCamera.target.x, 1.0, 1e-12);
    EXPECT_NEAR(g_walkCamera.eye.z, 2.0, 1e-12);
    ModelNavigate(&nav, 0, 0, 0, -120, 400, 400, 1, 0);
    ModelNavigate(&nav, 0, 0, 0, -120, 400, 400, 1, 0);
    // Two steps forward from 6.
    EXPECT_NEAR(g_walkCamera.eye.x, 4.0, 1e-12);
    // In walk mode the wheel moves the walker and must not zoom as well.
    EXPECT_EQ(g_modelZoom, 1.0);
    // Looking straight down there is no horizontal direction to walk along.
    g_walkCamera = Camera(Vec4Make(1, 1, 5), Vec4Make(1, 1, 0));
    ModelNavigate(&nav, 0, 0, 0, 120, 400, 400, 1, 0);
    // Scaling a horizontal direction of length 0 would put NAN in the eye, and these comparisons
    // would then fail.
    EXPECT_EQ(g_walkCamera.eye.x, 1.0);
    EXPECT_EQ(g_walkCamera.eye.y, 1.0);
}

TEST_F(ModelNavigationTest, WalkTurnsKeepEveryStep)
{
    g_displayFlags.walk = 1;
    ModelNavigate(&nav, 200, 200, 1, 0, 400, 400, 1, 0);
    ModelNavigate(&nav, 150, 200, 1, 0, 400, 400, 1, 0);  // left by half a radian
    ModelNavigate(&nav, 100, 200, 1, 0, 400, 400, 1, 0);
    // Each turn goes into the walk camera at once, so the offset is replaced and not summed;
    // adding up offsets here would count earlier steps twice.
    EXPECT_DOUBLE_EQ(g_modelAzimuthOffset, 0.5);  // the last step only
    // The walker's view turned by one radian in all, about its eye.
    const double a = std::atan2(g_walkCamera.target.y - 0.0, g_walkCamera.target.x - 5.0);
    // The view starts at angle pi, along -x, and turns by -1. The expression equals pi - 1, about
    // 2.14, which is inside the range atan2 returns.
    EXPECT_NEAR(a, -M_PI - 1.0 + 2 * M_PI, 1e-9);
    EXPECT_NEAR(g_walkCamera.eye.x, 5.0, 1e-12);
}

TEST_F(ModelNavigationTest, ResetPutsTheViewGlobalsBack)
{
    // Three values that all differ from the defaults, so a global left out of the reset is
    // noticed.
    g_modelZoom = 3.0;
    g_modelPolarOffset = 1.0;
    g_modelAzimuthOffset = 2.0;
    ModelResetView();
    EXPECT_EQ(g_modelZoom, 1.0);
    EXPECT_EQ(g_modelPolarOffset, 0.0);
    EXPECT_EQ(g_modelAzimuthOffset, 0.0);
}

}  // namespace
