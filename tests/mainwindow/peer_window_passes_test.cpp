// A peer's text calls the window at each of its steps (its gauge, its variables, its prompts,
// the browser's branches) without returning to the loop: the window keeps what was asked and
// does it once the loop comes round, for the state then, never inside the text's step.
#include "collab_client_fixture.h"

#include <utility>
#include <vector>

#include <wx/gauge.h>

#include "base/window_ports.h"
#include "model/selection.h"
#include "script_windows/qoVariationPage.h"

namespace {

// "(state (g k) (if (< k N) (g (+ k 1 (* 0 CALL))) k)) (g 1)": CALL at each of N - 1 steps.
std::string PeerLoop(int steps, const std::string& call)
{
    return "(state (g k) (if (< k " + std::to_string(steps) + ") (g (+ k 1 (* 0 " + call + "))) k)) (g 1)";
}
// "(تقدم (% k 101))" in an if, as a number: the gauge going back every 101 steps.
const std::string kGauge = "(if (\xD8\xAA\xD9\x82\xD8\xAF\xD9\x85 (% k 101)) 0 0)";
// "(بدول 1 k)": variable 1 set to k.
const std::string kWriteVariable = "(\xD8\xA8\xD8\xAF\xD9\x88\xD9\x84 1 k)";

// The ports the window answered while it lives, each with whether a text from outside ran then.
struct AnswersSeen {
    static std::vector<std::pair<WindowPort, bool>>& List()
    {
        static std::vector<std::pair<WindowPort, bool>> list;
        return list;
    }
    AnswersSeen()
    {
        List().clear();
        g_windowPortAnswered = [](WindowPort port) { List().emplace_back(port, ScriptOutsideTextRunning() != 0); };
    }
    ~AnswersSeen() { g_windowPortAnswered = nullptr; }
    static int Count(WindowPort port, bool duringText)
    {
        int n = 0;
        for (const auto& [p, during] : List()) n += p == port && during == duringText ? 1 : 0;
        return n;
    }
    AnswersSeen(const AnswersSeen&) = delete;
    AnswersSeen& operator=(const AnswersSeen&) = delete;
};

class PeerWindowPassesTest : public CollabClientTest {
protected:
    // What the window showed when a peer's step recorded its wall: the gauge's value and
    // variable 1's entry on the variables page.
    struct Seen {
        int gauge = -1;
        wxString variable;
    };
    static Seen& AtTheWall()
    {
        static Seen seen;
        return seen;
    }
    static qoDesk*& Desk()
    {
        static qoDesk* d = nullptr;
        return d;
    }
    static wxString VariableShown(qoDesk* d)
    {
        qoVariationPage* page = d->GetVariationPage();
        return page && page->GetRowCount() > 0 ? page->GetEntry(0)->GetValue() : wxString();
    }
    // The wall's step looks at the window before it is recorded as ever.
    static int32_t LookThenRecord(int32_t type, List* objects, List* values)
    {
        AtTheWall() = {Desk()->GetProgressGauge()->GetValue(), VariableShown(Desk())};
        return PostedStepRecord(type, objects, values);
    }
};

// Inside the step the window still shows what it showed before the text; once the loop
// comes round it shows the text's last values. Before, the gauge was painted and the
// variables page's rows made again inside each step.
TEST_F(PeerWindowPassesTest, APeersStepLeavesTheGaugeAndThePageForTheLoop)
{
    OwnSession session;
    ConnectAsAlice(session);
    qoDesk* d = Desk() = session.d;
    // The variables page as the user sees it after a variable's write.
    ASSERT_TRUE(PeerText(session.relay, session.link, "(\xD8\xA8\xD8\xAF\xD9\x88\xD9\x84 1 3)"));
    ASSERT_TRUE(RunEventsUntil([&] { return VariableShown(d) == "3.00"; }, kBound)) << VariableShown(d);
    const ScriptDocumentHooks hooks = g_scriptPorts.document;
    g_scriptPorts.document.recordStep = LookThenRecord;
    // "(تقدم 40) (بدول 1 7)", then a wall.
    ASSERT_TRUE(PeerText(session.relay, session.link,
                         "(\xD8\xAA\xD9\x82\xD8\xAF\xD9\x85 40) (\xD8\xA8\xD8\xAF\xD9\x88\xD9\x84 1 7) " +
                             WallText("0", "0", "1", "0")));
    g_scriptPorts.document = hooks;
    EXPECT_EQ(AtTheWall().gauge, 0) << "the gauge was set inside the step";
    EXPECT_EQ(AtTheWall().variable, "3.00") << "the page was made again inside the step";
    ASSERT_TRUE(RunEventsUntil([&] { return VariableShown(d) == "7.00"; }, kBound)) << VariableShown(d);
    EXPECT_EQ(g_variables[0], 7.0);
    // The text's end takes its gauge down.
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 0);
    EXPECT_EQ(dynamic_cast<qoStatusBar*>(d->GetStatusBar())->GetProgress(), 0);
}

// Whatever a peer's text asks of the window at its steps (the gauge, variables, walls and
// their prompts, floors in the browser, undo and redo), no port the ports' table marks for
// the loop's pass is answered while the text runs; each is answered after, a few times at
// most however many steps asked for it.
TEST_F(PeerWindowPassesTest, NoPortMarkedForThePassIsAnsweredInAPeersStep)
{
    OwnSession session;
    ConnectAsAlice(session);
    AnswersSeen seen;
    // "(طابق 0 3 1 1)": a floor, listed in the browser; "(إلغاء)" and "(إعادة)": undo, redo.
    const std::string floor = "(\xD8\xB7\xD8\xA7\xD8\xA8\xD9\x82 0 3 1 1)";
    const std::string undoRedo = "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1) (\xD8\xA5\xD8\xB9\xD8\xA7\xD8\xAF\xD8\xA9)";
    const std::string text = PeerLoop(500, kGauge) + " " + PeerLoop(300, kWriteVariable) + " " +
                             WallText("0", "0", "1", "0") + " " + floor + " " + undoRedo + " " + WallText("0", "2", "1", "2");
    ASSERT_TRUE(PeerText(session.relay, session.link, text));
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return seen.Count(WINDOW_PORT_SHOW_PROGRESS, false) > 0 &&
                   seen.Count(WINDOW_PORT_UPDATE_PARAMETER_PAGE, false) > 0 &&
                   seen.Count(WINDOW_PORT_SHOW_PROMPT, false) > 0 &&
                   seen.Count(WINDOW_PORT_REFRESH_BROWSER_BRANCHES, false) > 0;
        },
        kBound))
        << "the window never followed the text";
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(g_variables[0], 299.0);
    for (const WindowPortRow& row : kWindowPorts) {
        if (row.whileOutside != PORT_AT_LOOP_PASS) continue;
        EXPECT_EQ(seen.Count(row.port, true), 0) << row.name << " answered inside a peer's step";
        EXPECT_LE(seen.Count(row.port, false), 3) << row.name << " answered for each step";
    }
    EXPECT_EQ(VariableShown(session.d), "299.00");
}

// The reproducer's 2,000 writes of variable 1 (70 bytes) end where their units say, with
// variable 1 at 1999 as on a copy without a window; the page follows once, for the last.
// Its gauge loop, a wall every 20,000 steps, makes every wall a copy without a window makes.
TEST_F(PeerWindowPassesTest, APeersLoopsEndWhereTheirUnitsSayThePageAndGaugeFollowing)
{
    OwnSession session;
    ConnectAsAlice(session);
    AnswersSeen seen;
    ASSERT_TRUE(PeerText(session.relay, session.link, PeerLoop(2000, kWriteVariable)));
    ASSERT_TRUE(RunEventsUntil([&] { return VariableShown(session.d) == "1999.00"; }, kBound)) << VariableShown(session.d);
    EXPECT_EQ(g_variables[0], 1999.0);
    EXPECT_EQ(seen.Count(WINDOW_PORT_UPDATE_PARAMETER_PAGE, true), 0);
    EXPECT_LE(seen.Count(WINDOW_PORT_UPDATE_PARAMETER_PAGE, false), 2);

    const uint32_t walls = g_document->currentFloor->walls->count;
    // A wall at each k that is a multiple of 20,000, k from 1 to 99,999: four walls.
    const std::string wallEvery = "(if (= (% k 20000) 0) (if " + WallText("0", "(/ k 10000)", "1", "(/ k 10000)") + " 0 0) 0)";
    ASSERT_TRUE(PeerText(session.relay, session.link, PeerLoop(100000, "(+ " + kGauge + " " + wallEvery + ")")));
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(g_document->currentFloor->walls->count, walls + 4);
    EXPECT_EQ(seen.Count(WINDOW_PORT_SHOW_PROGRESS, true), 0);
    EXPECT_EQ(session.d->GetProgressGauge()->GetValue(), 0);
}

}  // namespace
