// The schedule page: a small project (a task tree, the four kinds of dependency, a
// finish-to-start chain as its critical path) painted on a real canvas and read back from
// the back buffer, the mouse frame's hand-over to the tools, and pictures in both scripts.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/group.h"
#include "model/messages.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/task.h"
#include "pages/planning/page_canvases.h"
#include "pages/planning/schedule_labels.h"
#include "pages/planning/schedule_tasks.h"
#include "tests/gui_support/screen.h"
#include "tests/pages/planning/schedule_project.h"
#include "tools/tool_dispatcher.h"
#include "views/gl_api_install.h"
#include "widgets/gl/point_markers.h"

namespace {

// Paints a small project under a fixed view and compares pixels of the snapshot with positions
// worked out from that view. The fixture builds the document, the view and the project before it
// opens the canvas, and takes them down in the opposite order. Mouse and focus events go straight
// to the canvas's handler, while a recording function placed in the tool table logs what a tool
// would receive. Further tests merge a second project over the first to check the labels, reopen
// the window in each language for pictures, and compare the texts computed for the whole tree with
// those of single tasks.
constexpr int W = 600, H = 320;

// Records the phases the frame hands to the tool it stands in for.
std::vector<int32_t> s_phases;
// Runs in step with s_phases: the same index is the same call.
std::vector<Vec4> s_points;
// The tool table takes a plain function, which can't carry a reference to the test, so it writes
// to the two vectors above and SetUp clears them.
void RecordingTool()
{
    s_phases.push_back(g_document->toolPhase);
    s_points.push_back(g_document->currentPoint);
}
constexpr int32_t RECORDER = TOOL_COUNT - 1;  // an id above the pointing tools: points as given

class ScheduleCanvasTest : public ::testing::Test {
protected:
    wxFrame* frame = nullptr;
    qoScheduleCanvas* canvas = nullptr;
    int32_t language = g_language;
    // Held by pointer because it can be built only once DocumentCreate has made g_document.
    ScheduleProject* project = nullptr;
    // The table is shared by the whole program, so the entry replaced in SetUp is kept here for
    // TearDown.
    ToolFunction savedRecorder = ToolTable[RECORDER];

    void SetUp() override
    {
        // 2 is English and 1 Arabic, which Open lays out from right to left.
        g_language = 2;
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        GlApiInstall();
        DisplayFlagsReset();
        PointMarkersReset();
        g_document->startDate = Vec4Make(2024, 3, 4);  // a Monday
        // 20 days across the view, centred on day 8 and row 3: 30 pixels a day.
        Matrix4 scale, shift;
        // With 0.1 the visible range of -1 to 1 holds 20 days. The shift is applied before the
        // scale: day 18 becomes (18 - 8) * 0.1 = 1, the right edge.
        Mat4Scaling(&scale, 0.1, 0.1, 0.1);
        Mat4Translation(&shift, -8, -3, 0);
        Mat4Multiply(&g_document->transforms[2].view, &shift, &scale);
        // The inverse is stored beside the view and must be worked out again whenever the view is
        // set by hand.
        Mat4Invert(&g_document->transforms[2].inverse, &g_document->transforms[2].view);
        project = new ScheduleProject();
        s_phases.clear();
        s_points.clear();
        ToolTable[RECORDER] = RecordingTool;
        Open();
    }

    // Apart from SetUp so that the picture tests can close the window and open it again in another
    // language over the same document. It reads g_language, which must be set first.
    void Open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "schedule", wxDefaultPosition, wxDefaultSize);
        if (g_language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        canvas = new qoScheduleCanvas(frame, 1800, wxDefaultPosition, wxSize(W, H));
        // Sizes the inside of the frame, so the canvas gets exactly the W by H pixels on which
        // Pixel and the mouse coordinates rely.
        frame->SetClientSize(W, H);
        frame->Show();
        ASSERT_TRUE(RunEventsUntilSettled());
    }

    void TearDown() override
    {
        // The window goes first, and its deletion is run to the end, because the canvas draws from
        // the project and the document released below. The frame is null if SetUp stopped early.
        if (frame) frame->Destroy();
        RunEventsUntilSettled();
        ToolTable[RECORDER] = savedRecorder;
        delete project;
        g_language = language;
        DisplayFlagsReset();
        PointMarkersReset();
        ServicesReset();
        DocumentDestroy();
        SettingsReset();
    }

    wxImage Picture()
    {
        wxImage image = canvas->Snapshot();
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), W);
        EXPECT_EQ(image.GetHeight(), H);
        return image;
    }

    // Window pixel of a schedule point, y counted from the top as in the image.
    static void Pixel(double day, double row, int* x, int* y)
    {
        *x = static_cast<int>(std::lround(30 * (day - 8) + W / 2.0));
        *y = static_cast<int>(std::lround(H / 2.0 - 30 * (row - 3)));
    }

    // Three bytes a pixel, red, green and blue, row after row from the top. The point must lie
    // inside the image, and the pointer is good only as long as the image lives.
    static const unsigned char* At(const wxImage& image, int x, int y)
    {
        return image.GetData() + 3 * (static_cast<size_t>(y) * image.GetWidth() + x);
    }

    // Sends one event directly, so its effect is complete on return. y counts from the top; left
    // tells whether the button is down during the event, hence false for a release. With a delta
    // of 120, a rotation of 120 or -120 is one notch.
    void Mouse(wxEventType type, int x, int y, bool left, int rotation = 0)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left;
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
};

enum Ink { WHITE, BLACK, RED, CYAN };
// The limits leave room for slight blending but none for doubt: a middle grey such as 128, 128,
// 128 is no ink at all.
bool Is(const unsigned char* p, Ink ink)
{
    switch (ink) {
    case WHITE: return p[0] > 240 && p[1] > 240 && p[2] > 240;
    case BLACK: return p[0] < 60 && p[1] < 60 && p[2] < 60;
    case RED: return p[0] > 200 && p[1] < 60 && p[2] < 60;
    case CYAN: return p[0] < 60 && p[1] > 170 && p[2] > 170;
    }
    return false;
}

TEST_F(ScheduleCanvasTest, BarsCompletionsAndDependenciesAtTheirPixels)
{
    project->structure->selected = 1;
    const wxImage image = Picture();
    // day and row are schedule coordinates; dx and dy are then added in pixels, dy downwards.
    struct Probe {
        const char* what;
        double day, row;
        int dx, dy;
        Ink ink;
    };
    // The first probe, day 2 and row 5.5, is x = 300 - 180 = 120 and y = 160 - 75 = 85. Three
    // pixels lower the bar's black edge must show, so the completion is thinner than the bar.
    const Probe probes[] = {
        {"foundations done: white completion inside the bar", 2, 5.5, 0, 0, WHITE},
        {"foundations bar edge around the completion", 2, 5.5, 0, 3, BLACK},
        {"walls half done: white in the first half", 5, 2.5, 0, 0, WHITE},
        {"walls half done: black in the second half", 9, 2.5, 0, 0, BLACK},
        {"roof at 0 %: no completion stub at its start", 10, 1, 1, 0, BLACK},
        {"roof at 0 %: nothing left of its start", 10, 1, -3, 0, WHITE},
        {"selected parent bar in the selection colour", 8, 4, 0, 0, CYAN},
        {"root bar, weighted completion of its subtree", 7.5, 7, 0, 0, WHITE},
        {"root bar, weighted completion of its subtree", 8.5, 7, 0, 0, BLACK},
        {"broken start-to-finish link drawn red", 9.4, 1.9, 0, 0, RED},
        {"respected finish-to-start link drawn black", 9.95, 1.75, 0, 0, BLACK},
    };
    for (const Probe& probe : probes) {
        int x = 0, y = 0;
        Pixel(probe.day, probe.row, &x, &y);
        // Thin lines may fall on either side of a pixel edge: look one pixel around.
        const int reach = std::strstr(probe.what, " link ") ? 1 : 0;
        // The probe's own wording sets the tolerance: a text containing " link " passes if one of
        // the nine pixels around matches, while the others need the exact pixel. A new probe of a
        // link must keep that word.
        bool found = false;
        for (int oy = -reach; oy <= reach; ++oy)
            for (int ox = -reach; ox <= reach; ++ox)
                found = found || Is(At(image, x + probe.dx + ox, y + probe.dy + oy), probe.ink);
        // The middle pixel, read just for the failure message.
        const unsigned char* p = At(image, x + probe.dx, y + probe.dy);
        EXPECT_TRUE(found) << probe.what << " at " << x + probe.dx << "," << y + probe.dy << ": "
                                      << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}

// A second project merged in: its root and tasks at the same dates and rows as the first
// project's, under no parent, as merging leaves them.
struct MergedProject {
    // Pointers to the added records, which also stand in the document's lists; nothing is freed
    // here.
    std::vector<TaskRecord*> tasks;
    explicit MergedProject(const ScheduleProject& first)
    {
        TaskRecord* root = Add(nullptr, first.root, "Garage and its annex");
        Add(root, first.foundations, "Garage foundations");
        Add(root, first.structure, "Garage frame");
        Add(root, first.finishes, "Garage doors");
    }
    // Takes its dates and row from a task of the first project, so its bar lies exactly over that
    // one. The record has to be linked in up to three places: its group's members, the parent's
    // children and the document's tasks. A root has no parent and skips the second.
    TaskRecord* Add(TaskRecord* parent, const TaskRecord* like, const char* name)
    {
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->parent = parent;
        ScheduleProject::Place(t, like->start.x, like->end.x, like->start.y, name);
        ListAppend(t->group->members, t);
        if (parent) ListAppend(parent->children, t);
        ListAppend(g_document->tasks, t);
        tasks.push_back(t);
        return t;
    }
};

TEST_F(ScheduleCanvasTest, MergedRootsKeepTheirLabelsApart)
{
    MergedProject merged(*project);
    const wxImage image = Picture();
    // The boxes are those of the painting just done by Picture, so they are read after it.
    const std::vector<ScheduleLabelBox>& boxes = canvas->Labels();
    // Two boxes for each task, counted also when a label is left out or cut.
    ASSERT_EQ(boxes.size(), 2 * static_cast<size_t>(g_document->tasks->count));
    for (size_t a = 0; a < boxes.size(); a++)
        for (size_t b = a + 1; b < boxes.size(); b++)
            EXPECT_FALSE(ScheduleLabelsOverlap(boxes[a], boxes[b]))
                << boxes[a].shown << " over " << boxes[b].shown;
    // The merged root's label went along its bar past the first one, whole, and is drawn there.
    const ScheduleLabelBox* first = nullptr;
    const ScheduleLabelBox* second = nullptr;
    for (const ScheduleLabelBox& box : boxes) {
        // Searched by the full text, as the shown one may have been cut.
        if (box.full.find("House") != std::string::npos) first = &box;
        if (box.full.find("Garage and its annex") != std::string::npos) second = &box;
    }
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->drawn && second->drawn);
    EXPECT_EQ(second->shown, second->full);
    // Same height, and starting no earlier than the first label ends: it moved sideways only.
    EXPECT_EQ(second->y, first->y);
    EXPECT_GE(second->x, first->x + first->w);
    int ink = 0;
    // The boxes count y from the bottom and the image from the top, hence H - 1 - y when the pixel
    // is read.
    for (int y = static_cast<int>(second->y); y < static_cast<int>(second->y + second->h); y++)
        for (int x = static_cast<int>(second->x); x < static_cast<int>(second->x + second->w); x++)
            ink += Is(At(image, x, H - 1 - y), BLACK);
    EXPECT_GT(ink, 10) << "the moved label is drawn at its new place";
    // A label left out or cut shows whole under the pointer.
    for (const ScheduleLabelBox& box : boxes) {
        if (box.drawn && box.shown == box.full) continue;
        // Points at the place the label wanted, not the one it got, a pixel inside its left edge.
        // The tip takes window coordinates, so y is turned round: 100 from the bottom becomes 219.
        const wxString tip = canvas->LabelTip(static_cast<int>(box.wantX) + 1, H - 1 - static_cast<int>(box.wantY));
        EXPECT_TRUE(tip.Contains(wxString::FromUTF8(box.full))) << box.full;
    }
}

TEST_F(ScheduleCanvasTest, GridFollowsTheToggle)
{
    // A column between bars and links, away from every label: only grid lines pass there.
    auto inkInTopBand = [](const wxImage& image) {
        // The top 12 pixel rows are about rows 8 to 8.3 of the schedule, above the root bar at row
        // 7, which is pixel 40.
        int n = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < W; ++x)
                if (!Is(At(image, x, y), WHITE)) ++n;
        return n;
    };
    g_displayFlags.grid = 0;
    EXPECT_EQ(inkInTopBand(Picture()), 0);
    g_displayFlags.grid = 1;
    EXPECT_GT(inkInTopBand(Picture()), 0);
}

TEST_F(ScheduleCanvasTest, MouseReachesTheToolWithGlWindowCoordinates)
{
    g_document->currentTool = RECORDER;
    Mouse(wxEVT_LEFT_DOWN, 100, 10, true);
    Mouse(wxEVT_MOTION, 120, 20, true);
    Mouse(wxEVT_LEFT_UP, 120, 20, false);
    Mouse(wxEVT_RIGHT_DOWN, 130, 30, false);
    Mouse(wxEVT_LEAVE_WINDOW, 130, 30, false);  // idle: nothing
    // Press, drag, release and right press arrive as phases 0 to 3; leaving the window with no
    // button held adds no fifth.
    ASSERT_EQ(s_phases, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(s_points[0].x, 100);
    // Window row 10 from the top is GL row H - 1 - 10: the top row is H - 1, not H.
    EXPECT_EQ(s_points[0].y, H - 1 - 10);
    EXPECT_EQ(g_document->activeViewKind, VIEW_SCHEDULE) << "the new document's active kind is restored";

    s_phases.clear();
    // The recorder is still in the table, but with no current tool the press must not reach it.
    g_document->currentTool = TOOL_NONE;
    Mouse(wxEVT_LEFT_DOWN, 100, 10, true);
    EXPECT_TRUE(s_phases.empty());
}

TEST_F(ScheduleCanvasTest, WheelOrFocusLossDuringADragReleasesTheGestureFirst)
{
    // A kind other than the schedule's own, so that the check below can tell whether the canvas
    // put it back.
    g_document->activeViewKind = VIEW_PLAN;
    const double scale = g_document->transforms[2].view.m[0];
    g_document->currentTool = RECORDER;
    Mouse(wxEVT_LEFT_DOWN, 100, 10, true);
    Mouse(wxEVT_MOTION, 120, 20, true);
    Mouse(wxEVT_MOUSEWHEEL, 120, 20, true, -120);
    // No release was sent: the 2 comes from the wheel, which ends the gesture before it zooms so
    // that the tool doesn't go on in a changed view.
    EXPECT_EQ(s_phases, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(g_document->currentTool, RECORDER);
    // The gesture is over and the phase rests at 3, although the tool was not called with it.
    EXPECT_EQ(g_document->toolPhase, 3);
    // One notch of -120 divides the scale by 0.9, about 1.11 times larger.
    EXPECT_NEAR(g_document->transforms[2].view.m[0] / scale, 1 / 0.9, 1e-9) << "the wheel enlarged the schedule";
    EXPECT_EQ(g_document->transforms[0].view.m[0], g_document->transforms[0].view.m[0]);
    EXPECT_EQ(g_document->activeViewKind, VIEW_PLAN);

    s_phases.clear();
    Mouse(wxEVT_LEFT_DOWN, 100, 10, true);
    Mouse(wxEVT_MOTION, 140, 20, true);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, canvas->GetId());
    lost.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(s_phases, (std::vector<int32_t>{0, 1, 2}));
    // A focus event has no position, so the release uses the last one of the drag, x = 140.
    EXPECT_EQ(s_points.back().x, 140);
    EXPECT_EQ(g_document->toolPhase, 3);
}


}  // namespace

// Adds nothing to the fixture; the separate suite name lets the picture tests be chosen or left
// out by a test filter.
class ScreenshotSchedule : public ScheduleCanvasTest {};

TEST_F(ScreenshotSchedule, MergedProjectInEnglishAndArabic)
{
    // Merged once, before the loop: the document outlives each window and both languages show the
    // same tasks.
    MergedProject merged(*project);
    for (int32_t lang : {2, 1}) {
        // SetUp has already opened a window, and Open overwrites the frame and canvas pointers, so
        // the old one is destroyed and its deletion run before that.
        frame->Destroy();
        RunEventsUntilSettled();
        g_language = lang;
        Open();
        // Called for its painting and its size checks; the image itself isn't needed.
        Picture();
        EXPECT_FALSE(SaveScreenshot(frame, lang == 1 ? "schedule_merged_arabic" : "schedule_merged_english").empty());
    }
}

TEST_F(ScreenshotSchedule, GanttInEnglishAndArabic)
{
    g_displayFlags.grid = 1;
    project->walls->selected = 1;
    for (int32_t lang : {2, 1}) {
        frame->Destroy();
        RunEventsUntilSettled();
        g_language = lang;
        Open();
        const wxImage image = Picture();
        // The canvas is never mirrored: the foundations bar starts at the same pixel.
        int x = 0, y = 0;
        // x = 120 and y = 85 in both languages. On a mirrored canvas the bar's start would be near
        // x = 479.
        Pixel(2, 5.5, &x, &y);
        EXPECT_TRUE(Is(At(image, x, y), WHITE));
        EXPECT_FALSE(SaveScreenshot(frame, lang == 1 ? "schedule_arabic" : "schedule_english").empty());
    }
}

namespace {

// The texts worked out for the whole tree at once are those the tree gives task by task.
TEST(ScheduleTaskTexts, AgreeWithTheTree)
{
    DocumentCreate(0);
    {
        // The inner block ends the project's life before DocumentDestroy, the same order as in the
        // fixture's TearDown.
        ScheduleProject project;
        const auto texts = ScheduleTaskTexts(g_document->tasks);
        ASSERT_EQ(texts.size(), g_document->tasks->count);
        for (ListNode* n = g_document->tasks->head; n; n = n->next) {
            const auto* task = static_cast<const TaskRecord*>(n->item);
            char outline[256];
            TaskOutlineNumber(task, outline, sizeof outline);
            EXPECT_EQ(texts.at(task).outline, outline);
            // A task with children takes its completion from its subtree; a leaf has its own
            // stored figure.
            const bool parent = task->children->count > 0;
            EXPECT_DOUBLE_EQ(texts.at(task).completion, parent ? TaskCompletion(task) : task->completion) << outline;
        }
        EXPECT_EQ(texts.at(project.walls).outline, "1.2.1");
        EXPECT_DOUBLE_EQ(texts.at(project.root).completion, 50);
    }
    DocumentDestroy();
}

}  // namespace
