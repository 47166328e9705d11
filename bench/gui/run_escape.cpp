// Run (Ctrl+E) of a slab a text from outside gave up (RunThenEscape), and of the same slab once
// a first Run built it (RunOfBuiltThenEscape), in the main window wired as the application
// wires it, the elevation shown: a slab of 40 x 40 m crossed by 500 slits each way (the
// reproducer's). Escape is tapped on the display server (pressed and released at
// once, through XTest, by a thread of the bench) a number of seconds after Run began; the
// main thread runs the command as the menu sends it. Cases (counters), by the second of the
// tap (0: no tap, Run builds it all):
// - escape_at_s: when the tap came, from Run's start;
// - answer_s: from the tap to the window answering again (the command returned and one pass
//   of the event loop done), the figure held under a quarter of a second;
// - read_s: from the tap to the read of the key that saw it; longest_between_reads_s: the
//   longest stretch of Run with no read of the key (work charged nowhere, the last read to
//   the command's return included), the elevation's
//   first preparation of the new slab included, longest_ends_at_s where it ended and
//   preparing_from_s the first read in that preparation (from Run's start),
//   longest_between_reads_cpu_s the most processor time between two reads; unwind_s: from that read to the command's
//   return;
// - run_s: Run's whole time; built: whether the slab has its solids after it; given_up: the
//   elements left without 3D; said: whether the line says so (1395); edges_held: the solids the
//   elevation draws without their edges, its preparation stopped.
// - RunEscapeInStage/K: Escape tapped 0.3 s into stage K of Run (0 the build, 1 the section,
//   2 the elevation's preparation): stop_s and answer_s from the tap, and what the line says.
// - MenuDuringRun: a click on the File title 1.3 s into Run: menu_s from the click to the menu
//   open, whether the build was still under way, close_s for the Escape that closes it, and
//   whether the build went on.
// - RunEscapeLateInBuild/K: Escape tapped once the build has taken K percent of the reads of the
//   key its whole build takes (late: the slab's half-made solid at its largest): answer_s from
//   the tap to the window's first answer, and what the stopped build dropped, freed after it.
// Needs a private display with the XTest extension: run under xvfb-run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <fstream>
#include <thread>

#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/application.h"
#include "bench/gui_application.h"
#include "app/ports.h"
#include "app/status_services.h"
#include "base/list.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "base/work.h"
#include "geometry/solid.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/slab.h"
#include "script/script_ports.h"
#include "script/script_runner.h"
#include "tests/app/fake_keyboard.h"
#include "tests/support/given_up.h"
#include "tests/support/progress_seen.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "views/elevation_canvas.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Escape pressed and let go by the calling thread, through a connection to the display of its
// own (the window's thread is busy in Run): when it was pressed.
Clock::time_point TapEscape()
{
    FakeKeyboard own;
    const Clock::time_point tapped = Clock::now();
    own.Press(kEscape, true);
    own.Press(kEscape, false);
    return tapped;
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void RunEventsFor(double seconds)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const Clock::time_point start = Clock::now();
    while (Seconds(start, Clock::now()) < seconds) {
        loop.DispatchTimeout(5);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// One pass of the window's events: what the window does when it answers again.
void OnePass()
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    loop.DispatchTimeout(0);
    wxTheApp->ProcessPendingEvents();
}

// The slab made by the user's text, then given up as a text from outside's share leaves it:
// its build stopped, then abandoned. Its id, 0 when none was made.
int32_t GivenUpSlab(int n)
{
    const int32_t id = UnbuiltSlitSlab(n);
    if (id < 0) return 0;
    MaquetteGiveUpForOutside();
    return id;
}

// The processor time of the main thread: the work between two reads, whatever the load.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// When Escape first read as down, and the longest stretch between two reads of it while Run
// ran: where the time after a tap goes.
struct KeyReads {
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline Clock::time_point start{}, last{}, down{}, preparing{};
    static inline double longest = 0, longestEnds = 0, lastCpu = 0, longestCpu = 0;
    static inline const qoElevationCanvas* elevation = nullptr;
    static inline size_t found = 0;
    explicit KeyReads(const qoElevationCanvas* view)
    {
        real = g_services.IsKeyDown;
        start = last = Clock::now();
        down = preparing = Clock::time_point{};
        longest = longestEnds = longestCpu = 0;
        lastCpu = ThreadCpuSeconds();
        elevation = view;
        found = view ? view->EdgesFound() : 0;
        g_services.IsKeyDown = [](int32_t which) {
            const int32_t held = real(which);
            if (which != 1) return held;
            const Clock::time_point now = Clock::now();
            Stretch(now);
            if (preparing == Clock::time_point{} && elevation && elevation->EdgesFound() > found) preparing = now;
            last = now;
            if (held && down == Clock::time_point{}) down = now;
            return held;
        };
    }
    ~KeyReads() { g_services.IsKeyDown = real; }
    // The stretch since the last read, ending now.
    static void Stretch(Clock::time_point now)
    {
        if (Seconds(last, now) > longest) longest = Seconds(last, now), longestEnds = Seconds(start, now);
        const double cpu = ThreadCpuSeconds();
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        lastCpu = cpu;
    }
};

void Choose(qoDesk* desk, int id)
{
    wxMenuItem* item = desk->GetMenuBar()->FindItem(id);
    if (item) item->GetMenu()->SendEvent(id, -1);
}

// The main window wired as the application wires it, the elevation shown, the pointer over it,
// and the repro's slab given up by a text from outside. Its id.
int32_t ShownWithGivenUpSlab(qoDesk** shown)
{
    DocumentCreate(0);
    JournalInstall();
    auto* desk = new qoDesk();
    CurrentApplication()->SetDesk(desk);
    desk->SetSize(1600, 1000);
    desk->Move(0, 0);
    desk->Show(true);
    desk->Raise();
    RunEventsFor(0.5);
    // Keys go to the window under the pointer when no window manager gives the focus.
    wxUIActionSimulator sim;
    const wxRect rect = desk->GetScreenRect();
    sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    Choose(desk, CMD_ELEVATION_VIEW);
    RunEventsFor(0.5);
    const int32_t slab = GivenUpSlab(500);
    RunEventsFor(0.5);
    *shown = desk;
    return slab;
}

// Run, as RunThenEscape measures it, of the slab given up (`built` false) or of the same slab
// once a first Run has built it (`built` true: nothing is left to build, the section and the
// views' paint remain). gauge_max: the highest percentage the gauge showed during Run.
void MeasureRun(benchmark::State& state, bool built)
{
    const double tapAt = static_cast<double>(state.range(0));
    FakeKeyboard keyboard;
    if (!keyboard.Ready()) {
        state.SkipWithError("needs a private display with XTest (xvfb-run)");
        return;
    }
    for (auto _ : state) {
        qoDesk* desk = nullptr;
        const int32_t slab = ShownWithGivenUpSlab(&desk);
        if (built) {
            Choose(desk, CMD_RUN);
            RunEventsFor(0.5);
        }
        ProgressSeen progress;

        std::atomic<bool> done{false};
        Clock::time_point tapped{};
        const Clock::time_point start = Clock::now();
        std::thread tapper([&] {
            if (tapAt <= 0) return;
            while (!done && Seconds(start, Clock::now()) < tapAt) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (done) return;
            tapped = TapEscape();
        });
        double longestRead = 0;
        Clock::time_point readDown{};
        double longestEnds = 0, preparedFrom = 0, longestCpu = 0;
        {
            KeyReads reads(dynamic_cast<qoElevationCanvas*>(desk->GetElevationCanvas()));
            Choose(desk, CMD_RUN);
            // The stretch from the last read to the command's return is Run's too.
            KeyReads::Stretch(Clock::now());
            longestRead = KeyReads::longest;
            longestEnds = KeyReads::longestEnds;
            longestCpu = KeyReads::longestCpu;
            readDown = KeyReads::down;
            if (KeyReads::preparing != Clock::time_point{}) preparedFrom = Seconds(KeyReads::start, KeyReads::preparing);
        }
        const Clock::time_point returned = Clock::now();
        OnePass();
        const Clock::time_point answered = Clock::now();
        done = true;
        tapper.join();

        const bool wasTapped = tapped != Clock::time_point{};
        state.counters["escape_at_s"] = wasTapped ? Seconds(start, tapped) : 0;
        state.counters["answer_s"] = wasTapped ? Seconds(tapped, answered) : 0;
        state.counters["read_s"] = wasTapped && readDown != Clock::time_point{} ? Seconds(tapped, readDown) : 0;
        state.counters["longest_between_reads_s"] = longestRead;
        state.counters["longest_ends_at_s"] = longestEnds;
        state.counters["longest_between_reads_cpu_s"] = longestCpu;
        state.counters["preparing_from_s"] = preparedFrom;
        state.counters["unwind_s"] = wasTapped && readDown != Clock::time_point{} ? Seconds(readDown, returned) : 0;
        state.counters["run_s"] = Seconds(start, answered);
        state.counters["built"] = slab && SolidsOwnedBy(slab) > 0 ? 1 : 0;
        state.counters["given_up"] = double(MaquetteGivenUpCount());
        auto* bar = dynamic_cast<qoStatusBar*>(desk->GetStatusBar());
        state.counters["said"] = bar && bar->KeepsPrompt(MessageText(MSG_GIVEN_UP)) ? 1 : 0;
        state.counters["section_said"] = bar && bar->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)) ? 1 : 0;
        auto* elevation = dynamic_cast<qoElevationCanvas*>(desk->GetElevationCanvas());
        state.counters["edges_held"] = elevation ? double(elevation->EdgesHeld()) : 0;
        state.counters["gauge_max"] =
            ProgressSeen::told.empty() ? 0 : *std::max_element(ProgressSeen::told.begin(), ProgressSeen::told.end());

        // The views' paint of what Run left, each shown view once: every face sent.
        auto paint = [](wxWindow* view) {
            if (!view || !view->IsShownOnScreen()) return 0.0;
            const Clock::time_point from = Clock::now();
            view->Refresh(false);
            view->Update();
            return Seconds(from, Clock::now());
        };
        state.counters["paint_elevation_s"] = paint(desk->GetElevationCanvas());
        state.counters["paint_3d_s"] = paint(desk->GetModelCanvas());
        state.counters["paint_plan_s"] = paint(desk->GetFloorCanvas());
        size_t faces = 0;
        for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) faces += s->faces ? s->faces->count : 0;
        state.counters["faces"] = double(faces);

        desk->Destroy();
        RunEventsFor(0.2);
        DocumentDestroy();
    }
}

void RunThenEscape(benchmark::State& state) { MeasureRun(state, false); }
void RunOfBuiltThenEscape(benchmark::State& state) { MeasureRun(state, true); }

BENCHMARK(RunThenEscape)->Arg(2)->Arg(4)->Arg(7)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(RunOfBuiltThenEscape)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// ---- The window during Run's build: a menu opened, and Escape in each stage.

// The stage of Run a read of the key falls in: 0 the build, 1 the section (the slab built, the
// elevation not yet preparing it), 2 the elevation's preparation of what Run built.
struct Stages {
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline int32_t slab = 0;
    static inline const qoElevationCanvas* elevation = nullptr;
    static inline size_t found = 0;
    static inline std::atomic<int> stage{-1};
    static inline Clock::time_point began[3]{};
    static inline Clock::time_point down{};
    Stages(int32_t id, const qoElevationCanvas* view)
    {
        slab = id;
        elevation = view;
        found = view ? view->EdgesFound() : 0;
        stage = -1;
        for (auto& b : began) b = Clock::time_point{};
        down = Clock::time_point{};
        real = g_services.IsKeyDown;
        g_services.IsKeyDown = [](int32_t which) {
            if (which != 1) return real(which);
            int now = 0;
            if (elevation && elevation->EdgesFound() > found) now = 2;
            else if (SolidsOwnedBy(slab) > 0) now = 1;
            if (now > stage) {
                began[now] = Clock::now();
                stage = now;
            }
            const int32_t held = real(which);
            if (held && down == Clock::time_point{}) down = Clock::now();
            return held;
        };
    }
    ~Stages() { g_services.IsKeyDown = real; }
};


void CloseDesk(qoDesk* desk)
{
    desk->Destroy();
    RunEventsFor(0.2);
    DocumentDestroy();
}

// Escape tapped (through XTest, by a thread of the bench) 0.3 s into stage K of Run, the
// command chosen from its menu: stop_s from the tap to the command's return, answer_s to the
// window's next pass done; stage_s when the stage began (from Run's start), read_s from the
// tap to the read that saw it; said: the line says what the stop left (Run stopped and its
// count, the section stopped, or the edges held); gauge_back: times the gauge on the bar went
// back during Run.
void RunEscapeInStage(benchmark::State& state)
{
    const int target = static_cast<int>(state.range(0));
    FakeKeyboard keyboard;
    if (!keyboard.Ready()) {
        state.SkipWithError("needs a private display with XTest (xvfb-run)");
        return;
    }
    for (auto _ : state) {
        qoDesk* desk = nullptr;
        const int32_t slab = ShownWithGivenUpSlab(&desk);
        auto* elevation = dynamic_cast<qoElevationCanvas*>(desk->GetElevationCanvas());
        auto* bar = dynamic_cast<qoStatusBar*>(desk->GetStatusBar());
        static std::vector<int> shownValues;
        static qoStatusBar* s_bar;
        s_bar = bar;
        shownValues.clear();
        void (*shown)(int32_t) = g_services.ShowProgress;
        static void (*s_shown)(int32_t);
        s_shown = shown;
        g_services.ShowProgress = [](int32_t p) {
            s_shown(p);
            shownValues.push_back(s_bar->GetProgress());
        };
        std::atomic<bool> done{false};
        Clock::time_point tapped{};
        const Clock::time_point start = Clock::now();
        Clock::time_point returned{};
        {
            Stages stages(slab, elevation);
            std::thread tapper([&] {
                while (!done && Stages::stage < target) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (done) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (done) return;
                tapped = TapEscape();
            });
            Choose(desk, CMD_RUN);
            returned = Clock::now();
            done = true;
            tapper.join();
            OnePass();
            const Clock::time_point answered = Clock::now();
            const bool wasTapped = tapped != Clock::time_point{};
            state.counters["stage_s"] = Stages::began[target] != Clock::time_point{} ? Seconds(start, Stages::began[target]) : -1;
            state.counters["stop_s"] = wasTapped ? Seconds(tapped, returned) : -1;
            state.counters["answer_s"] = wasTapped ? Seconds(tapped, answered) : -1;
            state.counters["read_s"] = wasTapped && Stages::down != Clock::time_point{} ? Seconds(tapped, Stages::down) : -1;
        }
        g_services.ShowProgress = shown;
        int back = 0;
        for (size_t k = 1; k < shownValues.size(); ++k) back += shownValues[k] < shownValues[k - 1] && shownValues[k] > 0;
        state.counters["gauge_back"] = back;
        state.counters["gauge_max"] = shownValues.empty() ? 0 : *std::max_element(shownValues.begin(), shownValues.end());
        const wxString line = bar->GetStatusText(1), drawn = bar->PromptAsDrawn();
        const bool said = line.StartsWith(MessageText(MSG_RUN_STOPPED)) || bar->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)) ||
                          bar->KeepsPrompt(MessageText(MSG_EDGES_STOPPED));
        state.counters["said"] = said;
        state.counters["run_s"] = Seconds(start, returned);
        std::printf("  stage %d: line \"%s\"\n", target, static_cast<const char*>(drawn.utf8_str()));
        CloseDesk(desk);
    }
}
BENCHMARK(RunEscapeInStage)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reads of Escape in Run's build, before the slab has its solid: a place in the build counted
// in its own units of work, whatever the machine's pace.
struct BuildReads {
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline int32_t slab = 0;
    static inline std::atomic<uint64_t> reads{0};
    static inline std::atomic<bool> built{false};
    static inline Clock::time_point down{}, ended{};
    explicit BuildReads(int32_t id)
    {
        slab = id;
        reads = 0;
        built = false;
        down = ended = Clock::time_point{};
        real = g_services.IsKeyDown;
        g_services.IsKeyDown = [](int32_t which) {
            if (which != 1) return real(which);
            if (!built && SolidsOwnedBy(slab) > 0) {
                built = true;
                ended = Clock::now();
            }
            if (!built) ++reads;
            const int32_t held = real(which);
            if (held && down == Clock::time_point{}) down = Clock::now();
            return held;
        };
    }
    ~BuildReads() { g_services.IsKeyDown = real; }
};

// Run's build of the repro's slab, whole: the reads of Escape it takes (Escape is tapped once
// the slab is built, to end the rest of Run) and its time. Counted once for every case.
struct WholeBuild {
    uint64_t reads = 0;
    double seconds = 0;
};
const WholeBuild& WholeBuildOnce()
{
    static WholeBuild whole;
    if (whole.reads) return whole;
    qoDesk* desk = nullptr;
    const int32_t slab = ShownWithGivenUpSlab(&desk);
    {
        BuildReads reads(slab);
        std::atomic<bool> done{false};
        std::thread tapper([&] {
            while (!done && !BuildReads::built) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (done) return;
            TapEscape();
        });
        const Clock::time_point start = Clock::now();
        Choose(desk, CMD_RUN);
        done = true;
        tapper.join();
        whole.reads = BuildReads::reads;
        whole.seconds = BuildReads::built ? Seconds(start, BuildReads::ended) : 0;
    }
    CloseDesk(desk);
    return whole;
}

// Escape tapped (XTest, by a thread of the bench) once Run's build of the repro's slab has
// taken K percent of the reads of Escape its whole build takes (WholeBuildOnce): late in the
// build, the half-made solid of the slab is the largest. stop_s from the tap to the command's
// return; answer_s from the tap to the window's first answer (the line drawn that says what
// was left, and the next pass of its events done); read_s from the tap to the read that saw
// it; escape_at_s when the tap came and build_s the whole build's time, from Run's start;
// pass_s the window's pass after the return; dropped_items the vertices and faces of the
// half-made solid the build dropped, freed once the window has answered, and freed_s from
// that answer to them freed and the heap given back (its idle time), longest_turn_s the longest
// turn of the window's loop meanwhile (what an event that came then waited), resident_MB and
// resident_after_MB the process's resident size at the answer and once its idle time is over;
// given_up the elements left without 3D, said whether the line says so.
void RunEscapeLateInBuild(benchmark::State& state)
{
    const int share = static_cast<int>(state.range(0));
    FakeKeyboard keyboard;
    if (!keyboard.Ready()) {
        state.SkipWithError("needs a private display with XTest (xvfb-run)");
        return;
    }
    const WholeBuild& whole = WholeBuildOnce();
    if (!whole.reads) {
        state.SkipWithError("the whole build was not counted");
        return;
    }
    for (auto _ : state) {
        qoDesk* desk = nullptr;
        const int32_t slab = ShownWithGivenUpSlab(&desk);
        auto* bar = dynamic_cast<qoStatusBar*>(desk->GetStatusBar());
        const uint64_t target = whole.reads * static_cast<uint64_t>(share) / 100;
        std::atomic<bool> done{false};
        Clock::time_point tapped{};
        const Clock::time_point start = Clock::now();
        Clock::time_point returned{}, answered{}, downAt{};
        uint64_t dropped = 0;
        double longestTurn = 0;
        {
            BuildReads reads(slab);
            std::thread tapper([&] {
                while (!done && BuildReads::reads < target && !BuildReads::built)
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                if (done) return;
                tapped = TapEscape();
            });
            Choose(desk, CMD_RUN);
            returned = Clock::now();
            dropped = SolidDropsFree(0);
            OnePass();
            answered = Clock::now();
            done = true;
            tapper.join();
            downAt = BuildReads::down;
        }
        // What waits for the window's answer: the solid the build dropped freed, then the heap
        // given back, at the window's idle time.
        const size_t residentAnswered = ResidentBytes();
        {
            wxGUIEventLoop loop;
            wxEventLoopActivator activate(&loop);
            // The window's idle time asks for more while something waits (a slice of the solid to
            // free, of the memory to give back): its loop never sleeps meanwhile.
            bool more = true;
            while (more && Seconds(answered, Clock::now()) < 10) {
                const Clock::time_point turn = Clock::now();
                loop.DispatchTimeout(0);
                wxTheApp->ProcessPendingEvents();
                more = wxTheApp->ProcessIdle() || SolidDropsFree(0) > 0;
                longestTurn = std::max(longestTurn, Seconds(turn, Clock::now()));
            }
        }
        const Clock::time_point freed = Clock::now();
        const size_t residentFreed = ResidentBytes();
        RunEventsFor(0.2);
        const bool wasTapped = tapped != Clock::time_point{};
        state.counters["escape_at_s"] = wasTapped ? Seconds(start, tapped) : -1;
        state.counters["build_s"] = whole.seconds;
        state.counters["read_s"] = wasTapped && downAt != Clock::time_point{} ? Seconds(tapped, downAt) : -1;
        state.counters["stop_s"] = wasTapped ? Seconds(tapped, returned) : -1;
        state.counters["answer_s"] = wasTapped ? Seconds(tapped, answered) : -1;
        state.counters["pass_s"] = Seconds(returned, answered);
        state.counters["dropped_items"] = double(dropped);
        state.counters["freed_s"] = Seconds(answered, freed);
        state.counters["longest_turn_s"] = longestTurn;
        state.counters["resident_MB"] = double(residentAnswered) / (1 << 20);
        state.counters["resident_after_MB"] = double(residentFreed) / (1 << 20);
        state.counters["given_up"] = double(MaquetteGivenUpCount());
        state.counters["built"] = SolidsOwnedBy(slab) > 0;
        const wxString drawn = bar->PromptAsDrawn();
        state.counters["said"] = bar->GetStatusText(1).StartsWith(MessageText(MSG_RUN_STOPPED));
        std::printf("  Escape at %d%% of the build (%.2f s of %.2f s): first answer %.3f s after it, %.0f items dropped and "
                    "freed %.3f s after that (turns of at most %.3f s), resident %.0f -> %.0f MB, line \"%s\"\n",
                    share, wasTapped ? Seconds(start, tapped) : -1.0, whole.seconds, wasTapped ? Seconds(tapped, answered) : -1.0,
                    double(dropped), Seconds(answered, freed), longestTurn, double(residentAnswered) / (1 << 20),
                    double(residentFreed) / (1 << 20), static_cast<const char*>(drawn.utf8_str()));
        CloseDesk(desk);
    }
}
BENCHMARK(RunEscapeLateInBuild)->Arg(90)->Arg(95)->Arg(98)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A click on the File title (XTest, by a thread of the bench) 1.3 s into Run of the repro's
// slab, then Escape 0.3 s after the menu opened, then Run left to its end: menu_s from the
// click to the menu open, built_at_open whether the slab was still unbuilt then (1: the menu
// opened during the build); close_s from that Escape to the menu closed; build_went_on whether
// Run built the slab all the same (the Escape closed the menu only); run_s Run's whole time.
void MenuDuringRun(benchmark::State& state)
{
    FakeKeyboard keyboard;
    if (!keyboard.Ready()) {
        state.SkipWithError("needs a private display with XTest (xvfb-run)");
        return;
    }
    for (auto _ : state) {
        qoDesk* desk = nullptr;
        const int32_t slab = ShownWithGivenUpSlab(&desk);
        wxMenu* file = desk->GetMenuBar()->GetMenu(0);
        static Clock::time_point s_opened, s_closed;
        static bool s_unbuiltAtOpen;
        static int32_t s_slab;
        s_opened = s_closed = Clock::time_point{};
        s_unbuiltAtOpen = false;
        s_slab = slab;
        auto onOpen = [file](wxMenuEvent& event) {
            if (event.GetMenu() == file && s_opened == Clock::time_point{}) {
                s_opened = Clock::now();
                s_unbuiltAtOpen = SolidsOwnedBy(s_slab) == 0;
            }
            event.Skip();
        };
        auto onClose = [file](wxMenuEvent& event) {
            if (event.GetMenu() == file && s_closed == Clock::time_point{}) s_closed = Clock::now();
            event.Skip();
        };
        desk->Bind(wxEVT_MENU_OPEN, onOpen);
        desk->Bind(wxEVT_MENU_CLOSE, onClose);
        const wxRect bar = desk->GetMenuBar()->GetScreenRect();
        const wxPoint title = bar.GetPosition() + wxPoint(18, bar.height / 2);
        std::atomic<bool> done{false};
        Clock::time_point clicked{}, escaped{};
        const Clock::time_point start = Clock::now();
        std::thread hand([&] {
            while (!done && Seconds(start, Clock::now()) < 1.3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (done) return;
            FakeKeyboard own;
            clicked = Clock::now();
            own.ClickAtOnce(title.x, title.y);
            // Escape 0.3 s after the menu opened, as a person reads it first.
            while (!done && s_opened == Clock::time_point{}) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (done) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            escaped = Clock::now();
            own.Press(kEscape, true);
            own.Press(kEscape, false);
        });
        Choose(desk, CMD_RUN);
        const Clock::time_point returned = Clock::now();
        // A menu still open (the click came after Run) is closed by the thread's Escape.
        RunEventsFor(0.5);
        done = true;
        hand.join();
        desk->Unbind(wxEVT_MENU_OPEN, onOpen);
        desk->Unbind(wxEVT_MENU_CLOSE, onClose);
        const bool opened = s_opened != Clock::time_point{};
        state.counters["menu_s"] = opened && clicked != Clock::time_point{} ? Seconds(clicked, s_opened) : -1;
        state.counters["unbuilt_at_open"] = s_unbuiltAtOpen;
        state.counters["close_s"] =
            escaped != Clock::time_point{} && s_closed != Clock::time_point{} ? Seconds(escaped, s_closed) : -1;
        state.counters["build_went_on"] = SolidsOwnedBy(slab) > 0;
        state.counters["run_s"] = Seconds(start, returned);
        CloseDesk(desk);
    }
}
BENCHMARK(MenuDuringRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!BenchToolkitStart(argv[0])) return 1;
    InstallInterfaceServices();
    ScriptInstallServices();
    InstallPorts();
    BenchPromptsAnswerNo();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
