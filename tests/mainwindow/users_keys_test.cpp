// The user's keys and pointer while a peer's text of the shared session runs, the main window
// connected to the test relay and on screen, Escape tapped and the pointer moved on the
// display server as a person does: the peer's text runs whole on the user's copy as on every
// other, and the user's events keep their order.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/statusbr.h>

#include "../app/fake_keyboard.h"
#include "../pages/physics/physics_page_support.h"
#include "mainwindow/analysis_pages.h"
#include "pages/physics/composite_section.h"
#include "pages/physics/qoCompositePage.h"
#include "tests/gui_support/screen.h"
#include "tests/mainwindow/collab_client_fixture.h"
#include "widgets/chart_drawing.h"

namespace {

// "(حذف id)": the deletion of element `id`.
std::string DeleteText(int32_t id) { return "(\xD8\xAD\xD8\xB0\xD9\x81 " + std::to_string(id) + ")"; }

// A loop of `n` rounds.
std::string Spin(int n) { return "(state (spin n) (if (= n 0) 0 (spin (- n 1)))) (spin " + std::to_string(n) + ")"; }

// The interpreter's clock runs by the work charged; at its read number `at` of an evaluation
// under way, the user's hand acts.
struct Hand {
    static inline int reads = 0, at = -1, escapeReadsAfter = 0;
    static inline std::function<void()> act;
    static uint64_t Clock()
    {
        if (act && g_scriptAccount && ++reads == at) act();
        return WorkClock();
    }
    // The key as the application reads it, the reads after the hand acted counted.
    static int32_t Keys(int32_t which)
    {
        if (which == 1 && act && reads >= at) ++escapeReadsAfter;
        return KeyboardIsKeyDown(which);
    }
};

// The walls made since element `first` was the next id: each one's id from `first` and its y.
std::vector<std::pair<int32_t, double>> WallsFrom(int32_t first)
{
    std::vector<std::pair<int32_t, double>> walls;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls))
        if (w->id >= first) walls.emplace_back(w->id - first, w->start.y);
    return walls;
}

// Presses keys and moves the pointer through the display server: alone on the display.
class RealInputUsersKeys : public ConnectedDeskTest {
protected:
    void SetUp() override
    {
        ConnectedDeskTest::SetUp();
        ASSERT_TRUE(keyboard.Ready()) << "needs a private X server with the XTest extension (xvfb-run)";
        d->Raise();
        ASSERT_TRUE(RunEventsUntilSettled());
        view = d->GetFloorCanvas()->GetScreenRect();
        // Without a window manager the display server sends the keys to the window under the
        // pointer.
        MoveTo(0.5);
        Hand::act = nullptr;
        g_scriptClock = Hand::Clock;
        g_services.IsKeyDown = Hand::Keys;
    }
    void TearDown() override
    {
        Hand::act = nullptr;
        ConnectedDeskTest::TearDown();
    }

    // The pointer at `across` (0..1) of the view's width, halfway down, the window settled.
    void MoveTo(double across)
    {
        keyboard.MoveTo(At(across).x, At(across).y);
        ASSERT_TRUE(SyncToolkitDisplay());
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    wxPoint At(double across) const
    {
        return wxPoint(view.x + static_cast<int>(across * view.width), view.y + view.height / 2);
    }
    wxString Readout() const { return d->GetStatusBar()->GetStatusText(2); }

    // Sends a peer's text and waits until the window has applied it and whatever came before.
    bool PeerText(const std::string& text, const std::function<bool()>& applied)
    {
        relay.SendToAll(CollabCommandFrame(text.c_str()));
        return RunEventsUntil([&] { return applied() && !ScriptOutsideTextRunning(); }, kBound);
    }

    // The pointer moved quickly to A, B, then C over each view that follows it, with the
    // window idle or, over the plan, the main thread busy with a peer's loop or with the
    // user's own (which reads Escape as it goes): once the window has handled them, the view
    // has been told the moves in their order, C's last (the toolkit may fold moves that
    // waited together into the last of them), and a view with a read-out shows C's. The
    // window with them is saved as `picture`.
    void PointerMovesEndWhereThePointerStops(const char* picture)
    {
        const struct {
            const char* name;
            wxWindow* window;
            bool readout;
            std::vector<const char*> busy;
        } views[] = {
            {"the plan", d->GetFloorCanvas(), true, {"", "a peer's loop", "the user's own loop"}},
            {"the 3D view", d->GetModelCanvas(), true, {""}},
            {"the elevation", d->GetElevationCanvas(), true, {""}},
            {"the planning chart", d->GetAnalysisCanvas()->GetCurrentPage(), false, {""}},
        };
        for (const auto& v : views) {
            SCOPED_TRACE(v.name);
            ASSERT_TRUE(v.window && v.window->IsShownOnScreen()) << "the view is not on screen";
            view = v.window->GetScreenRect();
            wxString atC;
            if (v.readout) {
                MoveTo(0.7);
                atC = Readout();
                MoveTo(0.3);
                ASSERT_NE(Readout(), atC) << "the view shows no read-out of the pointer";
            }
            Listen(v.window);
            std::vector<wxPoint> path;
            for (double across : {0.3, 0.5, 0.7}) path.push_back(At(across) - view.GetPosition());
            const auto moves = [this] {
                for (double across : {0.3, 0.5, 0.7}) keyboard.MoveTo(At(across).x, At(across).y);
                EXPECT_TRUE(SyncToolkitDisplay());
            };
            for (const char* busy : v.busy) {
                SCOPED_TRACE(*busy ? busy : "the window idle");
                MoveTo(0.1);
                told.clear();
                Hand::reads = Hand::escapeReadsAfter = 0;
                Hand::at = 5;
                Hand::act = moves;
                if (!*busy) {
                    moves();
                } else if (busy[0] == 'a') {
                    ASSERT_TRUE(PeerText(Spin(600000), [] { return Hand::reads >= Hand::at; }));
                } else {
                    EvaluateScript(Spin(600000).c_str(), 0);
                    EXPECT_GT(Hand::escapeReadsAfter, 0) << "the user's loop read Escape no more once the pointer moved";
                }
                Hand::act = nullptr;
                ASSERT_TRUE(RunEventsUntilSettled());
                if (*busy) {
                    ASSERT_GE(Hand::reads, Hand::at) << "the loop ended before the pointer moved";
                }
                ExpectToldAlong(path);
                if (v.readout) {
                    EXPECT_EQ(Readout().utf8_string(), atC.utf8_string());
                }
            }
        }
        EXPECT_FALSE(SaveScreenshot(d, picture).empty());
    }

    static std::string Text(const wxPoint& at) { return "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")"; }
    // Has `window` note each move it is told in `told`.
    void Listen(wxWindow* window)
    {
        window->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
            told.push_back(event.GetPosition());
            event.Skip();
        });
    }
    // The moves told came in the order of `path`, each at one of its points (the toolkit may
    // fold moves that waited together into the last of them), and its last point among them.
    void ExpectToldAlong(const std::vector<wxPoint>& path)
    {
        ASSERT_FALSE(told.empty()) << "the view was told none of the moves";
        auto next = path.begin();
        for (const wxPoint& at : told) {
            next = std::find(next, path.end(), at);
            ASSERT_NE(next, path.end()) << "the moves came out of order, or the view was told " << Text(at)
                                        << " where the pointer never went";
            ++next;
        }
        EXPECT_EQ(Text(told.back()), Text(path.back())) << "the view was not told the pointer's last move";
    }

    // The pointer moved quickly to A, B, then C over each physics page, chosen from its menu
    // item: the page is told the moves in their order, C's last, and its read-out (its tip,
    // and the status bar's where the page writes one) is C's. Each page with its read-out is
    // saved as `picture`_ and the page's name.
    void PhysicsPagesShowWhereThePointerStops(const std::string& picture)
    {
        // What the stress page draws and reads: a chain of beams, one selected.
        SelectThreeBeams();
        // A heat flow too long for the composite's title, which then shows whole as its tip.
        struct Kept {
            double inside = g_insideTemp;
            ~Kept() { g_insideTemp = inside; }
        } kept;
        g_insideTemp = 1e40;
        const struct {
            const char* name;
            int command;
            int32_t page;
            bool status;
            double down;  // the height of the moves across a chart, as a part of the page's
        } pages[] = {
            // Low on the chart, where every point of the moves is air below the saturation curve.
            {"psychrometric", CMD_PSYCHROMETER_PAGE, PAGE_PSYCHROMETRIC, true, 0.85},
            {"phase_shift", CMD_PHASE_SHIFT_PAGE, PAGE_PHASE_SHIFT, true, 0.5},
            {"mask", CMD_MASK_PAGE, PAGE_MASK, true, 0.5},
            {"stress", CMD_STRESS_PAGE, PAGE_STRESS, true, 0.5},
            {"composite", CMD_COMPOSITE_PAGE, 2300, false, 0.0},
        };
        for (const auto& p : pages) {
            SCOPED_TRACE(p.name);
            Choose(d, p.command);
            ASSERT_TRUE(RunEventsUntilSettled());
            wxWindow* page = d->GetAnalysisCanvas()->GetPage(p.page);
            // The composite's read-out is its section's, beside the grids.
            if (p.page == 2300) page = static_cast<qoCompositePage*>(page)->GetDetail();
            ASSERT_TRUE(page && page->IsShownOnScreen()) << "the page is not on screen";
            view = page->GetScreenRect();
            // Across the chart halfway down; on the section, up to its title.
            std::vector<wxPoint> path;
            for (double along : {0.1, 0.3, 0.5, 0.7}) {
                const int across = static_cast<int>(along * view.width), up = static_cast<int>((1.0 - along) * view.height);
                path.push_back(p.status ? wxPoint(across, static_cast<int>(p.down * view.height)) : wxPoint(view.width / 2, up));
            }
            if (!p.status) {
                const auto& texts = LastChartTexts(CHART_TEXTS_COMPOSITE).texts;
                const auto title = std::find_if(texts.begin(), texts.end(), [](const ChartText& t) { return t.text != t.full; });
                ASSERT_NE(title, texts.end()) << "no text of the section was shortened";
                const TextRect box = ChartTextBox(*title);
                path.back() = wxPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            }
            const auto moveTo = [this](const wxPoint& at) {
                keyboard.MoveTo(view.x + at.x, view.y + at.y);
                ASSERT_TRUE(SyncToolkitDisplay());
                ASSERT_TRUE(RunEventsUntilSettled());
            };
            moveTo(path.back());
            const wxString tipAtC = page->GetToolTipText(), statusAtC = Readout();
            moveTo(path[1]);
            ASSERT_NE(page->GetToolTipText(), tipAtC) << "the page shows no read-out of the pointer";
            moveTo(path.front());
            path.erase(path.begin());
            Listen(page);
            told.clear();
            for (const wxPoint& at : path) keyboard.MoveTo(view.x + at.x, view.y + at.y);
            ASSERT_TRUE(SyncToolkitDisplay());
            ASSERT_TRUE(RunEventsUntilSettled());
            ExpectToldAlong(path);
            EXPECT_EQ(page->GetToolTipText().utf8_string(), tipAtC.utf8_string());
            if (p.status) {
                EXPECT_EQ(Readout().utf8_string(), statusAtC.utf8_string());
            }
            EXPECT_FALSE(SaveScreenshot(d, picture + "_" + p.name).empty());
        }
    }

    WorkClockInPlace clock;
    FakeKeyboard keyboard;
    // The view the pointer moves over, and each move it was told.
    wxRect view;
    std::vector<wxPoint> told;
};

class RealInputUsersKeysInArabic : public RealInputUsersKeys {
protected:
    int Language() const override { return 1; }
};

}  // namespace

// A peer's loop then a wall, the user tapping Escape at a moment of it: the wall is made on
// the user's copy as on a copy where nobody tapped, the peer's next wall takes the id it takes
// there, and the peer's deletion of the first wall by its id removes the same wall.
TEST_F(RealInputUsersKeys, APeersTextRunsWholeOnTheUsersCopyWhateverTheUserTaps)
{
    const struct {
        const char* when;
        int at;
    } cases[] = {
        {"nobody taps, as on every other copy", -1},
        {"a tap as the text begins", 1},
        {"a tap early in its loop", 30},
        {"a tap late in its loop", 200},
    };
    std::vector<std::pair<int32_t, double>> everyCopy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ConsoleCapture::Lines().clear();
        const int32_t first = static_cast<int32_t>(g_document->elementIds->count);
        Hand::reads = 0;
        Hand::at = c.at;
        Hand::act = [this] {
            keyboard.Press(kEscape, true);
            keyboard.Press(kEscape, false);
            EXPECT_TRUE(SyncToolkitDisplay());
        };
        relay.SendToAll(CollabCommandFrame((Spin(400000) + " " + WallText("0", "-2", "8", "-2")).c_str()));
        relay.SendToAll(CollabCommandFrame(WallText("0", "5", "8", "5").c_str()));
        relay.SendToAll(CollabCommandFrame(DeleteText(first).c_str()));
        ASSERT_TRUE(PeerText(WallText("0", "9", "8", "9"), [&] {
            const auto walls = WallsFrom(first);
            return !walls.empty() && walls.back().second == 9;
        }));
        Hand::act = nullptr;
        if (c.at > 0) {
            EXPECT_GE(Hand::reads, c.at) << "the text ended before the tap";
        }
        EXPECT_FALSE(ConsoleCapture::Said(L"[Note 1024]")) << "the user's tap stopped the peer's text";
        const auto walls = WallsFrom(first);
        if (c.at < 0) {
            everyCopy = walls;
            EXPECT_EQ(walls, (std::vector<std::pair<int32_t, double>>{{1, 5}, {2, 9}}));
        } else {
            EXPECT_EQ(walls, everyCopy) << "the user's copy differs from the others";
        }
        ASSERT_TRUE(RunEventsUntilSettled());
    }
}

TEST_F(RealInputUsersKeys, ThePointersMovesDuringALoopKeepTheirOrder)
{
    PointerMovesEndWhereThePointerStops("pointer_moves_english");
}

TEST_F(RealInputUsersKeysInArabic, ThePointersMovesDuringALoopKeepTheirOrder)
{
    PointerMovesEndWhereThePointerStops("pointer_moves_arabic");
}

TEST_F(RealInputUsersKeys, EveryPhysicsPageReadsWhereThePointerStops)
{
    PhysicsPagesShowWhereThePointerStops("physics_pointer_english");
}

TEST_F(RealInputUsersKeysInArabic, EveryPhysicsPageReadsWhereThePointerStops)
{
    PhysicsPagesShowWhereThePointerStops("physics_pointer_arabic");
}
