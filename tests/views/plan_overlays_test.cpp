// The plan view's overlays and the OpenGL texts, drawn on a small canvas of the test's own
// that loads the plan's matrices as the plan view does, read back from the back buffer.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solar.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/project_file.h"
#include "model/lamp.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "tests/gui_support/screen.h"
#include "tools/tool_views.h"
#include "views/distribution_key.h"
#include "views/gl_api_install.h"
#include "views/plan_overlays.h"
#include "widgets/gl/gl_text.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"
#include "widgets/gl/point_markers.h"
#include "widgets/ports.h"

namespace {

constexpr int W = 400, H = 300;

// Clears to white, loads the plan's projection and transform, then the two paint steps.
class qoOverlayTestCanvas : public wxGLCanvas {
public:
    explicit qoOverlayTestCanvas(wxWindow* parent, const wxSize& size)
        : wxGLCanvas(parent, GlViewAttributes(), wxID_ANY, wxDefaultPosition, size, wxFULL_REPAINT_ON_RESIZE)
    {
        GlViewAttach();
        SetLayoutDirection(wxLayout_LeftToRight);
        Bind(wxEVT_PAINT, &qoOverlayTestCanvas::OnPaint, this);
    }
    ~qoOverlayTestCanvas() override { GlViewDetach(); }

    void Render(int w, int h)
    {
        glViewport(0, 0, w, h);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -static_cast<double>(h) / w, static_cast<double>(h) / w, 0, g_farDistance);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(g_document->transforms[0].view.m);
        PlanPaintUnderlay(w, h);
        PlanPaintOverlay(w, h);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        if (!g_document || !GlViewMakeCurrent(*this)) return;
        const wxSize size = GetClientSize();
        Render(size.x, size.y);
        SwapBuffers();
    }
};

char* Owned(const char* text)
{
    char* copy = static_cast<char*>(std::calloc(256, 1));
    std::strncpy(copy, text, 255);
    return copy;
}

void SetAttributes(ElementHeader* e, std::initializer_list<const char*> texts)
{
    while (e->attributes->count) ListRemoveTail(e->attributes);
    for (const char* t : texts) ListAppend(e->attributes, Owned(t));
}

bool IsInk(const unsigned char* p) { return p[0] < 160 || p[1] < 160 || p[2] < 160; }
bool IsGrey(const unsigned char* p) { return p[0] == p[1] && p[1] == p[2] && p[0] > 150 && p[0] < 230; }

// Pixels of the picture in a rectangle given y up (as the overlay draws), that match.
int Count(const wxImage& image, int x0, int y0, int x1, int y1, bool (*match)(const unsigned char*))
{
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, image.GetHeight() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, image.GetWidth() - 1); ++x)
            if (match(image.GetData() + 3 * (static_cast<size_t>(image.GetHeight() - 1 - y) * image.GetWidth() + x)))
                ++n;
    return n;
}

// Horizontal middle of the ink in a band of rows (y up); -1 without ink.
double InkCentreX(const wxImage& image, int y0, int y1)
{
    int lo = image.GetWidth(), hi = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        if (Count(image, x, y0, x, y1, IsInk)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    return hi < 0 ? -1 : (lo + hi) / 2.0;
}

class PlanOverlayTest : public ::testing::Test {
protected:
    wxFrame* frame = nullptr;
    qoOverlayTestCanvas* canvas = nullptr;
    int32_t language = g_language;

    void SetUp() override
    {
        g_language = 2;
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        GlApiInstall();
        DisplayFlagsReset();
        PointMarkersReset();
        SetScale(0.125, 0.125);  // 25 pixels per model unit in a 400-pixel view
        frame = new wxFrame(nullptr, wxID_ANY, "plan overlays", wxDefaultPosition, wxDefaultSize);
        canvas = new qoOverlayTestCanvas(frame, wxSize(W, H));
        frame->SetClientSize(W, H);
        frame->Show();
        ASSERT_TRUE(RunEventsUntilSettled());
    }

    void TearDown() override
    {
        if (frame) frame->Destroy();
        RunEventsUntilSettled();
        g_language = language;
        DisplayFlagsReset();
        PointMarkersReset();
        ToolViewsReset();
        ServicesReset();
        std::free(g_distribution.intervalCounts);
        g_distribution.intervalCounts = nullptr;
        g_distribution.style = 0;
        g_distribution.field = 1;
        g_ports.groupColumnSelected = [](int32_t) { return 0; };
        DocumentDestroy();
        SettingsReset();
    }

    // The plan transform: the model origin in the middle of the view.
    void SetScale(double sx, double sy)
    {
        Mat4Scaling(&g_document->transforms[0].view, sx, sy, sx);
    }

    wxImage Snapshot()
    {
        wxImage image = GlViewSnapshot(*canvas, W, H, [this] { canvas->Render(W, H); });
        EXPECT_TRUE(image.IsOk());
        return image;
    }

    SymbolRecord* AddSymbol(double x, double y, std::initializer_list<const char*> attributes)
    {
        SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
        s->group = g_document->currentGroup;
        s->position = Vec4Make(x, y, 0);
        SymbolLink(s);
        SetAttributes(s, attributes);
        return s;
    }

    // A group of its own, current, with these fields; the palette's colour 30 as the base.
    SlabRecord* AddSlab(double x0, double y0, double x1, double y1, const char* name)
    {
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        PathRecord* path = PathCreate();
        path->open = 0;
        for (const Vec4& p : {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)}) {
            PointNode* n = PointNodeCreate();
            n->position = p;
            ListAppend(path->points, n);
        }
        ListAppend(s->contours->contours, path);
        SlabLink(s);
        SetAttributes(s, {name});
        return s;
    }

    void SetFields(std::initializer_list<const char*> names)
    {
        GroupRecord* g = GroupCreate();
        ListAppend(g_document->groups, g);
        g_document->currentGroup = g;
        g_document->slabTemplate->flood = 30;
        for (const char* n : names) ListAppend(g->fields, Owned(n));
    }
};

// ---- OpenGL texts.

TEST_F(PlanOverlayTest, TextTakesTheColourAtItsCornerAndBlankTextDrawsNothing)
{
    wxBitmap b(1, 1);
    wxMemoryDC dc(b);
    GLint modes[2] = {0, 0};
    GLint bound = -1;
    wxImage image = GlViewSnapshot(*canvas, W, H, [&] {
        glViewport(0, 0, W, H);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, 0, H, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor3f(1, 0, 0);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        DrawGLText(&dc, " \t ", 200, 200, 0, 12);
        glGetIntegerv(GL_POLYGON_MODE, modes);
        DrawGLText(&dc, "WW", 10, 20, 0, 12);
        DrawGLText(&dc, "WW", 300, 100, 90, 12);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(modes[0], GL_LINE) << "a blank text changes no state";
    EXPECT_EQ(bound, 0);
    const wxSize box = dc.GetTextExtent("WW");
    auto red = [](const unsigned char* p) { return p[0] > 200 && p[1] < 100 && p[2] < 100; };
    // All ink of the upright text inside its box from (10, 20); the turned one reads upward
    // from (300, 100), so it lies left of x 300 and above y 100.
    EXPECT_GT(Count(image, 10, 20, 10 + box.x, 20 + box.y, red), 10);
    EXPECT_EQ(Count(image, 0, 0, 9, H, red), 0);
    EXPECT_EQ(Count(image, 0, 0, 200, 19, red), 0);
    EXPECT_GT(Count(image, 300 - box.y, 100, 300, 100 + box.x, red), 10);
    EXPECT_EQ(Count(image, 301, 0, W, H, red), 0);
    EXPECT_EQ(Count(image, 150, 150, 250, 250, IsInk), 0) << "the blank text drew";
}

TEST_F(PlanOverlayTest, LabelsOwnTheirTexturesAndEmptyTextsHaveNone)
{
    wxBitmap b(1, 1);
    wxMemoryDC dc(b);
    GLboolean firstAlive = GL_TRUE, copyHad = GL_TRUE, originalAlive = GL_FALSE, afterDelete = GL_TRUE;
    bool emptyBinds = true;
    GlViewSnapshot(*canvas, W, H, [&] {
        wxGLString* label = new wxGLString("Label");
        label->Consolidate(&dc);
        const GLuint first = label->quad.image->GetName();
        label->Consolidate(&dc);
        const GLuint second = label->quad.image->GetName();
        firstAlive = glIsTexture(first) && first != second;
        wxGLString copy(*label);
        wxGLString assigned;
        assigned = *label;
        copyHad = copy.HasTexture() || assigned.HasTexture() || copy.quad.image || assigned.quad.image;
        delete label;
        // The copies neither deleted the texture early nor keep a deleted one.
        afterDelete = glIsTexture(second);
        copy.Consolidate(&dc);
        originalAlive = copy.HasTexture();
        wxGLString empty(wxString(""));
        empty.Consolidate(&dc);
        emptyBinds = empty.Bind() || empty.HasTexture();
        empty.Render(5, 5);
    });
    EXPECT_FALSE(firstAlive) << "a second consolidation keeps the first texture";
    EXPECT_FALSE(copyHad) << "a copied label shares the texture";
    EXPECT_FALSE(afterDelete);
    EXPECT_TRUE(originalAlive);
    EXPECT_FALSE(emptyBinds);
}

// ---- Site overlays.

TEST_F(PlanOverlayTest, NorthArrowOrHeliodon)
{
    const struct {
        int32_t heliodon, language;
        int arrowX;  // 0: no arrow
    } cases[] = {{0, 2, 80}, {0, 1, W - 80}, {1, 2, 0}};
    for (const auto& c : cases) {
        g_displayFlags.heliodon = c.heliodon;
        g_displayFlags.grid = 0;
        g_language = c.language;
        wxImage image = Snapshot();
        // Inside the filled half of the upper arm, at both possible places.
        for (int x : {80, W - 80}) {
            int grey = Count(image, x + 1, H - 80 + 12, x + 2, H - 80 + 20, IsGrey);
            if (x == c.arrowX) {
                EXPECT_GT(grey, 8) << c.language << " at " << x;
            } else {
                EXPECT_EQ(grey, 0) << c.language << " at " << x;
            }
        }
        // The heliodon's ring: R = 150 - 35 in a 400 x 300 view, stippled.
        int ring = Count(image, W / 2 - 40, H / 2 + 112, W / 2 + 40, H / 2 + 118, IsGrey) +
                   Count(image, W / 2 + 20, H / 2 - 118, W / 2 + 40, H / 2 - 112, IsGrey);
        if (c.heliodon) {
            EXPECT_GT(ring, 5);
        } else {
            EXPECT_EQ(ring, 0);
        }
    }
}

TEST_F(PlanOverlayTest, GridLinesOnlyFromTwentyPixelsPerStep)
{
    g_displayFlags.heliodon = 0;
    const struct {
        double sx, sy;  // 200 pixels per unit of scale
        bool vertical, horizontal;
    } cases[] = {{0.095, 0.125, false, true}, {0.125, 0.095, true, false}, {0.125, 0.125, true, true}};
    for (const auto& c : cases) {
        SetScale(c.sx, c.sy);
        wxImage image = Snapshot();
        // Away from the labels and the markers: one step right of and above the origin.
        const int gx = static_cast<int>(c.sx * 200 + 0.5), gy = static_cast<int>(c.sy * 200 + 0.5);
        // A line on a pixel edge may fall on either pixel.
        int vertical = Count(image, W / 2 + gx - 1, 60, W / 2 + gx, 110, IsGrey);
        int horizontal = Count(image, 60, H / 2 + gy - 1, 110, H / 2 + gy, IsGrey);
        EXPECT_EQ(vertical > 10, c.vertical) << c.sx << " " << vertical;
        // The point under the middle of the view, at the floor's level.
        EXPECT_NEAR(g_document->planOverlayPoint.x, 0.0, 1e-9);
        EXPECT_NEAR(g_document->planOverlayPoint.y, 0.0, 1e-9);
        EXPECT_EQ(g_document->planOverlayPoint.z, g_document->currentFloor->level);
        EXPECT_EQ(horizontal > 10, c.horizontal) << c.sy << " " << horizontal;
    }
}

TEST_F(PlanOverlayTest, HeliodonLeavesOutDaysWithoutSunrise)
{
    g_displayFlags.grid = 0;
    const SpaData site = g_siteSun;
    g_siteSun.month = 13;  // no current sun: only the month paths cross the west half
    auto westGrey = [](const wxImage& image) { return Count(image, 130, 90, 190, 210, IsGrey); };
    EXPECT_GT(westGrey(Snapshot()), 20);
    for (int k = 0; k < 12; ++k) {
        // Polar night for half the year, polar day for the other half.
        g_document->sunTable[k][12].sunrise = k < 6 ? -99999.0 : std::nan("");
        g_document->sunTable[k][12].sunset = k < 6 ? -99999.0 : std::nan("");
    }
    EXPECT_EQ(westGrey(Snapshot()), 0);
    g_siteSun = site;
}

// ---- Labels.

TEST_F(PlanOverlayTest, TextLabelIsCentredInTheFontItIsDrawnIn)
{
    g_displayFlags.heliodon = 0;
    g_displayFlags.grid = 0;
    SetScale(0.5, 0.5);  // 100 pixels per unit: 0.01 unit per pixel
    TextRecord* small = TextCopy(g_document->textTemplate);
    TextRecord* big = TextCopy(g_document->textTemplate);
    small->height = 0.1;  // 8 points
    small->position = Vec4Make(0, 1, 0);
    std::strcpy(small->text, "ab");
    big->height = 0.3;  // 24 points, after the small one
    big->position = Vec4Make(0, -0.5, 0);
    std::strcpy(big->text, "MMMMMM");
    for (TextRecord* t : {small, big}) TextLink(t);
    AddSlab(-1, 0.3, 1, 0.7, "Hall");  // its label in the system font, centred at y 200
    wxImage image = Snapshot();
    EXPECT_NEAR(InkCentreX(image, H / 2 + 45, H / 2 + 55), W / 2, 3.0);
    // Centred on x 200 whatever the font of the text before it.
    EXPECT_NEAR(InkCentreX(image, H / 2 - 50, H / 2 - 20), W / 2, 3.0);
    EXPECT_NEAR(InkCentreX(image, H / 2 + 100, H / 2 + 115), W / 2, 3.0);
    EXPECT_GT(big->aspect, 2.0);
}

// ---- The Distribution overlay.

TEST_F(PlanOverlayTest, DistributionWithoutScaleDrawsNoFigureAndCentresItsTitle)
{
    g_displayFlags.heliodon = 0;
    g_displayFlags.grid = 0;
    g_displayFlags.distribution = 1;
    SetFields({"Name", "Area", "Height"});
    g_ports.groupColumnSelected = [](int32_t) { return 1; };
    AddSymbol(-2, 2, {"a", "0", "0"});
    AddSymbol(2, 2, {"b", "0"});  // one attribute short
    std::free(g_distribution.title);
    g_distribution.title = Owned("Distribution of areas");
    for (int32_t style = 1; style <= 9; ++style) {
        g_distribution.style = style;
        wxImage image = Snapshot();
        // Zero maxima: no square, circle or chart at either member, not even its label.
        for (int x : {W / 2 - 50, W / 2 + 50})
            EXPECT_EQ(Count(image, x - 30, H / 2 + 20, x + 30, H / 2 + 110, IsInk), 0) << style;
        EXPECT_NEAR(InkCentreX(image, H - 45, H - 1), W / 2, 3.0) << style;
    }
}

TEST_F(PlanOverlayTest, DistributionClassesAndChartsDraw)
{
    g_displayFlags.heliodon = 0;
    g_displayFlags.grid = 0;
    g_displayFlags.distribution = 1;
    SetFields({"Name", "Area"});
    g_ports.groupColumnSelected = [](int32_t) { return 1; };
    AddSymbol(-2, 0, {"a", "5"});
    AddSymbol(2, 0, {"b", "15"});
    std::free(g_distribution.intervals);
    g_distribution.intervals = Owned("0-10-20-30");
    int redrawn = 0;
    static int* s_redrawn;
    s_redrawn = &redrawn;
    g_ports.planRedrawElement = [](ElementHeader*) { ++*s_redrawn; };
    g_distribution.style = 0;
    wxImage classes = Snapshot();
    EXPECT_EQ(redrawn, 2);
    ASSERT_NE(g_distribution.intervalCounts, nullptr);
    EXPECT_EQ(g_distribution.intervalCounts[0], 1);
    EXPECT_EQ(g_distribution.intervalCounts[1], 1);
    EXPECT_EQ(g_distribution.intervalCounts[2], 0);
    // Two occupied classes: two swatches in the key, none for the empty class.
    EXPECT_GT(Count(classes, 32, 32, 38, 38, IsInk), 20);
    EXPECT_GT(Count(classes, 32, 52, 38, 58, IsInk), 20);
    EXPECT_EQ(Count(classes, 32, 72, 38, 78, IsInk), 0);
    g_distribution.style = 3;
    wxImage bars = Snapshot();
    // The bar of the maximum stands 100 pixels high on the second member.
    EXPECT_GT(Count(bars, W / 2 + 50 - 8, H / 2 + 20, W / 2 + 50 + 8, H / 2 + 90, IsInk), 300);
    g_ports.planRedrawElement = [](ElementHeader*) {};
}

// ---- Pointer feedback.

TEST_F(PlanOverlayTest, PlacementAndSnapMarkers)
{
    g_displayFlags.heliodon = 0;
    g_displayFlags.grid = 0;
    // Four division circles 1 unit (25 pixels) apart along the placement line.
    g_placementLength = 4;
    g_placementSegments = 4;
    auto black = [](const unsigned char* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; };
    wxImage placement = Snapshot();
    for (int i = 1; i <= 4; ++i)
        EXPECT_GT(Count(placement, W / 2 + 25 * i - 4, H / 2 - 4, W / 2 + 25 * i + 4, H / 2 + 4, black), 6) << i;
    EXPECT_EQ(Count(placement, W / 2 + 25 * 5 - 4, H / 2 - 4, W / 2 + 25 * 5 + 4, H / 2 + 4, black), 0);
    g_placementLength = 0;
    g_placementSegments = 1;

    auto orange = [](const unsigned char* p) { return p[0] > 200 && p[1] > 100 && p[1] < 160 && p[2] < 60; };
    const struct {
        int32_t tool, kind;
        bool shown;
    } cases[] = {{TOOL_WALL, 0, true},        {TOOL_WALL, 1, true},       {TOOL_WALL, 2, true},
                 {TOOL_WALL, 5, true},        {TOOL_WALL, 3, false},      {TOOL_SELECTION, 0, false},
                 {TOOL_PANORAMIC, 1, false},  {TOOL_REDUCTION, 1, false}};
    g_document->pointed = g_document->currentFloor;
    g_document->currentPoint = Vec4Make(2, -2, 0);
    g_document->gestureStart = g_document->currentPoint;
    g_document->toolPhase = 1;
    for (const auto& c : cases) {
        g_document->currentTool = c.tool;
        g_document->snapKind = c.kind;
        int n = Count(Snapshot(), W / 2 + 50 - 9, H / 2 - 50 - 9, W / 2 + 50 + 9, H / 2 - 50 + 9, orange);
        EXPECT_EQ(n > 10, c.shown) << c.tool << " " << c.kind << " " << n;
    }
    g_document->toolPhase = 3;
    EXPECT_EQ(Count(Snapshot(), 0, 0, W, H, orange), 0) << "a marker without a drag";
    g_document->pointed = nullptr;
}

TEST_F(PlanOverlayTest, PointMarkerAndRubberBandAreRepaintedFromState)
{
    g_displayFlags.heliodon = 0;
    g_displayFlags.grid = 0;
    int32_t repaints = 0;
    static int32_t* s_repaints;
    s_repaints = &repaints;
    g_services.UpdateViews = [](int32_t mask, int32_t) { *s_repaints += mask == VIEW_PLAN; };
    PointMarkersInstall();
    auto cyan = [](const unsigned char* p) { return p[0] < 50 && p[1] > 200 && p[2] > 200; };
    auto band = [](const unsigned char* p) { return p[0] == 128 && p[1] == 128 && p[2] == 128; };
    const Vec4 p = Vec4Make(2, 2, 0), a = Vec4Make(-4, -2, 0), b = Vec4Make(-1, 2, 0);

    g_document->activeViewKind = VIEW_3D;
    DrawPointMarker(&p, 1);
    EXPECT_EQ(g_document->markerView, 4) << "a view without markers remembers nothing";
    g_document->activeViewKind = VIEW_PLAN;
    DrawPointMarker(&p, 1);
    // The square around (250, 200).
    EXPECT_GT(Count(Snapshot(), W / 2 + 50 - 6, H / 2 + 50 - 6, W / 2 + 50 + 6, H / 2 + 50 + 6, cyan), 30);
    DrawPointMarker(&g_document->markerPoint, 4);
    EXPECT_EQ(Count(Snapshot(), 0, 0, W, H, cyan), 0);

    Vec4 from, to;
    g_document->toolPhase = 1;
    g_toolViews.DrawRubberBand(&a, &b);
    g_toolViews.DrawRubberBand(&a, &b);
    EXPECT_EQ(RubberBandKept(&from, &to), 0) << "the same band twice takes it down";
    g_toolViews.DrawRubberBand(&a, &b);
    EXPECT_GT(Count(Snapshot(), W / 2 - 100, H / 2 - 50, W / 2 - 25, H / 2 + 50, band), 100);
    g_document->toolPhase = 3;
    EXPECT_EQ(Count(Snapshot(), 0, 0, W, H, band), 0) << "the band outlived its drag";
    EXPECT_EQ(RubberBandKept(&from, &to), 0);
    EXPECT_EQ(repaints, 5);
}


TEST_F(PlanOverlayTest, RubberBandGoesIntoTheDrawingContextWhileOneIsSet)
{
    PointMarkersInstall();
    g_document->activeViewKind = VIEW_PLAN;
    g_document->toolPhase = 1;
    // Ten pixels per unit in a view 100 pixels high.
    g_toolViews.Project = [](double* x, double* y, const Vec4* p) {
        *x = p->x * 10;
        *y = p->y * 10;
    };
    g_toolViews.ViewSize = [](int32_t, int32_t* w, int32_t* h) { *w = *h = 100; };
    static wxMemoryDC* s_dc;
    wxBitmap bitmap(100, 100);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    s_dc = &dc;
    g_ports.pointMarkerDrawingDC = [] { return static_cast<wxDC*>(s_dc); };
    const Vec4 a = Vec4Make(1, 1, 0), b = Vec4Make(5, 5, 0);
    g_toolViews.DrawRubberBand(&a, &b);
    g_ports.pointMarkerDrawingDC = [] { return static_cast<wxDC*>(nullptr); };
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    Vec4 from, to;
    EXPECT_EQ(RubberBandKept(&from, &to), 0) << "a band drawn into the context is not kept for the view";
    // Rows count down: the corners (10, 90) and (50, 50).
    EXPECT_EQ(image.GetRed(30, 90), 0);
    EXPECT_EQ(image.GetRed(10, 70), 0);
    EXPECT_EQ(image.GetRed(30, 70), 255);
}

// ---- Pictures.

class ScreenshotPlanOverlays : public PlanOverlayTest {
protected:
    // Labels of every kind, markers, and the Distribution overlay as bars.
    void BuildScene()
    {
        SetScale(0.1, 0.1);
        g_placementLength = 4;
        g_placementAngle = PI / 6;
        g_placementSegments = 4;
        AddSlab(2, 1, 6, 4, "Living room");
        BeamRecord* beam = BeamCopy(g_document->beamTemplate);
        const Vec4 b0 = Vec4Make(-6, 1, 0), b1 = Vec4Make(-2, 1, 0);
        BeamSetEnds(beam, &b0, &b1);
        BeamLink(beam);
        SetAttributes(beam, {"B1"});
        SetFields({"Name", "Area", "Height"});
        g_ports.groupColumnSelected = [](int32_t) { return 1; };
        AddSymbol(-5, -2, {"Hall", "40", "3"});
        AddSymbol(3, -1, {"Room", "20", "2.5"});
        std::free(g_distribution.title);
        g_distribution.title = Owned("Areas and heights");
        std::free(g_distribution.source);
        g_distribution.source = Owned("Survey 2026");
        g_distribution.style = 3;
        g_displayFlags.distribution = 1;
        DimensionRecord* d = DimensionCopy(g_document->dimensionTemplate);
        const Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(3, 4, 0);
        DimensionSetEnds(d, &a, &b, 0.5);
        DimensionLink(d);
        TextRecord* t = TextCopy(g_document->textTemplate);
        t->height = 0.6;
        t->angle = 15;
        t->position = Vec4Make(-3, 3, 0);
        std::strcpy(t->text, "Plan 1");
        TextLink(t);
        ElevationRecord* e = ElevationCopy(g_document->elevationTemplate);
        e->a = Vec4Make(-6, -5, 0);
        e->b = Vec4Make(4, -5, 0);
        ElevationLink(e);
        LampRecord* lamp = LampCopy(g_document->lampTemplate);
        lamp->position = Vec4Make(6, 3, 0);
        LampLink(lamp);
        CameraRecord* c = CameraCopy(g_document->cameraTemplate);
        const Vec4 eye = Vec4Make(-7, 5, 1.6), target = Vec4Make(-4, 2, 1.6);
        CameraLookAt(c, &eye, &target);
        CameraLink(c);
    }
};

TEST_F(ScreenshotPlanOverlays, GridHeliodonLabelsAndDistributionInEnglishAndArabic)
{
    BuildScene();
    for (int32_t shown : {2, 1}) {
        g_language = shown;
        frame->SetClientSize(800, 600);
        canvas->Refresh();
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(frame, shown == 1 ? "PlanOverlaysArabic" : "PlanOverlaysEnglish").empty());
    }
}

}  // namespace
