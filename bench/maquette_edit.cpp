// What an edit and a script cost the window, through the view refresh the application
// runs: one wall moved in a building of 20,000 walls (each with a window and its joints),
// next to a full rebuild of the maquette and to one repaint of the 3D view; and a script
// that builds 2,000 walls, next to reading the same walls from a project file. Prints the
// figures and their ratios in one run. Needs a display for the repaint (run under Xvfb);
// without one the repaint is left out.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "app/ports.h"
#include "app/view_refresh.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/io/project_file.h"
#include "model/maquette.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/wall.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "views/gl_api_install.h"
#include "views/model_canvas.h"
#include "bench/bench_rooms.h"
#include "widgets/ports.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <typename F>
double Time(F f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return Seconds(start);
}

void NewDocument()
{
    if (g_document) DocumentDestroy();
    DocumentCreate(0);
    BenchWallComposite();
}

void Rooms(int walls) { BenchRooms(walls, 50); }

// The refresh that a wall's edit asks for.
void EditRefresh() { RefreshViews(VIEW_PLAN | VIEW_FACADE | VIEW_3D, REFRESH_MAQUETTE); }

void FullBuilder() { MaquetteBuild(); }

struct Figures {
    double full = 0, firstKeep = 0, edit = 0, repaint = -1;
    double scriptBefore = 0, scriptAfter = 0, fileRead = 0;
};

void Edits(Figures* f, qoModelCanvas* canvas)
{
    const int walls = 20000;
    NewDocument();
    Rooms(walls);
    std::printf("building: %d walls, %d openings\n", walls, walls);
    // A full rebuild as every refresh made it: everything taken out and made again.
    g_ports.maquetteBuilder = FullBuilder;
    EditRefresh();
    f->full = Time(EditRefresh);
    g_ports.maquetteBuilder = MaquetteBuild;
    f->firstKeep = Time(EditRefresh);  // the first keeping rebuild makes everything
    // One wall of a room in the middle moved 10 cm outwards, as the move tool does it.
    WallRecord* w = static_cast<WallRecord*>(ListItemAt(g_document->currentFloor->walls, walls / 2));
    const int edits = std::getenv("OKF_BENCH_EDITS") ? std::atoi(std::getenv("OKF_BENCH_EDITS")) : 10;
    double sum = 0;
    for (int k = 0; k < edits; k++) {
        Vec4 a = w->start, b = w->end;
        a.y += k % 2 ? 0.1 : -0.1;
        b.y += k % 2 ? 0.1 : -0.1;
        sum += Time([&] {
            WallDetachJunctions(w);
            WallSetEnds(w, &a, &b);
            WallJoinEnds(w);
            EditRefresh();
        });
    }
    f->edit = sum / edits;
    if (canvas) {
        const Vec4 eye = Vec4Make(-40, -40, 60), target = Vec4Make(120, 200, 0);
        CameraLookAt(g_document->currentCamera, &eye, &target);
        canvas->Snapshot();
        const int frames = 3;
        f->repaint = Time([&] {
                         for (int k = 0; k < frames; k++) canvas->Snapshot();
                     }) /
                     frames;
    }
}

std::string WallScript(int walls, int32_t composite)
{
    std::string text;
    char call[160];
    for (int i = 0; i < walls; i++) {
        double x = 5.0 * (i % 50), y = 4.0 * (i / 50);
        std::snprintf(call, sizeof call, "(جدار 0 0 1 %d 3 %.1f %.1f %.1f %.1f)\n", composite, x, y, x + 4, y);
        text += call;
    }
    return text;
}

double RunScript(int walls)
{
    NewDocument();
    JournalInstall();
    EditRefresh();
    const std::string text = WallScript(walls, ListIndexOf(g_document->composites, g_document->currentComposite));
    return Time([&] { ScriptEvaluateScript(text.c_str(), 0); });
}

void Scripts(Figures* f)
{
    const int walls = 2000;
    ScriptInstallServices();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    g_services.UpdateViews = RefreshViews;
    // Before: the model work after every primitive, each time a full rebuild.
    g_scriptPorts.outermostEvaluation = nullptr;
    g_ports.maquetteBuilder = FullBuilder;
    f->scriptBefore = RunScript(walls);
    g_ports.maquetteBuilder = MaquetteBuild;
    RefreshDeferDuringScripts();
    f->scriptAfter = RunScript(walls);
    std::printf("script: %u walls made\n", g_document->currentFloor->walls->count);
    char path[64];
    std::snprintf(path, sizeof path, "/tmp/okf-bench-maquette-%d.okf", static_cast<int>(getpid()));
    wchar_t wide[64];
    std::mbstowcs(wide, path, 64);
    ProjectFileWrite(wide);
    // Open: read the file, then the refresh that New, Open and Merge ask for.
    f->fileRead = Time([&] {
        NewDocument();
        ProjectFileRead(wide, 0);
        RefreshViews(g_viewMode, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    });
    std::printf("file: %u walls read\n", g_document->currentFloor->walls->count);
    std::remove(path);
}

}  // namespace

int main(int argc, char** argv)
{
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    const bool display = wxEntryStart(wxArgc, wxArgv);
    qoModelCanvas* canvas = nullptr;
    wxFrame* frame = nullptr;
    if (display) {
        wxTheApp->CallOnInit();
        GlApiInstall();
    }
    Figures f;
    DocumentCreate(0);
    if (display) {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(660, 520));
        canvas = new qoModelCanvas(frame, wxID_ANY);
        frame->SetClientSize(640, 480);
        frame->Show(true);
        for (int i = 0; i < 50; ++i) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
        }
    }
    Edits(&f, canvas);
    Scripts(&f);
    std::printf("one wall moved, 20,000 walls:  full rebuild %.3f s, first keeping rebuild %.3f s, edit %.4f s\n",
                f.full, f.firstKeep, f.edit);
    std::printf("  full rebuild / edit = %.1f\n", f.full / f.edit);
    if (f.repaint >= 0) std::printf("  3D repaint %.4f s, edit / repaint = %.2f\n", f.repaint, f.edit / f.repaint);
    else std::printf("  3D repaint: no display\n");
    std::printf("script of 2,000 walls: before %.3f s, after %.3f s, file read %.3f s\n", f.scriptBefore,
                f.scriptAfter, f.fileRead);
    std::printf("  before / after = %.1f, after / file read = %.2f\n", f.scriptBefore / f.scriptAfter,
                f.scriptAfter / f.fileRead);
    if (frame) frame->Destroy();
    DocumentDestroy();
    if (display) wxEntryCleanup();
    return 0;
}
