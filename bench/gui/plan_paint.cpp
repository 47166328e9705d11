// Painting a plan of 5,000, 20,000 and 80,000 walls with openings, against drawing the
// same lines and triangles raw with vertex arrays in one call per primitive kind. Counters:
// paint_ms and raw_ms per frame, their ratio, the one-off build of the element arrays
// (build_ms) and the first paint that includes it, and the paint time per wall. Then one
// wall moved in a 20,000-wall plan: the edited frame against a plain repaint. And one wall
// of 1,000 to 32,000 openings, prepared and painted. Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "base/services.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/wall.h"
#include "tests/support/coinciding_openings.h"
#include "views/floor_canvas.h"
#include "views/plan_geometry.h"
#include "views/plan_paint.h"
#include "views/plan_view_state.h"
#include "widgets/gl/gl_view.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;
qoFloorCanvas* s_canvas = nullptr;

CompositeRecord* Composite(std::vector<double> layers)
{
    if (g_document->materials->count == 0) ListAppend(g_document->materials, MaterialCreate());
    CompositeRecord* c = CompositeCreate();
    ListAppend(g_document->composites, c);
    MaterialRecord* material = static_cast<MaterialRecord*>(g_document->materials->head->item);
    for (double t : layers) {
        LayerRecord* layer = LayerCreate();
        layer->thickness = t;
        layer->composite = c;
        layer->material = material;
        ListAppend(c->layers, layer);
        ListAppend(material->layers, layer);
    }
    return c;
}

// Rows of 3 m walls 4 m apart, each with a window or a door, the whole plan in view.
void BuildPlan(int n)
{
    DocumentCreate(0);
    DocumentSetCurrentComposite(Composite({0.1, 0.1, 0.1}), 7);
    CompositeRecord* frame = Composite({0.05});
    CompositeRecord* glazing = Composite({0.01});
    int columns = 1;
    while (columns * columns < n) ++columns;
    for (int i = 0; i < n; ++i) {
        Vec4 a = Vec4Make((i % columns) * 4.0, (i / columns) * 4.0, 0), b = Vec4Make(a.x + 3.0, a.y, 0);
        WallRecord* w = WallCopy(g_document->wallTemplate);
        WallSetEnds(w, &a, &b);
        WallLink(w);
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = w;
        o->startOffset = 1.0;
        o->endOffset = 2.0;
        o->apron = i % 2 ? 1.1 : 0.0;
        o->angle = 90.0;
        o->frame = frame;
        o->glazing = glazing;
        OpeningLink(o);
    }
    const double extent = columns * 4.0;
    Matrix4 scale, shift;
    Mat4Scaling(&scale, 1.9 / extent, 1.9 / extent, 1.9 / extent);
    Mat4Translation(&shift, -extent / 2, -extent / 2, 0);
    Mat4Multiply(&g_document->transforms[0].view, &scale, &shift);
}

double Milliseconds(const std::function<void()>& draw)
{
    const auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The plan's own vertices, lines in one call and triangles in another.
struct RawDraw {
    std::vector<PlanVertex> lines, triangles;
    double buildMs = 0.0;  // the arrays alone, without drawing them

    RawDraw()
    {
        PlanGeometry g;
        const auto start = std::chrono::steady_clock::now();
        PlanGeometryBuild(g_document, PlanDrawSettings{0, PlanColour{0, 0.8, 0.8}, PlanColour{1, 1, 1}}, &g);
        buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (const PlanStep& s : g.steps) {
            if (s.kind != PLAN_STEP_ARRAYS) continue;
            std::vector<PlanVertex>& to = s.primitive == PLAN_TRIANGLES ? triangles : lines;
            to.insert(to.end(), g.vertices.begin() + s.first, g.vertices.begin() + s.first + s.count);
        }
    }
    static void Draw(const std::vector<PlanVertex>& v, GLenum mode)
    {
        if (v.empty()) return;
        glVertexPointer(3, GL_FLOAT, sizeof(PlanVertex), &v[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(PlanVertex), v[0].rgba);
        glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
    }
    void Render() const
    {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PlanLoadFraming(kWidth, kHeight);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        Draw(lines, GL_LINES);
        Draw(triangles, GL_TRIANGLES);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

void BM_PlanPaint(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BuildPlan(n);
    GlViewMakeCurrent(*s_canvas);
    glDrawBuffer(GL_BACK);
    RawDraw raw;
    PlanGeometryInvalidate();
    const double build = Milliseconds([] { PlanRender(kWidth, kHeight); });
    const uint64_t builds = g_planGeometryBuilds;
    double paint = 0.0, rawTime = 0.0;
    for (auto _ : state) {
        const double p = Milliseconds([] { PlanRender(kWidth, kHeight); });
        rawTime += Milliseconds([&] { raw.Render(); });
        paint += p;
        state.SetIterationTime(p / 1000.0);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["paint_ms"] = paint / frames;
    state.counters["raw_ms"] = rawTime / frames;
    state.counters["ratio"] = paint / rawTime;
    state.counters["first_paint_ms"] = build;
    state.counters["build_ms"] = raw.buildMs;
    state.counters["us_per_wall"] = paint / frames * 1000.0 / n;
    state.counters["lines"] = static_cast<double>(raw.lines.size() / 2);
    state.counters["triangles"] = static_cast<double>(raw.triangles.size() / 3);
    if (g_planGeometryBuilds != builds) state.SkipWithError("the element arrays were built again while painting");
    DocumentDestroy();
}

// One wall of a 20,000-wall plan moved between paints, as a drag does, against a repaint
// of the unchanged plan. edit_ratio: the edited frame over the plain one.
void BM_PlanEdit(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BuildPlan(n);
    GlViewMakeCurrent(*s_canvas);
    glDrawBuffer(GL_BACK);
    PlanGeometryInvalidate();
    PlanRender(kWidth, kHeight);
    WallRecord* moved = nullptr;
    int k = 0;
    for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) {
        if (k++ == n / 2) moved = w;
    }
    const Vec4 start = moved->start, end = moved->end;
    double edit = 0.0, plain = 0.0;
    int step = 0;
    for (auto _ : state) {
        const double dx = 0.01 * (++step % 7);
        const Vec4 a = Vec4Make(start.x + dx, start.y, 0), b = Vec4Make(end.x + dx, end.y, 0);
        const double e = Milliseconds([&] {
            WallSetEnds(moved, &a, &b);
            PlanGeometryInvalidate();
            PlanRender(kWidth, kHeight);
        });
        plain += Milliseconds([] { PlanRender(kWidth, kHeight); });
        edit += e;
        state.SetIterationTime(e / 1000.0);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = edit / frames;
    state.counters["repaint_ms"] = plain / frames;
    state.counters["edit_ratio"] = edit / plain;
    std::printf("one wall moved in %d: %.2f ms, plain repaint %.2f ms, ratio %.2f\n", n, edit / frames,
                plain / frames, edit / plain);
    DocumentDestroy();
}

// One 400 m wall holding n coinciding openings, as a text of a loop makes them, in a document
// made anew for each round: the first paint, which prepares the wall's piece, and a repaint.
// prepare_ms is the arrays alone; us_per_opening the first paint over the openings.
void WallOfOpenings(int n)
{
    DocumentCreate(0);
    DocumentSetCurrentComposite(Composite({0.1, 0.1, 0.1}), 7);
    CompositeRecord* frame = Composite({0.05});
    CompositeRecord* glazing = Composite({0.01});
    const Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(400, 0, 0);
    WallRecord* w = WallCopy(g_document->wallTemplate);
    WallSetEnds(w, &a, &b);
    WallLink(w);
    CoincidingOpenings(w, n, frame, glazing);
    Matrix4 scale, shift;
    Mat4Scaling(&scale, 1.9 / 400, 1.9 / 400, 1.9 / 400);
    Mat4Translation(&shift, -200, 0, 0);
    Mat4Multiply(&g_document->transforms[0].view, &scale, &shift);
}

void BM_WallOfOpenings(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    GlViewMakeCurrent(*s_canvas);
    glDrawBuffer(GL_BACK);
    double first = 0.0, repaint = 0.0, prepare = 0.0;
    for (auto _ : state) {
        WallOfOpenings(n);
        PlanGeometry g;
        prepare += Milliseconds([&] {
            PlanGeometryBuild(g_document, PlanDrawSettings{0, PlanColour{0, 0.8, 0.8}, PlanColour{1, 1, 1}}, &g);
        });
        PlanGeometryInvalidate();
        const double f = Milliseconds([] { PlanRender(kWidth, kHeight); });
        first += f;
        repaint += Milliseconds([] { PlanRender(kWidth, kHeight); });
        state.SetIterationTime(f / 1000.0);
        DocumentDestroy();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["first_paint_ms"] = first / frames;
    state.counters["repaint_ms"] = repaint / frames;
    state.counters["prepare_ms"] = prepare / frames;
    state.counters["us_per_opening"] = first / frames * 1000.0 / n;
}

BENCHMARK(BM_WallOfOpenings)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_PlanEdit)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK(BM_PlanPaint)->Arg(5000)->Arg(20000)->Arg(80000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    setlocale(LC_NUMERIC, "C");
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "plan");
    s_canvas = new qoFloorCanvas(frame, wxID_ANY);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    // Until the canvas is on screen and the context can be made current on it.
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        for (int k = 0; k < 2000 && !GlViewMakeCurrent(*s_canvas); ++k) {
            loop.Yield(true);
            wxMilliSleep(5);
        }
    }
    if (!GlViewMakeCurrent(*s_canvas)) {
        std::fprintf(stderr, "the plan view never came on screen\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
