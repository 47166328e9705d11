// The facade and 3D views on screen: what they draw, read back through their own
// snapshots, and pictures of both in English and Arabic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>

#include <GL/gl.h>

#include <wx/filename.h>
#include <wx/frame.h>

#include "base/list.h"
#include "base/services.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/elevation.h"
#include "model/io/project_file.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/model_view.h"
#include "model/ray_trace.h"
#include "model/selection.h"
#include "tests/gui_support/screen.h"
#include "views/elevation_canvas.h"
#include "views/gl_api_install.h"
#include "views/model_canvas.h"
#include "views/model_scene.h"
#include "views/ray_picture.h"
#include "widgets/gl/point_markers.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

::testing::AssertionResult Near(const Rgb& c, int r, int g, int b, int tolerance = 12)
{
    if (std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << c.r << "," << c.g << "," << c.b;
}

SolidRecord* Box(double x0, double y0, double z0, double sx, double sy, double sz, double red, double green,
                 double blue)
{
    SolidRecord* s = SolidCreateBox(sx, sy, sz, 0);
    Matrix4 m;
    Mat4Translation(&m, x0, y0, z0);
    SolidTransform(s, &m);
    s->colour[0] = red;
    s->colour[1] = green;
    s->colour[2] = blue;
    s->colour[3] = 1.0;
    return s;
}

class ViewCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlApiInstall();
        savedLanguage_ = g_language;
        savedFar_ = g_farDistance;
        g_language = 2;
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        DisplayFlagsReset();
        g_renderThreads = 1;
        g_rayPicture = RayPicture();
        PointMarkersInstall();
        // A building behind the facade line (y = -1, looking toward +y) and a block cut by it.
        ListAppend(g_document->solids, Box(2, 1, 0, 4, 2, 3, 0.8, 0.3, 0.2));
        ListAppend(g_document->solids, Box(7, -1, 0.5, 2, 2, 1.5, 0.8, 0.3, 0.2));
        frame_ = new wxFrame(nullptr, wxID_ANY, "views", wxDefaultPosition, wxSize(640, 480));
    }
    void TearDown() override
    {
        frame_->Destroy();
        wxTheApp->ProcessIdle();
        g_rayPicture = RayPicture();
        PointMarkersReset();
        ServicesReset();
        g_language = savedLanguage_;
        g_farDistance = savedFar_;
        DisplayFlagsReset();
        ModelResetView();
        DocumentDestroy();
    }
    template <typename Canvas>
    Canvas* Show()
    {
        Canvas* canvas = new Canvas(frame_, wxID_ANY);
        frame_->SetClientSize(600, 400);
        frame_->Show(true);
        EXPECT_TRUE(RunEventsUntilSettled());
        return canvas;
    }
    // Window pixel (row 0 at the top) of a model point in the facade view of a w x h canvas.
    wxPoint FacadePixel(const Vec4& p, int w, int h)
    {
        DocumentSetCurrentElevation(g_document->currentElevation);
        Vec4 e = p;
        Vec4Transform(&e, &g_document->transforms[1].view);
        const double aspect = static_cast<double>(h) / w;
        return wxPoint(static_cast<int>((e.x + 1) / 2 * w), h - 1 - static_cast<int>((e.y / aspect + 1) / 2 * h));
    }
    wxFrame* frame_ = nullptr;
    int32_t savedLanguage_ = 2;
    double savedFar_ = 100;
};

TEST_F(ViewCanvasTest, FacadeShowsWhiteFacesBlackEdgesAndGreyCuts)
{
    g_displayFlags.grid = 0;
    g_displayFlags.heliodon = 0;
    auto* canvas = Show<qoElevationCanvas>();
    const wxImage picture = canvas->Snapshot();
    ASSERT_TRUE(picture.IsOk());
    const int w = picture.GetWidth(), h = picture.GetHeight();
    EXPECT_EQ(wxSize(w, h), canvas->GetClientSize());
    const wxPoint face = FacadePixel(Vec4Make(4, 1, 1.5), w, h), cut = FacadePixel(Vec4Make(8, -1, 1.2), w, h),
                  edge = FacadePixel(Vec4Make(2, 1, 2.0), w, h), above = FacadePixel(Vec4Make(4, 1, 4.0), w, h);
    ASSERT_TRUE(wxRect(0, 0, w, h).Contains(face));
    ASSERT_TRUE(wxRect(0, 0, w, h).Contains(cut));
    EXPECT_TRUE(Near(PixelAt(picture, face.x, face.y), 255, 255, 255));
    EXPECT_TRUE(Near(PixelAt(picture, cut.x, cut.y), 128, 128, 128)) << cut.x << "," << cut.y;
    EXPECT_TRUE(Near(PixelAt(picture, above.x, above.y), 255, 255, 255));
    // The left edge of the building: black within a pixel of where it projects.
    bool black = false;
    for (int dx = -1; dx <= 1; ++dx) black |= Near(PixelAt(picture, edge.x + dx, edge.y), 0, 0, 0, 60);
    EXPECT_TRUE(black);
    // The first row is the top of the view: the building's top edge lies in the upper rows.
    const wxPoint top = FacadePixel(Vec4Make(4, 1, 3.0), w, h);
    EXPECT_LT(top.y, h / 2);
    bool topBlack = false;
    for (int dy = -1; dy <= 1; ++dy) topBlack |= Near(PixelAt(picture, top.x, top.y + dy), 0, 0, 0, 60);
    EXPECT_TRUE(topBlack);

    // The Simulation switch alone, with no run going, leaves the drawing as it is.
    g_displayFlags.simulation = 1;
    const wxImage switched = canvas->Snapshot();
    ASSERT_TRUE(switched.IsOk());
    EXPECT_TRUE(Near(PixelAt(switched, cut.x, cut.y), 128, 128, 128));
    EXPECT_TRUE(Near(PixelAt(switched, face.x, face.y), 255, 255, 255));
}

bool SamePicture(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// The facade keeps each solid's edges from one repaint to the next: after each edit of the
// model, made in place as the commands make it, it draws what a facade opened afresh draws.
TEST_F(ViewCanvasTest, FacadeDrawsEveryEditAsAFreshFacadeDoes)
{
    g_displayFlags.grid = 0;
    g_displayFlags.heliodon = 0;
    const auto building = [] { return static_cast<SolidRecord*>(ListItemAt(g_document->solids, 0)); };
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"moved", [&] { SolidTranslate(building(), 1, 0, 0.5); }},
        {"rotated", [&] { SolidRotate(building(), 0, 0, 0.2); }},
        // The line through the building: its front cut back, the block behind emptied.
        {"cut by the section",
         [] {
             for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) s->originFlags = SOLID_ORIGIN_MAQUETTE;
             g_document->currentElevation->a.y = 1.8;
             g_document->currentElevation->b.y = 1.8;
             DocumentSetCurrentElevation(g_document->currentElevation);
             MaquetteClipAtElevation();
         }},
        {"deleted", [] { ListRemoveHead(g_document->solids); }},
    };
    auto* canvas = Show<qoElevationCanvas>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage before = canvas->Snapshot();
        c.edit();
        const wxImage kept = canvas->Snapshot();
        canvas->Destroy();
        canvas = Show<qoElevationCanvas>();
        canvas->SetSize(frame_->GetClientSize());
        ASSERT_TRUE(RunEventsUntilSettled());
        const wxImage fresh = canvas->Snapshot();
        EXPECT_FALSE(SamePicture(before, kept));
        EXPECT_TRUE(SamePicture(kept, fresh));
    }
}

TEST_F(ViewCanvasTest, FacadeDrawsThePointMarker)
{
    g_displayFlags.grid = 0;
    g_displayFlags.heliodon = 0;
    auto* canvas = Show<qoElevationCanvas>();
    const wxSize size = canvas->GetClientSize();
    const Vec4 point = Vec4Make(4, 1, 4.0);  // above the building: white around it
    const wxPoint at = FacadePixel(point, size.x, size.y);
    ASSERT_TRUE(wxRect(5, 5, size.x - 10, size.y - 10).Contains(at));
    // The square's outline, five pixels around the point, within a pixel or two.
    auto cyanSides = [&](const wxImage& picture) {
        int cyan = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                if (std::abs(dx) > 2 || std::abs(dy) > 2)
                    cyan += Near(PixelAt(picture, at.x + dx, at.y + dy), 0, 255, 255, 40);
            }
        return cyan;
    };
    const wxImage before = canvas->Snapshot();
    ASSERT_TRUE(before.IsOk());
    EXPECT_EQ(cyanSides(before), 0);

    g_document->activeViewKind = 2;
    DrawPointMarker(&point, 1);
    const wxImage marked = canvas->Snapshot();
    ASSERT_TRUE(marked.IsOk());
    EXPECT_GE(cyanSides(marked), 30);
    EXPECT_TRUE(Near(PixelAt(marked, at.x, at.y), 255, 255, 255));  // an outline: the inside stays

    DrawPointMarker(&point, 4);  // shape 4 takes it down
    EXPECT_EQ(cyanSides(canvas->Snapshot()), 0);
}

TEST_F(ViewCanvasTest, ModelViewShowsALitBoxAndTheSunHoursLegend)
{
    auto* canvas = Show<qoModelCanvas>();
    const wxImage picture = canvas->Snapshot();
    ASSERT_TRUE(picture.IsOk());
    const int w = picture.GetWidth(), h = picture.GetHeight();
    EXPECT_TRUE(Near(PixelAt(picture, 3, 3), 255, 255, 255));  // the sky is the clear colour
    // Somewhere the box shows lit: its red dominates but is not the flat colour.
    int lit = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const Rgb c = PixelAt(picture, x, y);
            lit += c.r > c.g + 40 && c.r > c.b + 40;
        }
    EXPECT_GT(lit, 50);

    g_displayFlags.radiation = 1;
    const wxImage legend = canvas->Snapshot();
    ASSERT_TRUE(legend.IsOk());
    EXPECT_TRUE(Near(PixelAt(legend, 35, h - 35), 0, 0, 255));             // row 0, sun class 11
    EXPECT_TRUE(Near(PixelAt(legend, 35, h - 20 * 11 - 35), 255, 0, 0));  // row 11, sun class 0
    g_language = 1;
    const wxImage mirrored = canvas->Snapshot();
    EXPECT_TRUE(Near(PixelAt(mirrored, w - 35, h - 35), 0, 0, 255));
}


// The 3D view's window pixel (row 0 at the top) of a model point, through the scene's own
// view matrix and a perspective of the camera's field of view; false behind the eye.
bool ModelPixel(const Vec4& p, int w, int h, wxPoint* out)
{
    const CameraRecord* camera = ModelSceneCamera();
    double mv[16];
    ModelViewMatrix(*camera, g_modelZoom, g_modelPolarOffset, g_modelAzimuthOffset, mv);
    double e[3];
    for (int r = 0; r < 3; ++r) e[r] = mv[r] * p.x + mv[4 + r] * p.y + mv[8 + r] * p.z + mv[12 + r];
    if (e[2] >= 0) return false;
    const double f = 1.0 / std::tan(camera->fieldOfView / 2), aspect = static_cast<double>(w) / h;
    const double nx = f / aspect * e[0] / -e[2], ny = f * e[1] / -e[2];
    *out = wxPoint(static_cast<int>((nx + 1) / 2 * w), h - 1 - static_cast<int>((ny + 1) / 2 * h));
    return true;
}

void AimCamera(const Vec4& eye, const Vec4& target)
{
    CameraLookAt(g_document->currentCamera, &eye, &target);
    ModelResetView();
}

// A one-sided panel: two triangles facing +y (their normal), nothing behind.
SolidRecord* Panel(double x0, double x1, double y, double z0, double z1, double red, double green, double blue)
{
    SolidRecord* s = SolidCreate();
    const Vec4 c[4] = {Vec4Make(x0, y, z0), Vec4Make(x0, y, z1), Vec4Make(x1, y, z1), Vec4Make(x1, y, z0)};
    PointNode* v[4];
    for (int i = 0; i < 4; ++i) v[i] = SolidAddVertex(s, &c[i], 0);
    SolidAddFace(s, v[0], v[1], v[2]);
    SolidAddFace(s, v[0], v[2], v[3]);
    SolidUpdateFaces(s);
    s->colour[0] = red;
    s->colour[1] = green;
    s->colour[2] = blue;
    s->colour[3] = 1.0;
    return s;
}

bool Guide(const Rgb& c) { return Near(c, 191, 191, 191, 14); }
bool Brick(const Rgb& c) { return c.r > c.g + 40 && c.r > c.b + 40; }

// Guide-grey pixels within a row of the points of `line` (model points, in steps).
int GuidePixelsAlong(const wxImage& picture, const std::vector<Vec4>& line)
{
    int grey = 0;
    for (const Vec4& p : line) {
        wxPoint at;
        if (!ModelPixel(p, picture.GetWidth(), picture.GetHeight(), &at)) continue;
        for (int dy = -1; dy <= 1; ++dy) {
            if (wxRect(0, 0, picture.GetWidth(), picture.GetHeight()).Contains(at.x, at.y + dy))
                grey += Guide(PixelAt(picture, at.x, at.y + dy));
        }
    }
    return grey;
}

std::vector<Vec4> Points(double x0, double x1, double y, double step, double z = 0)
{
    std::vector<Vec4> points;
    for (double x = x0; x <= x1 + 1e-9; x += step) points.push_back(Vec4Make(x, y, z));
    return points;
}

TEST_F(ViewCanvasTest, ModelViewHidesTheOverlaysBehindAWall)
{
    ListClear(g_document->solids);
    ListAppend(g_document->solids, Box(-3, -1, 0, 6, 0.2, 3, 0.8, 0.3, 0.2));
    AimCamera(Vec4Make(0, -10, 6), Vec4Make(0, 0, 0));
    auto* canvas = Show<qoModelCanvas>();
    const wxImage picture = canvas->Snapshot();
    ASSERT_TRUE(picture.IsOk());
    // The grid line y = 3 runs behind the wall from x = -2 to 2 and beside it from 4 to 5;
    // the heliodon's ring passes behind the wall near (0, 5).
    EXPECT_EQ(GuidePixelsAlong(picture, Points(-2, 2, 3, 0.02)), 0);
    EXPECT_GT(GuidePixelsAlong(picture, Points(4, 5, 3, 0.02)), 5);
    std::vector<Vec4> ring;
    for (double a = -20; a <= 20; a += 0.5) {
        const double r = ModelHeliodonRadii(1.0).ring, t = (90 + a) * M_PI / 180;
        ring.push_back(Vec4Make(r * std::cos(t), r * std::sin(t), 0));
    }
    EXPECT_EQ(GuidePixelsAlong(picture, ring), 0);
    // The wall itself is whole over the hidden stretch.
    for (const Vec4& p : Points(-2, 2, 3, 0.25)) {
        wxPoint at;
        ASSERT_TRUE(ModelPixel(p, picture.GetWidth(), picture.GetHeight(), &at));
        EXPECT_TRUE(Brick(PixelAt(picture, at.x, at.y))) << p.x;
    }
}

TEST_F(ViewCanvasTest, ModelViewLightsTheBackOfASurface)
{
    g_displayFlags.grid = 0;
    g_displayFlags.heliodon = 0;
    ListClear(g_document->solids);
    ListAppend(g_document->solids, Panel(-2, 2, 0, 0, 3, 0.8, 0.3, 0.2));  // faces +y
    auto* canvas = Show<qoModelCanvas>();
    const Vec4 middle = Vec4Make(0, 0, 1.5);
    Rgb seen[2];
    for (int side = 0; side < 2; ++side) {
        const double y = side == 0 ? 8 : -8;  // front, then back
        AimCamera(Vec4Make(0.5, y, 3), Vec4Make(0, 0, 1.5));
        const wxImage picture = canvas->Snapshot();
        ASSERT_TRUE(picture.IsOk());
        wxPoint at;
        ASSERT_TRUE(ModelPixel(middle, picture.GetWidth(), picture.GetHeight(), &at));
        seen[side] = PixelAt(picture, at.x, at.y);
        EXPECT_TRUE(Brick(seen[side])) << side << ": " << seen[side].r << "," << seen[side].g << "," << seen[side].b;
    }
    // Lit from behind as from the front, not by the ambient light alone.
    EXPECT_GT(seen[1].r, 120);
    EXPECT_NEAR(seen[1].r, seen[0].r, 40);
}

TEST_F(ViewCanvasTest, ModelViewKeepsAFarWallWholeInALargeModel)
{
    g_farDistance = 4000;  // the town lies within the view's reach
    g_displayFlags.grid = 0;
    g_displayFlags.heliodon = 0;
    ListClear(g_document->solids);
    // Two thousand walls over three kilometres behind a brick wall 250 m from the eye, with
    // a blue wall a metre behind that one.
    for (int i = 0; i < 2000; ++i) {
        const double x = -1500 + (i % 50) * 60.0, y = 600 + (i / 50) * 60.0;
        ListAppend(g_document->solids, Box(x, y, 0, 8, 0.2, 3, 0.6, 0.6, 0.6));
    }
    ListAppend(g_document->solids, Box(-20, 0, 0, 40, 0.3, 30, 0.8, 0.3, 0.2));
    ListAppend(g_document->solids, Box(-30, 1.3, 0, 60, 0.3, 40, 0.2, 0.3, 0.8));
    AimCamera(Vec4Make(0, -250, 15), Vec4Make(0, 0, 15));
    auto* canvas = Show<qoModelCanvas>();
    const wxImage picture = canvas->Snapshot();
    ASSERT_TRUE(picture.IsOk());
    const int w = picture.GetWidth(), h = picture.GetHeight();
    wxPoint a, b;
    ASSERT_TRUE(ModelPixel(Vec4Make(-20, 0, 30), w, h, &a));
    ASSERT_TRUE(ModelPixel(Vec4Make(20, 0, 0), w, h, &b));
    ASSERT_GT(b.x - a.x, 20);
    ASSERT_GT(b.y - a.y, 15);
    int holes = 0, pixels = 0;
    for (int y = a.y + 2; y <= b.y - 2; ++y)
        for (int x = a.x + 2; x <= b.x - 2; ++x, ++pixels) holes += !Brick(PixelAt(picture, x, y));
    EXPECT_EQ(holes, 0) << "of " << pixels;
    // The blue wall shows above it.
    const Rgb around = PixelAt(picture, (a.x + b.x) / 2, a.y - 4);
    EXPECT_GT(around.b, around.r + 40);
}

TEST_F(ViewCanvasTest, ModelViewShowsNothingBeyondTheFarLimit)
{
    g_displayFlags.grid = 0;
    g_displayFlags.heliodon = 0;
    ListClear(g_document->solids);
    // A wall 150 m from the eye and a small box 10 m from it.
    ListAppend(g_document->solids, Box(-60, 150, 0, 120, 0.3, 60, 0.8, 0.3, 0.2));
    ListAppend(g_document->solids, Box(-1, 10, 9, 2, 0.3, 2, 0.2, 0.3, 0.8));
    AimCamera(Vec4Make(0, 0, 10), Vec4Make(0, 100, 10));
    auto* canvas = Show<qoModelCanvas>();
    const struct {
        double limit;
        bool wallShown;
    } cases[] = {{100, false}, {200, true}, {1, false}};
    for (const auto& c : cases) {
        g_farDistance = c.limit;
        const wxImage picture = canvas->Snapshot();
        ASSERT_TRUE(picture.IsOk());
        wxPoint wall, box;
        ASSERT_TRUE(ModelPixel(Vec4Make(30, 150, 20), picture.GetWidth(), picture.GetHeight(), &wall));
        ASSERT_TRUE(ModelPixel(Vec4Make(0, 10, 10), picture.GetWidth(), picture.GetHeight(), &box));
        EXPECT_EQ(Brick(PixelAt(picture, wall.x, wall.y)), c.wallShown) << c.limit;
        if (!c.wallShown) EXPECT_TRUE(Near(PixelAt(picture, wall.x, wall.y), 255, 255, 255)) << c.limit;
        // The near box lies within every limit but the shortest.
        const Rgb boxColour = PixelAt(picture, box.x, box.y);
        EXPECT_EQ(boxColour.b > boxColour.r + 40, c.limit > 10) << c.limit;
    }
}

TEST_F(ViewCanvasTest, RayPictureKeepsItsOwnSize)
{
    auto* canvas = Show<qoModelCanvas>();
    g_displayFlags.render = 1;
    // No picture yet: the view is white and the snapshot is empty.
    EXPECT_FALSE(canvas->Snapshot().IsOk());
    canvas->ExportAnimation();
    ASSERT_TRUE(g_rayPicture.Valid());
    const wxSize size = canvas->GetClientSize();
    EXPECT_EQ(g_rayPicture.width, size.x);
    wxImage first = canvas->Snapshot();
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetSize(), size);
    // The snapshot is a copy: the next picture leaves it alone.
    g_rayPicture = RayPicture();
    EXPECT_EQ(first.GetWidth(), size.x);
    // The ground under the building is green, the sky above it is not the white of the scene.
    const Rgb ground = PixelAt(first, size.x - 5, size.y - 5), sky = PixelAt(first, size.x - 5, 5);
    EXPECT_GT(ground.g, ground.r + 30);
    EXPECT_FALSE(Near(sky, 255, 255, 255));
    EXPECT_FALSE(Near(sky, ground.r, ground.g, ground.b));
    // A hidden 3D pane still gives its picture (the thumbnail's source).
    g_rayPicture = RayPictureMake(40, 30);
    frame_->Hide();
    EXPECT_EQ(canvas->Snapshot().GetSize(), wxSize(40, 30));
}

TEST_F(ViewCanvasTest, NavigationChangesOnlyTheView)
{
    auto* canvas = Show<qoModelCanvas>();
    g_document->currentTool = 53;
    g_document->toolPhase = 3;
    const Vec4 eye = g_document->currentCamera->eye;
    const int32_t kind = g_document->activeViewKind;
    const SolidRecord* firstSolid = ListItemAs<SolidRecord>(g_document->solids, 0);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    canvas->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(g_modelZoom, 1.1111111111111112);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_leftDown = true;
    down.m_x = 100;
    down.m_y = 200;
    canvas->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent drag(wxEVT_MOTION);
    drag.m_leftDown = true;
    drag.m_x = 100;
    drag.m_y = 200 - canvas->GetClientSize().y / 4;
    canvas->GetEventHandler()->ProcessEvent(drag);
    EXPECT_NEAR(g_modelPolarOffset, 1.0, 0.02);
    EXPECT_EQ(g_document->currentCamera->eye.x, eye.x);
    // Navigation leaves the solids alone: nothing is rebuilt.
    EXPECT_EQ(ListItemAs<SolidRecord>(g_document->solids, 0), firstSolid);
    EXPECT_EQ(g_document->solids->count, 2u);
    EXPECT_EQ(g_document->activeViewKind, kind) << "restored after the event";
    // With no tool the view does not move.
    g_document->currentTool = 0;
    canvas->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(g_modelZoom, 1.1111111111111112);
}

TEST_F(ViewCanvasTest, FlowExperimentRunsOnceWhenSimulationIsTurnedOn)
{
    auto* canvas = new qoElevationCanvas(frame_, wxID_ANY);
    frame_->SetClientSize(48, 32);
    frame_->Show(true);
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxString folder = wxFileName::GetTempDir() + wxString::Format("/okf-flow-%d", static_cast<int>(getpid()));
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_EQ(DocumentSetPath(g_document, (folder + "/project.okf").wc_str()), 1);
    const wxString picture = folder + "/test1.png";
    const wxImage drawing = canvas->Snapshot();
    ASSERT_TRUE(drawing.IsOk());
    g_displayFlags.simulation = 1;
    ElevationCanvasRefresh(canvas);
    EXPECT_TRUE(wxFileExists(picture));
    wxRemoveFile(picture);
    // The run over, the facade is drawn again, edges and all, though the switch stays on.
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxImage after = canvas->Snapshot();
    ASSERT_TRUE(after.IsOk()) << "the facade stays blank after the run";
    ASSERT_EQ(after.GetSize(), drawing.GetSize());
    EXPECT_EQ(std::memcmp(after.GetData(), drawing.GetData(), 3 * drawing.GetWidth() * drawing.GetHeight()), 0)
        << "the facade as it was drawn before the run";
    // Repaints and resizes while the switch stays on do not run it again.
    ElevationCanvasRefresh(canvas);
    frame_->SetClientSize(52, 36);
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(wxFileExists(picture));
    // Turned off and on again: one more run.
    g_displayFlags.simulation = 0;
    ElevationCanvasRefresh(canvas);
    g_displayFlags.simulation = 1;
    ElevationCanvasRefresh(canvas);
    EXPECT_TRUE(wxFileExists(picture));
    g_displayFlags.simulation = 0;
    ElevationCanvasRefresh(canvas);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

class ScreenshotViews : public ViewCanvasTest {
protected:
    void TakeAll(int language);
};

void ScreenshotViews::TakeAll(int language)
{
    g_language = language;
    const wxString suffix = g_language == 1 ? "_ar" : "_en";
    FloorRecord* floor = g_document->currentFloor;
    ASSERT_NE(floor, nullptr);
    auto* facade = Show<qoElevationCanvas>();
    facade->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(facade, "facade_view" + suffix).empty());
    const Vec4 marked = Vec4Make(4, 1, 4.0);
    g_document->activeViewKind = 2;
    DrawPointMarker(&marked, 0);
    facade->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(facade, "facade_view_marker" + suffix).empty());
    DrawPointMarker(&marked, 4);
    facade->Destroy();

    g_displayFlags.rose = 1;
    g_displayFlags.radiation = 1;
    for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        int k = 0;
        for (FaceRecord* f : ListItems<FaceRecord>(s->faces)) f->sunClass = (k++) % 12;
    }
    auto* model = Show<qoModelCanvas>();
    model->SetSize(frame_->GetClientSize());
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(model, "model_view_sun_hours" + suffix).empty());
    g_displayFlags.radiation = 0;
    model->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(model, "model_view" + suffix).empty());
    g_displayFlags.render = 1;
    model->ExportAnimation();
    model->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(model, "model_view_ray" + suffix).empty());
    // A wall before the grid and the heliodon, a one-sided panel seen from its back.
    g_displayFlags.render = 0;
    g_displayFlags.radiation = 0;
    g_displayFlags.rose = 0;
    ListClear(g_document->solids);
    ListAppend(g_document->solids, Box(-3, -1, 0, 6, 0.2, 3, 0.8, 0.3, 0.2));
    ListAppend(g_document->solids, Panel(-6, -4, 2, 0, 2, 0.2, 0.5, 0.8));
    AimCamera(Vec4Make(0, -10, 6), Vec4Make(0, 0, 0));
    model->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(model, "model_view_hidden_overlays" + suffix).empty());
    // Two thousand walls over three kilometres behind a near one, all within the view's
    // far distance.
    g_farDistance = 4000;
    for (int i = 0; i < 2000; ++i)
        ListAppend(g_document->solids, Box(-1500 + (i % 50) * 60.0, 600 + (i / 50) * 60.0, 0, 8, 0.2, 3, 0.6, 0.6, 0.6));
    ListAppend(g_document->solids, Box(-20, 0, 0, 40, 0.3, 30, 0.8, 0.3, 0.2));
    AimCamera(Vec4Make(0, -250, 60), Vec4Make(0, 400, 0));
    model->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(SaveScreenshot(model, "model_view_large" + suffix).empty());
    g_displayFlags.render = 1;
    // A picture smaller than the window is shown as it is, at the top left; the rest is white.
    g_rayPicture = RayPictureMake(40, 30);
    model->Refresh();
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxSize size = model->GetClientSize();
    const wxImage screen = CaptureScreen(wxRect(model->GetScreenPosition(), size));
    EXPECT_TRUE(Near(PixelAt(screen, size.x - 5, size.y - 5), 255, 255, 255));
    EXPECT_FALSE(Near(PixelAt(screen, 20, 15), 255, 255, 255));
}

TEST_F(ScreenshotViews, FacadeAndModelInEnglish) { TakeAll(2); }
TEST_F(ScreenshotViews, FacadeAndModelInArabic) { TakeAll(1); }

}  // namespace
