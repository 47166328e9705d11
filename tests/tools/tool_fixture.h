#pragma once
// The default project with the journal and the kernel's tool table installed, and a
// stand-in OpenGL whose unprojection puts window pixel (x, y) at model point (x, y) / 10
// (in the facade also z = y / 10), so that gestures go through the real dispatcher and
// the real snapping. Gesture points are model points on a 0.1 grid.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/gl_api.h"
#include "base/view_bits.h"
#include "model/raster.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tools/creation_tools.h"
#include "tools/journal.h"
#include "tools/polygon_tools.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_views.h"

inline void InstallTenthGl()
{
    g_gl.glGetDoublev = [](uint32_t, double* m) {
        for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    };
    g_gl.glGetIntegerv = [](uint32_t, int32_t* v) {
        v[0] = 0;
        v[1] = 0;
        v[2] = 400;
        v[3] = 200;
    };
    g_gl.gluUnProject = [](double wx, double wy, double, const double*, const double*, const int32_t*, double* ox,
                           double* oy, double* oz) -> int32_t {
        *ox = wx / 10.0;
        *oy = wy / 10.0;
        *oz = wy / 10.0;
        return 1;
    };
}

// An image of that size (black, opaque) in the raster template, as the inspector's
// image choice leaves it, so that the raster tool has something to lay down.
inline void GiveRasterTemplateAnImage(int32_t width, int32_t height)
{
    RasterRecord* r = g_document->rasterTemplate;
    std::free(r->pixels);
    std::free(r->alpha);
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    r->pixels = static_cast<uint8_t*>(std::calloc(n * 3, 1));
    r->alpha = static_cast<uint8_t*>(std::malloc(n));
    for (size_t k = 0; k < n; k++) r->alpha[k] = 255;
    r->width = width;
    r->height = height;
}

// Sets up the document for gestures and drives them; the previous tool state is put
// back by Restore.
struct GestureDriver {
    static void Prepare()
    {
        InstallTenthGl();
        ToolTableReset();
        CreationToolsReset();
        PolygonToolsReset();
        DocumentState* d = g_document;
        for (ViewTransform& v : d->transforms) {
            Mat4Identity(&v.view);
            Mat4Identity(&v.inverse);
        }
        d->pickTolerance = 0.05;
        d->snapStep = Vec4Make(0.5, 0.5, 0.5, 1);
        d->activeViewKind = VIEW_PLAN;
        d->connected = 0;
    }
    static void Restore()
    {
        CreationToolsReset();
        PolygonToolsReset();
        ToolTableReset();
        ToolViewsReset();
        GlApiReset();
    }
    static int32_t Pixel(double model) { return static_cast<int32_t>(std::lround(model * 10.0)); }
    // One pointer event at a model point of the active view (the facade takes x and z).
    static void Send(int32_t phase, double x, double y)
    {
        ToolDispatcher(Pixel(x), Pixel(y), phase);
    }
    // Hover, press, drag and release: the gesture of a view from a to b.
    static void Drag(double ax, double ay, double bx, double by)
    {
        Send(3, ax, ay);
        Send(0, ax, ay);
        Send(1, bx, by);
        Send(2, bx, by);
    }
};

class ToolTest : public ModelTest {
protected:
    FakeServices fake;

    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        GestureDriver::Prepare();
    }
    void TearDown() override
    {
        GestureDriver::Restore();
        ModelTest::TearDown();
    }
    void Use(int32_t tool, int32_t view = VIEW_PLAN)
    {
        g_document->currentTool = tool;
        g_document->activeViewKind = view;
    }
    int32_t LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
    // Whether the prompt line has shown the message since the given count of prompts.
    bool Shown(int32_t message, size_t since = 0) const
    {
        for (size_t k = since; k < fake.prompts.size(); k++)
            if (fake.prompts[k].message == message) return true;
        return false;
    }
    uint32_t JournalCount() const { return g_document->journal->count; }
};
