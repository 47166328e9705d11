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
#include "base/services.h"
#include "base/tool_ids.h"
#include "mainwindow/desk.h"
#include "mainwindow/status_bar.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/wall.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"
#include "tests/support/room_walls.h"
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

// Moves the pointer to `from` and presses the left button there at once, moves it to `to`
// in steps with the button held and releases it there: the events come one after the other
// through the display server, as a quick hand (or xdotool) sends them, and are handled
// afterwards.
void Drag(wxPoint from, wxPoint to)
{
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    sim.MouseDown();
    for (int k = 1; k <= 4; ++k) sim.MouseMove(from + (to - from) * k / 4);
    sim.MouseUp();
    RunEventsUntilSettled();
}

// The plan's coordinates read-out (the status bar's third field).
wxString Readout(qoDesk* desk) { return desk->GetStatusBar()->GetStatusText(2); }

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

// A room of 4 x 3 m drawn corner to corner by four drags with the Wall tool, the grid snap
// on: the scale field reads the plan's own scale before and after, the first wall moves
// neither the plan's view nor its pane, every corner stays drawn where it was aimed at.
// Each wall after the first is pressed where the one before was released, the read-out
// still showing that wall's end: it starts on the point the read-out says, the previous
// wall's end, and the last one closes the room where the first began; every corner is
// joined.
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

        // The grid snap is on, as a new document has it.
        ASSERT_NE(g_document->snapStep.x, 0.0);
        ASSERT_NE(g_document->snapStep.y, 0.0);
        const double corners[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        const PlanPlace before = PlanPlaceNow(plan);
        std::vector<wxPoint> aims;
        for (const auto& c : corners) aims.push_back(OnScreen(plan, c[0], c[1]));
        ASSERT_TRUE(before.window.Contains(aims[2])) << "the room lies in the plan";
        // The pointer over the plan (at the room's far corner: the first drag moves it to
        // the first corner and presses there at once): the scale field reads the plan's
        // scale, and goes on reading it through the room.
        const wxString scaleField = ScaleReadout(before.view);
        wxUIActionSimulator().MouseMove(aims[2]);
        RunEventsUntilSettled();
        EXPECT_EQ(desk->GetStatusBar()->GetStatusText(4), scaleField) << "before the first wall";

        // What the read-out said before each wall's press.
        std::vector<wxString> saidBefore(4);
        Drag(aims[0], aims[1]);
        ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
        ExpectSamePlace(plan, before, aims, "by the first wall");
        for (size_t k = 1; k < 4; ++k) {
            saidBefore[k] = Readout(desk);
            EXPECT_EQ(saidBefore[k].utf8_string(), CoordinatesReadout(corners[k][0], corners[k][1], 0.0).utf8_string())
                << "before wall " << k;
            Drag(aims[k], aims[(k + 1) % 4]);
        }
        ExpectSamePlace(plan, before, aims, "by the room");
        EXPECT_EQ(desk->GetStatusBar()->GetStatusText(4), scaleField) << "after the room";

        EXPECT_TRUE(WallsCloseARoom(4, corners));
        for (size_t k = 1; k < 4; ++k) {
            const WallRecord* w = ListItemAs<WallRecord>(g_document->currentFloor->walls, static_cast<uint32_t>(k));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(CoordinatesReadout(w->start.x, w->start.y, w->start.z).utf8_string(), saidBefore[k].utf8_string())
                << "wall " << k << " starts elsewhere than the read-out said";
        }
        EXPECT_NE(session_.Screenshot(language == 1 ? "plan_room_arabic" : "plan_room_english"), "");
    }
}

namespace {

// The window pixel (in the plan's own coordinates) nearest the model point (x, y), and the
// model point the plan reads at a pixel, as its pointer handler converts it.
wxPoint InPlan(double x, double y)
{
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0.0, g_planModelview, g_planProjection, g_planViewport, &wx, &wy, &wz);
    return wxPoint(static_cast<int>(std::floor(wx)), g_planViewport[3] - 1 - static_cast<int>(std::floor(wy)));
}
Vec4 ReadAt(wxPoint pixel)
{
    double x = 0, y = 0, z = 0;
    gluUnProject(pixel.x, g_planViewport[3] - pixel.y, 0.0, g_planModelview, g_planProjection, g_planViewport, &x, &y,
                 &z);
    return Vec4Make(x, y, 0);
}

// Whether every corner of the room is a mitre: the two walls' outline corners at it are the
// same two points (a wall's start corners are its first and fourth, its end corners its
// second and third).
testing::AssertionResult CornersMitred()
{
    std::vector<const WallRecord*> walls;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) walls.push_back(w);
    for (size_t k = 0; k < walls.size(); ++k) {
        const WallRecord* w = walls[k];
        const WallRecord* next = walls[(k + 1) % walls.size()];
        const Vec4 ends[2] = {w->corners[1], w->corners[2]}, starts[2] = {next->corners[0], next->corners[3]};
        const bool same = (Vec4Compare(&ends[0], &starts[0]) == 0 && Vec4Compare(&ends[1], &starts[1]) == 0) ||
                          (Vec4Compare(&ends[0], &starts[1]) == 0 && Vec4Compare(&ends[1], &starts[0]) == 0);
        if (!same)
            return testing::AssertionFailure() << "wall " << k << " ends at (" << ends[0].x << ", " << ends[0].y
                                               << ") and (" << ends[1].x << ", " << ends[1].y << "), the next starts at ("
                                               << starts[0].x << ", " << starts[0].y << ") and (" << starts[1].x << ", "
                                               << starts[1].y << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace

// A room drawn as a hand draws it with the grid snap on at the plan's first zoom, corners
// (1, 0), (7, 0), (7, 5), (1, 5): each drag is released where the read-out says the corner,
// at a pixel inside the wall's faces short of its end and out of the snap's reach of its axis
// and end, and the next is pressed there. The read-out still says the corner after the
// release, every wall starts on it, and every corner is joined in a mitre. Then a click of the
// Selection tool a few centimetres from a corner along a wall where a door starts picks the
// door, and the Deletion command deletes the door alone.
TEST_F(RealInputUserPlan, ARoomDrawnByHandOnTheGridJoinsAtEveryCorner)
{
    for (int32_t language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        qoDesk* desk = FreshDeskIn(language);
        ASSERT_NE(desk, nullptr);
        wxWindow* plan = desk->GetFloorCanvas();
        ASSERT_TRUE(plan->IsShownOnScreen());
        ASSERT_EQ(g_document->currentFloor->walls->count, 0u);
        ASSERT_TRUE(session_.ChooseMenuItem(TOOL_WALL));
        ASSERT_NE(g_document->snapStep.x, 0.0);
        ASSERT_NE(g_document->snapStep.y, 0.0);

        const double corners[4][2] = {{1, 0}, {7, 0}, {7, 5}, {1, 5}};
        // Each corner aimed at 0.09 back along the wall that ends there and 0.2 across it,
        // between its faces (0.25 m on its left), in the corner's cell of the 0.5 m grid.
        std::vector<wxPoint> aims;
        for (int k = 0; k < 4; ++k) {
            const int before = (k + 3) % 4;
            double ux = corners[k][0] - corners[before][0], uy = corners[k][1] - corners[before][1];
            const double length = std::hypot(ux, uy);
            ux /= length;
            uy /= length;
            aims.push_back(plan->ClientToScreen(
                InPlan(corners[k][0] - 0.09 * ux - 0.2 * uy, corners[k][1] - 0.09 * uy + 0.2 * ux)));
        }
        const wxRect window = ToolkitWidgetScreenRect(plan->GetHandle());
        for (const wxPoint& aim : aims) ASSERT_TRUE(window.Contains(aim)) << "the room lies in the plan";

        wxUIActionSimulator().MouseMove(aims[0]);
        RunEventsUntilSettled();
        EXPECT_EQ(Readout(desk).utf8_string(), CoordinatesReadout(1, 0, 0).utf8_string()) << "before the first wall";
        std::vector<wxString> saidBefore(4);
        for (size_t k = 0; k < 4; ++k) {
            if (k > 0) {
                saidBefore[k] = Readout(desk);
                EXPECT_EQ(saidBefore[k].utf8_string(),
                          CoordinatesReadout(corners[k][0], corners[k][1], 0.0).utf8_string())
                    << "after the release of wall " << k - 1;
            }
            Drag(aims[k], aims[(k + 1) % 4]);
            ASSERT_EQ(g_document->currentFloor->walls->count, k + 1);
        }
        EXPECT_TRUE(WallsCloseARoom(4, corners));
        EXPECT_TRUE(CornersMitred());
        EXPECT_NE(session_.Screenshot(language == 1 ? "plan_room_by_hand_arabic" : "plan_room_by_hand_english"), "");

        // A door from the first wall's start; the pixel to click reads a point on that wall's
        // axis within the snap's reach of the corner, nearer that axis than the last wall's.
        WallRecord* first = ListItemAs<WallRecord>(g_document->currentFloor->walls, 0);
        ASSERT_NE(first, nullptr);
        OpeningRecord* door = OpeningCopy(g_document->openingTemplate);
        ASSERT_NE(door, nullptr);
        door->wall = first;
        door->startOffset = 0.0;
        door->endOffset = 0.9;
        OpeningLink(door);
        UpdateViews(1, 2);
        RunEventsUntilSettled();
        const double* m = g_document->transforms[0].view.m;
        const double reach = g_document->pickTolerance / std::hypot(m[0], m[1], m[2]);
        const wxPoint near = InPlan(1.05, 0.0);
        wxPoint click(-1, -1);
        for (int dy = -2; dy <= 2 && click.x < 0; ++dy) {
            for (int dx = -3; dx <= 3 && click.x < 0; ++dx) {
                const wxPoint pixel = near + wxPoint(dx, dy);
                const Vec4 p = ReadAt(pixel);
                if (p.x > 1.0 && std::hypot(p.x - 1.0, p.y) < 0.8 * reach && std::fabs(p.y) < 0.5 * (p.x - 1.0))
                    click = pixel;
            }
        }
        ASSERT_GE(click.x, 0) << "no pixel by the corner reads a point on the first wall's axis";
        ASSERT_TRUE(session_.ChooseMenuItem(TOOL_SELECTION));
        session_.Click(plan, click);
        EXPECT_EQ(g_document->pointed, door) << "the click picks the door";
        ASSERT_TRUE(session_.ChooseMenuItem(TOOL_DELETION));
        EXPECT_EQ(first->openings->count, 0u) << "the door is deleted";
        EXPECT_EQ(g_document->currentFloor->walls->count, 4u) << "the walls stay";
    }
}
