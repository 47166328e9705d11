// Escape during a run of the user's procedures that a peer's text set off, the main window
// connected to the test relay: a stopped run leaves the user's solids as they were, and an
// Escape that closes a menu stops nothing.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include "../app/fake_keyboard.h"
#include "app/forwarders.h"
#include "app/view_refresh.h"
#include "desk_commands_support.h"
#include "tests/mainwindow/collab_client_fixture.h"
#include "model/io/collab_frames.h"
#include "model/settings.h"
#include "script/script_account.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/support/collab_relay.h"
#include "tests/support/shared_session_texts.h"
#include "tests/support/source_clock.h"
#include "tests/support/work_clock.h"
#include "tools/interface_seams.h"
#include "tools/posted_steps.h"
#include "widgets/ports.h"

namespace {

// "(كرة r 8)": a sphere of radius r.
std::string Sphere(const std::string& radius) { return "(\xD9\x83\xD8\xB1\xD8\xA9 " + radius + " 8)"; }
// "(قبل runs)": the user's count of runs.
const std::string kRuns = "(\xD9\x82\xD8\xA8\xD9\x84 runs)";

// Work the user's procedures take long enough for Escape to be read in the middle: it is
// read once early in a run, then again after a few million units of work.
const char kSpin[] = "(state (spin n) (if (< n 40000) (spin (+ n 1)) n))";
std::string Slowly()
{
    std::string spins;
    for (int k = 0; k < 20; ++k) spins += "(spin 0)";
    return spins;
}

// The user's model procedure: two spheres, a while of work, a third sphere; their radii
// grow with each run, so that solids of two runs differ.
std::string SlowSpheres()
{
    const std::string body = Sphere(kRuns) + Sphere("(+ " + kRuns + " 1)") + Slowly() + Sphere("(+ " + kRuns + " 2)");
    return CountingModel(body.c_str());
}

// The boxes of the user's model-procedure solids, in their order.
std::vector<std::vector<double>> ModelBoxes()
{
    std::vector<std::vector<double>> boxes;
    for (const SolidRecord* s : SolidsOf(SOLID_ORIGIN_PROCEDURE))
        boxes.push_back({s->box.min.x, s->box.min.y, s->box.min.z, s->box.max.x, s->box.max.y, s->box.max.z,
                         double(s->vertices->count), double(s->faces->count)});
    return boxes;
}

// The document's whole list of solids, in its order (the order the views draw, the
// translucent are sorted and the file is written in): each solid's origin and box. A wall's
// solid may be made again by the builder, at another address, in its place.
std::vector<std::vector<double>> AllSolids()
{
    std::vector<std::vector<double>> all;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        all.push_back({double(s->originFlags), s->box.min.x, s->box.min.y, s->box.min.z, s->box.max.x, s->box.max.y,
                       s->box.max.z});
    return all;
}

// The main window connected to the relay, the interpreter's clock running by the work charged.
class CollabEscapeTest : public ConnectedDeskTest {
protected:
    void SetUp() override
    {
        ConnectedDeskTest::SetUp();
        EvaluateScript(kSpin, 0);
    }
    void TearDown() override
    {
        g_services.IsKeyDown = KeyboardIsKeyDown;
        ConnectedDeskTest::TearDown();
    }

    // Sends a peer's text and waits until the window has applied it and run what it asked
    // for after it, as the user's.
    void Peer(const std::string& text, double runsAfter)
    {
        relay.SendToAll(CollabCommandFrame(text.c_str()));
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                return UserCounter("runs") == runsAfter && !RefreshRequestsPosted() && RefreshRequestsWaiting() == 0;
            },
            kBound));
    }

    WorkClockInPlace clock;
};

// Escape as the user presses it once the user's procedure has been working a while.
bool s_escapeHeld = false;
int32_t EscapeWhenHeld(int32_t which)
{
    if (which != 1 || !s_escapeHeld || ScriptOutsideTextRunning()) return 0;
    return g_scriptAccount && g_scriptAccount->work > 100000 ? 1 : 0;
}

}  // namespace

// Escape stops the user's model procedure, and then the user's element procedures, while
// peers' texts have set them off: each time the user's solids are those of before the run,
// in number and shape, with nothing of the stopped run among them, and back in their places
// in the document's list.
TEST_F(CollabEscapeTest, AStoppedRunOfAPeersLeavesTheUsersSolidsAsTheyWere)
{
    ASSERT_NE(g_document->currentGroup, nullptr);
    EvaluateScript(SlowSpheres().c_str(), 0);
    // The user's trees: three symbols built by a procedure that works a while.
    EvaluateScript(("(state (tree) " + Slowly() + Sphere("0.5") + ")").c_str(), 0);
    ReturnedText(WallText("0", "-5", "10", "-5"));
    for (int k = 0; k < 3; ++k)
        ReturnedText(("(\xD8\xB1\xD9\x85\xD8\xB2 0 0 1 0 " + std::to_string(3 * k) + " 4)"));
    SymbolsBuiltBy("tree");
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    ASSERT_EQ(UserCounter("runs"), 1.0);
    const std::vector<std::vector<double>> spheres = ModelBoxes();
    ASSERT_EQ(spheres.size(), 3u);
    const std::vector<SolidRecord*> mine = SolidsOf(SOLID_ORIGIN_PROCEDURE);
    const std::vector<SolidRecord*> trees = SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE);
    ASSERT_EQ(trees.size(), 3u);
    const size_t walls = SolidsOf(SOLID_ORIGIN_MAQUETTE).size();
    ASSERT_GE(walls, 1u);
    const std::vector<std::vector<double>> order = AllSolids();

    g_services.IsKeyDown = EscapeWhenHeld;
    s_escapeHeld = true;
    Peer(kRefreshText, 2.0);
    s_escapeHeld = false;
    EXPECT_TRUE(ConsoleCapture::Said(L"[Note 1024]")) << "Escape did not stop the run";
    EXPECT_EQ(ModelBoxes(), spheres) << "the stopped run left the user's model half built";
    EXPECT_EQ(SolidsOf(SOLID_ORIGIN_PROCEDURE), mine) << "the user's own solids were not put back";
    EXPECT_EQ(SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE), trees);
    EXPECT_EQ(AllSolids(), order) << "the user's solids came back out of their places in the list";

    // The user's own refresh starts the procedures again, whole.
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    ASSERT_EQ(UserCounter("runs"), 3.0);
    const std::vector<std::vector<double>> grown = ModelBoxes();
    ASSERT_EQ(grown.size(), 3u);
    ASSERT_NE(grown, spheres);
    const std::vector<SolidRecord*> remade = SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE);
    ASSERT_EQ(remade.size(), 3u);
    const std::vector<std::vector<double>> remadeOrder = AllSolids();

    // A peer deletes a symbol: the trees are made again after its text, and Escape stops
    // that run too.
    ConsoleCapture::Lines().clear();
    const int32_t gone = ListItemAs<SymbolRecord>(g_document->currentFloor->symbols, 0)->id;
    s_escapeHeld = true;
    relay.SendToAll(CollabCommandFrame(("(\xD8\xAD\xD8\xB0\xD9\x81 " + std::to_string(gone) + ")").c_str()));
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return g_document->currentFloor->symbols->count == 2 && !RefreshRequestsPosted() &&
                   RefreshRequestsWaiting() == 0;
        },
        kBound));
    s_escapeHeld = false;
    EXPECT_TRUE(ConsoleCapture::Said(L"[Note 1024]")) << "Escape did not stop the run";
    EXPECT_EQ(SolidsOf(SOLID_ORIGIN_ELEMENT_PROCEDURE), remade) << "the stopped run left the user's trees half built";
    EXPECT_EQ(SolidsOf(SOLID_ORIGIN_MAQUETTE).size(), walls);
    EXPECT_EQ(ModelBoxes(), grown);
    EXPECT_EQ(AllSolids(), remadeOrder) << "the user's trees came back out of their places in the list";
}

namespace {
// Presses real keys and clicks through the display server: alone on the display.
class RealInputCollabEscape : public CollabEscapeTest {
protected:
    int Language() const override { return 1; }
};

// Presses Escape on the display server once the user's procedure has been working a while,
// then reads the key as the application does.
FakeKeyboard* s_keyboard = nullptr;
bool s_pressed = false;
int32_t PressEscapeWhileWorking(int32_t which)
{
    if (which == 1 && !s_pressed && !ScriptOutsideTextRunning() && g_scriptAccount && g_scriptAccount->work > 100000) {
        s_keyboard->Press(kEscape, true);
        s_pressed = true;
    }
    return KeyboardIsKeyDown(which);
}
}  // namespace

// The user has opened the File menu when a peer's refresh runs the user's model procedure,
// and presses Escape to close the menu: the menu closes, the procedure runs whole, and the
// press, held on after the menu went, stops nothing; the next press does.
TEST_F(RealInputCollabEscape, AnEscapeThatClosesAMenuStopsNoProcedure)
{
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
    EvaluateScript(SlowSpheres().c_str(), 0);
    UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
    ASSERT_EQ(UserCounter("runs"), 1.0);
    const std::vector<std::vector<double>> first = ModelBoxes();

    // The File menu, opened by a click on its title at the bar's reading start.
    d->Move(0, 0);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxMenuBar* bar = d->GetMenuBar();
    wxMenu* opened = nullptr;
    bool closed = false;
    d->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        opened = event.GetMenu();
        event.Skip();
    });
    d->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        closed = closed || event.GetMenu() == bar->GetMenu(0);
        event.Skip();
    });
    wxUIActionSimulator sim;
    const int x = d->GetSize().x - 15, y = bar->GetScreenRect().GetTop() + bar->GetSize().y / 2;
    // The display server may swallow the first click on a window it has just mapped.
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        d->Raise();
        sim.MouseMove(x, y);
        sim.MouseClick();
        RunEventsUntilSettled();
    }
    ASSERT_EQ(opened, bar->GetMenu(0));
    ASSERT_FALSE(closed);

    s_keyboard = &keyboard;
    s_pressed = false;
    g_services.IsKeyDown = PressEscapeWhileWorking;
    Peer(kRefreshText, 2.0);
    g_services.IsKeyDown = KeyboardIsKeyDown;
    ASSERT_TRUE(s_pressed) << "Escape was never pressed during the run";
    ASSERT_TRUE(RunEventsUntil([&] { return closed; }, kBound)) << "the press did not close the menu";
    EXPECT_FALSE(ConsoleCapture::Said(L"[Note 1024]")) << "the Escape that closed the menu stopped the user's procedure";
    const std::vector<std::vector<double>> spheres = ModelBoxes();
    ASSERT_EQ(spheres.size(), 3u) << "the user's model is half built";
    EXPECT_NE(spheres, first) << "the run left the first run's spheres";
    EXPECT_LT(spheres[1][3], spheres[2][3]);

    // Still held after the menu went: the menu's press.
    EXPECT_EQ(IsKeyDown(1), 0);
    keyboard.Press(kEscape, false);
    EXPECT_EQ(IsKeyDown(1), 0);
    // A new press, no menu open: the user's.
    keyboard.Press(kEscape, true);
    EXPECT_EQ(IsKeyDown(1), 1);
    keyboard.Press(kEscape, false);
    RunEventsUntilSettled();
}
