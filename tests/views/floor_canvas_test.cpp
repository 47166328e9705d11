// The plan view on screen: what its snapshot shows of a small project, the pointer
// driving the tools through it, and the element arrays kept while the pointer moves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <wx/frame.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/raster.h"
#include "tests/gui_support/screen.h"
#include "tests/views/plan_scene.h"
#include "tools/creation_tools.h"
#include "tools/journal.h"
#include "tools/polygon_tools.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_views.h"
#include "views/floor_canvas.h"
#include "views/plan_paint.h"
#include "views/plan_view_state.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"

namespace {

qoFloorCanvas* s_canvas = nullptr;
int s_planUpdates = 0;  // the views' updates that reached the plan

// The plan view alone in a frame, its client area the scene's size; the views' update
// repaints it as the application's does.
struct PlanWindow {
    wxFrame* frame = nullptr;
    qoFloorCanvas* canvas = nullptr;

    explicit PlanWindow(int width = 600, int height = 400)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plan");
        canvas = new qoFloorCanvas(frame, wxID_ANY);
        frame->SetClientSize(width, height);
        frame->Show();
        s_canvas = canvas;
        g_services.UpdateViews = [](int32_t mask, int32_t) {
            if (!(mask & VIEW_PLAN) || !s_canvas) return;
            ++s_planUpdates;
            s_canvas->Refresh();
        };
        EXPECT_TRUE(RunEventsUntilSettled());
    }
    ~PlanWindow()
    {
        s_canvas = nullptr;
        ServicesReset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxImage Picture()
    {
        std::unique_ptr<wxImage> image(canvas->Snapshot());
        EXPECT_TRUE(image) << "no snapshot";
        return image ? *image : wxImage();
    }
    // One pointer event at window pixel (column, row from the top).
    void Send(wxEventType type, int column, int row, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.m_x = column;
        event.m_y = row;
        event.m_leftDown = leftDown;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    void Wheel(int rotation, bool ctrl = false, bool shift = false)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_controlDown = ctrl;
        event.m_shiftDown = shift;
        event.m_x = 300;
        event.m_y = 200;
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
};

struct Rgb {
    unsigned char r, g, b;
};

Rgb At(const wxImage& image, int column, int row)
{
    return Rgb{image.GetRed(column, row), image.GetGreen(column, row), image.GetBlue(column, row)};
}

bool Is(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
}

// Whether a pixel of that colour lies within `radius` pixels of (column, row).
bool ColourNear(const wxImage& image, int column, int row, int radius, int r, int g, int b)
{
    for (int y = row - radius; y <= row + radius; ++y)
        for (int x = column - radius; x <= column + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && Is(At(image, x, y), r, g, b))
                return true;
    return false;
}

// Separate dark runs met going down a column between two rows.
int DarkRuns(const wxImage& image, int column, int fromRow, int toRow)
{
    int runs = 0;
    bool inside = false;
    for (int y = fromRow; y <= toRow; ++y) {
        Rgb c = At(image, column, y);
        bool dark = c.r < 100 && c.g < 100 && c.b < 100;
        if (dark && !inside) ++runs;
        inside = dark;
    }
    return runs;
}

Rgb Palette(int index)
{
    Rgb c{};
    PaletteGetRgb(static_cast<uint32_t>(index), &c.r, &c.g, &c.b);
    return c;
}

class FloorCanvasTest : public PlanScene {
protected:
    void SetUp() override
    {
        PlanScene::SetUp();
        JournalInstall();
        ToolTableReset();
        CreationToolsReset();
        PolygonToolsReset();
        ToolViewsReset();
    }
    void TearDown() override
    {
        CreationToolsReset();
        PolygonToolsReset();
        ToolTableReset();
        ToolViewsReset();
        PlanScene::TearDown();
    }
};

TEST_F(FloorCanvasTest, SnapshotShowsEveryKindOfElement)
{
    BuildScene();
    PlanWindow window;
    wxImage picture = window.Picture();
    ASSERT_EQ(picture.GetWidth(), kWidth);
    ASSERT_EQ(picture.GetHeight(), kHeight);

    // A plain stretch of wall: its two sides, 0.3 m apart.
    EXPECT_EQ(DarkRuns(picture, Column(4.0), Row(2.5), Row(1.5)), 2);
    // Across the window: sill, glazing, inner frame and the outer bracket.
    EXPECT_GE(DarkRuns(picture, Column(2.25), Row(2.5), Row(1.5)), 4);
    // The door leaf stands square to the wall at the start side of the opening.
    EXPECT_TRUE(ColourNear(picture, Column(-3.4), Row(2.6), 2, 0, 0, 0));
    // The selected wall in the selection colour, the lower floor's wall in grey.
    EXPECT_TRUE(ColourNear(picture, Column(4.5 + 0.15), Row(-1), 2, 0, 204, 204));
    EXPECT_TRUE(ColourNear(picture, Column(2.0), Row(1.0 + 0.15), 2, 191, 191, 191));
    EXPECT_FALSE(ColourNear(picture, Column(2.0), Row(1.0 + 0.15), 2, 0, 0, 0));
    // The floor above the current one is left out.
    EXPECT_TRUE(Is(At(picture, Column(-3.0), Row(0.3 + 0.15)), 255, 255, 255));
    EXPECT_EQ(DarkRuns(picture, Column(-3.0), Row(0.8), Row(-0.2)), 0);
    // The slab is filled with its flood colour everywhere but in its hole.
    Rgb flood = Palette(kSlabFlood);
    EXPECT_TRUE(Is(At(picture, Column(-1.5), Row(-1)), flood.r, flood.g, flood.b));
    EXPECT_TRUE(Is(At(picture, Column(-3), Row(-1.75)), 255, 255, 255));
    // Beam, post outline, the curve in its colour and the symbol's cross.
    EXPECT_TRUE(ColourNear(picture, Column(2.0), Row(-2.8), 3, 0, 0, 0));
    EXPECT_TRUE(ColourNear(picture, Column(0.2), Row(0), 2, 0, 0, 0));
    Rgb curve = Palette(kCurveColour);
    EXPECT_TRUE(ColourNear(picture, Column(2.0), Row(-1.0), 2, curve.r, curve.g, curve.b));
    EXPECT_TRUE(ColourNear(picture, Column(-0.5), Row(-2), 1, 0, 0, 0));
    // Far from everything the background stays white.
    EXPECT_TRUE(Is(At(picture, Column(-2), Row(0.5)), 255, 255, 255));
}

TEST_F(FloorCanvasTest, ElementDrawnAgainTakesTheColourItIsGiven)
{
    // What an overlay that recolours members does: it swaps the colour and draws again.
    BuildScene();
    PlanWindow window;
    const int32_t own = slab->flood;
    wxImage picture = GlViewSnapshot(*window.canvas, kWidth, kHeight, [&] {
        PlanRender(kWidth, kHeight);
        slab->flood = kCurveColour;
        PlanDrawElement(slab);
        slab->flood = own;
    });
    Rgb recoloured = Palette(kCurveColour);
    EXPECT_TRUE(Is(At(picture, Column(-1.5), Row(-1)), recoloured.r, recoloured.g, recoloured.b));
    EXPECT_TRUE(Is(At(picture, Column(-3), Row(-1.75)), 255, 255, 255));
}

TEST_F(FloorCanvasTest, RasterShowsItsImageOnItsCorners)
{
    // Two pixels, red then blue, stretched over (-2, -1)..(2, 1).
    RasterRecord* raster = RasterCopy(g_document->rasterTemplate);
    std::free(raster->pixels);
    raster->width = 2;
    raster->height = 1;
    raster->pixels = static_cast<uint8_t*>(std::calloc(6, 1));
    raster->pixels[0] = 255;
    raster->pixels[5] = 255;
    PathDestroy(&raster->corners);
    const Vec4 corners[] = {Vec4Make(-2, -1, 0), Vec4Make(-2, 1, 0), Vec4Make(2, 1, 0), Vec4Make(2, -1, 0)};
    raster->corners = PathCreateClosed(corners, 4);
    RasterLink(raster);
    PlanWindow window;
    wxImage picture = window.Picture();
    EXPECT_TRUE(Is(At(picture, Column(-1), Row(0)), 255, 0, 0));
    EXPECT_TRUE(Is(At(picture, Column(1), Row(0)), 0, 0, 255));
    EXPECT_TRUE(Is(At(picture, Column(-2.5), Row(0)), 255, 255, 255));
}

TEST_F(FloorCanvasTest, SnapshotIsTheViewTopRowFirstAndRepeatsWithoutARepaint)
{
    // A wall along the top edge shows in the first rows, not the last.
    AddWall(-4, 3.2, 4, 3.2, 1);
    PlanWindow window;
    wxImage first = window.Picture(), second = window.Picture();
    ASSERT_TRUE(first.IsOk());
    EXPECT_TRUE(ColourNear(first, Column(0), Row(3.2), 12, 0, 0, 0));
    EXPECT_LT(Row(3.2), 20);
    EXPECT_FALSE(ColourNear(first, Column(0), kHeight - Row(3.2), 12, 0, 0, 0));
    ASSERT_EQ(first.GetWidth(), second.GetWidth());
    EXPECT_EQ(0, memcmp(first.GetData(), second.GetData(), static_cast<size_t>(kWidth) * kHeight * 3));

    // A view of no size has no picture.
    window.canvas->SetMinSize(wxSize(0, 0));
    window.frame->SetClientSize(0, 0);
    window.canvas->SetSize(0, 0);
    EXPECT_EQ(window.canvas->Snapshot(), nullptr);
}

TEST_F(FloorCanvasTest, PointerDrawsAWallThroughTheToolsAndUndoTakesItAway)
{
    PlanWindow window;
    g_document->currentTool = TOOL_WALL;
    const uint32_t before = floor->walls->count;
    const int32_t activeKind = g_document->activeViewKind;
    // From (-4, 3) to (-1, 3): window pixels (60, 380) and (240, 380), rows from the top 19.
    window.Send(wxEVT_ENTER_WINDOW, 60, 19);
    window.Send(wxEVT_MOTION, 60, 19);
    window.Send(wxEVT_LEFT_DOWN, 60, 19, true);
    window.Send(wxEVT_MOTION, 150, 19, true);
    window.Send(wxEVT_MOTION, 240, 19, true);
    window.Send(wxEVT_LEFT_UP, 240, 19);
    ASSERT_EQ(floor->walls->count, before + 1);
    WallRecord* wall = ListItemAs<WallRecord>(floor->walls, before);
    EXPECT_VEC2_NEAR(wall->start, -4, 3);
    EXPECT_VEC2_NEAR(wall->end, -1, 3);
    EXPECT_EQ(g_document->toolPhase, 3);
    // The plan is the active view only while its events are dispatched.
    EXPECT_EQ(g_document->activeViewKind, activeKind);
    EXPECT_TRUE(ColourNear(window.Picture(), Column(-2.5), Row(3), 4, 0, 0, 0));

    UndoTransaction();
    EXPECT_EQ(floor->walls->count, before);
    EXPECT_FALSE(ColourNear(window.Picture(), Column(-2.5), Row(3), 4, 0, 0, 0));
}

// The slab tool through the plan view: a drag draws a slab of two points, and pointing at its
// edge hands the pointer to the vertex tool, whose drag sets the next corner after the second.
TEST_F(FloorCanvasTest, PointerDrawsASlabAndItsNextCornerThroughTheVertexTool)
{
    PlanWindow window;
    g_document->currentTool = TOOL_SLAB;
    const uint32_t before = floor->slabs->count;
    window.Send(wxEVT_ENTER_WINDOW, Column(-4), Row(0));
    window.Send(wxEVT_MOTION, Column(-4), Row(0));
    window.Send(wxEVT_LEFT_DOWN, Column(-4), Row(0), true);
    window.Send(wxEVT_MOTION, Column(-2), Row(0), true);
    window.Send(wxEVT_MOTION, Column(0), Row(0), true);
    window.Send(wxEVT_LEFT_UP, Column(0), Row(0));
    ASSERT_EQ(floor->slabs->count, before + 1);
    SlabRecord* slab = ListItemAs<SlabRecord>(floor->slabs, before);
    ASSERT_EQ(slab->contours->contours->count, 1u);
    const PathRecord* contour = ListItemAs<PathRecord>(slab->contours->contours, 0);
    ASSERT_EQ(contour->points->count, 2u);
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(contour->points, 0)->position, -4, 0);
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(contour->points, 1)->position, 0, 0);

    window.Send(wxEVT_MOTION, Column(-2), Row(0));  // on the slab's edge
    EXPECT_EQ(g_document->currentTool, TOOL_VERTEX);
    window.Send(wxEVT_MOTION, Column(-2), Row(0));
    window.Send(wxEVT_LEFT_DOWN, Column(-2), Row(0), true);
    window.Send(wxEVT_MOTION, Column(-2), Row(1), true);
    window.Send(wxEVT_MOTION, Column(-2), Row(2), true);
    window.Send(wxEVT_LEFT_UP, Column(-2), Row(2));
    ASSERT_EQ(contour->points->count, 3u);
    EXPECT_VEC2_NEAR(ListItemAs<PointNode>(contour->points, 2)->position, -2, 2);
    Rgb flood = Palette(slab->flood);
    EXPECT_TRUE(Is(At(window.Picture(), Column(-2), Row(0.7)), flood.r, flood.g, flood.b));

    UndoTransaction();
    EXPECT_EQ(contour->points->count, 2u);
    UndoTransaction();
    EXPECT_EQ(floor->slabs->count, before);
}

TEST_F(FloorCanvasTest, TopRowOfTheViewIsItsLastOpenGlRow)
{
    PlanWindow window;
    g_document->currentTool = TOOL_SELECTION;
    window.Send(wxEVT_MOTION, 10, 0);
    EXPECT_EQ(g_planPointer[0], 10);
    EXPECT_EQ(g_planPointer[1], kHeight - 1);
    window.Send(wxEVT_MOTION, 10, kHeight - 1);
    EXPECT_EQ(g_planPointer[1], 0);
}

TEST_F(FloorCanvasTest, WheelZoomsAboutThePointerAndKeepsTheTool)
{
    PlanWindow window;
    g_document->currentTool = TOOL_WALL;
    const double before = g_document->transforms[0].view.m[0];
    window.Wheel(120);  // forward: reduction
    const double reduced = g_document->transforms[0].view.m[0];
    EXPECT_LT(reduced, before);
    window.Wheel(-120);  // backward: enlargement
    EXPECT_GT(g_document->transforms[0].view.m[0], reduced);
    EXPECT_EQ(g_document->currentTool, TOOL_WALL);
    // With no tool the wheel does nothing.
    g_document->currentTool = 0;
    const double now = g_document->transforms[0].view.m[0];
    window.Wheel(120);
    EXPECT_EQ(g_document->transforms[0].view.m[0], now);
}

TEST_F(FloorCanvasTest, CtrlWheelPansAcrossShiftWheelUpAndDown)
{
    PlanWindow window;
    g_document->currentTool = TOOL_WALL;
    const Vec4 drag = Vec4Make(7, 8, 9);
    g_document->dragVector = drag;
    const struct {
        bool ctrl, shift;
        bool movesX, movesY;
    } cases[] = {{true, false, true, false}, {false, true, false, true}, {true, true, true, true}};
    for (const auto& c : cases) {
        const Matrix4 before = g_document->transforms[0].view;
        window.Wheel(120, c.ctrl, c.shift);
        const Matrix4& after = g_document->transforms[0].view;
        EXPECT_EQ(after.m[12] != before.m[12], c.movesX) << c.ctrl << c.shift;
        EXPECT_EQ(after.m[13] != before.m[13], c.movesY) << c.ctrl << c.shift;
        EXPECT_EQ(after.m[0], before.m[0]);
        EXPECT_EQ(g_document->currentTool, TOOL_WALL);
        EXPECT_VEC2_NEAR(g_document->dragVector, drag.x, drag.y);
    }
}

TEST_F(FloorCanvasTest, TextureOfAnImageLeavesOnlyPureWhiteTransparent)
{
    PlanWindow window;
    ASSERT_TRUE(GlViewMakeCurrent(*window.canvas));
    wxImage image(2, 1);
    image.SetRGB(0, 0, 255, 255, 255);
    image.SetRGB(1, 0, 255, 255, 254);
    GLuint texture = ImageToTexture(image);
    ASSERT_NE(texture, 0u);
    unsigned char rgba[8] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(rgba[7], 255);
    EXPECT_EQ(rgba[6], 254);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(ImageToTexture(wxImage()), 0u);
}

TEST_F(FloorCanvasTest, PointerMovingOverALargePlanKeepsItsElementArrays)
{
    for (int i = 0; i < 20000; ++i) {
        WallRecord* w = WallCopy(g_document->wallTemplate);
        Vec4 a = Vec4Make(-4 + (i % 100) * 0.08, -3 + (i / 100) * 0.03, 0), b = Vec4Make(a.x + 0.05, a.y, 0);
        WallSetEnds(w, &a, &b);
        WallLink(w);
    }
    PlanWindow window;
    // The snap marker and the selection band repaint the view through its update, as the
    // application's point markers do.
    g_services.DrawPointMarker = [](const Vec4*, int32_t) { UpdateViews(VIEW_PLAN, REFRESH_PLAIN); };
    g_toolViews.DrawRubberBand = [](const Vec4*, const Vec4*) { UpdateViews(VIEW_PLAN, REFRESH_PLAIN); };
    window.Picture();
    const uint64_t builds = g_planGeometryBuilds;
    const int updates = s_planUpdates;

    // Hovering with a creation tool, zooming with the wheel (the view's update), and
    // dragging a selection band (a repaint at every motion) before its release.
    g_document->currentTool = TOOL_WALL;
    for (int k = 0; k < 20; ++k) window.Send(wxEVT_MOTION, 100 + 10 * k, 150);
    window.Wheel(120);
    window.Wheel(-120);
    g_document->currentTool = TOOL_SELECTION;
    window.Send(wxEVT_LEFT_DOWN, 100, 100, true);
    for (int k = 0; k < 20; ++k) {
        window.Send(wxEVT_MOTION, 100 + 10 * k, 150, true);
        EXPECT_TRUE(RunEventsUntilSettled());
    }
    window.Picture();
    EXPECT_GT(s_planUpdates, updates);  // the view was asked to repaint...
    EXPECT_EQ(g_planGeometryBuilds, builds);  // ...from the same arrays

    // The selection that the release makes is a change of the document: rebuilt, once.
    window.Send(wxEVT_LEFT_UP, 300, 150);
    EXPECT_TRUE(RunEventsUntilSettled());
    window.Picture();
    window.Picture();
    EXPECT_EQ(g_planGeometryBuilds, builds + 1);
}

}  // namespace
