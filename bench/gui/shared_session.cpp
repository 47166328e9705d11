// A shared session with the program's own clocks: the main window wired as the application
// wires it, connected through its Connection menu item to the test relay as "alice", other
// peers' texts sent by the relay. Cases (counters):
// - LoopThenLamps: a peer's looping text, then twenty lamps of other peers and the user's
//   Undo from the Edit menu: seconds from the loop's frame until every text is applied
//   (all_s), the lamps applied, whether the undo took out the last lamp, texts refused.
// - WallASecondInALargeModel: a peer's one-wall text each second of the source clock for ten
//   minutes (600 texts), in a model of 20,000 walls and 1,000 symbols the user's element
//   procedure builds: the time of a text from its frame to its wall built, its solids made and
//   what it asked of the views done (max_ms, mean_ms), then the main thread's time drawing the
//   views again (views_max_ms, views_mean_ms), the walls built, the texts held, the notes
//   said, the symbols whose solid was made again or lost.
// - OneWallText: a peer's one-wall text in an empty model and in a model of 20,000 walls: the
//   main thread's time of a text in each, and their ratio.
// - RefreshEvery200ms: a peer's refresh every 200 ms for 60 s (sent by a thread of the
//   bench), the user's model procedure taking about a second: the main thread's processor
//   time over that minute (busy_s, of which idle_s is this bench's loop waiting), the
//   procedure's runs, and its runs after the last text.
// - BurstThenUndo: 40,000 texts sent at once, sums with twenty lamps among them, then the
//   user's Undo: seconds until all are applied (all_s), the longest pass of the window's loop
//   meanwhile (longest_pass_s), whether the lamps came in order with the undo in its place,
//   the connection kept, the most texts waiting in the link.
// - PasteOfWalls: a peer's paste of 20,000 one-wall texts sent at once: seconds until all are
//   applied, the longest pass, the walls applied, whether in order, the connection kept.
// - TenReconnections: ten connections to one document, each sent texts that keep spheres
//   until the connection ends for memory: what the texts left (kept_MB) against the share
//   (share_MB), the resident set's growth, the connections ended with their message, the
//   texts applied in all.
// - RefreshOffTextsThenUndo/N: the elevation shown, a peer's N texts that switch the views'
//   refresh off and make a slab of 500 x 500 crossing slits each, then one that switches it off
//   and makes a wall, each followed through the peer's shares (the source clock moved a window
//   on while anything waits for one): the main thread's time of the peer's texts and
//   follow-ups (peer_s), the slabs made and given up, whether the wall is drawn; then the
//   user's Undo (of the peer's wall): the main thread's time until it is applied (undo_s,
//   target what an undo takes), the resident set's growth meanwhile (undo_MB), the slabs'
//   solids it made (undo_made).
// - TouchGivenUpThenUndo: a peer's slab of 500 x 500 slits given up to the user, then, twice,
//   the peer's 91-byte text that puts a vertex into it and takes it out again with the
//   refresh off, and a wall far from it, followed through its shares, then the user's Undo of
//   that wall: the main thread's time of each undo (undo1_s, undo2_s) and of the peer's
//   texts and follow-ups (peer_s), the growth (undo_MB), the slab's solids the undos made.
// - FileMenuDuringPeerText/K: a peer's text (K 0: a 40 m slab of 500 x 500 slits, the
//   repro's 479 bytes; 1: a plain loop until its share ends; 2: a loop that makes a wall every
//   200,000 turns; 3: a call refused to a peer in a loop, 99 bytes, its notes shown in the
//   window's console; 4: a quadric's node appended each turn, 90 bytes), and 0.3 s after it is
//   sent a click on the title of the File menu (through XTest, by a thread of the bench):
//   seconds from the click to the menu open (menu_s), the main thread's processor time from the
//   text's frame until the session settled (text_cpu_s), the window's longest pass meanwhile
//   (longest_pass_s), the console's lines (lines) and the resident set's growth (grown_MB).
//   Needs XTest (xvfb-run).
// - PeerSamplesInTheWindow: each entry of the primitives' table, its dearest call in a peer's
//   loop that the peer's own limits end, in the connected window: the main thread's time a unit
//   charged (the text, the window's answers, the follow-up) beside the plain loop's, whether
//   note 1037 stopped it, and the window's longest pass (PEER_SAMPLES="name name" picks).
// Each case runs once (a minute or more for the longer ones). Needs a display: run under
// xvfb-run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/application.h"
#include "app/forwarders.h"
#include "bench/gui_application.h"
#include "app/ports.h"
#include "app/status_services.h"
#include "app/view_refresh.h"
#include "geometry/solid.h"
#include "base/memory.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "mainwindow/collab_link.h"
#include "mainwindow/command_ids.h"
#include "model/maquette.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "model/element.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/collab_frames.h"
#include "model/lamp.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "model/wall.h"
#include "script/script_account.h"
#include "script/script_primitive_table.h"
#include "model/text.h"
#include "script/script_runner.h"
#include "tests/app/fake_keyboard.h"
#include "tests/support/collab_relay.h"
#include "tests/support/given_up.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"
#include "tools/journal.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs the window's events, as its own loop does, until `done` holds or `seconds` have
// passed; the thread sleeps while nothing comes. With `longest`, the longest pass of the
// loop (what the window takes before it answers again), in seconds, is kept there.
bool RunUntil(const std::function<bool()>& done, double seconds, double* longest = nullptr)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds) return false;
        const Clock::time_point pass = Clock::now();
        loop.DispatchTimeout(5);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (longest) *longest = std::max(*longest, SecondsSince(pass));
    }
    return true;
}

// The main thread's processor time, in milliseconds, of a fifth of a second of the window's
// events with nothing to do: its idle work. With `longest`, as RunUntil keeps it.
double IdleSliceMs(double* longest = nullptr)
{
    const double before = ThreadSeconds();
    RunUntil([] { return false; }, 0.2, longest);
    return (ThreadSeconds() - before) * 1e3;
}

// Runs the window's events until a fifth of a second passes in which the main thread does
// little more than its idle work (`idleMs` a slice): the repaints the last change asked for
// are done. Returns the main thread's processor time meanwhile beyond its idle work, in
// milliseconds. With `longest`, as RunUntil keeps it.
double RunUntilQuiet(double idleMs, double* longest = nullptr)
{
    double busy = 0;
    for (int k = 0; k < 100; ++k) {
        const double slice = IdleSliceMs(longest);
        busy += std::max(0.0, slice - idleMs);
        if (slice < idleMs + 5) break;
    }
    return busy;
}

// The console's lines of the session.
std::vector<std::wstring> s_lines;
void KeepLine(const wchar_t* line) { s_lines.push_back(line); }

size_t Said(const wchar_t* what)
{
    return std::count_if(s_lines.begin(), s_lines.end(),
                         [what](const std::wstring& line) { return line.find(what) != std::wstring::npos; });
}

// A fresh document in a fresh main window, shown, connected to its own relay as "alice";
// disconnected (the shared work not saved) and closed at the end.
class Session {
public:
    Session()
    {
        DocumentDestroy();
        DocumentCreate(0);
        ScriptDocumentSourcesEnd();
        s_lines.clear();
        desk = new qoDesk();
        CurrentApplication()->SetDesk(desk);
        desk->SetSize(1000, 700);
        desk->Show(true);
        link = desk->GetCollabLink();
        connected = Connect();
    }
    ~Session()
    {
        if (Connected()) Choose(CMD_DISCONNECT);
        desk->Destroy();
        wxTheApp->ProcessIdle();
    }

    static bool Connected() { return g_document && g_document->connected == 1; }

    bool Connect()
    {
        std::snprintf(g_document->currentUser->name, sizeof g_document->currentUser->name, "alice");
        std::snprintf(g_pluginHost, sizeof g_pluginHost, "%s", relay.HostSetting().c_str());
        Choose(CMD_CONNECT);
        // A document whose peers' share is spent is refused at once.
        return !ScriptPeerMemorySpent() && RunUntil(Connected, 30);
    }

    // Command `id` from its menu item, as a click sends it.
    void Choose(int id)
    {
        wxMenuItem* item = desk->GetMenuBar()->FindItem(id);
        if (item) item->GetMenu()->SendEvent(id, -1);
    }

    // Nothing of the session's texts left to do: none waiting or being read, no request
    // of the views posted or waiting.
    bool Settled() const
    {
        return link->Waiting() == 0 && !link->InFrame() && !link->Paused() && !RefreshRequestsPosted() &&
               RefreshRequestsWaiting() == 0;
    }

    CollabRelay relay;
    qoDesk* desk = nullptr;
    CollabLink* link = nullptr;
    bool connected = false;
};

// True when the session could not connect: the benchmark is skipped with that said.
bool Skipped(const Session& s, benchmark::State& state)
{
    if (s.connected) return false;
    state.SkipWithError("no connection to the relay");
    return true;
}

uint32_t Lamps() { return g_document->lamps->count; }

void LoopThenLamps(benchmark::State& state)
{
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        const uint32_t lamps = Lamps();
        const Clock::time_point start = Clock::now();
        s.relay.SendToAll(CollabCommandFrame("(state (spin) (spin)) (spin)"));
        std::string burst;
        for (int i = 0; i < 20; ++i) burst += CollabCommandFrame(LampText(i).c_str());
        s.relay.SendToAll(burst);
        // The user's Undo once the lamps are in: it goes to the server behind them.
        RunUntil([&] { return s.link->Waiting() >= 20 || Lamps() >= lamps + 20; }, 60);
        const size_t echoed = s.relay.Echoed().size();
        s.Choose(TOOL_UNDO);
        RunUntil([&] { return s.relay.Echoed().size() > echoed; }, 60);
        const bool all = RunUntil([&] { return Lamps() == lamps + 19 && s.Settled(); }, 120);
        state.counters["all_s"] = SecondsSince(start);
        // Twenty lamps, less the one the undo took out.
        state.counters["lamps_kept"] = double(Lamps() - lamps);
        state.counters["all_applied"] = all ? 1 : 0;
        state.counters["refused"] = double(Said(L"[Note 1032]") + Said(L"[Note 1033]"));
    }
}

// The lamps' x from the `from`th lamp on, in the document's order.
std::vector<double> LampXsFrom(uint32_t from)
{
    std::vector<double> xs;
    for (LampRecord* lamp : ListItems<LampRecord>(g_document->lamps)) xs.push_back(lamp->position.x);
    xs.erase(xs.begin(), xs.begin() + std::min<size_t>(from, xs.size()));
    return xs;
}

void BurstThenUndo(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    const int every = texts / 20;
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        const uint32_t lamps = Lamps();
        std::string burst;
        for (int i = 0; i < texts; ++i)
            burst += CollabCommandFrame(i % every == every - 1 ? LampText(i / every).c_str() : "(+ 1 2)");
        const uint64_t read = s.link->BytesRead();
        double longest = 0;
        const Clock::time_point start = Clock::now();
        s.relay.SendToAll(burst);
        // The user's Undo as soon as the burst begins to arrive: the server has it behind.
        RunUntil([&] { return s.link->BytesRead() > read; }, 60, &longest);
        s.Choose(TOOL_UNDO);
        size_t most = 0;
        const bool all = RunUntil(
            [&] {
                most = std::max(most, s.link->Waiting());
                return !Session::Connected() || (s.relay.Echoed().size() == 1 &&
                                                 s.link->BytesRead() >= read + burst.size() + CollabCommandFrame("(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)").size() &&
                                                 s.Settled());
            },
            300, &longest);
        state.counters["all_s"] = SecondsSince(start);
        state.counters["longest_pass_s"] = longest;
        std::vector<double> expected;
        for (int i = 0; i < 19; ++i) expected.push_back(i);
        // Twenty lamps in order, the last taken out by the undo.
        state.counters["lamps_in_order_undo_in_place"] = all && LampXsFrom(lamps) == expected ? 1 : 0;
        state.counters["connected"] = Session::Connected() ? 1 : 0;
        state.counters["most_waiting"] = double(most);
    }
}

void PasteOfWalls(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    const auto at = [](int i, bool end) {
        return std::to_string(i % 200) + (end ? ".5" : "");
    };
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        FloorRecord* floor = g_document->currentFloor;
        const uint32_t walls = floor->walls->count;
        std::string burst;
        for (int i = 0; i < texts; ++i) {
            const std::string y = std::to_string(2 * (i / 200));
            burst += CollabCommandFrame(WallText(at(i, false), y, at(i, true), y).c_str());
        }
        const uint64_t read = s.link->BytesRead();
        double longest = 0;
        const Clock::time_point start = Clock::now();
        s.relay.SendToAll(burst);
        RunUntil([&] { return !Session::Connected() || (s.link->BytesRead() >= read + burst.size() && s.Settled()); }, 3600,
                 &longest);
        state.counters["all_s"] = SecondsSince(start);
        state.counters["longest_pass_s"] = longest;
        state.counters["walls_applied"] = double(floor->walls->count - walls);
        int inOrder = 1, k = 0;
        for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
            const int i = k++ - int(walls);
            if (i >= 0 && (wall->start.x != double(i % 200) || wall->start.y != double(2 * (i / 200)))) inOrder = 0;
        }
        state.counters["in_order"] = inOrder;
        // The times the peers' share was spent and texts waited for it to renew.
        state.counters["share_spent_notes"] = double(Said(L"[Note 1026]"));
        state.counters["connected"] = Session::Connected() ? 1 : 0;
    }
}

// The sources' clock, standing still unless a benchmark moves it on, in place for as long as
// the guard lives.
class SourceClockInPlace {
public:
    SourceClockInPlace() : outer_(g_scriptSourceClock) { g_scriptSourceClock = SourceNow; }
    ~SourceClockInPlace() { g_scriptSourceClock = outer_; }
    SourceClockInPlace(const SourceClockInPlace&) = delete;
    SourceClockInPlace& operator=(const SourceClockInPlace&) = delete;

private:
    uint64_t (*outer_)();
};

void WallASecondInALargeModel(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Session s;
        if (!s.connected || !g_document->currentGroup) {
            state.SkipWithError("no connection to the relay");
            return;
        }
        EvaluateScript("(state (tree) (\xD9\x83\xD8\xB1\xD8\xA9 0.3 4))", 0);
        EvaluateScript(LargeModelText().c_str(), 0);
        FloorRecord* floor = g_document->currentFloor;
        SymbolsBuiltBy("tree");
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        const std::vector<SolidRecord*> trees = SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE);
        s_lines.clear();

        SourceClockInPlace clock;
        double longest = 0, total = 0, longestViews = 0, totalViews = 0;
        int held = 0;
        double idle = 1e9;
        for (int k = 0; k < 5; ++k) idle = std::min(idle, IdleSliceMs());
        RunUntilQuiet(idle);
        for (int k = 0; k < texts; ++k) {
            s_sourceNow += 1000000000ull;
            const std::string y = std::to_string(1000 + k);
            const uint32_t walls = floor->walls->count;
            const Clock::time_point start = Clock::now();
            s.relay.SendToAll(CollabCommandFrame(WallText("0", y, "1", y).c_str()));
            if (!RunUntil([&] { return floor->walls->count > walls && s.Settled(); }, 60)) break;
            const double ms = SecondsSince(start) * 1e3;
            longest = std::max(longest, ms);
            total += ms;
            held += s.link->Paused() ? 1 : 0;
            // Then the views draw the change, as the window's own events.
            const double views = RunUntilQuiet(idle);
            longestViews = std::max(longestViews, views);
            totalViews += views;
        }
        const std::vector<SolidRecord*> after = SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE);
        size_t changed = after.size() > trees.size() ? after.size() - trees.size() : trees.size() - after.size();
        for (size_t i = 0; i < std::min(after.size(), trees.size()); ++i) changed += after[i] != trees[i];
        state.counters["walls_built"] = double(floor->walls->count - 20000);
        state.counters["max_ms"] = longest;
        state.counters["mean_ms"] = total / texts;
        state.counters["views_max_ms"] = longestViews;
        state.counters["views_mean_ms"] = totalViews / texts;
        state.counters["held"] = held;
        state.counters["idle_ms_per_200ms"] = idle;
        state.counters["notes"] = double(Said(L"[Note"));
        state.counters["symbols_remade"] = double(changed);
    }
}

// The main thread's processor time, in microseconds, of each of `texts` peer's one-wall
// texts, from its frame sent to its wall built, its solids made and what it asked of the
// views done (the views drawing it afterwards, as WallASecondInALargeModel measures them,
// are not counted); the source clock moves a share's window on between texts, so that none
// waits. The middle of the sorted times.
double OneWallTextMicroseconds(Session& s, int texts)
{
    FloorRecord* floor = g_document->currentFloor;
    std::vector<double> times;
    double idle = 1e9;
    for (int k = 0; k < 3; ++k) idle = std::min(idle, IdleSliceMs());
    for (int k = 0; k < texts; ++k) {
        // The views have drawn the last change: their repaint is not this text's.
        RunUntilQuiet(idle);
        NextSourceWindow();
        const std::string y = std::to_string(1000 + 2 * k);
        const uint32_t walls = floor->walls->count;
        const double before = ThreadSeconds();
        s.relay.SendToAll(CollabCommandFrame(WallText("0", y, "1", y).c_str()));
        if (!RunUntil([&] { return floor->walls->count > walls && s.Settled(); }, 60)) break;
        times.push_back((ThreadSeconds() - before) * 1e6);
    }
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// 60 texts in each model, the first five apart (the first rebuilds walk what the user's left).
void OneWallText(benchmark::State& state)
{
    const int walls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double us[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            Session s;
            if (Skipped(s, state)) return;
            if (k == 1) {
                std::string model;
                for (int i = 0; i < walls; ++i) {
                    const std::string x = std::to_string(i % 200), y = std::to_string(2 * (i / 200));
                    model += WallText(x, y, x + ".8", y);
                }
                EvaluateScript(model.c_str(), 0);
                UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
            }
            SourceClockInPlace clock;
            OneWallTextMicroseconds(s, 5);
            us[k] = OneWallTextMicroseconds(s, 60);
        }
        state.counters["empty_us"] = us[0];
        state.counters["large_us"] = us[1];
        state.counters["ratio"] = us[0] > 0 ? us[1] / us[0] : 0;
    }
}

void RefreshEvery200ms(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        // The user's model procedure, counting its runs; its loop made to take about a second.
        const auto procedure = [](long steps) {
            EvaluateScript(("(state (spin n) (if (< n " + std::to_string(steps) + ") (spin (+ n 1)) n))").c_str(), 0);
        };
        EvaluateScript(CountingModel("(spin 0)").c_str(), 0);
        long steps = 200000;
        procedure(steps);
        const Clock::time_point probe = Clock::now();
        UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
        steps = std::max(1L, long(double(steps) / std::max(SecondsSince(probe), 1e-3)));
        procedure(steps);
        const Clock::time_point second = Clock::now();
        UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
        state.counters["procedure_s"] = SecondsSince(second);
        const double before = UserCounter("runs");
        s_lines.clear();
        double idle = 1e9;
        for (int k = 0; k < 5; ++k) idle = std::min(idle, IdleSliceMs());

        std::atomic<bool> sending{true};
        std::atomic<double> lastSent{0};
        double runsAtLast = 0;
        const std::string frame = CollabCommandFrame(kRefreshText);
        const Clock::time_point start = Clock::now();
        std::thread peer([&] {
            for (int k = 0; SecondsSince(start) < seconds; ++k) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(200 * k));
                s.relay.SendToAll(frame);
            }
            lastSent = SecondsSince(start);
            sending = false;
        });
        const double cpu = ThreadSeconds();
        RunUntil([&] { return !sending; }, seconds + 30);
        peer.join();
        // Once the relay has written the last text it reaches the window at once.
        RunUntil([&] { return s.link->Waiting() > 0 || s.link->InFrame() || RefreshRequestsPosted(); }, 0.2);
        runsAtLast = UserCounter("runs");
        const double busy = ThreadSeconds() - cpu;
        const double window = SecondsSince(start);
        RunUntil([&] { return s.Settled(); }, 120);
        state.counters["busy_s"] = busy;
        // What this bench's own event loop costs while idle, which the program's does not.
        state.counters["idle_s"] = idle * 1e-3 * window / 0.2;
        state.counters["over_s"] = window;
        state.counters["runs"] = UserCounter("runs") - before;
        state.counters["runs_after_last"] = UserCounter("runs") - runsAtLast;
        state.counters["settled_after_last_s"] = SecondsSince(start) - lastSent;
        state.counters["notes"] = double(Said(L"[Note"));
    }
}

uint64_t KeptBytes()
{
    uint64_t bytes = 0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) bytes += ScriptSolidBytes(s);
    return bytes;
}

void TenReconnections(benchmark::State& state)
{
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        const size_t resident = ResidentBytes();
        const uint64_t kept = KeptBytes();
        const Clock::time_point start = Clock::now();
        // Spheres kept without a journal step, as the solid primitives make them.
        const std::string filler = CollabCommandFrame("(عرف ح (دالة (ن) (كرة 1 64) (ح (+ ن 1))))(ح 0)");
        int ended = 0, texts = 0;
        for (int k = 0; k < 10; ++k) {
            // A document with steps in its journal would be offered for saving and replaced
            // by a new one on connecting: the fillers leave none, so every connection is to
            // the same document.
            if (k > 0 && !s.Connect()) break;
            // Texts until the connection ends, one more each time the last has been applied.
            while (Session::Connected()) {
                const uint64_t read = s.link->BytesRead();
                s.relay.SendToAll(filler);
                RunUntil([&] { return !Session::Connected() || (s.link->BytesRead() >= read + filler.size() && s.Settled()); },
                         120);
                texts += Session::Connected() ? 1 : 0;
            }
            ended += s.desk->GetStatusBar()->GetStatusText(1).StartsWith(MessageText(1347)) ? 1 : 0;
            std::fprintf(stderr, "connection %d ended: %.0f MB kept, %.1f s\n", k + 1, double(KeptBytes() - kept) / (1 << 20),
                         SecondsSince(start));
        }
        state.counters["texts_applied"] = texts;
        state.counters["connections_ended_for_memory"] = ended;
        state.counters["kept_MB"] = double(KeptBytes() - kept) / (1 << 20);
        state.counters["share_MB"] = double(g_scriptOutsideLimits.bytes) / (1 << 20);
        state.counters["resident_growth_MB"] = double(ResidentBytes() - std::min(resident, ResidentBytes())) / (1 << 20);
    }
}

BENCHMARK(LoopThenLamps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BurstThenUndo)->Arg(40000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PasteOfWalls)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WallASecondInALargeModel)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(OneWallText)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(RefreshEvery200ms)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(TenReconnections)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- Shares of memory and time over a peer's texts:
// - MakeAndDropStrings: a peer's text that makes strings without end and keeps none, each
//   stopped at its limit, 100 times (the source clock moved a window on between texts): the
//   texts applied, whether the session is still on, the resident set's growth.
// - KeepStringsPastTheShare: texts that each keep 10,000 strings of 4 KB in a variable of the
//   peer's state until the session ends: with 1347 or not, what the texts that ran whole kept
//   against the share (kept_MB of share_MB), the resident set's growth.
// - PairsForAMinute: a text that spends three quarters of a text's work, then a loop, every
//   two seconds for 60 s (sent by a thread of the bench): the main thread's processor time
//   over that minute (busy_s, of which idle_s is this bench's loop waiting) and its longest
//   stretch without returning to the event loop (longest_s).

// Sends a peer's text and waits until it is applied or the session has ended.
bool SendAndApply(Session& s, const std::string& text, double seconds)
{
    const uint64_t read = s.link->BytesRead();
    const std::string frame = CollabCommandFrame(text.c_str());
    s.relay.SendToAll(frame);
    return RunUntil([&] { return !Session::Connected() || (s.link->BytesRead() >= read + frame.size() && s.Settled()); },
                    seconds);
}

void MakeAndDropStrings(benchmark::State& state)
{
    const int texts = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        const size_t resident = ResidentBytes();
        const Clock::time_point start = Clock::now();
        int applied = 0;
        for (int k = 0; k < texts && Session::Connected(); ++k) {
            NextSourceWindow();
            if (!SendAndApply(s, "(state (g n) (\xD8\xB9\xD8\xAF\xD8\xAF->\xD8\xAC\xD9\x85\xD9\x84\xD8\xA9 n) (g (+ n 1))) (g 0)",
                              120))
                break;
            applied += Session::Connected() ? 1 : 0;
        }
        state.counters["texts_applied"] = applied;
        state.counters["session_on"] = Session::Connected() ? 1 : 0;
        state.counters["seconds"] = SecondsSince(start);
        state.counters["resident_growth_MB"] = double(ResidentBytes() - std::min(resident, ResidentBytes())) / (1 << 20);
        state.counters["notes_1033"] = double(Said(L"[Note 1033]"));
    }
}

void KeepStringsPastTheShare(benchmark::State& state)
{
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        const size_t resident = ResidentBytes();
        // A symbol of 998 letters (a token holds 999), whose name each call copies into 10,000
        // strings it keeps.
        const std::string keeper = "(state big '" + std::string(998, 'a') +
                                   ") (state kept (_ 0)) (state (k n) (\xD8\xBA\xD9\x8A\xD8\xB1-\xD9\x82\xD8\xA8\xD9\x84! kept "
                                   "(\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (\xD8\xB1\xD9\x85\xD8\xB2->\xD8\xAC\xD9\x85\xD9\x84\xD8\xA9 big) "
                                   "(\xD9\x82\xD8\xA8\xD9\x84 kept))) (if (< n 9999) (k (+ n 1)) n))";
        SendAndApply(s, keeper, 120);
        int whole = 0;
        const Clock::time_point start = Clock::now();
        while (Session::Connected() && whole < 1000) {
            NextSourceWindow();
            if (!SendAndApply(s, "(k 0)", 120)) break;
            whole += Session::Connected() ? 1 : 0;
        }
        // Each string: its block and two cells.
        const double perText = 10000.0 * double(ScriptCharactersBytes(998) + 2 * 32);
        const bool said = s.desk->GetStatusBar()->GetStatusText(1).StartsWith(MessageText(1347));
        state.counters["ended_with_1347"] = said ? 1 : 0;
        state.counters["texts_whole"] = whole;
        state.counters["kept_MB"] = whole * perText / (1 << 20);
        state.counters["share_MB"] = double(g_scriptOutsideLimits.bytes) / (1 << 20);
        state.counters["seconds"] = SecondsSince(start);
        state.counters["resident_growth_MB"] = double(ResidentBytes() - std::min(resident, ResidentBytes())) / (1 << 20);
        std::fprintf(stderr, "ended %s after %d whole texts: %.0f MB kept of a share of %.0f MB\n",
                     said ? "with 1347" : "otherwise", whole, whole * perText / (1 << 20),
                     double(g_scriptOutsideLimits.bytes) / (1 << 20));
    }
}

void PairsForAMinute(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        // The turns of a counting loop that take three quarters of a text's work, measured on
        // a peer of its own.
        ScriptState* measure = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        ScriptEvaluateFrom(measure, "(state (c n) (if (< n 100000) (c (+ n 1)) n)) (c 0)", 0);
        uint64_t spent = 0;
        for (uint64_t work : measure->share.work) spent += work;
        ScriptSourceEnd(measure);
        const uint64_t turns = g_scriptOutsideLimits.work / 4 * 3 / std::max<uint64_t>(spent, 1) * 100000;
        const std::string pair = CollabCommandFrame(("(state (c n) (if (< n " + std::to_string(turns) + ") (c (+ n 1)) n)) (c 0)").c_str()) +
                                 CollabCommandFrame("(state (spin) (spin)) (spin)");
        s_lines.clear();
        double idle = 1e9;
        for (int k = 0; k < 5; ++k) idle = std::min(idle, IdleSliceMs());
        std::atomic<bool> sending{true};
        const Clock::time_point start = Clock::now();
        std::thread peer([&] {
            for (int k = 0; SecondsSince(start) < seconds; ++k) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(2000 * k));
                s.relay.SendToAll(pair);
            }
            sending = false;
        });
        double longest = 0;
        const double cpu = ThreadSeconds();
        RunUntil([&] { return !sending; }, seconds + 30, &longest);
        peer.join();
        const double busy = ThreadSeconds() - cpu;
        const double window = SecondsSince(start);
        state.counters["busy_s"] = busy;
        state.counters["idle_s"] = idle * 1e-3 * window / 0.2;
        state.counters["over_s"] = window;
        state.counters["longest_s"] = longest;
        state.counters["turns_of_the_first"] = double(turns);
        state.counters["notes_1026"] = double(Said(L"[Note 1026]"));
    }
}

BENCHMARK(MakeAndDropStrings)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(KeepStringsPastTheShare)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PairsForAMinute)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- What a peer keeps, counted for as long as it is kept:
// - CurveMadeAndDeleted: under a share of 32 MB, a peer's curve of 20,001 points made and
//   deleted, text after text, until the session ends: with 1347 or not, the texts applied and
//   the resident set's growth against the share (target: within about twice the share).
// - CurveDeletedAndUndone: the same, each deletion undone by the peer: the curves stay.
// - NothingTextsAfterKeepingCells: once the peer's state keeps 800,000 cells, 200 texts
//   "(+ 1 2)": the main thread's processor time over them and the measures of the peer's
//   state they set off.

// "(منحنى 0 0 1 1 ...)": a curve of 20,001 points.
std::string CurveOfPoints()
{
    std::string curve = "(\xD9\x85\xD9\x86\xD8\xAD\xD9\x86\xD9\x89 0 0 1 1";
    for (int i = 0; i <= 20000; ++i) curve += " " + std::to_string(i % 100) + " " + std::to_string(i / 100);
    return curve + ")";
}

// Curves made and deleted (and undone, when `undo`) until the session ends, under a share
// of 32 MB.
void CurvesUntilTheShareEnds(benchmark::State& state, bool undo)
{
    const uint64_t savedShare = g_scriptOutsideLimits.bytes;
    g_scriptOutsideLimits.bytes = 32u << 20;
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) break;
        SourceClockInPlace clock;
        const size_t resident = ResidentBytes();
        const Clock::time_point start = Clock::now();
        const std::string curve = CurveOfPoints();
        int texts = 0;
        while (Session::Connected() && texts < 3000) {
            NextSourceWindow();
            List* curves = g_document->currentFloor->curves;
            const uint32_t before = curves->count;
            if (!SendAndApply(s, curve, 120) || curves->count == before) break;
            ++texts;
            const int32_t id = static_cast<ElementHeader*>(curves->tail->item)->id;
            if (!SendAndApply(s, "(\xD8\xAD\xD8\xB0\xD9\x81 " + std::to_string(id) + ")", 120)) break;
            texts += Session::Connected() ? 1 : 0;
            if (undo && Session::Connected()) {
                if (!SendAndApply(s, "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)", 120)) break;
                texts += Session::Connected() ? 1 : 0;
            }
        }
        const double share = double(g_scriptOutsideLimits.bytes) / (1 << 20);
        const double growth = double(ResidentBytes() - std::min(resident, ResidentBytes())) / (1 << 20);
        const bool said = s.desk->GetStatusBar()->GetStatusText(1).StartsWith(MessageText(1347));
        state.counters["ended_with_1347"] = said ? 1 : 0;
        state.counters["texts_applied"] = texts;
        state.counters["counted_MB"] = double(ScriptPeerDocumentBytes()) / (1 << 20);
        state.counters["share_MB"] = share;
        state.counters["resident_growth_MB"] = growth;
        state.counters["growth_of_share"] = growth / share;
        state.counters["seconds"] = SecondsSince(start);
        std::fprintf(stderr, "ended %s after %d texts: %.1f MB of growth for a share of %.0f MB\n",
                     said ? "with 1347" : "otherwise", texts, growth, share);
    }
    g_scriptOutsideLimits.bytes = savedShare;
}

void CurveMadeAndDeleted(benchmark::State& state) { CurvesUntilTheShareEnds(state, false); }
void CurveDeletedAndUndone(benchmark::State& state) { CurvesUntilTheShareEnds(state, true); }

void NothingTextsAfterKeepingCells(benchmark::State& state)
{
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        SendAndApply(s,
                     "(state (rep n l) (if (= n 0) l (rep (- n 1) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A n l)))) "
                     "(state kept (rep 400000 (_))) 0",
                     120);
        NextSourceWindow();
        const uint64_t measures = g_scriptStateMeasures;
        const double cpu = ThreadSeconds();
        const Clock::time_point start = Clock::now();
        int applied = 0;
        for (int k = 0; k < 200 && Session::Connected(); ++k) applied += SendAndApply(s, "(+ 1 2)", 120) ? 1 : 0;
        state.counters["main_thread_s"] = ThreadSeconds() - cpu;
        state.counters["seconds"] = SecondsSince(start);
        state.counters["texts_applied"] = applied;
        state.counters["measures"] = double(g_scriptStateMeasures - measures);
    }
}

BENCHMARK(CurveMadeAndDeleted)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(CurveDeletedAndUndone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(NothingTextsAfterKeepingCells)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- What a peer's costly element leaves to the user's next action:
// - StoppedElementThenUsersAction/N: a peer's text that makes one costly element (0: a star
//   slab of 12,000 corners; 1: 200 openings in a wall of the peer's; 2: a slab of 8,000 nested
//   C-shaped holes), then a lamp, under the real share, its account stopping it while the
//   element's solids are made; the source clock standing still meanwhile. Then the user's
//   Undo from the Edit menu (which takes the lamp out) and the user's refresh of the views:
//   the main thread's time of each (undo_s, refresh_s, target under 0.5 s); then the source
//   clock moved a window on: the main thread's time until the peer's follow-up is done
//   (follow_up_s) and whether the element has its solids then (built); when the follow-up
//   gave it up, the user's next refresh (refresh_given_up_s, target under 0.5 s) and Run.

// A peer's texts of a few hundred bytes that make the costly elements. The star: points k of
// 12,000, 10 m and 5 m out in turn, 0.03 degrees apart.
const char kStarText[] =
    "(state (star n pts) (if (= n 0) pts (star (- n 1) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (* (- 10 (* 5 (% n 2))) "
    "(\xD8\xAC\xD8\xAA\xD8\xA7 (* n 0.03))) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (* (- 10 (* 5 (% n 2))) "
    "(\xD8\xAC\xD9\x8A\xD8\xA8 (* n 0.03))) pts))))) "
    "(\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 (_ 0 0 0 1 0 (star 11999 (_ 10 0))))";
// An arc of radius rad from angle ang, 100 degrees a step, onto pts: up to 330, or down to 30;
// ring n: a C of 0.05 m, 1 + n / 10 m out, open between 330 and 30 degrees.
const char kArcsText[] =
    "(state (up rad ang pts) (if (> ang 330) pts (up rad (+ ang 100) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (* rad "
    "(\xD8\xAC\xD8\xAA\xD8\xA7 ang)) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (* rad (\xD8\xAC\xD9\x8A\xD8\xA8 ang)) pts))))) "
    "(state (down rad ang pts) (if (< ang 30) pts (down rad (- ang 100) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (* rad "
    "(\xD8\xAC\xD8\xAA\xD8\xA7 ang)) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (* rad (\xD8\xAC\xD9\x8A\xD8\xA8 ang)) pts))))) "
    "(state (ring n) (down (+ 1 (* n 0.1)) 330 (up (+ 1.05 (* n 0.1)) 130 (_ (* (+ 1.05 (* n 0.1)) 0.866) "
    "(* (+ 1.05 (* n 0.1)) 0.5))))) "
    "(state (holes n pts) (if (= n 0) pts (holes (- n 1) (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (ring n) pts)))) "
    "(\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A 0 "
    "(\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A 0 (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A 0 (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A 1 "
    "(\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A 0 (\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A (_ -900 -900 900 -900 900 900 -900 900) "
    "(holes 7999 (_ (ring 8000))))))))))";

// "(فتحة 0 0 0 wall ...)" 200 times, 1 m wide every 2 m along the wall.
std::string OpeningsText(int32_t wall)
{
    return "(state (o n) (\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9 0 0 0 " + std::to_string(wall) +
           " (+ 1 (* n 2)) (+ 2 (* n 2)) 0.9 1.2 0) (if (< n 199) (o (+ n 1)) n)) (o 0)";
}

// The peer's text is applied and what it set off is done, or waits for the share.
bool AppliedOrWaiting(Session& s, const std::string& text)
{
    const uint64_t read = s.link->BytesRead();
    const std::string frame = CollabCommandFrame(text.c_str());
    s.relay.SendToAll(frame);
    return RunUntil(
        [&] {
            return s.link->BytesRead() >= read + frame.size() && s.link->Waiting() == 0 && !s.link->InFrame() &&
                   !s.link->Paused() && !RefreshRequestsPosted();
        },
        600);
}

void StoppedElementThenUsersAction(benchmark::State& state)
{
    const int64_t kind = state.range(0);
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        FloorRecord* floor = g_document->currentFloor;
        std::string text = kind == 0 ? kStarText : kArcsText;
        if (kind == 1) {
            AppliedOrWaiting(s, WallText("0", "0", "400", "0"));
            NextSourceWindow();
            RunUntil([&] { return s.Settled(); }, 60);
            text = OpeningsText(static_cast<const WallRecord*>(floor->walls->tail->item)->id);
        }
        const uint32_t lamps = Lamps();
        const Clock::time_point start = Clock::now();
        AppliedOrWaiting(s, text + LampText(1));
        state.counters["text_s"] = SecondsSince(start);
        // The element: the newest slab, or the wall.
        const List* list = kind == 1 ? floor->walls : floor->slabs;
        const int32_t element = list->tail ? static_cast<const ElementHeader*>(list->tail->item)->id : 0;
        state.counters["made"] = Lamps() == lamps + 1 && element ? 1 : 0;
        state.counters["solids_after_text"] = SolidsOwnedBy(element);

        double before = ThreadSeconds();
        s.Choose(TOOL_UNDO);
        RunUntil([&] { return Lamps() == lamps; }, 600);
        state.counters["undo_s"] = ThreadSeconds() - before;
        before = ThreadSeconds();
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        state.counters["refresh_s"] = ThreadSeconds() - before;

        before = ThreadSeconds();
        NextSourceWindow();
        RunUntil([&] { return s.Settled(); }, 600);
        state.counters["follow_up_s"] = ThreadSeconds() - before;
        state.counters["built"] = SolidsOwnedBy(element) > 0 ? 1 : 0;
        state.counters["notes_1026"] = double(Said(L"[Note 1026]"));
        // What the follow-up gave up waits for the user's choice: the user's next refresh
        // passes it over (given_up elements, refresh_given_up_s, still_unbuilt), Run makes
        // it (run_s, built_by_run).
        state.counters["given_up"] = double(MaquetteGivenUpCount());
        before = ThreadSeconds();
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        state.counters["refresh_given_up_s"] = ThreadSeconds() - before;
        state.counters["still_unbuilt"] = SolidsOwnedBy(element) == 0 ? 1 : 0;
        before = ThreadSeconds();
        s.Choose(CMD_RUN);
        state.counters["run_s"] = ThreadSeconds() - before;
        state.counters["built_by_run"] = SolidsOwnedBy(element) > 0 ? 1 : 0;
    }
}

BENCHMARK(StoppedElementThenUsersAction)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- What a peer's star and a colleague's day cost the views:
// - StarThenElevation/N: the elevation shown, a peer's text of a few hundred bytes makes a
//   slab of N thin holes that all share its middle point (a corner of some 4 N faces), within
//   as many of the peer's shares as it takes (the source clock moved a window on between
//   them): the seconds until it is built and drawn (text_s), the longest pass of the
//   window's loop meanwhile (longest_pass_s: what a menu opened then waits), whether it was
//   built or given up to wait for the user's choice (given_up), the main
//   thread's time of the elevation's next repaint (repaint_s) and of the user's next menu
//   command, Display > Elevation, alone (menu_command_s) and with the repaint it asks
//   (menu_s); targets under 0.5 s.
// - ColleagueWorkInALargeModel/N/M: the elevation shown, the user's model of N > 0 walls (and,
//   when M is not 0, a peer's star of M holes, as above), then a colleague's ordinary work, 400 texts at four a second sent by a thread of the bench
//   (in turn a new wall, a slab of 8 x 8 m with four holes, an opening in one of the user's
//   walls): seconds from the last text sent until every one is applied and the views are
//   drawn (settled_after_last_s, target a few seconds), the longest pass of the window's
//   loop over the whole work (longest_pass_s, target under 0.5 s), the main thread's time
//   (busy_s), what was applied.

// A peer's star of n holes 0.5 m long about (20, 20) in a slab of 40 x 40: "(تطبيق بلاطة
// (ثنائي 0 ... (ثنائي outline holes)))", the holes made by the text's own loop.
std::string StarOfHolesText(int n)
{
    const std::string turn = std::to_string(360.0 / n);
    const std::string at = "(+ 20 (* 0.5 (\xD8\xAC\xD8\xAA\xD8\xA7 (* A " + turn + ")))) (+ 20 (* 0.5 (\xD8\xAC\xD9\x8A\xD8\xA8 (* A " + turn + "))))";
    auto corner = [&](const std::string& angle) {
        std::string c = at;
        for (size_t p = c.find('A'); p != std::string::npos; p = c.find('A', p + 1)) c.replace(p, 1, angle);
        return c;
    };
    const std::string cons = "\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A";
    return "(state (tri k) (_ 20 20 " + corner("k") + " " + corner("(+ k 0.5)") + ")) "
           "(state (holes n pts) (if (= n 0) pts (holes (- n 1) (" + cons + " (tri n) pts)))) "
           "(\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 (" + cons + " 0 (" + cons + " 0 (" + cons +
           " 0 (" + cons + " 1 (" + cons + " 0 (" + cons + " (_ 0 0 40 0 40 40 0 40) (holes " + std::to_string(n - 1) +
           " (_ (tri " + std::to_string(n) + "))))))))))";
}

// The elevation's canvas drawn again, as a repaint the system asks for: the main thread's
// time beyond its idle work, in seconds.
double ElevationRepaintSeconds(Session& s, double idleMs)
{
    s.desk->GetElevationCanvas()->Refresh(true);
    return RunUntilQuiet(idleMs) * 1e-3;
}

// Sends a peer's star of `holes` holes and runs the window until its slab is built, within
// as many of the peer's shares as it takes (the source clock moved a window on between them,
// counted in `windows`), and drawn. The slab's id, or 0 when the text made none.
int32_t StarBuilt(Session& s, int holes, double idle, double* longest, int* windows)
{
    FloorRecord* floor = g_document->currentFloor;
    const uint32_t slabs = floor->slabs->count;
    const std::string frame = CollabCommandFrame(StarOfHolesText(holes).c_str());
    const uint64_t read = s.link->BytesRead();
    s.relay.SendToAll(frame);
    // The text, and what it set off, within as many windows of the source as they take: a
    // text or a request whose share is spent waits for the next window, which only the
    // source clock moving on brings.
    const auto stalled = [&] {
        return s.link->Paused() || (s.link->Waiting() == 0 && !s.link->InFrame() && RefreshRequestsWaiting() > 0 &&
                                    !RefreshRequestsPosted());
    };
    *windows = 0;
    while (RunUntil([&] { return s.link->BytesRead() >= read + frame.size() && (s.Settled() || stalled()); }, 600,
                    longest) &&
           !s.Settled() && *windows < 20) {
        NextSourceWindow();
        ++*windows;
        // What waits is looked at again within a second of the window's moving on.
        const Clock::time_point moved = Clock::now();
        RunUntil([&] { return s.Settled() || Clock::now() - moved > std::chrono::milliseconds(1200); }, 600, longest);
    }
    const int32_t slab = floor->slabs->count > slabs ? static_cast<const ElementHeader*>(floor->slabs->tail->item)->id : 0;
    RunUntilQuiet(idle, longest);
    return slab;
}

void StarThenElevation(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        s.Choose(CMD_ELEVATION_VIEW);
        double idle = 1e9;
        for (int k = 0; k < 5; ++k) idle = std::min(idle, IdleSliceMs());
        RunUntilQuiet(idle);
        double longest = 0;
        int windows = 0;
        const Clock::time_point start = Clock::now();
        const int32_t slab = StarBuilt(s, holes, idle, &longest, &windows);
        state.counters["text_s"] = SecondsSince(start);
        state.counters["longest_pass_s"] = longest;
        state.counters["windows"] = windows;
        state.counters["built"] = slab && SolidsOwnedBy(slab) > 0 ? 1 : 0;
        state.counters["given_up"] = double(MaquetteGivenUpCount());
        size_t faces = 0;
        for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids))
            if (solid->ownerId == slab) faces += solid->faces->count;
        state.counters["faces"] = double(faces);
        state.counters["repaint_s"] = ElevationRepaintSeconds(s, idle);
        const double menu = ThreadSeconds();
        s.Choose(CMD_ELEVATION_VIEW);
        state.counters["menu_command_s"] = ThreadSeconds() - menu;
        RunUntilQuiet(idle);
        state.counters["menu_s"] = ThreadSeconds() - menu;
        state.counters["bytes"] = double(StarOfHolesText(holes).size());
    }
}

// "(بلاطة 0 0 0 1 0 outline holes...)": a slab of 8 x 8 m at (x, y) with four holes of 1 m.
std::string SlabWithHolesText(int x, int y)
{
    auto square = [](double x0, double y0, double side) {
        const std::string a = std::to_string(x0), b = std::to_string(y0), c = std::to_string(x0 + side),
                          d = std::to_string(y0 + side);
        return "(_ " + a + " " + b + " " + c + " " + b + " " + c + " " + d + " " + a + " " + d + ")";
    };
    std::string text = "(\xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 0 0 0 1 0 " + square(x, y, 8);
    for (int i = 0; i < 4; ++i) text += " " + square(x + 1 + 4 * (i % 2), y + 1 + 4 * (i / 2), 2);
    return text + ")";
}

void ColleagueWorkInALargeModel(benchmark::State& state)
{
    const int walls = static_cast<int>(state.range(0)), star = static_cast<int>(state.range(1));
    const int texts = 400;
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        if (walls < 1) {
            state.SkipWithError("the openings need walls of the user's");
            return;
        }
        s.Choose(CMD_ELEVATION_VIEW);
        std::string model;
        for (int i = 0; i < walls; ++i) {
            const std::string x = std::to_string(2 * (i % 100)), y = std::to_string(3 * (i / 100));
            model += WallText(x, y, x + ".8", y);
        }
        EvaluateScript(model.c_str(), 0);
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        FloorRecord* floor = g_document->currentFloor;
        // The user's walls the colleague puts openings in, one in every third text.
        std::vector<int32_t> ids;
        for (const WallRecord* wall : ListItems<WallRecord>(floor->walls)) ids.push_back(wall->id);
        std::vector<std::string> frames;
        for (int k = 0; k < texts; ++k) {
            const int y = -10 - 10 * (k / 3 / 20), x = 10 * (k / 3 % 20);
            std::string text;
            if (k % 3 == 0) text = WallText(std::to_string(x), std::to_string(y), std::to_string(x + 8), std::to_string(y));
            else if (k % 3 == 1) text = SlabWithHolesText(x, y - 9);
            else
                text = "(\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9 0 0 0 " + std::to_string(ids[size_t(k * 37) % ids.size()]) +
                       " 0.2 0.6 0.9 1.2 0)";
            frames.push_back(CollabCommandFrame(text.c_str()));
        }
        double idle = 1e9;
        for (int k = 0; k < 5; ++k) idle = std::min(idle, IdleSliceMs());
        RunUntilQuiet(idle);
        if (star > 0) {
            // The peer's star first: it stays in the document through the colleague's work.
            SourceClockInPlace clock;
            double ignored = 0;
            int windows = 0;
            state.counters["star_built"] = StarBuilt(s, star, idle, &ignored, &windows) ? 1 : 0;
        }
        s_lines.clear();
        const auto openings = [floor] {
            uint32_t count = 0;
            for (const WallRecord* wall : ListItems<WallRecord>(floor->walls)) count += wall->openings->count;
            return count;
        };
        const uint32_t wallsBefore = floor->walls->count, slabsBefore = floor->slabs->count, openingsBefore = openings();
        uint64_t bytes = 0;
        for (const std::string& f : frames) bytes += f.size();
        const uint64_t read = s.link->BytesRead();
        std::atomic<bool> sending{true};
        std::atomic<double> lastSent{0};
        const Clock::time_point start = Clock::now();
        std::thread colleague([&] {
            for (int k = 0; k < texts; ++k) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(250 * k));
                s.relay.SendToAll(frames[size_t(k)]);
            }
            lastSent = SecondsSince(start);
            sending = false;
        });
        double longest = 0;
        const double cpu = ThreadSeconds();
        RunUntil([&] { return !sending; }, 600, &longest);
        colleague.join();
        const bool all = RunUntil([&] { return s.link->BytesRead() >= read + bytes && s.Settled(); }, 1800, &longest);
        RunUntilQuiet(idle, &longest);
        state.counters["settled_after_last_s"] = SecondsSince(start) - lastSent;
        state.counters["longest_pass_s"] = longest;
        state.counters["busy_s"] = ThreadSeconds() - cpu;
        state.counters["over_s"] = SecondsSince(start);
        state.counters["all_applied"] = all ? 1 : 0;
        state.counters["walls"] = double(floor->walls->count - wallsBefore);
        state.counters["slabs"] = double(floor->slabs->count - slabsBefore);
        state.counters["openings"] = double(openings() - openingsBefore);
        state.counters["notes"] = double(Said(L"[Note"));
    }
}

BENCHMARK(StarThenElevation)->Arg(8000)->Arg(20000)->Arg(30000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ColleagueWorkInALargeModel)->Args({100, 0})->Args({5000, 0})->Args({5000, 20000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- A peer's texts that switch the views' refresh off, beside the user's next Undo.

const std::string kRefreshOff = "(\xD8\xAA\xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF 0)";

// The reproducer's slab of 500 x 500 crossing slits 5 cm wide in a square of 40 m: "(state D
// 0.076) (state (h i acc) ...) (تطبيق بلاطة (ثنائي 0 ... (ثنائي outline (h 0 ...)))))".
std::string SlitsSlabText()
{
    const std::string cons = "\xD8\xAB\xD9\x86\xD8\xA7\xD8\xA6\xD9\x8A";
    return "(state D 0.076) (state (h i acc) (if (= i 500) acc (h (+ i 1) (" + cons +
           " (_ -19 (+ -19 (* i D)) 19 (+ -19 (* i D)) 19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D))) (" + cons +
           " (_ (+ -19 (* i D)) -19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D)) 19 (+ -19 (* i D)) 19) acc))))) "
           "(\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 (" + cons + " 0 (" + cons +
           " 0 (" + cons + " 0 (" + cons + " 0 (" + cons + " 0.2 (" + cons +
           " (_ -20 -20 20 -20 20 20 -20 20) (h 0 (_ (_ -19.9 -19.9 -19.8 -19.9 -19.8 -19.8 -19.9 -19.8))))))))))";
}

// "(مقبض slab 1 1 -20) (حذف_مقبض slab 1) (جدار ... 50 50 52 50)" with the refresh off.
std::string TouchText(int32_t slab)
{
    const std::string id = std::to_string(slab);
    return kRefreshOff + " (\xD9\x85\xD9\x82\xD8\xA8\xD8\xB6 " + id + " 1 1 -20) (\xD8\xAD\xD8\xB0\xD9\x81_\xD9\x85\xD9\x82\xD8\xA8\xD8\xB6 " +
           id + " 1) " + WallText("50", "50", "52", "50");
}

// Sends a peer's text and follows it through the peer's shares: the source clock is moved a
// window on whenever what it set off waits for one (at most `windows` times), `moving` told
// first. With `longest`, as RunUntil keeps it.
void FollowedThrough(Session& s, const std::string& text, int windows = 40, double* longest = nullptr,
                     const std::function<void()>& moving = {})
{
    const uint64_t read = s.link->BytesRead();
    const std::string frame = CollabCommandFrame(text.c_str());
    s.relay.SendToAll(frame);
    // A text or a request whose share is spent waits for the next window.
    const auto stalled = [&] {
        return s.link->Paused() || (s.link->Waiting() == 0 && !s.link->InFrame() && RefreshRequestsWaiting() > 0 &&
                                    !RefreshRequestsPosted());
    };
    for (int k = 0; k < windows &&
                    RunUntil([&] { return s.link->BytesRead() >= read + frame.size() && (s.Settled() || stalled()); }, 600,
                             longest) &&
                    !s.Settled();
         ++k) {
        if (moving) moving();
        NextSourceWindow();
        const Clock::time_point moved = Clock::now();
        RunUntil([&] { return s.Settled() || Clock::now() - moved > std::chrono::milliseconds(1200); }, 600, longest);
    }
}

// The user's Undo from the Edit menu, until the wall count is `walls`: the main thread's
// time, and the growth of the resident set into `grown`.
double UndoSeconds(Session& s, uint32_t walls, size_t* grown)
{
    const size_t resident = ResidentBytes();
    const double before = ThreadSeconds();
    s.Choose(TOOL_UNDO);
    RunUntil([&] { return g_document->currentFloor->walls->count == walls; }, 600);
    const double took = ThreadSeconds() - before;
    const size_t now = ResidentBytes();
    *grown = std::max(*grown, now > resident ? now - resident : 0);
    return took;
}

uint64_t s_solidsMadeFor = 0;
std::vector<int32_t> s_madeForOwners;

void CountSolidMade(const SolidRecord* solid)
{
    if (std::find(s_madeForOwners.begin(), s_madeForOwners.end(), solid->ownerId) != s_madeForOwners.end())
        ++s_solidsMadeFor;
}

void RefreshOffTextsThenUndo(benchmark::State& state)
{
    const int slabs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        s.Choose(CMD_ELEVATION_VIEW);
        RunUntilQuiet(IdleSliceMs());
        FloorRecord* floor = g_document->currentFloor;
        s_madeForOwners.clear();
        double peer = ThreadSeconds();
        for (int k = 0; k < slabs; ++k) {
            FollowedThrough(s, kRefreshOff + SlitsSlabText());
            if (floor->slabs->tail) s_madeForOwners.push_back(static_cast<const ElementHeader*>(floor->slabs->tail->item)->id);
        }
        const uint32_t walls = floor->walls->count;
        FollowedThrough(s, kRefreshOff + WallText("0", "-2", "8", "-2"));
        peer = ThreadSeconds() - peer;
        state.counters["peer_s"] = peer;
        int built = 0;
        for (int32_t id : s_madeForOwners) built += SolidsOwnedBy(id) > 0;
        state.counters["slabs_built"] = built;
        state.counters["given_up"] = double(MaquetteGivenUpCount());
        state.counters["wall_drawn"] =
            floor->walls->count == walls + 1 && SolidsOwnedBy(static_cast<const ElementHeader*>(floor->walls->tail->item)->id) > 0;
        s_solidsMadeFor = 0;
        void (*outer)(const SolidRecord*) = g_maquetteSolidMade;
        g_maquetteSolidMade = CountSolidMade;
        size_t grown = 0;
        state.counters["undo_s"] = UndoSeconds(s, walls, &grown);
        g_maquetteSolidMade = outer;
        state.counters["undo_MB"] = double(grown) / (1 << 20);
        state.counters["undo_made"] = double(s_solidsMadeFor);
    }
}

void TouchGivenUpThenUndo(benchmark::State& state)
{
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        SourceClockInPlace clock;
        s.Choose(CMD_ELEVATION_VIEW);
        RunUntilQuiet(IdleSliceMs());
        FloorRecord* floor = g_document->currentFloor;
        FollowedThrough(s, SlitsSlabText());
        const int32_t slab = floor->slabs->tail ? static_cast<const ElementHeader*>(floor->slabs->tail->item)->id : 0;
        state.counters["given_up"] = double(MaquetteGivenUpCount());
        state.counters["slab_built"] = SolidsOwnedBy(slab) > 0;
        s_madeForOwners = {slab};
        s_solidsMadeFor = 0;
        void (*outer)(const SolidRecord*) = g_maquetteSolidMade;
        g_maquetteSolidMade = CountSolidMade;
        size_t grown = 0;
        double peer = 0;
        for (const char* undo : {"undo1_s", "undo2_s"}) {
            const uint32_t walls = floor->walls->count;
            const double before = ThreadSeconds();
            FollowedThrough(s, TouchText(slab));
            peer += ThreadSeconds() - before;
            const uint64_t made = s_solidsMadeFor;
            state.counters[undo] = UndoSeconds(s, walls, &grown);
            state.counters["undo_made"] += double(s_solidsMadeFor - made);
        }
        g_maquetteSolidMade = outer;
        state.counters["peer_s"] = peer;
        state.counters["given_up_after"] = double(MaquetteGivenUpCount());
        state.counters["undo_MB"] = double(grown) / (1 << 20);
    }
}

BENCHMARK(RefreshOffTextsThenUndo)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(TouchGivenUpThenUndo)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- A peer's text and the user's click on the File menu.

const char* const kSlab500 =
    "(state D 0.076) (state (h i acc) (if (= i 500) acc (h (+ i 1) (ثنائي (_ -19 (+ -19 (* i D)) 19 (+ -19 (* i D)) 19 "
    "(+ -18.95 (* i D)) -19 (+ -18.95 (* i D))) (ثنائي (_ (+ -19 (* i D)) -19 (+ -18.95 (* i D)) -19 (+ -18.95 (* i D)) 19 "
    "(+ -19 (* i D)) 19) acc))))) (تطبيق بلاطة (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0 (ثنائي 0.2 "
    "(ثنائي (_ -20 -20 20 -20 20 20 -20 20) (h 0 (_ (_ -19.9 -19.9 -19.8 -19.9 -19.8 -19.8 -19.9 -19.8))))))))))";

void FileMenuDuringPeerText(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    FakeKeyboard keyboard;
    if (!keyboard.Ready()) {
        state.SkipWithError("needs a private display with XTest (xvfb-run)");
        return;
    }
    const std::string texts[] = {
        kSlab500,
        "(state (g n) (if (< n 1000000000) (g (+ n 1)) n)) (g 0)",
        "(state (g n) (if (= 0 (% n 200000)) (جدار 0 0 1 0 3 (/ n 200000) 10 (+ (/ n 200000) 0.5) 10) 0) (g (+ n 1))) (g 1)",
        "(state (h k) (أمر 1) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)",
        "(state (h k) (تربيعي) (g (- k 1))) (state (g k) (if (= k 0) 0 (h k))) (g 100000000)",
    };
    // The window's own console shows the lines, as the application's does.
    g_scriptConsoleSink = [](const wchar_t* line) {
        KeepLine(line);
        AppendConsoleLine(line);
    };
    for (auto _ : state) {
        Session s;
        if (Skipped(s, state)) return;
        s.desk->Raise();
        RunUntil([] { return false; }, 0.5);
        static Clock::time_point s_opened{};
        s_opened = Clock::time_point{};
        wxMenu* file = s.desk->GetMenuBar()->GetMenu(0);
        auto onOpen = [file](wxMenuEvent& event) {
            if (event.GetMenu() == file && s_opened == Clock::time_point{}) s_opened = Clock::now();
            event.Skip();
        };
        s.desk->Bind(wxEVT_MENU_OPEN, onOpen);
        // The File menu's title, at the left end of the menu bar.
        const wxRect bar = s.desk->GetMenuBar()->GetScreenRect();
        const wxPoint title = bar.GetPosition() + wxPoint(18, bar.height / 2);
        std::atomic<bool> sent{false};
        Clock::time_point clicked{};
        std::thread clicker([&] {
            while (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            FakeKeyboard own;
            clicked = Clock::now();
            own.ClickAtOnce(title.x, title.y);
        });
        const double cpu = ThreadSeconds();
        const size_t resident = ResidentBytes();
        double longest = 0;
        s.relay.SendToAll(CollabCommandFrame(texts[which].c_str()));
        sent = true;
        const bool opened = RunUntil([] { return s_opened != Clock::time_point{}; }, 120, &longest);
        clicker.join();
        state.counters["menu_s"] = opened ? std::chrono::duration<double>(s_opened - clicked).count() : -1;
        keyboard.Press(kEscape, true);
        keyboard.Press(kEscape, false);
        RunUntil([&] { return s.Settled(); }, 120, &longest);
        state.counters["text_cpu_s"] = ThreadSeconds() - cpu;
        state.counters["longest_pass_s"] = longest;
        state.counters["walls"] = double(g_document->currentFloor->walls->count);
        state.counters["lines"] = double(s_lines.size());
        state.counters["grown_MB"] = (double(ResidentBytes()) - double(resident)) / (1 << 20);
        s.desk->Unbind(wxEVT_MENU_OPEN, onOpen);
        for (size_t k = 0; k < s_lines.size() && k < 20; ++k) std::printf("  %s\n", wxString(s_lines[k]).utf8_str().data());
    }
    g_scriptConsoleSink = KeepLine;
}
BENCHMARK(FileMenuDuringPeerText)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- What each entry of the primitives' table costs the window, beside the plain loop.

// The peer's state, as the window's session made it: the source of the first text from
// outside the window evaluates.
ScriptState* s_peerState = nullptr;
void (*s_outerOutermost)(int32_t) = nullptr;
void NotePeerState(int32_t begins)
{
    if (!s_peerState) s_peerState = ScriptOutsideSource();
    if (s_outerOutermost) s_outerOutermost(begins);
}

// The units a source's share was charged, tallied across its clock's windows: taken before
// the clock moves a window on (which starts its slots again) and at the end.
class ShareTally {
public:
    explicit ShareTally(const ScriptState* source) : source_(source) { Take(); total_ = 0; }
    // What is given back (a given-up build's work) comes off a slot as it was charged.
    uint64_t Take()
    {
        // A connection ended for its share of memory takes its state with it.
        if (!ScriptSourceAlive(source_)) return total_ > 0 ? uint64_t(total_) : 0;
        const ScriptState::Share& share = source_->share;
        for (int k = 0; k < ScriptState::Share::SLOTS; ++k) {
            total_ += share.second[k] == second_[k] ? int64_t(share.work[k]) - int64_t(work_[k]) : int64_t(share.work[k]);
            second_[k] = share.second[k];
            work_[k] = share.work[k];
        }
        return total_ > 0 ? uint64_t(total_) : 0;
    }

private:
    const ScriptState* source_;
    uint64_t second_[ScriptState::Share::SLOTS] = {};
    uint64_t work_[ScriptState::Share::SLOTS] = {};
    int64_t total_ = 0;
};

struct PeerRun {
    double cpu = 0;      // the main thread's processor time, the text, the window and the follow-up
    uint64_t units = 0;  // what the peer's share was charged for them
    double longest = 0;  // the window's longest pass meanwhile
    bool guard = false;  // note 1037 said
};

// A peer's text sent through the relay and followed through the peer's shares (the source
// clock moved a window on whenever what it set off waits for one), then the views' repaints
// it asked for: what it cost the window.
PeerRun PeerRunOf(Session& s, const std::string& text, double idleMs)
{
    PeerRun run;
    ShareTally tally(s_peerState);
    const size_t guards = Said(L"[Note 1037]");
    const double before = ThreadSeconds();
    FollowedThrough(s, text, 40, &run.longest, [&tally] { tally.Take(); });
    const double followed = ThreadSeconds() - before;
    // Then the repaints it asked for, beyond the loop's idle work.
    run.cpu = followed + RunUntilQuiet(idleMs, &run.longest) * 1e-3;
    run.units = tally.Take();
    run.guard = Said(L"[Note 1037]") > guards;
    return run;
}

double NsPerUnit(const PeerRun& run) { return run.units ? run.cpu * 1e9 / double(run.units) : 0; }

// Each entry of the primitives' table, its dearest call in a peer's loop that its share's
// units end, sent through the relay to the connected window with the peer's own limits: the
// main thread's processor time a unit charged, the text's, the window's answers to it and the
// follow-up that builds what it deferred, beside the plain loop's the same way; whether the
// guard (note 1037) stopped it instead of its units; and the window's longest pass
// meanwhile, the longest a click on the File menu would wait. PEER_SAMPLES="name name"
// picks entries by name.
void PeerSamplesInTheWindow(benchmark::State& state)
{
    const char* only = std::getenv("PEER_SAMPLES");
    const auto loop = [](const std::string& body) {
        return "(state (g n) (if (< n 1000000000000) (g (+ n (if (_ " + body + ") 1 1))) n)) (g 0)";
    };
    const std::string plain = "(state (g n) (if (< n 1000000000000) (g (+ n 1)) n)) (g 0)";
    s_outerOutermost = g_scriptPorts.outermostEvaluation;
    g_scriptPorts.outermostEvaluation = NotePeerState;
    size_t count = 0;
    const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
    int guarded = 0, over = 0;
    double worst = 0, longest = 0;
    for (auto _ : state) {
        std::printf("\n%-28s %-44s %12s %8s %7s %6s %10s\n", "entry", "dearest call", "units", "ns/unit", "x loop",
                    "1037", "longest_s");
        for (size_t i = 0; i < count; ++i) {
            const std::string name = Utf8FromWide(table[i].name);
            if (only && !std::strstr(only, name.c_str())) continue;
            const char* call = ScriptPrimitiveDearestCall(table[i]);
            Session s;
            if (Skipped(s, state)) break;
            SourceClockInPlace clock;
            const double idle = IdleSliceMs();
            s_peerState = nullptr;
            FollowedThrough(s, "(+ 1 2)");
            if (!s_peerState) {
                state.SkipWithError("the peer's text was not evaluated");
                break;
            }
            NextSourceWindow();
            const PeerRun base = PeerRunOf(s, plain, idle);
            NextSourceWindow();
            const PeerRun run = PeerRunOf(s, loop(call), idle);
            const double ratio = NsPerUnit(base) > 0 ? NsPerUnit(run) / NsPerUnit(base) : 0;
            guarded += run.guard;
            over += ratio > 1.5;
            worst = std::max(worst, ratio);
            longest = std::max(longest, run.longest);
            // Arabic names take two bytes a letter: padded by their letters.
            const int pad = 28 - static_cast<int>(Utf8ToWide(name.c_str()).size());
            const int callPad = 44 - static_cast<int>(Utf8ToWide(call).size());
            std::printf("%s%*s %s%*s %12llu %8.1f %7.2f %6s %10.3f%s%s\n", name.c_str(), pad > 0 ? pad : 0, "", call,
                        callPad > 0 ? callPad : 0, "", static_cast<unsigned long long>(run.units), NsPerUnit(run), ratio,
                        run.guard ? "yes" : "no", run.longest, ratio > 1.5 || run.guard ? "  <--" : "",
                        Session::Connected() ? "" : "  (the connection ended)");
            std::fflush(stdout);
        }
    }
    g_scriptPorts.outermostEvaluation = s_outerOutermost;
    state.counters["over_1_5"] = over;
    state.counters["worst_x_loop"] = worst;
    state.counters["guard_1037"] = guarded;
    state.counters["longest_pass_s"] = longest;
}
BENCHMARK(PeerSamplesInTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!BenchToolkitStart(argv[0])) return 1;
    // The application's wiring, as its start-up makes it, then a console that keeps its lines
    // and questions answered as a user who keeps nothing of the shared work.
    MemoryKeepFreed();
    InstallInterfaceServices();
    ScriptInstallServices();
    InstallPorts();
    DocumentCreate(0);
    JournalInstall();
    g_scriptConsoleSink = KeepLine;
    BenchPromptsAnswerNo();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
