// The drawing sheet's figures: paper sizes by format and orientation, the shadow, paper
// and margin frame through a sheet transform, the placed views' frames, and the window
// mapping of the sheet layout view.
#include <gtest/gtest.h>

#include "base/list.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/view.h"
#include "widgets/gl/layout_sheet.h"

namespace {

// Sheet centimetres to device units: s units a centimetre, y downward from row oy.
Matrix4 DeviceMatrix(double s, double ox, double oy)
{
    Matrix4 scale, shift, m;
    Mat4Scaling(&scale, s, -s, 1);
    Mat4Translation(&shift, ox, oy, 0);
    Mat4Multiply(&m, &scale, &shift);
    return m;
}

bool Same(const SheetRect& a, const SheetRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

::testing::AssertionResult Is(const SheetRect& r, SheetRect expected)
{
    if (Same(r, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

}  // namespace

TEST(LayoutSheet, PaperSizeFollowsFormatAndOrientation)
{
    const struct {
        int32_t paper, orientation;
        bool valid;
        double width, height;
    } cases[] = {
        {0, 0, true, 118.9, 84.1}, {0, 1, true, 84.1, 118.9}, {1, 0, true, 84.1, 59.4}, {2, 1, true, 42.0, 59.4},
        {3, 0, true, 42.0, 29.7},  {4, 0, true, 29.7, 21.0},  {4, 1, true, 21.0, 29.7},
        // Only 1 is portrait; an index outside the table gives the start-up paper.
        {4, 2, true, 29.7, 21.0},  {5, 0, false, 118.9, 84.1}, {-1, 1, false, 84.1, 118.9},
    };
    for (const auto& c : cases) {
        const int32_t setup[6] = {c.paper, c.orientation, 1, 1, 1, 1};
        double w = 0, h = 0;
        EXPECT_EQ(SheetSize(setup, &w, &h), c.valid) << c.paper << " " << c.orientation;
        EXPECT_EQ(w, c.width) << c.paper << " " << c.orientation;
        EXPECT_EQ(h, c.height) << c.paper << " " << c.orientation;
    }
}

TEST(LayoutSheet, ShadowPaperAndMarginThroughTheSheetTransform)
{
    const struct {
        int32_t setup[6];
        Matrix4 sheet;
        SheetRect shadow, paper, margin;
    } cases[] = {
        // A4 landscape, 10 units a centimetre, y downward from row 250: the shadow lies a
        // fiftieth of the width (5.94) right and down; margins of 1 cm all round.
        {{4, 0, 1, 1, 1, 1}, DeviceMatrix(10, 20, 250), {25, 45, 297, 210}, {20, 40, 297, 210}, {30, 50, 277, 190}},
        // Portrait A4 with top 2, left 3, bottom 4, right 5: the frame from (3, 4) to (16, 27.7).
        {{4, 1, 2, 3, 4, 5}, DeviceMatrix(10, 0, 300), {4, 7, 210, 297}, {0, 3, 210, 297}, {30, 23, 130, 237}},
        // Coordinates truncate toward zero: 10.9 gives 10 and -0.7 gives 0.
        {{4, 0, 0, 0, 0, 0}, DeviceMatrix(1, 10.9, 20.3), {11, 0, 29, 21}, {10, 0, 29, 21}, {10, 0, 29, 21}},
        {{4, 0, 0, 0, 0, 0}, DeviceMatrix(1, -0.7, 20.3), {0, 0, 29, 21}, {0, 0, 29, 21}, {0, 0, 29, 21}},
        // A0, as at start-up.
        {{0, 0, 1, 1, 1, 1}, DeviceMatrix(1, 0, 100), {2, 18, 118, 84}, {0, 15, 118, 84}, {1, 16, 116, 82}},
    };
    for (const auto& c : cases) {
        const SheetPaperFigure f = SheetPaperFigureOf(c.setup, c.sheet);
        EXPECT_TRUE(Is(f.shadow, c.shadow));
        EXPECT_TRUE(Is(f.paper, c.paper));
        EXPECT_TRUE(Is(f.margin, c.margin));
    }
}

TEST(LayoutSheet, ViewFramesInListOrderWithTheirSelection)
{
    List* views = ListCreate(ListComparePointer, nullptr);
    auto place = [&](double x0, double y0, double x1, double y1, int32_t selected) {
        ViewRecord* v = ViewCreate();
        const double corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};  // as the view tool stores them
        for (uint32_t k = 0; k < 4; k++)
            ListItemAs<PointNode>(v->corners->points, k)->position = Vec4Make(corners[k][0], corners[k][1], 0);
        v->selected = selected;
        ListAppend(views, v);
        return v;
    };
    place(1, 1, 5, 4, 0);
    place(2.05, 6, 9.99, 8, 1);
    ViewRecord* damaged = place(0, 0, 1, 1, 0);
    ListRemoveTail(damaged->corners->points);  // the list frees the point

    const std::vector<SheetViewFrame> frames = SheetViewFrames(views, DeviceMatrix(10, 0, 100));
    ASSERT_EQ(frames.size(), 2u) << "a frame without four corners is left out";
    const int32_t first[2][4] = {{10, 10, 50, 50}, {60, 90, 90, 60}};
    const int32_t second[2][4] = {{20, 20, 99, 99}, {20, 40, 40, 20}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(frames[0].x[k], first[0][k]);
        EXPECT_EQ(frames[0].y[k], first[1][k]);
        EXPECT_EQ(frames[1].x[k], second[0][k]);
        EXPECT_EQ(frames[1].y[k], second[1][k]);
    }
    EXPECT_FALSE(frames[0].selected);
    EXPECT_TRUE(frames[1].selected);
    EXPECT_TRUE(SheetViewFrames(nullptr, DeviceMatrix(1, 0, 0)).empty());

    for (ViewRecord* v : ListItems<ViewRecord>(views)) ViewDestroy(&v);
    ListDestroy(&views);
}

TEST(LayoutSheet, ClipRectTruncatesTheDrawingArea)
{
    EXPECT_TRUE(Is(SheetClipRect(10.9, 20.2, 300.7, 100.99), {10, 20, 300, 100}));
    EXPECT_TRUE(Is(SheetClipRect(0, 0, 0, 0), {0, 0, 0, 0}));
}

// The view's scene: x from -1 to 1 across the width, y from -h/w to h/w, so one eye unit
// is w/2 pixels along both axes whatever the window's shape.
TEST(LayoutSheet, WindowMatrixKeepsThePageUndistorted)
{
    Matrix4 view;
    Mat4Identity(&view);
    const struct {
        int32_t w, h;
        double x, y, wx, wy;
    } cases[] = {
        {400, 200, 0, 0, 200, 100},  {400, 200, 1, 0.5, 400, 0},   {400, 200, -1, -0.5, 0, 200},
        {200, 400, 1, 2, 200, 0},    {200, 400, 0.5, -1, 150, 300}, {300, 300, -1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const Matrix4 window = SheetWindowMatrix(view, c.w, c.h);
        Vec4 p = Vec4Make(c.x, c.y, 0);
        Vec4Transform(&p, &window);
        EXPECT_NEAR(p.x, c.wx, 1e-9) << c.w << "x" << c.h << " " << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.wy, 1e-9) << c.w << "x" << c.h << " " << c.x << "," << c.y;
    }
    // The view transform applies first: a sheet scaled to a tenth and moved left.
    Matrix4 scale, shift;
    Mat4Scaling(&scale, 0.1, 0.1, 0.1);
    Mat4Translation(&shift, -0.5, 0, 0);
    Mat4Multiply(&view, &scale, &shift);
    const Matrix4 window = SheetWindowMatrix(view, 400, 200);
    Vec4 corner = Vec4Make(29.7, 21, 0);
    Vec4Transform(&corner, &window);
    EXPECT_NEAR(corner.x, 200 + 200 * (2.97 - 0.5), 1e-9);
    EXPECT_NEAR(corner.y, 100 - 200 * 2.1, 1e-9);
    // No size: nothing to map to.
    const Matrix4 none = SheetWindowMatrix(view, 0, 200);
    for (int k = 0; k < 16; k++) EXPECT_EQ(none.m[k], k % 5 == 0 ? 1.0 : 0.0);
}
