// A press lands where the pointer's read-out says: a room of walls drawn by drags through
// the real dispatcher and snapping, at the pixels where the plan draws its corners, seen
// at several zooms and pans of an orthographic plan view, with the grid snap on and off.
// Each wall starts on the point the read-out showed before its press, the previous wall's
// end, and every corner is joined.
#include <cmath>
#include <iomanip>
#include <vector>

#include "model/wall.h"
#include "tests/support/room_walls.h"
#include "tests/tools/tool_fixture.h"

namespace {

// The plan's framing as its view loads it: a viewport of W x H pixels, an orthographic
// projection of -1..1 across and -H/W..H/W up, and a view matrix that scales the model by
// s and moves it by (tx, ty). The stand-in OpenGL unprojects through it, as the plan's
// matrices do.
struct Framing {
    int32_t width = 800, height = 600;
    double s = 1.0, tx = 0.0, ty = 0.0;
    double Aspect() const { return static_cast<double>(height) / width; }
};
Framing g_framing;
std::vector<Vec4>* g_readouts = nullptr;

void InstallFraming(const Framing& f)
{
    g_framing = f;
    g_gl.glGetIntegerv = [](uint32_t, int32_t* v) {
        v[0] = 0;
        v[1] = 0;
        v[2] = g_framing.width;
        v[3] = g_framing.height;
    };
    g_gl.gluUnProject = [](double wx, double wy, double, const double*, const double*, const int32_t*, double* ox,
                           double* oy, double* oz) -> int32_t {
        const Framing& f = g_framing;
        const double nx = 2.0 * wx / f.width - 1.0, ny = (2.0 * wy / f.height - 1.0) * f.Aspect();
        *ox = (nx - f.tx) / f.s;
        *oy = (ny - f.ty) / f.s;
        *oz = 0.0;
        return 1;
    };
    Matrix4& view = g_document->transforms[0].view;
    Mat4Scaling(&view, f.s, f.s, f.s);
    view.m[12] = f.tx;
    view.m[13] = f.ty;
}

// The pixel the plan draws a model point in, in the dispatcher's window coordinates (rows
// up from the bottom one): the window point truncated, as the rasteriser fills it.
void PixelOf(double x, double y, int32_t* px, int32_t* py)
{
    const Framing& f = g_framing;
    const double nx = f.s * x + f.tx, ny = (f.s * y + f.ty) / f.Aspect();
    *px = static_cast<int32_t>(std::floor((nx + 1.0) * f.width / 2.0));
    *py = static_cast<int32_t>(std::floor((ny + 1.0) * f.height / 2.0));
}

// Whether p lies exactly at (x, y); its coordinates written in full when not.
testing::AssertionResult At(const Vec4& p, double x, double y)
{
    if (p.x == x && p.y == y) return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::setprecision(17) << "(" << p.x << ", " << p.y << ") is not (" << x
                                       << ", " << y << ")";
}

struct View {
    const char* what;
    double metresPerPixel;
    double panX, panY;  // pixels from the room's middle to the view's, never whole: corners fall inside pixels
    double x0, y0, width, depth;  // the room
    bool grid;
};

class PressReadoutTest : public ToolTest {
protected:
    std::vector<Vec4> readouts;

    // A new document seen through the framing, the Wall tool chosen, every read-out kept.
    void Fresh(const Framing& f, bool grid)
    {
        GestureDriver::Restore();
        ModelTest::TearDown();
        ModelTest::SetUp();
        JournalInstall();
        GestureDriver::Prepare();
        g_readouts = &readouts;
        g_services.ShowPointerReadout = [](const Vec4* p) { g_readouts->push_back(*p); };
        Use(TOOL_WALL);
        g_document->pickTolerance = 0.01;
        if (!grid) g_document->snapStep = Vec4Make(0, 0, 0, 1);
        InstallFraming(f);
        readouts.clear();
    }
    void TearDown() override
    {
        g_readouts = nullptr;
        ToolTest::TearDown();
    }
};

}  // namespace

// The user hovers over the first corner, then draws wall after wall, each pressed where
// the last one was released without moving in between: the read-out then shows the last
// wall's end. The tolerance of the snap is four pixels at every zoom. Each room is drawn
// twice: aimed at the pixels the corners are drawn in, and aimed as a hand does with the
// grid's read-out, at pixels inside the last wall's faces short of its end, out of the
// snap's reach of it but on the grid's point of the corner.
TEST_F(PressReadoutTest, WallsPressedWhereTheReadOutSaysMeetAndJoinAtEveryCorner)
{
    const View views[] = {
        {"a millimetre a pixel", 0.001, 0.3, 0.6, 1.0, 1.0, 0.5, 0.5, true},
        {"a centimetre a pixel, panned", 0.01, 37.25, -21.7, 1.0, 1.0, 6.0, 4.5, true},
        {"three centimetres a pixel", 0.03, 0.35, 0.2, 1.0, 0.0, 6.0, 5.0, true},
        {"five centimetres a pixel", 0.05, 0.45, 0.8, 1.0, 1.0, 8.0, 6.0, true},
        {"five centimetres a pixel, panned to a corner of the view", 0.05, 310.6, 215.2, 1.0, 1.0, 8.0, 6.0, true},
        {"twenty centimetres a pixel", 0.2, 0.5, 0.25, 1.0, 1.0, 8.0, 6.0, true},
        {"five centimetres a pixel, a kilometre out", 0.05, 13.3, 7.9, 1001.0, 2001.0, 8.0, 6.0, true},
        {"five centimetres a pixel, no grid", 0.05, 0.7, 0.1, 1.0, 1.0, 8.0, 6.0, false},
        {"three millimetres a pixel, panned, no grid", 0.003, -41.35, 29.55, 1.0, 1.0, 1.5, 1.0, false},
    };
    for (const View& v : views) {
        for (const bool offCorner : {false, true}) {
            // A pixel wider than the room left in the grid's cell past the aim holds no aim there.
            if (offCorner && v.metresPerPixel > 0.1) continue;
            SCOPED_TRACE(testing::Message() << v.what << (offCorner ? ", aimed inside the walls" : ""));
            Framing f;
            f.s = 2.0 / (f.width * v.metresPerPixel);
            f.tx = -f.s * (v.x0 + v.width / 2 + v.panX * v.metresPerPixel);
            f.ty = -f.s * (v.y0 + v.depth / 2 + v.panY * v.metresPerPixel);
            Fresh(f, v.grid);

            const double corners[4][2] = {
                {v.x0, v.y0}, {v.x0 + v.width, v.y0}, {v.x0 + v.width, v.y0 + v.depth}, {v.x0, v.y0 + v.depth}};
            int32_t px[4], py[4];
            for (int k = 0; k < 4; ++k) {
                // Off the corner: 0.09 back along the wall that ends there and 0.15 across
                // it, inside its faces (0.2 m on its left) and inside the corner's grid cell.
                const int before = (k + 3) % 4;
                double ux = corners[k][0] - corners[before][0], uy = corners[k][1] - corners[before][1];
                const double length = std::hypot(ux, uy);
                ux /= length;
                uy /= length;
                const double back = offCorner ? 0.09 : 0.0, across = offCorner ? 0.15 : 0.0;
                PixelOf(corners[k][0] - back * ux - across * uy, corners[k][1] - back * uy + across * ux, &px[k],
                        &py[k]);
                ASSERT_TRUE(px[k] >= 0 && px[k] < f.width && py[k] >= 0 && py[k] < f.height) << "corner " << k;
            }

            ToolDispatcher(px[0], py[0], 3);
            for (int k = 0; k < 4; ++k) {
                ASSERT_FALSE(readouts.empty());
                const Vec4 said = readouts.back();
                if (v.grid) EXPECT_TRUE(At(said, corners[k][0], corners[k][1])) << "the read-out before wall " << k;
                const int next = (k + 1) % 4;
                ToolDispatcher(px[k], py[k], 0);
                EXPECT_TRUE(At(g_document->gestureStart, said.x, said.y)) << "wall " << k << " pressed off the read-out";
                ToolDispatcher((px[k] + px[next]) / 2, (py[k] + py[next]) / 2, 1);
                ToolDispatcher(px[next], py[next], 1);
                ToolDispatcher(px[next], py[next], 2);
            }

            EXPECT_TRUE(WallsCloseARoom(4, v.grid ? corners : nullptr));
        }
    }
}

// After a release the read-out says where a press at the pointer, without a move, lands: on
// the end of the wall just drawn, whether the pointer lies within the snap's reach of it, on
// its axis short of the grid point the end was rounded to (zoomed in), or between its faces
// short of that point, out of the reach of its axis and end.
TEST_F(PressReadoutTest, AfterAReleaseTheReadOutSaysWhereAPressThereLands)
{
    const struct {
        const char* what;
        double metresPerPixel;
        double fromX, fromY, toX, toY;  // the drag, in model units
        double endX, endY;              // the wall's end, on the grid
        int32_t kind;                   // what the press snaps to
    } cases[] = {
        {"five centimetres a pixel, by the end", 0.05, 1.0, 1.0, 8.98, 1.01, 9.0, 1.0, 0},
        {"a millimetre a pixel, on the axis short of the end", 0.001, 1.0, 1.0, 1.3, 1.0004, 1.5, 1.0, 0},
        {"three centimetres a pixel, between the faces short of the end", 0.03, 1.0, 0.0, 6.91, 0.15, 7.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Framing f;
        f.s = 2.0 / (f.width * c.metresPerPixel);
        f.tx = -f.s * ((c.fromX + c.toX) / 2 + 0.3 * c.metresPerPixel);
        f.ty = -f.s * ((c.fromY + c.toY) / 2 + 0.6 * c.metresPerPixel);
        Fresh(f, true);
        int32_t ax, ay, bx, by;
        PixelOf(c.fromX, c.fromY, &ax, &ay);
        PixelOf(c.toX, c.toY, &bx, &by);
        ToolDispatcher(ax, ay, 0);
        ToolDispatcher(bx, by, 1);
        ToolDispatcher(bx, by, 2);
        const WallRecord* wall = ListItemAs<WallRecord>(g_document->currentFloor->walls, 0);
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(At(wall->end, c.endX, c.endY));
        ASSERT_FALSE(readouts.empty());
        const Vec4 said = readouts.back();
        ToolDispatcher(bx, by, 0);
        EXPECT_TRUE(At(said, c.endX, c.endY)) << "the read-out after the release";
        EXPECT_TRUE(At(g_document->gestureStart, said.x, said.y)) << "the press lands off the read-out";
        EXPECT_EQ(g_document->snapKind, c.kind);
        EXPECT_EQ(g_document->pointed, wall);
    }
}
