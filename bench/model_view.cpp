// Frames per second of the 3D view's scene pass over a building of 2,000 walls (24,000
// triangles), next to a bare draw of the same triangles through the same camera, both read
// back through the view's snapshot; and the time of an animation export of 10 frames at
// 320 x 240. Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "base/list.h"
#include "base/services.h"
#include "geometry/face.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/ray_trace.h"
#include "views/gl_api_install.h"
#include "views/model_canvas.h"
#include "views/ray_picture.h"
#include "widgets/gl/gl_drawing.h"
#include "widgets/gl/gl_view.h"

namespace {

wxFrame* s_frame = nullptr;
qoModelCanvas* s_canvas = nullptr;

void Settle()
{
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// 2,000 walls 0.2 m thick and 3 m high: a grid of rooms 4 m wide.
void BuildWalls()
{
    for (int i = 0; i < 2000; ++i) {
        const int row = i / 40, column = i % 40;
        const bool alongX = i % 2 == 0;
        SolidRecord* wall = alongX ? SolidCreateBox(4, 0.2, 3, 0) : SolidCreateBox(0.2, 4, 3, 0);
        Matrix4 m;
        Mat4Translation(&m, column * 4.0, row * 4.0, 0);
        SolidTransform(wall, &m);
        wall->colour[0] = 0.9;
        wall->colour[1] = 0.85;
        wall->colour[2] = 0.8;
        wall->colour[3] = 1.0;
        ListAppend(g_document->solids, wall);
    }
    const Vec4 eye = Vec4Make(-40, -40, 60), target = Vec4Make(80, 100, 0);
    CameraLookAt(g_document->currentCamera, &eye, &target);
}

void SetUp()
{
    if (s_frame) return;
    GlApiInstall();
    DocumentCreate(0);
    BuildWalls();
    s_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(660, 520));
    s_canvas = new qoModelCanvas(s_frame, wxID_ANY);
    s_frame->SetClientSize(640, 480);
    s_frame->Show(true);
    Settle();
}

void SceneFrame(benchmark::State& state)
{
    SetUp();
    for (auto _ : state) benchmark::DoNotOptimize(s_canvas->Snapshot());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void RawTriangles(benchmark::State& state)
{
    SetUp();
    const wxSize size = s_canvas->GetClientSize();
    // The same matrices as the scene pass: take them from one frame of it.
    s_canvas->Snapshot();
    double modelview[16], projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GlViewSnapshot(*s_canvas, size.x, size.y, [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixd(projection);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(modelview);
            glBegin(GL_TRIANGLES);
            for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                for (FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
                    glNormal3d(f->normal.x, f->normal.y, f->normal.z);
                    glVertex3d(f->a->position.x, f->a->position.y, f->a->position.z);
                    glVertex3d(f->b->position.x, f->b->position.y, f->b->position.z);
                    glVertex3d(f->c->position.x, f->c->position.y, f->c->position.z);
                }
            glEnd();
        }));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RawTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten frames between two cameras at 320 x 240, saved as PNG files in a scratch folder.
void AnimationExport(benchmark::State& state)
{
    SetUp();
    CameraRecord* second = CameraCopy(g_document->currentCamera);
    const Vec4 eye = Vec4Make(200, -40, 60), target = Vec4Make(80, 100, 0);
    CameraLookAt(second, &eye, &target);
    ListAppend(g_document->cameras, second);
    g_animationFolder = wxFileName::GetTempDir() + wxString::Format("/okf-bench-animation-%d", (int)getpid());
    g_animationFrames = 9;  // 9 samples along one span: 10 frames
    g_displayFlags.render = 1;
    g_displayFlags.animation = 1;
    int32_t frames = 0;
    for (auto _ : state) frames = RayPictureRefresh(320, 240);
    state.counters["frames"] = frames;
    g_displayFlags.render = 0;
    g_displayFlags.animation = 0;
    wxFileName::Rmdir(g_animationFolder, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(AnimationExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (s_frame) s_frame->Destroy();
    Settle();
    wxEntryCleanup();
    return 0;
}
