// The plan as a user draws on it: the program started by its own start-up with its four
// panes, the Wall tool chosen in its menu and a room drawn by four real drags on the
// display server, each aimed where the plan showed its corners before the first wall.
// In Arabic, the start's language, and in a new document in English chosen in the Help
// menu; each leaves its picture of the room in the screenshot folder.
#include <cmath>
#include <cstring>
#include <vector>

#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/glcanvas.h>
#include <wx/statusbr.h>

#include "base/list.h"
#include "base/tool_ids.h"
#include "mainwindow/desk.h"
#include "mainwindow/status_bar.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/wall.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"
#include "views/plan_view_state.h"
#include "widgets/prompts.h"

namespace {

// Where the plan shows a model point of the ground: the screen pixel it is drawn on, as
// the plan last drew.
wxPoint OnScreen(wxWindow* plan, double x, double y)
{
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0.0, g_planModelview, g_planProjection, g_planViewport, &wx, &wy, &wz);
    // The plan's rows count up from its bottom one.
    const wxPoint pixel(static_cast<int>(std::floor(wx)), g_planViewport[3] - 1 - static_cast<int>(std::floor(wy)));
    return ToolkitWidgetScreenRect(plan->GetHandle()).GetPosition() + pixel;
}

// Presses the left button at `from`, moves the pointer to `to` with the button held and
// releases it there, each step handled before the next, as a hand draws.
void Drag(wxPoint from, wxPoint to)
{
    wxUIActionSimulator sim;
    for (const wxPoint& at : {from, from + (to - from) / 2, to}) {
        sim.MouseMove(at);
        RunEventsUntilSettled();
        if (at == from) {
            sim.MouseDown();
            RunEventsUntilSettled();
        }
    }
    sim.MouseUp();
    RunEventsUntilSettled();
}

// What decides where the plan draws the model: its view matrix and its window on the
// screen.
struct PlanPlace {
    Matrix4 view;
    wxRect window;
};

PlanPlace PlanPlaceNow(wxWindow* plan)
{
    return {g_document->transforms[0].view, ToolkitWidgetScreenRect(plan->GetHandle())};
}

void ExpectSamePlace(wxWindow* plan, const PlanPlace& before, const std::vector<wxPoint>& aims, const char* when)
{
    const PlanPlace now = PlanPlaceNow(plan);
    EXPECT_EQ(std::memcmp(&now.view, &before.view, sizeof now.view), 0) << "the plan's view moved " << when;
    EXPECT_EQ(now.window, before.window) << "the plan's pane changed size or place " << when;
    const double corners[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(OnScreen(plan, corners[k][0], corners[k][1]), aims[static_cast<size_t>(k)])
            << "corner " << k << " is drawn elsewhere " << when;
}

class RealInputUserPlan : public UserSessionTest {
protected:
    // The main window in `language` with a document of its own: the program started in
    // Arabic for the first, English chosen in the Help menu and a new document for the
    // second. Null when it failed.
    qoDesk* FreshDeskIn(int32_t language)
    {
        if (language == 1) return session_.Start();
        if (!session_.SwitchToEnglishThroughHelpMenu()) return nullptr;
        // The user does not keep the Arabic room.
        const auto ask = g_deskPrompts.ask;
        g_deskPrompts.ask = [](const wxString&, const wxString&, bool, SaveAnswer) { return ANSWER_NO; };
        const bool renewed = session_.ChooseMenuItem(wxID_NEW);
        g_deskPrompts.ask = ask;
        return renewed ? session_.Desk() : nullptr;
    }
};

}  // namespace

// A room of 4 x 3 m drawn corner to corner by four drags with the Wall tool: the scale field
// reads the plan's own scale before and after, the first wall moves neither the plan's view
// nor its pane, every corner stays drawn where it was
// aimed at, and each wall starts where the one before it ends, the last one closing the
// room where the first began, within the reach of the pointer's snap.
TEST_F(RealInputUserPlan, ARoomDrawnByDragsClosesAndThePlanStaysStill)
{
    for (int32_t language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* desk = FreshDeskIn(language);
        ASSERT_NE(desk, nullptr);
        wxWindow* plan = desk->GetFloorCanvas();
        ASSERT_TRUE(plan->IsShownOnScreen());
        ASSERT_EQ(g_document->currentFloor->walls->count, 0u);
        ASSERT_TRUE(session_.ChooseMenuItem(TOOL_WALL));
        ASSERT_EQ(g_document->currentTool, TOOL_WALL);

        const double corners[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        const PlanPlace before = PlanPlaceNow(plan);
        std::vector<wxPoint> aims;
        for (const auto& c : corners) aims.push_back(OnScreen(plan, c[0], c[1]));
        ASSERT_TRUE(before.window.Contains(aims[2])) << "the room lies in the plan";
        // The pointer over the plan: the scale field reads the plan's scale, and goes on
        // reading it through the room.
        const wxString scaleField = ScaleReadout(before.view);
        wxUIActionSimulator().MouseMove(aims[0]);
        RunEventsUntilSettled();
        EXPECT_EQ(desk->GetStatusBar()->GetStatusText(4), scaleField) << "before the first wall";

        Drag(aims[0], aims[1]);
        ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
        ExpectSamePlace(plan, before, aims, "by the first wall");
        for (int k = 1; k < 4; ++k) Drag(aims[static_cast<size_t>(k)], aims[static_cast<size_t>((k + 1) % 4)]);
        ExpectSamePlace(plan, before, aims, "by the room");
        EXPECT_EQ(desk->GetStatusBar()->GetStatusText(4), scaleField) << "after the room";

        // The snap's reach in model units, as the Wall tool's pointer has it.
        double scale[3];
        Mat4GetScale(scale, &g_document->transforms[0].view);
        const double reach = g_document->pickTolerance / scale[0];
        std::vector<WallRecord*> walls;
        for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) walls.push_back(w);
        ASSERT_EQ(walls.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            const Vec4 corner = Vec4Make(corners[k][0], corners[k][1], 0.0);
            EXPECT_LT(Vec4Distance(&walls[k]->start, &corner), reach) << "wall " << k << " starts off its corner";
            const WallRecord* next = walls[(k + 1) % 4];
            EXPECT_LT(Vec4Distance(&walls[k]->end, &next->start), reach)
                << "wall " << k << " ends at (" << walls[k]->end.x << ", " << walls[k]->end.y << "), the next starts at ("
                << next->start.x << ", " << next->start.y << ")";
        }
        EXPECT_NE(session_.Screenshot(language == 1 ? "plan_room_arabic" : "plan_room_english"), "");
    }
}
