#include "model/flow_experiment.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geometry/face.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "base/png_write.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "model/messages.h"

namespace {

struct Pixel {
    double x, y;
};

// Fills the triangle's pixels (those whose centre lies inside or on an edge) with black.
void FillTriangle(uint8_t* picture, int32_t w, int32_t h, const Pixel corner[3])
{
    double left = std::fmin(corner[0].x, std::fmin(corner[1].x, corner[2].x));
    double right = std::fmax(corner[0].x, std::fmax(corner[1].x, corner[2].x));
    double top = std::fmin(corner[0].y, std::fmin(corner[1].y, corner[2].y));
    double bottom = std::fmax(corner[0].y, std::fmax(corner[1].y, corner[2].y));
    if (!(right >= 0 && left < w && bottom >= 0 && top < h)) return;  // off the picture, or not finite
    int32_t x0 = static_cast<int32_t>(std::fmax(0.0, std::floor(left)));
    int32_t x1 = static_cast<int32_t>(std::fmin(w - 1.0, std::ceil(right)));
    int32_t y0 = static_cast<int32_t>(std::fmax(0.0, std::floor(top)));
    int32_t y1 = static_cast<int32_t>(std::fmin(h - 1.0, std::ceil(bottom)));
    auto edge = [](const Pixel& a, const Pixel& b, double x, double y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++) {
            double cx = x + 0.5, cy = y + 0.5;
            double e0 = edge(corner[0], corner[1], cx, cy), e1 = edge(corner[1], corner[2], cx, cy),
                   e2 = edge(corner[2], corner[0], cx, cy);
            bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
            if (inside) std::memset(picture + 3 * (static_cast<size_t>(y) * w + x), 0, 3);
        }
}

}  // namespace

uint8_t* FlowRasteriseFacade(int32_t w, int32_t h)
{
    if (w < 1 || h < 1) return nullptr;
    uint8_t* picture = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h * 3));
    if (!picture) return nullptr;
    std::memset(picture, 255, static_cast<size_t>(w) * h * 3);
    const ElevationRecord* elevation = g_document ? g_document->currentElevation : nullptr;
    if (!elevation) return picture;
    const Matrix4& facade = g_document->transforms[1].view;
    Mat4Print(&facade);
    Vec4 n;
    ElevationNormal(&n, elevation);
    const double w2 = w / 2, h2 = h / 2;
    for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids))
        for (const FaceRecord* face : ListItems<FaceRecord>(solid->faces)) {
            Vec4 centre, offset;
            FaceCentroid(&centre, face);
            Vec4Subtract(&offset, &centre, &elevation->a);
            if (!(std::fabs(Vec4Dot(&n, &offset)) < EPSILON)) continue;
            const PointNode* corners[3] = {face->a, face->b, face->c};
            Pixel pixels[3];
            for (int k = 0; k < 3; k++) {
                Vec4 p = corners[k]->position;
                Vec4Transform(&p, &facade);
                pixels[k] = Pixel{std::trunc((1 + p.x) * w2), std::trunc((1 - p.y * w / h) * h2)};
            }
            FillTriangle(picture, w, h, pixels);
        }
    return picture;
}

int32_t FlowExperimentRun(int32_t w, int32_t h, const char* folder, int32_t maxIterations)
{
    if (!folder || w < 1 || h < 1) return 0;
    std::string base(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    uint8_t* facade = FlowRasteriseFacade(w, h);
    int32_t saved = facade && PngWriteRgb((base + "test1.png").c_str(), facade, w, h);
    std::free(facade);
    uint8_t* pressure = FlowSolver::Solve(w, h, folder, maxIterations);
    saved = pressure && PngWriteRgb((base + "test2.png").c_str(), pressure, w, h) && saved;
    std::free(pressure);
    return saved;
}

namespace {

// "Simulation running: press Escape to stop it."
constexpr int32_t MSG_FLOW_RUNNING = 1291;
// "Save to a file", followed by where.
constexpr int32_t MSG_SAVED_TO = 24;
// Key polls between two repaints: the solver polls once a step.
constexpr int32_t POLLS_PER_REPAINT = 8;

struct Watch {
    void (*keepPainting)() = nullptr;
    int32_t (*isKeyDown)(int32_t) = nullptr;
    void (*showProgress)(int32_t) = nullptr;
    int32_t polls = 0;
    bool interrupted = false;
};
Watch* s_watch = nullptr;

int32_t WatchedIsKeyDown(int32_t which)
{
    Watch& w = *s_watch;
    if (w.keepPainting && ++w.polls % POLLS_PER_REPAINT == 0) w.keepPainting();
    int32_t down = w.isKeyDown ? w.isKeyDown(which) : 0;
    if (which == 1 && down) w.interrupted = true;
    return down;
}

void WatchedShowProgress(int32_t percent)
{
    Watch& w = *s_watch;
    if (w.showProgress) w.showProgress(percent);
    if (w.keepPainting) w.keepPainting();
}

}  // namespace

FlowRunOutcome FlowExperimentRunShown(int32_t w, int32_t h, const char* folder, void (*keepPainting)(),
                                      int32_t maxIterations)
{
    FlowRunOutcome outcome{0, 0};
    if (s_watch || !folder) return outcome;  // a repaint does not start a second run
    Watch watch;
    watch.keepPainting = keepPainting;
    watch.isKeyDown = g_services.IsKeyDown;
    watch.showProgress = g_services.ShowProgress;
    s_watch = &watch;
    g_services.IsKeyDown = WatchedIsKeyDown;
    g_services.ShowProgress = WatchedShowProgress;
    ShowPrompt(MSG_FLOW_RUNNING, "");
    if (keepPainting) keepPainting();
    outcome.saved = FlowExperimentRun(w, h, folder, maxIterations);
    g_services.IsKeyDown = watch.isKeyDown;
    g_services.ShowProgress = watch.showProgress;
    s_watch = nullptr;
    outcome.interrupted = watch.interrupted ? 1 : 0;

    const std::string where = std::string(folder) + " (UVP.plt, Central_U.plt, test1.png, test2.png)";
    if (!outcome.saved)
        ShowPrompt(MSG_UNWRITABLE, where.c_str());
    else
        ShowPrompt(outcome.interrupted ? MSG_INTERRUPTED : MSG_SAVED_TO, where.c_str());
    ShowProgress(0);
    // The facade stood still while Escape was held: it is drawn again at once.
    if (outcome.interrupted) UpdateViews(VIEW_FACADE, 0);
    return outcome;
}
