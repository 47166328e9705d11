#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/document.h"
#include "base/gl_api.h"
#include "base/tool_ids.h"
#include "model/gl_draw.h"

namespace {

// Records what the helpers send to OpenGL and answers the queries from set values. Its
// gluProject is GLU's: modelview, projection, perspective divide, viewport.
struct GlRecorder {
    struct Primitive {
        uint32_t mode;
        std::vector<std::pair<float, float>> vertices;
    };
    std::vector<Primitive> primitives;
    std::vector<uint32_t> polygonModes;
    float lineWidth = 1.0f;
    bool stipple = false;
    int32_t stippleFactor = 0;
    uint16_t stipplePattern = 0;
    float colour[3] = {0, 0, 0};
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t viewport[4] = {0, 0, 100, 100};
    float depth = 1.0f;
    int depthReads = 0;
    std::vector<double> unprojectDepths;

    static GlRecorder* current;

    GlRecorder()
    {
        current = this;
        g_gl.glBegin = [](uint32_t mode) { current->primitives.push_back({mode, {}}); };
        g_gl.glEnd = [] {};
        g_gl.glVertex2f = [](float x, float y) { current->primitives.back().vertices.push_back({x, y}); };
        g_gl.glPolygonMode = [](uint32_t, uint32_t mode) { current->polygonModes.push_back(mode); };
        g_gl.glLineWidth = [](float w) { current->lineWidth = w; };
        g_gl.glLineStipple = [](int32_t f, uint16_t p) {
            current->stippleFactor = f;
            current->stipplePattern = p;
        };
        g_gl.glEnable = [](uint32_t c) { if (c == GLC_LINE_STIPPLE) current->stipple = true; };
        g_gl.glDisable = [](uint32_t c) { if (c == GLC_LINE_STIPPLE) current->stipple = false; };
        g_gl.glColor3f = [](float r, float g, float b) {
            current->colour[0] = r;
            current->colour[1] = g;
            current->colour[2] = b;
        };
        g_gl.glGetDoublev = [](uint32_t name, double* v) {
            const double* m = name == GLC_MODELVIEW_MATRIX ? current->modelview : current->projection;
            for (int i = 0; i < 16; i++) v[i] = m[i];
        };
        g_gl.glGetIntegerv = [](uint32_t, int32_t* v) {
            for (int i = 0; i < 4; i++) v[i] = current->viewport[i];
        };
        g_gl.glReadPixels = [](int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void* pixels) {
            current->depthReads++;
            *static_cast<float*>(pixels) = current->depth;
        };
        g_gl.gluProject = Project;
        // Inverse of the viewport mapping, enough for identity matrices.
        g_gl.gluUnProject = [](double wx, double wy, double wz, const double*, const double*, const int32_t* vp,
                               double* ox, double* oy, double* oz) -> int32_t {
            current->unprojectDepths.push_back(wz);
            *ox = (wx - vp[0]) / vp[2] * 2.0 - 1.0;
            *oy = (wy - vp[1]) / vp[3] * 2.0 - 1.0;
            *oz = wz * 2.0 - 1.0;
            return 1;
        };
    }
    ~GlRecorder()
    {
        GlApiReset();
        current = nullptr;
    }

    static int32_t Project(double x, double y, double z, const double* mv, const double* pr, const int32_t* vp,
                           double* wx, double* wy, double* wz)
    {
        double in[4] = {x, y, z, 1.0}, eye[4], clip[4];
        for (int r = 0; r < 4; r++) eye[r] = mv[r] * in[0] + mv[4 + r] * in[1] + mv[8 + r] * in[2] + mv[12 + r] * in[3];
        for (int r = 0; r < 4; r++)
            clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
        if (clip[3] == 0.0) return 0;
        *wx = vp[0] + vp[2] * (clip[0] / clip[3] + 1.0) / 2.0;
        *wy = vp[1] + vp[3] * (clip[1] / clip[3] + 1.0) / 2.0;
        *wz = (clip[2] / clip[3] + 1.0) / 2.0;
        return 1;
    }
};

GlRecorder* GlRecorder::current = nullptr;

constexpr double TOL = 1e-4;

TEST(GlDraw, ArcEmitsSegmentsPlusOnePointsAndAFanAddsTheCentre)
{
    GlRecorder gl;
    GlDrawArc(10, 20, 2, 2, 0.0, PI, 4, GLC_LINE);
    GlDrawArc(10, 20, 2, 2, 0.0, PI, 4, GLC_FILL);
    ASSERT_EQ(gl.primitives.size(), 2u);
    const auto& strip = gl.primitives[0];
    const auto& fan = gl.primitives[1];
    EXPECT_EQ(strip.mode, GLC_LINE_STRIP);
    EXPECT_EQ(fan.mode, GLC_TRIANGLE_FAN);
    ASSERT_EQ(strip.vertices.size(), 5u);
    ASSERT_EQ(fan.vertices.size(), 6u);
    EXPECT_EQ(fan.vertices[0], (std::pair<float, float>{10.0f, 20.0f}));
    for (int i = 0; i < 5; i++) {
        double a = i * PI / 4;
        EXPECT_NEAR(strip.vertices[i].first, 10 + 2 * std::cos(a), TOL) << i;
        EXPECT_NEAR(strip.vertices[i].second, 20 + 2 * std::sin(a), TOL) << i;
        EXPECT_EQ(fan.vertices[i + 1], strip.vertices[i]);
    }
    EXPECT_TRUE(gl.polygonModes.empty());  // the arc leaves the polygon mode alone
}

TEST(GlDraw, ArcWithoutSegmentsDrawsNothing)
{
    GlRecorder gl;
    GlDrawArc(0, 0, 5, 5, 0.0, PI, 0, GLC_LINE);
    EXPECT_TRUE(gl.primitives.empty());
}

TEST(GlDraw, CircleOfFourSegmentsIsASquareOnTheCircle)
{
    GlRecorder gl;
    GlDrawCircle(50, 40, 10, 4, GLC_LINE);
    GlDrawEllipse(0, 0, 4, 2, 4, GLC_FILL);
    EXPECT_EQ(gl.polygonModes, (std::vector<uint32_t>{GLC_LINE, GLC_FILL}));
    ASSERT_EQ(gl.primitives.size(), 2u);
    EXPECT_EQ(gl.primitives[0].mode, GLC_POLYGON);
    const double corners[4][2] = {{60, 40}, {50, 50}, {40, 40}, {50, 30}};
    ASSERT_EQ(gl.primitives[0].vertices.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(gl.primitives[0].vertices[i].first, corners[i][0], TOL);
        EXPECT_NEAR(gl.primitives[0].vertices[i].second, corners[i][1], TOL);
    }
    ASSERT_EQ(gl.primitives[1].vertices.size(), 4u);
    EXPECT_NEAR(gl.primitives[1].vertices[0].first, 4, TOL);
    EXPECT_NEAR(gl.primitives[1].vertices[1].second, 2, TOL);
}

TEST(GlDraw, ProjectTruncatesTowardZero)
{
    GlRecorder gl;
    Vec4 p = Vec4Make(10.9 / 50.0 - 1.0, 0.5, 0.0);  // window x 10.9, y 75
    int32_t x = -1, y = -1;
    GlProjectPoint(&x, &y, &p);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 75);
    Vec4 left = Vec4Make(-3.7 / 50.0 - 1.0, 0.5, 0.0);  // left of the viewport: -3.7
    GlProjectPoint(&x, &y, &left);
    EXPECT_EQ(x, -3);
    gl.projection[15] = 0.0;  // w = 0: no projection, outputs left alone
    x = y = -1;
    GlProjectPoint(&x, &y, &p);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST(GlDraw, UnprojectReadsDepthOnlyWhenAskedAndTakesTheBackgroundAsZero)
{
    GlRecorder gl;
    Vec4 flat, background, deep, notOne;
    GlUnprojectPoint(&flat, 25, 75, 0);
    GlUnprojectPoint(&background, 25, 75, 1);
    EXPECT_EQ(gl.depthReads, 1);
    EXPECT_EQ(background.x, flat.x);
    EXPECT_EQ(background.y, flat.y);
    EXPECT_EQ(background.z, flat.z);
    EXPECT_EQ(background.w, 1.0);
    gl.depth = 0.5f;
    GlUnprojectPoint(&deep, 25, 75, 1);
    GlUnprojectPoint(&notOne, 25, 75, 2);  // only exactly 1 reads
    EXPECT_EQ(gl.depthReads, 2);
    EXPECT_EQ(gl.unprojectDepths, (std::vector<double>{0.0, 0.0, 0.5, 0.0}));
    EXPECT_NEAR(deep.x, -0.5, 1e-12);
    EXPECT_NEAR(deep.y, 0.5, 1e-12);
    EXPECT_NEAR(deep.z, 0.0, 1e-12);
}

class RubberBandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        g_document->gestureStart = Vec4Make(-0.8, -0.6, 0);  // window (10, 20)
        g_document->currentPoint = Vec4Make(0.2, 0.4, 0);     // window (60, 70)
    }
    void TearDown() override { DocumentDestroy(); }
};

TEST_F(RubberBandTest, ShapeFollowsTheToolAndTheStateIsPutBack)
{
    struct Case {
        int32_t tool;
        uint32_t mode;
        std::vector<std::pair<float, float>> vertices;
    } cases[] = {
        {TOOL_ORIGIN, GLC_LINES, {{10, 20}, {60, 70}}},
        {TOOL_ROTATION, GLC_LINES, {{10, 20}, {60, 70}}},
        {TOOL_SYMMETRY, GLC_LINES, {{10, 20}, {60, 70}}},
        {TOOL_PANORAMIC, GLC_LINES, {{10, 20}, {60, 70}}},
        {TOOL_SELECTION, GLC_LINE_LOOP, {{10, 20}, {60, 20}, {60, 70}, {10, 70}}},
        {TOOL_ENLARGEMENT, GLC_LINE_LOOP, {{10, 20}, {60, 20}, {60, 70}, {10, 70}}},
        {TOOL_REDUCTION, GLC_LINE_LOOP, {{10, 20}, {60, 20}, {60, 70}, {10, 70}}},
        {TOOL_WALL, 0, {}},  // the wall tool has no rubber band
    };
    for (const Case& c : cases) {
        GlRecorder gl;
        g_document->currentTool = c.tool;
        GlDrawRubberBand(gl.modelview, gl.projection, gl.viewport);
        EXPECT_EQ(gl.stippleFactor, 3);
        EXPECT_EQ(gl.stipplePattern, 0xAAAA);
        EXPECT_FLOAT_EQ(gl.colour[1], 0.8f);
        EXPECT_EQ(gl.lineWidth, 1.0f) << c.tool;
        EXPECT_FALSE(gl.stipple) << c.tool;
        if (c.vertices.empty()) {
            EXPECT_TRUE(gl.primitives.empty()) << c.tool;
            continue;
        }
        ASSERT_EQ(gl.primitives.size(), 1u) << c.tool;
        EXPECT_EQ(gl.primitives[0].mode, c.mode) << c.tool;
        ASSERT_EQ(gl.primitives[0].vertices.size(), c.vertices.size()) << c.tool;
        for (size_t i = 0; i < c.vertices.size(); i++) {
            EXPECT_NEAR(gl.primitives[0].vertices[i].first, c.vertices[i].first, TOL) << c.tool;
            EXPECT_NEAR(gl.primitives[0].vertices[i].second, c.vertices[i].second, TOL) << c.tool;
        }
    }
}

TEST(GlDraw, DefaultTableDrawsNothingAndLeavesOutputsAlone)
{
    GlApiReset();
    int32_t x = 7, y = 8;
    Vec4 p = Vec4Make(1, 2, 3), out = Vec4Make(4, 5, 6);
    GlProjectPoint(&x, &y, &p);
    GlUnprojectPoint(&out, 1, 1, 1);
    GlDrawCircle(0, 0, 1, 8, GLC_FILL);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(out.x, 4.0);
}

}  // namespace
