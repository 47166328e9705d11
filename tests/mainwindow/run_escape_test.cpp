// The builds the user starts, driven through the main window: Run of a slab a text from
// outside gave up and the section after it, the user's own change to that slab, and a project
// opened that holds such a slab. Escape is tapped on the display server as a person taps it,
// at a chosen read of the key while the build runs; the gauge is read off the screen while
// the build tells its progress.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "../app/fake_keyboard.h"
#include "app/build_passes.h"
#include "base/work.h"
#include "geometry/solid.h"
#include "desk_commands_support.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "script/script_account.h"
#include "script/script_ports.h"
#include "tests/gui_support/user_session.h"
#include "tests/support/crossing_solid.h"
#include "tests/support/given_up.h"
#include "tests/support/outside_runaway.h"
#include "tests/support/progress_seen.h"
#include "tools/commit.h"
#include "tools/move_tools.h"
#include "tools/posted_steps.h"
#include "views/elevation_canvas.h"
#include "widgets/texts.h"
#include "widgets/toolkit_functions.h"

namespace {

// The slit slab is small enough for a test: its build reads Escape a dozen times or so.
constexpr int kSlits = 80;

int32_t UnbuiltSlab() { return UnbuiltSlitSlab(kSlits); }

// The slab as a text from outside leaves it: its share stopped its build, then gave it up.
int32_t GivenUpSlab()
{
    const int32_t id = UnbuiltSlab();
    MaquetteGiveUpForOutside();
    return id;
}

// The move of the last slab by `dx` along x, as the displacement tool records it: not pushed.
Transaction* LastSlabMoved(double dx)
{
    auto* moved = static_cast<DisplacementValue*>(std::calloc(1, sizeof(DisplacementValue)));
    moved->vector = Vec4Make(dx, 0, 0, 0);
    Transaction* t = CommitBegin(TOOL_DISPLACEMENT);
    CommitAdd(t, g_document->currentFloor->slabs->tail->item);
    CommitAddValue(t, moved);
    return t;
}

// Taps Escape (pressed and released on the display server) just before read `tapAt` of the
// key while the slab is still without 3D, then reads it as the application does.
struct Tapper {
    static inline FakeKeyboard* keyboard = nullptr;
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline int tapAt = 0, reads = 0, readsAfter = 0;
    static inline int32_t slab = -1;
    static inline bool tapped = false, slabUnbuiltWhenTapped = false;

    // Tapped at the first read once the slab has its solids, rather than at read `tapAt`.
    static inline bool onceBuilt = false;
    // Tapped at the first read once this holds, when given, rather than at read `tapAt`.
    static inline bool (*when)() = nullptr;

    Tapper(FakeKeyboard* k, int at, int32_t id, bool built = false, bool (*at_)() = nullptr)
    {
        onceBuilt = built;
        when = at_;
        keyboard = k;
        tapAt = at;
        slab = id;
        reads = readsAfter = 0;
        tapped = slabUnbuiltWhenTapped = false;
        real = g_services.IsKeyDown;
        g_services.IsKeyDown = Read;
    }
    ~Tapper() { g_services.IsKeyDown = real; }
    static int32_t Read(int32_t which)
    {
        if (which != 1) return real(which);
        if (tapped) ++readsAfter;
        ++reads;
        const bool now = when ? when() : onceBuilt ? SolidsOwnedBy(slab) > 0 : reads == tapAt;
        if (!tapped && now) {
            tapped = true;
            slabUnbuiltWhenTapped = SolidsOwnedBy(slab) == 0;
            keyboard->Press(kEscape, true);
            keyboard->Press(kEscape, false);
            EXPECT_TRUE(SyncToolkitDisplay());
            ++readsAfter;
        }
        return real(which);
    }
};

// Taps Escape once the work shows progress on the gauge, and counts the reads of the key after
// the tap; records what the gauge is told.
struct TapAtGauge {
    static inline FakeKeyboard* keyboard = nullptr;
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline void (*shown)(int32_t) = nullptr;
    static inline bool tapped = false;
    static inline int readsAfter = 0;
    static inline std::vector<int32_t> told;
    explicit TapAtGauge(FakeKeyboard* k)
    {
        keyboard = k;
        tapped = false;
        readsAfter = 0;
        told.clear();
        real = g_services.IsKeyDown;
        shown = g_services.ShowProgress;
        g_services.IsKeyDown = [](int32_t which) {
            if (which == 1 && tapped) ++readsAfter;
            return real(which);
        };
        g_services.ShowProgress = [](int32_t percent) {
            told.push_back(percent);
            shown(percent);
            if (percent <= 0 || tapped) return;
            tapped = true;
            keyboard->Press(kEscape, true);
            keyboard->Press(kEscape, false);
            SyncToolkitDisplay();
        };
    }
    ~TapAtGauge()
    {
        g_services.IsKeyDown = real;
        g_services.ShowProgress = shown;
    }
};

class RunEscapeTest : public DeskCommandsTest {
protected:
    // The main window on screen, the pointer over it, where the display server sends keys
    // when no window manager gives the focus.
    qoDesk* Shown(TestDesk& desk)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        qoDesk* d = desk.desk;
        // Within the display: a gauge off its edge is no gauge in a picture of the screen.
        const wxSize display = wxGetDisplaySize();
        d->SetSize(std::min(1600, display.x), std::min(1000, display.y));
        d->Raise();
        EXPECT_TRUE(RunEventsUntilSettled());
        wxUIActionSimulator sim;
        const wxRect rect = d->GetScreenRect();
        sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        EXPECT_TRUE(RunEventsUntilSettled());
        return d;
    }
    static qoStatusBar* Bar(qoDesk* d) { return dynamic_cast<qoStatusBar*>(d->GetStatusBar()); }
    // What a tap that stopped the build leaves: the slab without 3D, given up and said on the
    // line, the build gone no further than the read after the tap (`readOnce`).
    static void ExpectStoppedByTheTap(qoDesk* d, int32_t slab, bool readOnce = true)
    {
        EXPECT_TRUE(Tapper::slabUnbuiltWhenTapped) << "tapped after the slab was built";
        EXPECT_EQ(SolidsOwnedBy(slab), 0u) << "the tap did not stop the build";
        if (readOnce) EXPECT_EQ(Tapper::readsAfter, 1) << "the build went on past the read after the tap";
        EXPECT_EQ(MaquetteGivenUpCount(), 1u);
        EXPECT_TRUE(Bar(d)->KeepsPrompt(MessageText(MSG_GIVEN_UP)));
    }
    // What the line says once Run was stopped: that it stopped, and how many elements it left
    // without 3D, said once.
    static void ExpectRunSaidStopped(qoDesk* d, size_t left)
    {
        const wxString line = Bar(d)->PromptAsDrawn();
        EXPECT_EQ(Bar(d)->GetStatusText(1), MessageText(MSG_RUN_STOPPED) + wxString::Format(" %zu", left)) << line;
        EXPECT_EQ(line.Find(MessageText(MSG_GIVEN_UP)), wxNOT_FOUND) << "the elements left are said twice: " << line;
    }
};

// Presses real keys through the display server: alone on the display.
class RealInputRunEscape : public RunEscapeTest {};

}  // namespace

// Run of a given-up slab: a tap of Escape between two reads of the key (pressed and released
// with no read between) stops it at the next read; the slab stays without 3D and the line
// says so. Run again, untouched, builds it.
TEST_F(RealInputRunEscape, ATapOfEscapeBetweenTwoReadsStopsRun)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    qoDesk* d = Shown(desk);
    const int32_t slab = GivenUpSlab();
    ASSERT_GE(slab, 0);
    ASSERT_EQ(MaquetteGivenUpCount(), 1u);
    ASSERT_EQ(SolidsOwnedBy(slab), 0u);
    {
        Tapper tap(&keyboard, 3, slab);
        Choose(d, CMD_RUN);
    }
    ASSERT_TRUE(Tapper::tapped) << "Run read Escape " << Tapper::reads << " times";
    ExpectStoppedByTheTap(d, slab);
    ASSERT_TRUE(RunEventsUntilSettled());
    ExpectRunSaidStopped(d, 1);

    Choose(d, CMD_RUN);
    EXPECT_GT(SolidsOwnedBy(slab), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    EXPECT_EQ(Bar(d)->PromptAsDrawn().Find(MessageText(MSG_RUN_STOPPED)), wxNOT_FOUND) << "Run, whole, still says it stopped";
}

namespace {

// Reads of Escape since the slab's caps were cut and kept (by a Run before: since Run began). From there to the slab built the
// build reads the key some 25 times, the first few in the caps' boundary: a dozen reads on, its
// solid is being extruded.
int s_readsSinceCaps = 0;
bool ExtrusionUnderWay()
{
    const auto* slab = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item);
    return SlabCapsFind(slab) && ++s_readsSinceCaps >= 12;
}

}  // namespace

// A tap of Escape while Run extrudes the slab's solid: Run answers, the line saying what it
// left, with the half-made solid kept whole, which the window frees in its idle time after,
// giving the memory back.
// Stopped there again and Run chosen at once, before any idle time: the solid left waiting is
// freed before the build, which makes the slab whole. In either language.
TEST_F(RealInputRunEscape, ATapInTheSlabsExtrusionLeavesWhatItMadeToTheWindowsIdleTime)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        ASSERT_TRUE(RunEventsUntilSettled());
        for (bool again : {false, true}) {
            s_readsSinceCaps = 0;
            {
                Tapper tap(&keyboard, 0, slab, false, ExtrusionUnderWay);
                Choose(d, CMD_RUN);
            }
            ASSERT_TRUE(Tapper::tapped) << "Run read Escape " << Tapper::reads << " times, " << s_readsSinceCaps
                                        << " of them in the extrusion";
            ExpectStoppedByTheTap(d, slab);
            ExpectRunSaidStopped(d, 1);
            EXPECT_GT(SolidDropsFree(0), 0u) << "nothing of the slab's solid was made before the tap, or it was freed";
            if (again) break;
            // What the stopped build held goes back to the system over the idle turns after it.
            const size_t held = ResidentBytes();
            ASSERT_TRUE(RunEventsUntil([] { return SolidDropsFree(0) == 0; }, 20000));
            for (int turns = 0; wxTheApp->ProcessIdle(); ++turns) ASSERT_LT(turns, 100000) << "the idle time never ends";
            EXPECT_LT(ResidentBytes(), held) << "the stopped build's memory is kept";
            EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "run_stopped_in_extrusion_ar" : "run_stopped_in_extrusion_en").empty());
        }
        Choose(d, CMD_RUN);
        EXPECT_EQ(SolidDropsFree(0), 0u);
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        EXPECT_EQ(MaquetteGivenUpCount(), 0u);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
}

namespace {
// X key symbols of the menus' keys.
constexpr unsigned long kDown = 0xFF54, kReturn = 0xFF0D;

// The user's hand on the menus while Run's build goes on, moved by the build's own reads of
// Escape and by the menus' events, through the display server: a click on the File title at
// the second read; at the menu's first opening Escape, at its second Down twice and Return
// (its second item, Open, chosen); at the first read after each closing, the next click, then a tap
// of Escape. Records what held at each step, the gauge as the bar shows it, and the prompts.
struct MenuHand {
    static inline FakeKeyboard* keyboard = nullptr;
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline void (*shown)(int32_t) = nullptr;
    static inline void (*prompt)(int32_t, const char*) = nullptr;
    static inline qoDesk* desk = nullptr;
    static inline wxPoint title;
    static inline int32_t slab = -1;
    static inline int reads = 0, opened = 0, closed = 0, readsAfterFirstClose = 0;
    static inline bool clicked = false, clickedAgain = false, tapped = false;
    static inline bool unbuiltAtOpen[2] = {false, false}, unbuiltAtClose[2] = {false, false};
    static inline std::vector<int32_t> told, gauge, prompts;
    static inline wxImage picture;
    static inline void* popup = nullptr;
    static inline int highlights = 0;
    static inline unsigned long mapped = 0, drawn = 0;
    // The menu's picture is due once it is drawn with Open highlighted.
    static inline bool pictureDue = false, pictureQueued = false;

    MenuHand(FakeKeyboard* k, qoDesk* d, int32_t id, wxPoint at)
    {
        keyboard = k;
        desk = d;
        slab = id;
        title = at;
        reads = opened = closed = readsAfterFirstClose = 0;
        clicked = clickedAgain = tapped = false;
        told.clear();
        gauge.clear();
        prompts.clear();
        picture = wxImage();
        popup = nullptr;
        highlights = 0;
        pictureDue = pictureQueued = false;
        real = g_services.IsKeyDown;
        shown = g_services.ShowProgress;
        prompt = g_services.ShowPrompt;
        g_services.IsKeyDown = Read;
        g_services.ShowProgress = [](int32_t p) {
            told.push_back(p);
            shown(p);
            gauge.push_back(dynamic_cast<qoStatusBar*>(desk->GetStatusBar())->GetProgress());
        };
        g_services.ShowPrompt = [](int32_t message, const char* text) {
            prompts.push_back(message);
            prompt(message, text);
        };
        d->Bind(wxEVT_MENU_OPEN, &MenuHand::Opened);
        d->Bind(wxEVT_MENU_CLOSE, &MenuHand::Closed);
        d->Bind(wxEVT_MENU_HIGHLIGHT, &MenuHand::Highlighted);
    }
    ~MenuHand()
    {
        desk->Unbind(wxEVT_MENU_OPEN, &MenuHand::Opened);
        desk->Unbind(wxEVT_MENU_CLOSE, &MenuHand::Closed);
        desk->Unbind(wxEVT_MENU_HIGHLIGHT, &MenuHand::Highlighted);
        if (popup) {
            void (*disconnect)(void*, unsigned long) = nullptr;
            ToolkitFunction(disconnect, "g_signal_handler_disconnect");
            disconnect(popup, mapped);
            disconnect(popup, drawn);
        }
        g_services.IsKeyDown = real;
        g_services.ShowProgress = shown;
        g_services.ShowPrompt = prompt;
    }
    static void Tap(unsigned long key)
    {
        keyboard->Press(key, true);
        keyboard->Press(key, false);
    }
    static int32_t Read(int32_t which)
    {
        if (which != 1) return real(which);
        ++reads;
        if (closed == 1) ++readsAfterFirstClose;
        if (!clicked && reads == 2) {
            clicked = true;
            keyboard->ClickAtOnce(title.x, title.y);
        } else if (closed == 1 && !clickedAgain) {
            clickedAgain = true;
            keyboard->ClickAtOnce(title.x, title.y);
        } else if (closed == 2 && !tapped) {
            tapped = true;
            Tap(kEscape);
        }
        EXPECT_TRUE(SyncToolkitDisplay());
        return real(which);
    }
    static void Opened(wxMenuEvent& event)
    {
        event.Skip();
        wxMenu* file = desk->GetMenuBar()->GetMenu(0);
        if (event.GetMenu() != file || opened >= 2) return;
        unbuiltAtOpen[opened++] = SolidsOwnedBy(slab) == 0;
        // The keys go to the menu once its window is up and holds them: the hand moves then,
        // as a person's eye waits for it.
        if (!popup) {
            void* (*toplevel)(void*) = nullptr;
            unsigned long (*connect)(void*, const char*, void*, void*, void*, int) = nullptr;
            ASSERT_TRUE(ToolkitFunction(toplevel, "gtk_widget_get_toplevel") && ToolkitFunction(connect, "g_signal_connect_data"));
            popup = toplevel(file->m_menu);
            mapped = connect(popup, "map-event", reinterpret_cast<void*>(&MenuHand::Mapped), nullptr, nullptr, 0);
            // After the window's own drawing (G_CONNECT_AFTER).
            drawn = connect(popup, "draw", reinterpret_cast<void*>(&MenuHand::Drawn), nullptr, nullptr, 1);
        }
    }
    // The menu's window drew itself: once its drawing has reached the screen (an idle call
    // after the toolkit's frame, which puts the drawing up at its end), its picture is taken
    // and Open chosen. A picture taken at the highlight itself showed the window as it was
    // before the menu was drawn.
    static int Drawn(void*, void*, void*)
    {
        if (!pictureDue || pictureQueued) return 0;
        pictureQueued = true;
        unsigned (*idle)(int (*)(void*), void*) = nullptr;
        if (ToolkitFunction(idle, "g_idle_add")) idle(&MenuHand::Picture, nullptr);
        else ADD_FAILURE() << "no g_idle_add in the process";
        return 0;
    }
    static int Picture(void*)
    {
        SyncToolkitDisplay();
        picture = CaptureScreen(desk->GetScreenRect());
        Tap(kReturn);
        return 0;
    }
    static int Mapped(void*, void*, void*)
    {
        if (opened == 1 && closed == 0) Tap(kEscape);
        if (opened == 2 && closed == 1) Tap(kDown);
        return 0;
    }
    static void Highlighted(wxMenuEvent& event)
    {
        event.Skip();
        if (opened != 2 || closed != 1 || pictureDue) return;
        // Down once more; then, once the menu is drawn so, its picture as it stands over the
        // window while the build waits, and its second item, Open, chosen (Drawn).
        if (++highlights < 2) {
            Tap(kDown);
            return;
        }
        pictureDue = true;
    }
    static void Closed(wxMenuEvent& event)
    {
        event.Skip();
        if (event.GetMenu() != desk->GetMenuBar()->GetMenu(0) || closed >= opened || closed >= 2) return;
        unbuiltAtClose[closed++] = SolidsOwnedBy(slab) == 0;
    }
};
}  // namespace

// Run started by its key (Ctrl+E, pressed on the display server) builds a slow slab; a click
// on the File title while it builds opens the menu then, the build waiting while it is open,
// and the Escape that closes it closes it only: the build goes on. A command chosen from the
// menu during the build (Open) runs nothing and says why. A tap of Escape then stops Run, and
// the line says what it left. Through it all the gauge never goes back, while the stretches
// the build tells do; in either language, with a picture of the menu over the building window
// and of the line after the stop.
TEST_F(RealInputRunEscape, AMenuOpensDuringRunsBuildAndItsEscapeClosesItOnly)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    // A pass of the window's loop at every read of the key: the click is handed on at the
    // read after it, whatever the machine's pace.
    BuildPassesEvery(0);
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        d->Move(0, 0);
        ASSERT_TRUE(RunEventsUntilSettled());
        wxMenuBar* bar = d->GetMenuBar();
        bool opened = false, closed = false;
        auto open = [&](wxMenuEvent& event) {
            opened = true;
            event.Skip();
        };
        auto close = [&](wxMenuEvent& event) {
            closed = true;
            event.Skip();
        };
        d->Bind(wxEVT_MENU_OPEN, open);
        d->Bind(wxEVT_MENU_CLOSE, close);
        // The File title at the bar's reading start (the frame at the screen's origin).
        const wxPoint title(language == 1 ? d->GetSize().x - 15 : 15, bar->GetScreenRect().GetTop() + bar->GetSize().y / 2);
        // The display server may swallow the first click on a window it has just mapped: the
        // menu is opened and put away once before Run.
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            d->Raise();
            keyboard.ClickAtOnce(title.x, title.y);
            RunEventsUntilSettled();
        }
        ASSERT_TRUE(opened) << "the File menu does not open even before Run";
        keyboard.Press(kEscape, true);
        keyboard.Press(kEscape, false);
        ASSERT_TRUE(RunEventsUntil([&] { return closed; }, 20000));
        d->Unbind(wxEVT_MENU_OPEN, open);
        d->Unbind(wxEVT_MENU_CLOSE, close);
        const wxRect frame = d->GetScreenRect();
        keyboard.MoveTo(frame.x + frame.width / 2, frame.y + frame.height / 2);
        ASSERT_TRUE(RunEventsUntilSettled());

        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        const DocumentState* document = g_document;
        const auto slabs = g_document->currentFloor->slabs->count;
        const uint64_t passes = BuildPassesTaken();
        {
            MenuHand hand(&keyboard, d, slab, title);
            // Run's key: Ctrl+E, in Arabic Ctrl+J.
            const unsigned long run = language == 1 ? 'j' : 'e';
            keyboard.Press(kControlLeft, true);
            keyboard.Press(run, true);
            keyboard.Press(run, false);
            keyboard.Press(kControlLeft, false);
            EXPECT_TRUE(RunEventsUntil([] { return MenuHand::tapped && !BuildPassesUnderWay(); }, 60000))
                << "Run read Escape " << MenuHand::reads << " times, the menu opened " << MenuHand::opened << " times";
            ASSERT_TRUE(RunEventsUntilSettled());
        }
        EXPECT_GT(BuildPassesTaken(), passes);
        ASSERT_EQ(MenuHand::opened, 2) << "the clicks during the build opened no menu";
        EXPECT_EQ(MenuHand::closed, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(MenuHand::unbuiltAtOpen[k]) << "menu " << k << " opened once the build was over";
            EXPECT_TRUE(MenuHand::unbuiltAtClose[k]) << "menu " << k << " closed once the build was over";
        }
        // The build read the key again after the Escape that closed the first menu: it went on.
        EXPECT_GE(MenuHand::readsAfterFirstClose, 1) << "the Escape that closed the menu stopped the build";
        // Open ran nothing: the same document, the slab still in it; the line said why.
        EXPECT_EQ(g_document, document);
        ASSERT_EQ(g_document->currentFloor->slabs->count, slabs);
        EXPECT_NE(std::find(MenuHand::prompts.begin(), MenuHand::prompts.end(), MSG_BUILD_TAKES_NO_COMMAND),
                  MenuHand::prompts.end());
        // The tap stopped Run: the slab left without 3D, and said.
        EXPECT_EQ(SolidsOwnedBy(slab), 0u);
        EXPECT_EQ(MaquetteGivenUpCount(), 1u);
        ExpectRunSaidStopped(d, 1);
        // The stretches went back; the gauge on the bar never did while Run went on, and was
        // put away at its end.
        const std::vector<int32_t>& told = MenuHand::told;
        bool back = false;
        for (size_t k = 1; k < told.size(); ++k) back = back || told[k] < told[k - 1];
        EXPECT_TRUE(back) << "the build's stretches never went back: " << ::testing::PrintToString(told);
        const std::vector<int32_t>& gauge = MenuHand::gauge;
        ASSERT_FALSE(gauge.empty());
        for (size_t k = 1; k + 1 < gauge.size(); ++k)
            EXPECT_GE(gauge[k], gauge[k - 1]) << "the gauge went back: " << ::testing::PrintToString(gauge);
        EXPECT_EQ(Bar(d)->GetProgress(), 0);
        const wxString name = language == 1 ? "run_menu_during_build_ar" : "run_menu_during_build_en";
        ASSERT_TRUE(MenuHand::picture.IsOk());
        EXPECT_TRUE(MenuHand::picture.SaveFile(ScreenshotFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG));
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "run_escape_after_menu_ar" : "run_escape_after_menu_en").empty());
        // Run, untroubled, builds what the stop left.
        Choose(d, CMD_RUN);
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    BuildPassesEvery(BUILD_PASS_MS);
}

namespace {
// Taps Escape at the first read of the key once the project script has worked a while (the
// prelude before it never has), and, when `again`, at the first read in the build after it.
struct ScriptThenBuildTapper {
    static inline FakeKeyboard* keyboard = nullptr;
    static inline int32_t (*real)(int32_t) = nullptr;
    static inline bool again = false, inScript = false, inBuild = false;
    static inline int buildReads = 0;
    ScriptThenBuildTapper(FakeKeyboard* k, bool twice)
    {
        keyboard = k;
        again = twice;
        inScript = inBuild = false;
        buildReads = 0;
        real = g_services.IsKeyDown;
        g_services.IsKeyDown = Read;
    }
    ~ScriptThenBuildTapper() { g_services.IsKeyDown = real; }
    static int32_t Read(int32_t which)
    {
        if (which != 1) return real(which);
        if (g_scriptAccount) {
            if (!inScript && g_scriptAccount->work > 1000000) {
                Tap();
                inScript = true;
            }
        } else if (inScript) {
            if (!inBuild && again) Tap();
            inBuild = true;
            ++buildReads;
        }
        return real(which);
    }
    static void Tap()
    {
        keyboard->Press(kEscape, true);
        keyboard->Press(kEscape, false);
        EXPECT_TRUE(SyncToolkitDisplay());
    }
};
}  // namespace

// Run runs the project script, then builds: a tap that stops the script leaves the build to
// go on, and makes the given-up slab; a second tap, in the build, stops the build.
TEST_F(RealInputRunEscape, ATapThatStopsRunsScriptLeavesItsBuildToGoOn)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    qoDesk* d = Shown(desk);
    const std::string loop = "(state (spin n) (if (= n 0) 0 (spin (- n 1)))) (spin 5000000)";
    std::snprintf(g_document->scriptText, SCRIPT_BUFFER_SIZE, "%s", loop.c_str());
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "a second tap in the build" : "one tap in the script");
        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        const uint64_t stops = g_scriptEscapeStops;
        {
            ScriptThenBuildTapper tap(&keyboard, twice);
            Choose(d, CMD_RUN);
            ASSERT_TRUE(ScriptThenBuildTapper::inScript) << "the project script never read Escape";
            ASSERT_TRUE(ScriptThenBuildTapper::inBuild) << "Run's build never read Escape";
        }
        EXPECT_EQ(g_scriptEscapeStops, stops + 1) << "the tap did not stop the project script";
        if (twice) {
            EXPECT_EQ(SolidsOwnedBy(slab), 0u) << "the second tap did not stop the build";
            EXPECT_EQ(MaquetteGivenUpCount(), 1u);
            EXPECT_EQ(ScriptThenBuildTapper::buildReads, 1) << "the build went on past the read after the tap";
        } else {
            EXPECT_GT(SolidsOwnedBy(slab), 0u) << "the tap that stopped the script stopped the build";
            EXPECT_EQ(MaquetteGivenUpCount(), 0u);
        }
        ASSERT_TRUE(RunEventsUntilSettled());
    }
}

// The user's own change to the given-up slab (moved, as the displacement tool records it)
// chooses it for the user's build that follows; a tap stops that build too, and the slab is
// given up again and said.
TEST_F(RealInputRunEscape, ATapOfEscapeStopsTheBuildOfTheUsersChange)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    qoDesk* d = Shown(desk);
    const int32_t slab = GivenUpSlab();
    ASSERT_EQ(MaquetteGivenUpCount(), 1u);
    {
        Transaction* t = LastSlabMoved(1);
        Tapper tap(&keyboard, 2, slab);
        CommitPush(t);
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    }
    ASSERT_TRUE(Tapper::tapped) << "the user's build read Escape " << Tapper::reads << " times";
    ExpectStoppedByTheTap(d, slab);
    ASSERT_TRUE(RunEventsUntilSettled());

    // Moved back, untouched: the user's change builds it.
    CommitPush(LastSlabMoved(-1));
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    EXPECT_GT(SolidsOwnedBy(slab), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
}

// The user's own text, as the console evaluates it: the build of what it made follows the
// text and is the user's, so a tap stops it as it stops Run; the slab is given up and said.
TEST_F(RealInputRunEscape, ATapOfEscapeStopsTheBuildOfTheUsersText)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    qoDesk* d = Shown(desk);
    {
        // The text makes the slab with the next id of a new document's table.
        Tapper tap(&keyboard, 3, static_cast<int32_t>(g_document->elementIds->count));
        ScriptDocumentHooks saved = g_scriptPorts.document;
        g_scriptPorts.document.recordStep = PostedStepRecord;
        EvaluateScript(SlitSlab(kSlits).c_str(), 1);
        g_scriptPorts.document = saved;
    }
    ASSERT_EQ(g_document->currentFloor->slabs->count, 1u);
    const int32_t slab = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item)->id;
    ASSERT_EQ(slab, Tapper::slab);
    ASSERT_TRUE(Tapper::tapped) << "the build of the user's text read Escape " << Tapper::reads << " times";
    ExpectStoppedByTheTap(d, slab);
    ASSERT_TRUE(RunEventsUntilSettled());

    Choose(d, CMD_RUN);
    EXPECT_GT(SolidsOwnedBy(slab), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
}

// The section of the elevation after Run's build is the user's work too: a tap once the
// slab is built stops it at the next read, and Run answers; the stop is said. Run of the model
// so built cuts what was left whole, with its gauge, and a tap stops it too.
TEST_F(RealInputRunEscape, ATapOfEscapeStopsTheSectionAfterRun)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    qoDesk* d = Shown(desk);
    ASSERT_NE(g_document->currentElevation, nullptr);
    Choose(d, CMD_ELEVATION_VIEW);
    const int32_t slab = GivenUpSlab();
    ASSERT_EQ(MaquetteGivenUpCount(), 1u);
    {
        Tapper tap(&keyboard, 0, slab, true);
        Choose(d, CMD_RUN);
    }
    ASSERT_TRUE(Tapper::tapped) << "nothing read Escape once the slab was built";
    EXPECT_GT(SolidsOwnedBy(slab), 0u);
    EXPECT_EQ(Tapper::readsAfter, 1) << "the section went on past the read after the tap";
    // The stop is said as a stopped build's is, while the solids it left stay whole.
    EXPECT_GT(MaquetteSectionLeftWhole(), 0u);
    EXPECT_TRUE(Bar(d)->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)));
    ASSERT_TRUE(RunEventsUntilSettled());

    // Run of the model now built has the section left to make: its gauge shows, and a tap
    // stops it at the next read as it stopped the first.
    {
        TapAtGauge tap(&keyboard);
        Choose(d, CMD_RUN);
        ASSERT_TRUE(TapAtGauge::tapped) << "Run of the built model showed no gauge";
        EXPECT_EQ(TapAtGauge::readsAfter, 1) << "Run went on past the read after the tap";
        EXPECT_EQ(TapAtGauge::told.back(), 0);
    }
    EXPECT_GT(MaquetteSectionLeftWhole(), 0u);
    EXPECT_TRUE(Bar(d)->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)));
    ASSERT_TRUE(RunEventsUntilSettled());
    Choose(d, CMD_RUN);
    EXPECT_EQ(MaquetteSectionLeftWhole(), 0u);
    EXPECT_TRUE(RunEventsUntil([&] { return !Bar(d)->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)); }, 20000));
}

namespace {

// The elevation of the desk under test, and how many edges it had found when Run began.
qoElevationCanvas* s_elevation = nullptr;
size_t s_foundBefore = 0;
bool ElevationPreparing() { return s_elevation && s_elevation->EdgesFound() > s_foundBefore; }

}  // namespace

// The elevation's first preparation of what Run built is Run's work: a tap while it finds the
// new slab's edges ends Run at the next read, the slab built and cut; the line says how many
// solids are drawn without their edges, and no paint finds them on nobody's time. The next
// Run, untroubled by that press, draws them.
TEST_F(RealInputRunEscape, ATapWhileTheElevationPreparesTheNewSlabEndsRun)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    qoDesk* d = Shown(desk);
    Choose(d, CMD_ELEVATION_VIEW);
    auto* elevation = dynamic_cast<qoElevationCanvas*>(d->GetElevationCanvas());
    ASSERT_NE(elevation, nullptr);
    ASSERT_TRUE(RunEventsUntil([&] { return elevation->IsShownOnScreen(); }));
    const int32_t slab = GivenUpSlab();
    ASSERT_EQ(MaquetteGivenUpCount(), 1u);
    ASSERT_TRUE(RunEventsUntilSettled());
    s_elevation = elevation;
    s_foundBefore = elevation->EdgesFound();
    const uint64_t stops = g_workStops;
    {
        Tapper tap(&keyboard, 0, slab, false, ElevationPreparing);
        Choose(d, CMD_RUN);
    }
    s_elevation = nullptr;
    ASSERT_TRUE(Tapper::tapped) << "Run read Escape " << Tapper::reads << " times, none while the elevation prepared";
    EXPECT_EQ(Tapper::readsAfter, 1) << "Run went on past the read after the tap";
    EXPECT_GT(g_workStops, stops);
    const uint64_t stopped = g_workStops;
    EXPECT_GT(SolidsOwnedBy(slab), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    EXPECT_EQ(MaquetteSectionLeftWhole(), 0u);
    EXPECT_GT(elevation->EdgesHeld(), 0u);
    EXPECT_TRUE(Bar(d)->KeepsPrompt(MessageText(MSG_EDGES_STOPPED)));
    // The paints that follow draw the slab without its edges, and find none.
    const size_t found = elevation->EdgesFound();
    elevation->Refresh();
    elevation->Update();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(elevation->EdgesFound(), found) << "a paint found the edges Run left";
    EXPECT_GT(elevation->EdgesHeld(), 0u);
    EXPECT_NE(Bar(d)->PromptAsDrawn().Find(MessageText(MSG_EDGES_STOPPED)), wxNOT_FOUND);

    // Nothing later reads that press: Run draws the edges, its section whole, and the paint
    // after it finds nothing more.
    Choose(d, CMD_RUN);
    EXPECT_EQ(g_workStops, stopped) << "the press stopped later work";
    EXPECT_EQ(elevation->EdgesHeld(), 0u);
    EXPECT_EQ(MaquetteSectionLeftWhole(), 0u);
    const size_t prepared = elevation->EdgesFound();
    elevation->Refresh();
    elevation->Update();
    EXPECT_TRUE(RunEventsUntil([&] { return !Bar(d)->KeepsPrompt(MessageText(MSG_EDGES_STOPPED)); }, 20000));
    EXPECT_EQ(elevation->EdgesFound(), prepared) << "the paint found again what Run prepared";
}

namespace {

// The program as it starts (in Arabic, then in English through the Help menu), driven through
// the display server.
class RealInputRunOfTheStartedProgram : public UserSessionTest {};

}  // namespace

// Run pressed by its key in the started program (Ctrl+J in Arabic, Ctrl+E in English): a tap of
// Escape while the elevation prepares what the build made, Run's last stage, ends Run at the
// next read; the line says that Run stopped with nothing left without 3D, and how many solids
// the elevation draws without their edges. Run chosen again draws them.
TEST_F(RealInputRunOfTheStartedProgram, EscapeInRunsLastStageEndsItAndTheLineSaysWhatItLeft)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    for (int32_t language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* d = language == 1 ? session_.Start() : session_.SwitchToEnglishThroughHelpMenu() ? session_.Desk() : nullptr;
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(session_.ChooseMenuItem(CMD_ELEVATION_VIEW));
        auto* elevation = dynamic_cast<qoElevationCanvas*>(d->GetElevationCanvas());
        ASSERT_NE(elevation, nullptr);
        ASSERT_TRUE(RunEventsUntil([&] { return elevation->IsShownOnScreen(); }, 20000));
        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        ASSERT_TRUE(RunEventsUntilSettled());
        s_elevation = elevation;
        s_foundBefore = elevation->EdgesFound();
        {
            Tapper tap(&keyboard, 0, slab, false, ElevationPreparing);
            session_.PressKey(elevation, language == 1 ? 'j' : 'e', wxMOD_CONTROL);
            EXPECT_TRUE(RunEventsUntil([] { return Tapper::tapped && !BuildPassesUnderWay(); }, 60000));
        }
        s_elevation = nullptr;
        ASSERT_TRUE(Tapper::tapped) << "Run read Escape " << Tapper::reads << " times, none while the elevation prepared";
        EXPECT_EQ(Tapper::readsAfter, 1) << "Run went on past the read after the tap";
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        EXPECT_EQ(MaquetteGivenUpCount(), 0u);
        EXPECT_GT(elevation->EdgesHeld(), 0u);
        ASSERT_TRUE(RunEventsUntilSettled());
        auto* bar = dynamic_cast<qoStatusBar*>(d->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        const wxString line = bar->PromptAsDrawn();
        EXPECT_EQ(bar->GetStatusText(1), MessageText(MSG_RUN_STOPPED) + " 0") << line;
        EXPECT_TRUE(bar->KeepsPrompt(MessageText(MSG_EDGES_STOPPED))) << line;
        EXPECT_NE(line.Find(MessageText(MSG_EDGES_STOPPED)), wxNOT_FOUND) << line;
        // On screen: on the line where it fits, else in the box over it, which the Escape that
        // stopped Run, handed to the window after it, leaves up.
        EXPECT_TRUE(bar->FieldTextFits(1) || (d->GetPromptBox() && d->GetPromptBox()->IsShownOnScreen())) << line;
        EXPECT_NE(session_.Screenshot(language == 1 ? "run_stopped_last_stage_ar" : "run_stopped_last_stage_en"), "");

        ASSERT_TRUE(session_.ChooseMenuItem(CMD_RUN));
        EXPECT_EQ(elevation->EdgesHeld(), 0u);
        EXPECT_TRUE(RunEventsUntil([&] { return !bar->KeepsPrompt(MessageText(MSG_EDGES_STOPPED)); }, 20000));
        EXPECT_FALSE(bar->GetStatusText(1).StartsWith(MessageText(MSG_RUN_STOPPED))) << bar->PromptAsDrawn();
    }
}

// A project that holds a slab not built yet: opening it builds it in its first build, which
// a tap of Escape stops as it stops Run; the slab is then given up, said, and passed over by
// the user's next ordinary action, and Run builds it.
TEST_F(RealInputRunEscape, ATapOfEscapeStopsTheBuildOfAProjectOpened)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = Shown(desk);
    ASSERT_GE(UnbuiltSlab(), 0);
    const wxString file = folder_.File("slits.okf");
    prompts.files.push_back(file);
    Choose(d, wxID_SAVE);
    ASSERT_TRUE(wxFileExists(file));

    prompts.files.push_back(file);
    const SlabRecord* saved = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item);
    const int32_t slab = saved->id;
    // The plan drew it and kept its caps; a project opened in a new session finds none.
    SlabCapsForget(saved);
    ProgressSeen progress;
    {
        Tapper tap(&keyboard, 3, slab);
        Choose(d, wxID_OPEN);
    }
    // The build told its progress as it walked, and put the gauge away.
    ASSERT_FALSE(ProgressSeen::told.empty());
    EXPECT_GT(*std::max_element(ProgressSeen::told.begin(), ProgressSeen::told.end()), 0);
    EXPECT_EQ(ProgressSeen::told.back(), 0);
    ASSERT_EQ(g_document->currentFloor->slabs->count, 1u);
    const int32_t opened = static_cast<const SlabRecord*>(g_document->currentFloor->slabs->tail->item)->id;
    ASSERT_TRUE(Tapper::tapped) << "the opened project's build read Escape " << Tapper::reads << " times";
    ExpectStoppedByTheTap(d, opened, false);
    ASSERT_TRUE(RunEventsUntilSettled());

    // The user's ordinary action leaves it to the user's choice.
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    EXPECT_EQ(SolidsOwnedBy(opened), 0u);
    Choose(d, CMD_RUN);
    EXPECT_GT(SolidsOwnedBy(opened), 0u);
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
}

namespace {

// Where the toolkit placed the window: in a right-to-left layout its screen rectangle as the
// window reports it is mirrored.
wxRect OnScreen(wxWindow* window)
{
    const wxRect rect = ToolkitWidgetScreenRect(window->GetHandle());
    return rect.IsEmpty() ? window->GetScreenRect() : rect;
}

// Reads the status bar off the screen the first time the build tells progress of at least
// `from` (above 1: in the stretch of the given-up elements, once the gauge went back after
// the walk of the rest); records what the gauge is told.
struct GaugeProbe {
    static inline void (*shown)(int32_t) = nullptr;
    static inline qoStatusBar* bar = nullptr;
    static inline wxImage picture;
    static inline int32_t percent = 0, from = 1;
    static inline bool back = false;
    static inline std::vector<int32_t> told;
    explicit GaugeProbe(qoStatusBar* b, int32_t at = 1)
    {
        bar = b;
        picture = wxImage();
        percent = 0;
        from = at;
        back = false;
        told.clear();
        shown = g_services.ShowProgress;
        g_services.ShowProgress = [](int32_t p) {
            shown(p);
            const bool wentBack = !told.empty() && p > 0 && p < told.back();
            told.push_back(p);
            if (wentBack) back = true;
            if (p < from || picture.IsOk() || (from > 1 && !back)) return;
            percent = p;
            // The bar paints a moving gauge a few times a second: this value is painted now,
            // as a gauge that appears is, so that the picture shows it.
            if (from > 1) {
                bar->SetProgress(0);
                bar->SetProgress(p);
            }
            // What the window sent the server is drawn before the picture is taken.
            SyncToolkitDisplay();
            picture = CaptureScreen(OnScreen(bar));
        };
    }
    ~GaugeProbe() { g_services.ShowProgress = shown; }
};

// How many pixels differ between two pictures of the same place.
int PixelsChanged(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize()) return -1;
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            n += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) || a.GetBlue(x, y) != b.GetBlue(x, y);
    return n;
}

class ScreenshotRunProgress : public RunEscapeTest {};

}  // namespace

// While Run builds the given-up slab, without returning to the event loop, the gauge's field
// shows on screen what the build told it, in either language.
TEST_F(ScreenshotRunProgress, TheGaugeIsOnScreenWhileRunBuilds)
{
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        ASSERT_TRUE(RunEventsUntilSettled());
        const wxImage before = CaptureScreen(OnScreen(Bar(d)));
        wxImage picture;
        {
            GaugeProbe probe(Bar(d));
            Choose(d, CMD_RUN);
            picture = GaugeProbe::picture;
        }
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        ASSERT_TRUE(picture.IsOk()) << "Run told no progress";
        EXPECT_GT(GaugeProbe::percent, 0);
        // The gauge's frame stands around the whole field, its percentage within.
        wxRect field;
        ASSERT_TRUE(Bar(d)->GetFieldRect(0, field));
        EXPECT_GT(PixelsChanged(before, picture), 2 * field.width) << "the bar shows no gauge";
        const wxString name = language == 1 ? "run_gauge_ar" : "run_gauge_en";
        EXPECT_TRUE(picture.SaveFile(ScreenshotFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(d, name + "_after").empty());
    }
}

// Run of one slab of many slits: the gauge moves as the slab is built, never back, and is put
// away at the end; the gauge half way is on screen, in either language.
TEST_F(ScreenshotRunProgress, TheGaugeMovesThroughOneSlabsBuild)
{
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        ASSERT_TRUE(RunEventsUntilSettled());
        wxImage started, moved;
        {
            GaugeProbe probe(Bar(d));
            Choose(d, CMD_RUN);
            started = GaugeProbe::picture;
        }
        ASSERT_TRUE(RunEventsUntilSettled());
        std::vector<int32_t> told;
        {
            // Another given up: the picture once the gauge has moved on in its build.
            GivenUpSlab();
            ASSERT_EQ(MaquetteGivenUpCount(), 1u);
            GaugeProbe probe(Bar(d), 20);
            Choose(d, CMD_RUN);
            moved = GaugeProbe::picture;
            told = GaugeProbe::told;
        }
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        ASSERT_TRUE(started.IsOk());
        ASSERT_TRUE(moved.IsOk()) << "the gauge never came to 20 %";
        EXPECT_GT(PixelsChanged(started, moved), 0) << "the gauge on screen stood still";
        // What the slab's build told: from where the gauge went back after the walk of the
        // rest to the gauge put away.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), 0);
        const auto end = std::find(told.begin(), told.end(), 0);
        auto back = end;
        while (back != told.begin() && (back == end || *(back - 1) < *back)) --back;
        const std::vector<int32_t> slabs(back, end);
        EXPECT_EQ(slabs.front(), 1) << ::testing::PrintToString(told);
        EXPECT_GE(slabs.size(), 10u) << "the gauge stood still through the slab: " << ::testing::PrintToString(told);
        const wxString name = language == 1 ? "run_gauge_moved_ar" : "run_gauge_moved_en";
        EXPECT_TRUE(moved.SaveFile(ScreenshotFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(RunEventsUntilSettled());
    }
}

// Run stopped (here by a stop seam at every charge, as a held Escape stops it) says on the
// line that it stopped, and how many elements it left without 3D, in either language; Run
// whole takes it off.
TEST_F(ScreenshotRunProgress, AStoppedRunIsSaid)
{
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        const int32_t slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        {
            bool (*outer)(uint64_t) = g_workShouldStop;
            g_workShouldStop = [](uint64_t) { return true; };
            Choose(d, CMD_RUN);
            g_workShouldStop = outer;
        }
        EXPECT_EQ(SolidsOwnedBy(slab), 0u);
        ASSERT_TRUE(RunEventsUntilSettled());
        ExpectRunSaidStopped(d, 1);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "run_stopped_ar" : "run_stopped_en").empty());
        Choose(d, CMD_RUN);
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        EXPECT_EQ(Bar(d)->PromptAsDrawn().Find(MessageText(MSG_RUN_STOPPED)), wxNOT_FOUND);
    }
}

// A section stopped short (here by a stop seam once the slab is built, as Escape stops it) is
// said beside the line's text, in either language, until a section cuts what it left whole.
TEST_F(ScreenshotRunProgress, AStoppedSectionIsSaid)
{
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        Choose(d, CMD_ELEVATION_VIEW);
        static int32_t slab;
        slab = GivenUpSlab();
        ASSERT_EQ(MaquetteGivenUpCount(), 1u);
        {
            bool (*outer)(uint64_t) = g_workShouldStop;
            g_workShouldStop = [](uint64_t) { return SolidsOwnedBy(slab) > 0; };
            Choose(d, CMD_RUN);
            g_workShouldStop = outer;
        }
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        EXPECT_GT(MaquetteSectionLeftWhole(), 0u);
        EXPECT_TRUE(Bar(d)->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)));
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_NE(Bar(d)->PromptAsDrawn().Find(MessageText(MSG_SECTION_STOPPED)), wxNOT_FOUND);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "section_stopped_ar" : "section_stopped_en").empty());
        Choose(d, CMD_RUN);
        EXPECT_EQ(MaquetteSectionLeftWhole(), 0u);
        EXPECT_TRUE(RunEventsUntil([&] { return !Bar(d)->KeepsPrompt(MessageText(MSG_SECTION_STOPPED)); }, 20000));
    }
}

// The elevation's preparation stopped (here by a stop seam once it has begun, as Escape stops
// it) is said beside the line's text, in either language, until Run draws the edges.
TEST_F(ScreenshotRunProgress, AStoppedPreparationOfTheElevationIsSaid)
{
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        Choose(d, CMD_ELEVATION_VIEW);
        auto* elevation = dynamic_cast<qoElevationCanvas*>(d->GetElevationCanvas());
        ASSERT_NE(elevation, nullptr);
        const int32_t slab = GivenUpSlab();
        ASSERT_TRUE(RunEventsUntilSettled());
        s_elevation = elevation;
        s_foundBefore = elevation->EdgesFound();
        {
            bool (*outer)(uint64_t) = g_workShouldStop;
            g_workShouldStop = [](uint64_t) { return ElevationPreparing(); };
            g_workUsersEscape = true;
            Choose(d, CMD_RUN);
            g_workShouldStop = outer;
            g_workUsersEscape = false;
        }
        s_elevation = nullptr;
        EXPECT_GT(SolidsOwnedBy(slab), 0u);
        EXPECT_GT(elevation->EdgesHeld(), 0u);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_NE(Bar(d)->PromptAsDrawn().Find(MessageText(MSG_EDGES_STOPPED)), wxNOT_FOUND);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "edges_stopped_ar" : "edges_stopped_en").empty());
        Choose(d, CMD_RUN);
        EXPECT_EQ(elevation->EdgesHeld(), 0u);
        EXPECT_TRUE(RunEventsUntil([&] { return !Bar(d)->KeepsPrompt(MessageText(MSG_EDGES_STOPPED)); }, 20000));
    }
}

// A solid no cut can make (its surface crossing itself where the plane meets it) is said beside
// the line's text, in either language, while it stays whole: a later section leaves it counted,
// and once it is gone the next section's count lets the notice go.
TEST_F(ScreenshotRunProgress, ASolidLeftUncutIsSaidWhileItStaysWhole)
{
    for (int language : {2, 1}) {
        g_language = language;
        SCOPED_TRACE(language);
        TestDesk desk;
        qoDesk* d = Shown(desk);
        const wxString notice = MessageText(MSG_SECTION_UNCUT);
        {
            ScriptDocumentHooks saved = g_scriptPorts.document;
            g_scriptPorts.document.recordStep = PostedStepRecord;
            EvaluateScript("(\xD9\x88\xD8\xA7\xD8\xAC\xD9\x87\xD8\xA9 0 0.5 -5 0.5 5)", 1);
            g_scriptPorts.document = saved;
        }
        ASSERT_TRUE(RunEventsUntilSettled());
        DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
        SolidRecord* crossing = CrossingBoxesSolid();
        ASSERT_NE(crossing, nullptr);
        crossing->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(g_document->solids, crossing);
        for (int section = 0; section < 2; section++) {
            MaquetteClipAtElevation();
            d->KeepSectionNotices();
            EXPECT_EQ(MaquetteSectionUncutCount(), 1u);
            EXPECT_TRUE(Bar(d)->KeepsPrompt(notice));
        }
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_NE(Bar(d)->PromptAsDrawn().Find(notice), wxNOT_FOUND);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "section_uncut_ar" : "section_uncut_en").empty());
        ListRemoveNode(g_document->solids, g_document->solids->tail);
        SolidDestroy(&crossing);
        MaquetteClipAtElevation();
        EXPECT_EQ(MaquetteSectionUncutCount(), 0u);
        EXPECT_TRUE(RunEventsUntil([&] { return !Bar(d)->KeepsPrompt(notice); }, 20000));
    }
}

// Run walks the rest of the model first and the given-up elements after it: the gauge goes
// from the walk's end back to the start of the given-up ones, and that is what stands on
// screen while they are built, however soon after the walk it came.
TEST_F(ScreenshotRunProgress, AGaugeThatGoesBackIsOnScreenAtOnce)
{
    TestDesk desk;
    qoDesk* d = Shown(desk);
    qoStatusBar* bar = Bar(d);
    ASSERT_TRUE(RunEventsUntilSettled());
    bar->SetProgress(1);
    SyncToolkitDisplay();
    const wxImage started = CaptureScreen(OnScreen(bar));
    bar->SetProgress(0);
    ASSERT_TRUE(RunEventsUntilSettled());
    bar->SetProgress(99);
    bar->SetProgress(1);
    SyncToolkitDisplay();
    const wxImage back = CaptureScreen(OnScreen(bar));
    EXPECT_EQ(PixelsChanged(started, back), 0) << "the gauge stood at the walk's end";
    bar->SetProgress(0);
    ASSERT_TRUE(RunEventsUntilSettled());
}
