// The sheet layout: drawn with the toolkit's 2D calls into a bitmap (export and print),
// and as the analysis host's OpenGL page, read back from its own snapshot, with the
// pointer handed to the tools in sheet coordinates; pictures in English and Arabic.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "model/view.h"
#include "tests/gui_support/screen.h"
#include "tests/pages/physics/physics_page_support.h"
#include "views/gl_api_install.h"
#include "views/layout_canvas.h"
#include "views/sheet_drawing.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/printout_layout.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const wxImage& image, int x, int y) { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }

::testing::AssertionResult Near(const Rgb& c, int r, int g, int b, int tolerance = 6)
{
    if (std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << c.r << "," << c.g << "," << c.b;
}

// Whether a pixel of that colour lies within a pixel of (x, y) along the axis given.
bool NearLine(const wxImage& image, int x, int y, bool vertical, int r, int g, int b)
{
    for (int k = -1; k <= 1; k++)
        if (Near(vertical ? PixelAt(image, x + k, y) : PixelAt(image, x, y + k), r, g, b)) return true;
    return false;
}

// Keeps the page setup and drawing area of the test apart from the program's.
class SheetSettings {
public:
    SheetSettings()
    {
        std::memcpy(savedPage_, g_pageSetup, sizeof savedPage_);
        savedArea_ = g_printRect;
        const int32_t a4[6] = {4, 0, 1, 1, 1, 1};
        std::memcpy(g_pageSetup, a4, sizeof a4);
    }
    ~SheetSettings()
    {
        std::memcpy(g_pageSetup, savedPage_, sizeof savedPage_);
        g_printRect = savedArea_;
    }

private:
    int32_t savedPage_[6];
    PrintRect savedArea_;
};

void SetSheetView(const Matrix4& view)
{
    g_document->transforms[9].view = view;
    Mat4Invert(&g_document->transforms[9].inverse, &view);
}

// A view placed on the sheet from (x0, y0) to (x1, y1) in centimetres.
void PlaceView(double x0, double y0, double x1, double y1, int32_t selected)
{
    ViewRecord* v = ViewCreate();
    const double corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    for (uint32_t k = 0; k < 4; k++)
        ListItemAs<PointNode>(v->corners->points, k)->position = Vec4Make(corners[k][0], corners[k][1], 0);
    v->selected = selected;
    ListAppend(g_document->views, v);
}

class SheetDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_document;
        g_document = nullptr;
        DocumentCreate(0);
        // 10 device units a centimetre, y downward from row 250: the A4 paper spans
        // (20, 40) to (317, 250), its margin frame (30, 50) to (307, 240).
        Matrix4 scale, shift, view;
        Mat4Scaling(&scale, 10, -10, 1);
        Mat4Translation(&shift, 20, 250, 0);
        Mat4Multiply(&view, &scale, &shift);
        SetSheetView(view);
        g_document->activeViewKind = VIEW_LAYOUT;
        g_printRect = {0, 0, 400, 300};
    }
    void TearDown() override
    {
        DocumentDestroy();
        g_document = saved_;
    }
    // The bitmap after the drawing, cleared to green before; clip is set first when given.
    // clipAfter: the clipping box left (the whole bitmap when none is left).
    wxImage Draw(const wxRect* clip = nullptr, wxRect* clipAfter = nullptr)
    {
        wxBitmap bitmap(400, 300, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(0, 160, 0)));
            dc.Clear();
            if (clip) dc.SetClippingRegion(*clip);
            DrawLayoutSheet(&dc);
            if (clipAfter) dc.GetClippingBox(*clipAfter);
        }
        return bitmap.ConvertToImage();
    }
    SheetSettings settings_;
    DocumentState* saved_ = nullptr;
};

TEST_F(SheetDrawingTest, ShadowPaperMarginAndFramesFromBottomToTop)
{
    PlaceView(5, 5, 10, 10, 0);   // device x 70 to 120, y 150 to 200
    PlaceView(15, 5, 20, 10, 1);  // device x 170 to 220, selected
    const wxRect clip(0, 0, 50, 50);
    wxRect after;
    const wxImage image = Draw(&clip, &after);
    EXPECT_EQ(after, wxRect(0, 0, 400, 300)) << "the caller's clipping region is gone";
    EXPECT_TRUE(Near(PixelAt(image, 5, 5), 0, 160, 0)) << "around the sheet";
    EXPECT_TRUE(Near(PixelAt(image, 150, 100), 255, 255, 255)) << "paper";
    EXPECT_TRUE(Near(PixelAt(image, 24, 44), 255, 255, 255)) << "paper outside the margin";
    EXPECT_TRUE(Near(PixelAt(image, 319, 150), 108, 108, 108)) << "shadow on the right";
    EXPECT_TRUE(Near(PixelAt(image, 150, 252), 108, 108, 108)) << "shadow below";
    EXPECT_TRUE(Near(PixelAt(image, 22, 252), 0, 160, 0)) << "no shadow at the lower left";
    EXPECT_TRUE(NearLine(image, 30, 100, true, 192, 192, 192)) << "margin frame, left";
    EXPECT_TRUE(NearLine(image, 150, 50, false, 192, 192, 192)) << "margin frame, top";
    EXPECT_TRUE(NearLine(image, 70, 175, true, 0, 0, 0)) << "view frame";
    EXPECT_TRUE(Near(PixelAt(image, 95, 175), 255, 255, 255)) << "the frame's inside stays paper";
    EXPECT_TRUE(NearLine(image, 170, 175, true, 0, 255, 255)) << "selected view frame";
}

TEST_F(SheetDrawingTest, FollowsThePageSetup)
{
    // Portrait A4 with wider margins: the paper is 210 wide and runs above the bitmap.
    const int32_t portrait[6] = {4, 1, 2, 3, 4, 5};
    std::memcpy(g_pageSetup, portrait, sizeof portrait);
    const wxImage image = Draw();
    EXPECT_TRUE(Near(PixelAt(image, 200, 100), 255, 255, 255));
    EXPECT_TRUE(Near(PixelAt(image, 260, 100), 0, 160, 0)) << "past the portrait paper's right edge";
    EXPECT_TRUE(Near(PixelAt(image, 233, 150), 108, 108, 108)) << "its shadow";
    EXPECT_TRUE(NearLine(image, 50, 150, true, 192, 192, 192)) << "left margin of 3 cm";
    EXPECT_TRUE(NearLine(image, 150, 210, false, 192, 192, 192)) << "bottom margin of 4 cm";
}

TEST_F(SheetDrawingTest, OnlyTheSheetViewDrawsAndTheDrawingAreaClipsThePaper)
{
    PlaceView(5, 5, 10, 10, 0);
    const wxRect clip(10, 20, 30, 40);
    for (int32_t kind : {VIEW_PLAN, VIEW_FACADE, VIEW_SCHEDULE}) {
        g_document->activeViewKind = kind;
        wxRect after;
        const wxImage image = Draw(&clip, &after);
        EXPECT_EQ(after, clip) << kind;
        EXPECT_TRUE(Near(PixelAt(image, 150, 100), 0, 160, 0)) << kind;
        EXPECT_TRUE(Near(PixelAt(image, 70, 175), 0, 160, 0)) << kind;
    }
    // An empty drawing area (as at start-up) hides the paper, not the frames.
    g_document->activeViewKind = VIEW_LAYOUT;
    g_printRect = {};
    wxImage image = Draw();
    EXPECT_TRUE(Near(PixelAt(image, 150, 100), 0, 160, 0));
    EXPECT_TRUE(NearLine(image, 70, 175, true, 0, 0, 0));
    // The area is cut to whole pixels and the paper shows only inside it.
    g_printRect = {100.9, 60.5, 100.7, 50.2};
    image = Draw();
    EXPECT_TRUE(Near(PixelAt(image, 150, 100), 255, 255, 255));
    EXPECT_TRUE(Near(PixelAt(image, 95, 100), 0, 160, 0));
    EXPECT_TRUE(Near(PixelAt(image, 150, 150), 0, 160, 0));
    // No device context: nothing happens.
    DrawLayoutSheet(nullptr);
}

// The analysis host with its sheet page shown: A4 landscape at 15 pixels a centimetre in
// the middle of a 600 x 400 page, from (77, 42) to (522, 357).
class LayoutCanvasTest : public ::testing::Test {
protected:
    static constexpr int W = 600, H = 400;
    void SetUp() override { GlApiInstall(); }
    void Open(int32_t language = 2)
    {
        frame_.reset(new PhysicsPageFrame(VIEW_LAYOUT, language, wxSize(W, H)));
        Matrix4 scale, shift, view;
        Mat4Scaling(&scale, 0.05, 0.05, 0.05);
        Mat4Translation(&shift, -0.7425, -0.525, 0);
        Mat4Multiply(&view, &scale, &shift);
        SetSheetView(view);
        canvas_ = dynamic_cast<qoLayoutCanvas*>(frame_->host->GetPage(3800));
        ASSERT_NE(canvas_, nullptr);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void TearDown() override
    {
        frame_.reset();
        ServicesReset();
    }
    wxImage Picture()
    {
        wxImage image = canvas_->Snapshot();
        EXPECT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetSize(), wxSize(W, H));
        return image;
    }
    // Window pixel (row 0 at the top) of a sheet point.
    static wxPoint Pixel(double x, double y)
    {
        return {static_cast<int>(std::lround(W / 2.0 + 300 * (0.05 * x - 0.7425))),
                static_cast<int>(std::lround(H / 2.0 - 300 * (0.05 * y - 0.525)))};
    }
    void Mouse(wxEventType type, wxPoint at, bool left, int rotation = 0)
    {
        wxMouseEvent event(type);
        event.m_x = at.x;
        event.m_y = at.y;
        event.m_leftDown = left;
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(canvas_);
        canvas_->GetEventHandler()->ProcessEvent(event);
    }
    SheetSettings settings_;
    std::unique_ptr<PhysicsPageFrame> frame_;
    qoLayoutCanvas* canvas_ = nullptr;
};

TEST_F(LayoutCanvasTest, HostShowsThePaperOfThePageSetupOnAGreySurround)
{
    Open();
    EXPECT_TRUE(canvas_->IsShown());
    EXPECT_EQ(frame_->host->GetCurrentPage(), canvas_);
    EXPECT_EQ(canvas_->GetName(), "GLCanvas");
    PlaceView(5, 5, 10, 10, 0);
    wxImage image = Picture();
    EXPECT_TRUE(Near(PixelAt(image, 10, 10), 191, 191, 191)) << "surround";
    EXPECT_TRUE(Near(PixelAt(image, 300, 200), 255, 255, 255)) << "paper";
    const wxPoint low = Pixel(0, 0), high = Pixel(29.7, 21);
    EXPECT_TRUE(Near(PixelAt(image, low.x + 3, high.y + 3), 255, 255, 255)) << "paper's top left";
    EXPECT_TRUE(Near(PixelAt(image, low.x - 3, high.y + 3), 191, 191, 191)) << "left of the paper";
    EXPECT_TRUE(Near(PixelAt(image, low.x + 3, high.y - 3), 191, 191, 191)) << "above the paper";
    EXPECT_TRUE(Near(PixelAt(image, high.x + 4, 200), 108, 108, 108)) << "shadow on the right";
    EXPECT_TRUE(Near(PixelAt(image, 300, low.y + 4), 108, 108, 108)) << "shadow below";
    EXPECT_TRUE(NearLine(image, Pixel(1, 10).x, Pixel(1, 10).y, true, 192, 192, 192)) << "margin frame";
    EXPECT_TRUE(NearLine(image, Pixel(5, 7).x, Pixel(5, 7).y, true, 0, 0, 0)) << "placed view";

    // Portrait: the same paper stood up, whatever was fixed before.
    g_pageSetup[1] = 1;
    image = Picture();
    EXPECT_TRUE(Near(PixelAt(image, Pixel(25, 10).x, Pixel(25, 10).y), 191, 191, 191));
    EXPECT_TRUE(Near(PixelAt(image, Pixel(15, 10).x, Pixel(15, 10).y), 255, 255, 255));
    // A3 landscape reaches further right than A4 did.
    g_pageSetup[0] = 3;
    g_pageSetup[1] = 0;
    image = Picture();
    EXPECT_TRUE(Near(PixelAt(image, Pixel(32, 10).x, Pixel(32, 10).y), 255, 255, 255));
}

TEST_F(LayoutCanvasTest, PointerReachesTheToolsInSheetCoordinates)
{
    Open();
    g_document->currentTool = TOOL_SELECTION;
    g_document->activeViewKind = VIEW_PLAN;
    // Another view drew last on the shared context: its viewport and matrices are loaded.
    ASSERT_TRUE(GlViewMakeCurrent(*canvas_));
    glViewport(0, 0, 10, 10);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    PlaceView(10.5, 5.2, 11.5, 5.8, 0);
    Mouse(wxEVT_LEFT_DOWN, Pixel(10, 5), true);
    EXPECT_EQ(g_document->toolPhase, 0);
    // Within two pixels (a fifteenth of a centimetre each) of the sheet point pressed.
    EXPECT_NEAR(g_document->currentPoint.x, 10, 0.15);
    EXPECT_NEAR(g_document->currentPoint.y, 5, 0.15);
    EXPECT_EQ(g_document->activeViewKind, VIEW_PLAN) << "the active view kind is put back";
    Mouse(wxEVT_MOTION, Pixel(12, 6), true);
    EXPECT_EQ(g_document->toolPhase, 1);
    Mouse(wxEVT_LEFT_UP, Pixel(12, 6), false);
    EXPECT_EQ(g_document->toolPhase, 3);
    EXPECT_EQ(ListItemAs<ViewRecord>(g_document->views, 0)->selected, 1) << "the band picked the view inside it";

    // The wheel turned toward the user enlarges about the pointer with the tool kept.
    const double scale = g_document->transforms[9].view.m[0];
    Mouse(wxEVT_MOUSEWHEEL, Pixel(10, 5), false, -120);
    EXPECT_NEAR(g_document->transforms[9].view.m[0] / scale, 1 / 0.9, 1e-9);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);

    // With Ctrl the wheel pans by a tenth of the visible width instead.
    g_services.IsKeyDown = [](int32_t which) -> int32_t { return which == 0; };
    const Matrix4 before = g_document->transforms[9].view;
    const Vec4 drag = g_document->dragVector;
    const double visible = 2 / g_document->transforms[9].view.m[0];
    Mouse(wxEVT_MOUSEWHEEL, Pixel(10, 5), false, 120);
    EXPECT_NEAR(g_document->transforms[9].view.m[12] - before.m[12], -0.1 * visible * before.m[0], 1e-6);
    EXPECT_NEAR(g_document->transforms[9].view.m[13], before.m[13], 1e-9);
    EXPECT_EQ(g_document->dragVector.x, drag.x);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);

    // No tool: the pointer is ignored.
    g_document->currentTool = TOOL_NONE;
    g_document->toolPhase = 3;
    Mouse(wxEVT_LEFT_DOWN, Pixel(20, 15), true);
    EXPECT_EQ(g_document->toolPhase, 3);
}

}  // namespace

TEST(ScreenshotLayoutCanvas, EnglishAndArabic)
{
    GlApiInstall();
    for (int language : {2, 1}) {
        SheetSettings settings;
        PhysicsPageFrame f(VIEW_LAYOUT, language, wxSize(800, 600));
        // A3 portrait filling most of the page, with two views placed, one selected.
        const int32_t a3[6] = {3, 1, 1, 2, 1, 1};
        std::memcpy(g_pageSetup, a3, sizeof a3);
        Matrix4 scale, shift, view;
        Mat4Scaling(&scale, 0.032, 0.032, 0.032);
        Mat4Translation(&shift, -0.4752, -0.672, 0);
        Mat4Multiply(&view, &scale, &shift);
        SetSheetView(view);
        PlaceView(3, 22, 28, 40, 0);
        PlaceView(3, 3, 14, 20, 1);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(f.frame, language == 1 ? "layout_sheet_arabic" : "layout_sheet_english").empty());
    }
}
