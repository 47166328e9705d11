#include <wx/dcmemory.h>
#include <wx/weakref.h>

#include "app/forwarders.h"
#include "desk_commands_support.h"
#include "model/camera.h"
#include "model/element_id.h"
#include "tools/tool_dispatcher.h"
#include "views/ray_picture.h"
#include "widgets/texts.h"

namespace {

bool MenuChecked(qoDesk* desk, int id) { return desk->GetMenuBar()->IsChecked(id); }
bool ToolToggled(qoDesk* desk, int id)
{
    auto* bar = wxDynamicCast(desk->GetAuiManager().GetPane("Display toolbar").window, wxAuiToolBar);
    return bar && bar->GetToolToggled(id);
}

// The labels under a node of the browser, in tree order.
std::vector<std::string> Children(wxTreeCtrl* tree, const wxTreeItemId& node)
{
    std::vector<std::string> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(node, cookie); c.IsOk(); c = tree->GetNextChild(node, cookie))
        labels.push_back(tree->GetItemText(c).utf8_string());
    return labels;
}

wxTreeItemId Child(wxTreeCtrl* tree, const wxTreeItemId& node, size_t index)
{
    wxTreeItemIdValue cookie;
    wxTreeItemId c = tree->GetFirstChild(node, cookie);
    while (index-- && c.IsOk()) c = tree->GetNextChild(node, cookie);
    return c;
}

wxTreeItemId FloorNode(wxTreeCtrl* tree) { return Child(tree, Child(tree, tree->GetRootItem(), 0), 0); }
wxTreeItemId TopicNode(wxTreeCtrl* tree) { return Child(tree, tree->GetRootItem(), 1); }

int s_geometralRuns = 0;
std::string s_geometralText;
void RecordGeometral()
{
    ++s_geometralRuns;
    s_geometralText = g_toolText;
}

}  // namespace

// A switch chosen from its menu turns its toolbar tool with it, and the other way round.
TEST_F(DeskCommandsTest, DisplaySwitchesKeepMenuAndToolbarInStep)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    EXPECT_TRUE(MenuChecked(d, CMD_GRID));
    EXPECT_TRUE(ToolToggled(d, CMD_GRID));
    Choose(d, CMD_GRID);
    EXPECT_EQ(g_displayFlags.grid, 0);
    EXPECT_FALSE(ToolToggled(d, CMD_GRID));
    EXPECT_FALSE(MenuChecked(d, CMD_GRID));
    Click(d, CMD_GRID);
    EXPECT_EQ(g_displayFlags.grid, 1);
    EXPECT_TRUE(MenuChecked(d, CMD_GRID));

    Click(d, CMD_RENDER);
    EXPECT_EQ(g_displayFlags.render, 1);
    EXPECT_TRUE(MenuChecked(d, CMD_RENDER));
    EXPECT_EQ(g_document->currentTool, 53);  // the settings shown, the tool kept

    // Page commands leave the current tool; Layout shows its settings without choosing it.
    g_document->currentTool = 31;
    Choose(d, CMD_LAYOUT);
    EXPECT_EQ(g_document->currentTool, 31);
    EXPECT_EQ(d->GetAnalysisPageId(), 3800);
    Click(d, CMD_GROUP_PAGE);
    EXPECT_EQ(d->GetAnalysisPageId(), 2200);
}

// The Demo timer's ticks are driven here as the event loop delivers them: the day steps
// through the task dates, and a rebuild of the interface keeps the timer, the socket and
// the lent drawing context.
TEST_F(DeskCommandsTest, DemoTimerStepsTheDayAndOutlivesALanguageSwitch)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    for (TaskRecord* task : ListItems<TaskRecord>(g_document->tasks)) {
        task->start.x = 0;
        task->end.x = 0;
    }
    AddTask(0, 10);
    g_animationDay = 0;
    Choose(d, CMD_DEMO);
    wxTimer* timer = d->GetDemoTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetInterval(), 100);
    timer->Stop();  // the test delivers the ticks itself

    auto tick = [&] {
        wxTimerEvent event(*timer);
        d->ProcessWindowEvent(event);
    };
    for (int day = 1; day <= 10; ++day) {
        tick();
        EXPECT_EQ(g_animationDay, day);
    }
    tick();
    EXPECT_EQ(g_animationDay, 0);

    wxBitmap bitmap(8, 8);
    wxMemoryDC dc(bitmap);
    d->SetDrawingDC(&dc);
    wxSocketClient* socket = d->GetSocket();
    Choose(d, CMD_FRENCH);
    EXPECT_EQ(d->GetDemoTimer(), timer);
    EXPECT_EQ(d->GetSocket(), socket);
    EXPECT_EQ(d->GetDrawingDC(), &dc);
    tick();
    EXPECT_EQ(g_animationDay, 1);
    d->SetDrawingDC(nullptr);

    Choose(d, CMD_DEMO);
    EXPECT_EQ(d->GetDemoTimer(), nullptr);
}

TEST_F(DeskCommandsTest, DemoTicksWithoutTasksChangeNothing)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    ListClear(g_document->tasks);
    g_animationDay = 4;
    Click(d, CMD_DEMO);
    ASSERT_NE(d->GetDemoTimer(), nullptr);
    d->GetDemoTimer()->Stop();
    wxTimerEvent event(*d->GetDemoTimer());
    d->ProcessWindowEvent(event);
    EXPECT_EQ(g_animationDay, 4);
    Click(d, CMD_DEMO);
}

TEST_F(DeskCommandsTest, ProgressIgnoresValuesPastTheGauge)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    d->SetProgress(40);
    d->SetProgress(100);
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 100);
    d->SetProgress(40);
    d->SetProgress(101);
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 40);
}

// Four languages and back: every switch destroys the interface retired by the one
// before, hidden panes stay hidden, the browser is filled again, and the document saves
// to the same bytes as before.
TEST_F(DeskCommandsTest, LanguageRoundTripLeavesTheDocumentAsItWas)
{
    g_language = 1;
    NameElement(g_document->currentFloor, "B");
    AddFloor(3, "C");
    TestDesk desk;
    qoDesk* d = desk.desk;
    AddBrowserTopic("Checks", "Walls");
    d->GetAuiManager().GetPane("Prompt pane").Hide();
    d->GetAuiManager().Update();
    d->UpdateViewModeWord();  // as Save does before it writes
    ProjectOut before;
    ProjectFileEncode(&before);

    std::vector<wxWeakRef<wxWindow>> browsers;
    for (int id : {CMD_ENGLISH, CMD_FRENCH, CMD_SPANISH, CMD_ARABIC}) {
        SCOPED_TRACE(id);
        browsers.emplace_back(d->GetBrowserPage());
        Choose(d, id);
        int alive = 0;
        for (auto& b : browsers) alive += b ? 1 : 0;
        EXPECT_LE(alive, 1);  // the current browser plus at most one retired
        EXPECT_FALSE(d->GetAuiManager().GetPane("Prompt pane").IsShown());
        wxTreeCtrl* tree = d->GetBrowserPage()->GetTree();
        EXPECT_EQ(Children(tree, FloorNode(tree)),
                  (std::vector<std::string>{"C [1\u060C 3.00]", "B [0\u060C 0.00]"}));
        EXPECT_EQ(tree->GetItemText(Child(tree, tree->GetRootItem(), 0)), qoApplication::GetMessage(697));
    }
    ProjectOut after;
    ProjectFileEncode(&after);
    EXPECT_TRUE(before.bytes == after.bytes);
}

TEST_F(DeskCommandsTest, BrowserTopicsAreAddedOnce)
{
    TestDesk desk;
    qoBrowserPage* browser = desk.desk->GetBrowserPage();
    wxTreeCtrl* tree = browser->GetTree();
    AddBrowserTopic("", "Walls");
    AddBrowserTopic("", "Walls");
    AddBrowserTopic("Checks", "Walls");
    AddBrowserTopic("Checks", "Slabs");
    AddBrowserTopic("Checks", "  ");
    AddBrowserTopic("Empty", " ");
    EXPECT_EQ(Children(tree, TopicNode(tree)), (std::vector<std::string>{"Walls", "Checks"}));
    wxTreeItemId checks = Child(tree, TopicNode(tree), 1);
    EXPECT_EQ(Children(tree, checks), (std::vector<std::string>{"Walls", "Slabs"}));
    EXPECT_EQ(tree->GetItemImage(Child(tree, TopicNode(tree), 0)), BROWSER_ICON_SUBTOPIC);
    EXPECT_EQ(tree->GetItemImage(checks), BROWSER_ICON_TOPIC);
}

// Choosing a floor asks the make-current tool; a floor deleted since it was listed is
// passed over, where its item used to hand the tool a freed record.
TEST_F(DeskCommandsTest, ChoosingAFloorMakesItCurrentThroughTheTool)
{
    TestDesk desk;
    FloorRecord* upper = AddFloor(3, "Upper");
    FloorRecord* ground = g_document->currentFloor;
    qoBrowserPage* browser = desk.desk->GetBrowserPage();
    browser->RefreshBrowser();
    wxTreeCtrl* tree = browser->GetTree();
    const ToolFunction saved = ToolTable[TOOL_GEOMETRAL];
    ToolTable[TOOL_GEOMETRAL] = RecordGeometral;
    s_geometralRuns = 0;
    g_document->currentTool = 31;

    auto choose = [&](size_t index) {
        wxTreeEvent event(wxEVT_TREE_SEL_CHANGED, tree, Child(tree, FloorNode(tree), index));
        tree->ProcessWindowEvent(event);
    };
    choose(0);  // Upper, not current
    EXPECT_EQ(s_geometralRuns, 1);
    EXPECT_EQ(s_geometralText, "0 128 " + std::to_string(upper->id) + " " + std::to_string(ground->id));
    EXPECT_EQ(g_document->currentTool, 31);
    EXPECT_EQ(g_document->pointed, upper);
    EXPECT_EQ(upper->selected, 0);

    choose(1);  // the current floor: shown, not made current again
    EXPECT_EQ(s_geometralRuns, 1);

    FloorUnlink(upper);
    ReleaseId(upper);
    FloorDestroy(&upper);
    choose(0);
    EXPECT_EQ(s_geometralRuns, 1);
    ToolTable[TOOL_GEOMETRAL] = saved;
}

// The pane commands only ever show panes; Distribution shows its page with the switch.
TEST_F(DeskCommandsTest, PaneCommandsShowAndNeverHide)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    wxAuiManager& manager = d->GetAuiManager();
    const struct {
        int id;
        std::vector<const char*> shown;
    } cases[] = {
        {CMD_FLOOR_VIEW, {"Floor canvas"}},
        {CMD_ELEVATION_VIEW, {"Elevation canvas"}},
        {CMD_PERSPECTIVE_VIEW, {"Model canvas"}},
        {CMD_ANALYSIS_VIEW, {"Analysis canvas"}},
        {CMD_TOOLS_PANE, {"Tools pane"}},
        {CMD_ATTRIBUTE_PANES, {"Browser pane", "Parameter pane", "Prompt pane"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (const char* name : c.shown) manager.GetPane(name).Hide();
        manager.GetPane("Elevation canvas").Hide();
        manager.Update();
        Choose(d, c.id);
        for (const char* name : c.shown) EXPECT_TRUE(manager.GetPane(name).IsShown()) << name;
        if (c.id != CMD_ELEVATION_VIEW) {
            EXPECT_FALSE(manager.GetPane("Elevation canvas").IsShown());
        }
        Choose(d, c.id);  // a second time hides nothing
        for (const char* name : c.shown) EXPECT_TRUE(manager.GetPane(name).IsShown()) << name;
    }

    g_document->currentTool = 31;
    Choose(d, CMD_DISTRIBUTION);
    EXPECT_EQ(g_displayFlags.distribution, 1);
    EXPECT_EQ(d->GetAnalysisPageId(), 2200);
    Click(d, CMD_DISTRIBUTION);
    EXPECT_EQ(d->GetAnalysisPageId(), 1800);
    EXPECT_EQ(g_document->currentTool, 31);
}

// The Animation switch turned on as the user does it: with one camera it refuses at
// once, Render on or off, says that two are needed and stays unticked in the menu and on
// the toolbar; with two, the frames go into the chosen folder and the line names how many
// and the first and last file, and the gauge is empty again.
TEST_F(DeskCommandsTest, AnimationSaysWhyItCannotStartAndWhereItsFramesWent)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    g_animationFolder = folder_.Path();
    g_animationFrames = 2;
    auto* bar = wxDynamicCast(d->GetAuiManager().GetPane("Display toolbar").window, wxAuiToolBar);
    ASSERT_NE(bar, nullptr);
    for (bool render : {false, true}) {
        if (render) Click(d, CMD_RENDER);
        // The toolbar's tool and the menu item, each of which ticks itself when used.
        for (bool fromMenu : {false, true}) {
            SCOPED_TRACE(std::string(render ? "Render on, " : "Render off, ") + (fromMenu ? "menu" : "toolbar"));
            ShowPrompt(0, "");
            if (fromMenu) Choose(d, CMD_ANIMATION);
            else Click(d, CMD_ANIMATION);
            EXPECT_EQ(g_displayFlags.animation, 0);
            EXPECT_EQ(PromptLine(d), MessageText(1351) + " ");
            EXPECT_FALSE(bar->GetToolToggled(CMD_ANIMATION));
            EXPECT_FALSE(d->GetMenuBar()->IsChecked(CMD_ANIMATION));
        }
    }
    EXPECT_FALSE(wxDirExists(AnimationFrameFolder()));

    CameraRecord* second = CameraCopy(g_document->currentCamera);
    const Vec4 eye = Vec4Make(0, 6, 3), target = Vec4Make(0, 0, 1);
    CameraLookAt(second, &eye, &target);
    ListAppend(g_document->cameras, second);
    Click(d, CMD_ANIMATION);
    ASSERT_EQ(g_displayFlags.animation, 1);
    EXPECT_TRUE(bar->GetToolToggled(CMD_ANIMATION));
    const wxString folder = AnimationFrameFolder();
    EXPECT_EQ(PromptLine(d), MessageText(1270) + " 3, " + folder + wxString::FromUTF8("00000001.png \u2026 00000003.png"));
    EXPECT_TRUE(wxFileExists(folder + "00000003.png"));
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 0);
    g_animationFolder.clear();
    g_animationFrames = 250;
    g_rayPicture = RayPicture();
}
