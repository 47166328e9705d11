/*
 * Builds the main window against a test document and checks its panes, docks, language rebuilds,
 * title and command routing. The tests steer the frame through the globals g_language, g_viewMode
 * and g_document, so these are set before TestDesk is constructed, because the build reads them.
 * Commands then arrive either as events given straight to the frame or through Send, which starts
 * at the menu, toolbar or button. The fixture saves the language and the view mode word and
 * restores them afterwards, so one test's settings do not leak into the next.
 */
#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "app/status_services.h"
#include "../app/app_test_support.h"
#include "mainwindow/desk.h"
#include "model/messages.h"
#include "base/services.h"
#include "tests/gui_support/screen.h"
#include "script/script_runner.h"

namespace {

// Runs parallel to kPaneBits: entry i here is shown when bit kPaneBits[i] of the view mode word is
// set. A pane added to one table needs its entry at the same index in the other, and the loops
// that count to 7 must grow with them.
const char* const kPaneNames[] = {"Floor canvas",  "Elevation canvas", "Model canvas", "Analysis canvas",
                                  "Browser pane", "Parameter pane",   "Prompt pane"};
const uint32_t kPaneBits[] = {0x1, 0x2, 0x4, 0x8, 0x100000, 0x200000, 0x400000};

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        savedViewMode_ = g_viewMode;
        InstallInterfaceServices();
    }
    // Services are reset while document_ is still alive, since the fixture's members are destroyed
    // only after TearDown has returned.
    void TearDown() override
    {
        ServicesReset();
        g_language = savedLanguage_;
        g_viewMode = savedViewMode_;
    }

    // Asks both the docking manager's flag and the window itself: Hide() changes the flag at once,
    // but the window follows only at the manager's Update(). IsOk() has to come first, because
    // GetPane() answers an unknown name with an invalid pane whose window must not be used.
    static bool PaneShown(qoDesk* desk, const char* name)
    {
        wxAuiPaneInfo& pane = desk->GetAuiManager().GetPane(name);
        return pane.IsOk() && pane.IsShown() && pane.window->IsShown();
    }

    // Sends command `id` into the frame as the toolkit does when the user chooses it: from
    // its menu item, from the toolbar that holds it or from its tools-pane button.
    enum Source { FROM_MENU, FROM_TOOLBAR, FROM_BUTTON };
    // A failed ASSERT in here leaves only Send, not the calling test, which goes on to its own
    // expectations.
    static void Send(qoDesk* desk, Source source, int id)
    {
        if (source == FROM_MENU) {
            wxMenuItem* item = desk->GetMenuBar()->FindItem(id);
            ASSERT_NE(item, nullptr) << id;
            item->GetMenu()->SendEvent(id);
            return;
        }
        wxWindow* sender = nullptr;
        // Toolbar tools report themselves as menu events, so only the button branch changes the
        // type.
        wxEventType type = wxEVT_MENU;
        if (source == FROM_TOOLBAR) {
            for (const char* name : {"Generic toolbar", "Display toolbar"}) {
                auto* bar = wxDynamicCast(desk->GetAuiManager().GetPane(name).window, wxAuiToolBar);
                if (bar && bar->FindTool(id)) sender = bar;
            }
        } else {
            sender = wxWindow::FindWindowById(id, desk->GetAuiManager().GetPane("Tools pane").window);
            type = wxEVT_BUTTON;
        }
        ASSERT_NE(sender, nullptr) << id;
        wxCommandEvent event(type, id);
        event.SetEventObject(sender);
        // The event starts at the control and climbs through its parents as a command event, so
        // the test also covers the route to the frame and not just the frame's handler.
        sender->ProcessWindowEvent(event);
    }

    // Constructed before SetUp and destroyed after TearDown, so the document outlasts each
    // TestDesk made in a test body.
    TestDocument document_;

private:
    int32_t savedLanguage_ = 1;
    uint32_t savedViewMode_ = VIEW_MODE_INITIAL;
};

}  // namespace

TEST_F(DeskTest, PanesFollowTheViewModeWord)
{
    // Each word gets a frame of its own, destroyed at the end of the pass. For example 0x300008 is
    // 0x200000 + 0x100000 + 0x8, so the Parameter pane, the Browser pane and the Analysis canvas
    // show and the other four stay hidden.
    for (uint32_t word : {VIEW_MODE_INITIAL, 0x7u, 0x0u, 0x4u, 0x300008u}) {
        g_viewMode = word;
        TestDesk desk;
        wxAuiManager& manager = desk.desk->GetAuiManager();
        // Ten are the seven panes of kPaneNames plus the two toolbars and the Tools pane that Send
        // looks up.
        EXPECT_EQ(manager.GetAllPanes().size(), 10u) << std::hex << word;
        for (size_t i = 0; i < 7; ++i) {
            wxAuiPaneInfo& pane = manager.GetPane(kPaneNames[i]);
            ASSERT_TRUE(pane.IsOk()) << kPaneNames[i];
            EXPECT_NE(pane.window, nullptr);  // built whether shown or not
            EXPECT_EQ(PaneShown(desk.desk, kPaneNames[i]), (word & kPaneBits[i]) != 0)
                << std::hex << word << " " << kPaneNames[i];
        }
        EXPECT_EQ(g_viewMode, word);  // the build reads the word, never writes it
    }
}

TEST_F(DeskTest, PanesSitInTheirDocks)
{
    g_language = 2;
    g_viewMode = VIEW_MODE_INITIAL;
    TestDesk desk;
    wxAuiManager& manager = desk.desk->GetAuiManager();
    const struct {
        const char* name;
        int direction;
        int row;
        int windowId;
    } places[] = {
        {"Floor canvas", wxAUI_DOCK_CENTER, 1, 1200},   {"Elevation canvas", wxAUI_DOCK_CENTER, 1, 1900},
        {"Model canvas", wxAUI_DOCK_CENTER, 2, 1400},   {"Analysis canvas", wxAUI_DOCK_CENTER, 2, 2900},
        {"Browser pane", wxAUI_DOCK_RIGHT, 0, 1100},    {"Parameter pane", wxAUI_DOCK_RIGHT, 0, 2100},
        {"Prompt pane", wxAUI_DOCK_RIGHT, 0, 1600},
    };
    for (const auto& p : places) {
        wxAuiPaneInfo& pane = manager.GetPane(p.name);
        EXPECT_EQ(pane.dock_direction, p.direction) << p.name;
        EXPECT_EQ(pane.dock_row, p.row) << p.name;
        EXPECT_EQ(pane.window->GetId(), p.windowId) << p.name;
        EXPECT_TRUE(pane.HasMaximizeButton()) << p.name;
        EXPECT_TRUE(pane.HasCloseButton()) << p.name;
    }
    // The docking manager numbers the positions afresh; their order is the table's.
    auto pos = [&](const char* name) { return manager.GetPane(name).dock_pos; };
    EXPECT_LT(pos("Floor canvas"), pos("Elevation canvas"));
    EXPECT_LT(pos("Model canvas"), pos("Analysis canvas"));
    EXPECT_LT(pos("Browser pane"), pos("Parameter pane"));
    EXPECT_LT(pos("Parameter pane"), pos("Prompt pane"));
    EXPECT_EQ(manager.GetPane("Browser pane").best_size, wxSize(230, 100));
    EXPECT_EQ(manager.GetPane("Floor canvas").caption, "Floor");
    EXPECT_EQ(desk.desk->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(desk.desk->GetStatusBar()->GetStatusText(1), "Welcome to Oskel");
    EXPECT_EQ(desk.desk->GetTitle(), "Quenor Oskel - ");
    EXPECT_EQ(g_document->currentTool, 53);
}

TEST_F(DeskTest, LanguageSwitchRebuildsKeepingTheDocumentAndThePaneStates)
{
    g_language = 1;
    g_viewMode = VIEW_MODE_INITIAL;
    TestDesk desk;
    qoDesk* d = desk.desk;
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(d->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_EQ(d->GetFloorCanvas()->GetLayoutDirection(), wxLayout_LeftToRight);

    // The user closes the console and the facade view.
    d->GetAuiManager().GetPane("Prompt pane").Hide();
    d->GetAuiManager().GetPane("Elevation canvas").Hide();
    d->GetAuiManager().Update();
    // Any tool other than 53 will do; it makes the reset by the rebuild visible.
    g_document->currentTool = 31;
    // Weak references turn null when their window is destroyed, which lets the test tell a window
    // set aside from one that is gone without touching freed memory.
    wxWeakRef<wxWindow> firstFloor(d->GetFloorCanvas());
    wxWeakRef<wxWindow> firstStatusBar(d->GetStatusBar());
    DocumentState* document = g_document;

    wxCommandEvent english(wxEVT_MENU, 1102);
    d->ProcessWindowEvent(english);
    EXPECT_EQ(g_language, 2);
    EXPECT_EQ(d->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(g_document, document);
    EXPECT_EQ(g_document->currentTool, 53);  // every build ends with the selection tool
    EXPECT_EQ(d->GetAuiManager().GetAllPanes().size(), 10u);
    // The first canvas still exists at this point, so the new one cannot have been given its
    // address and the comparison proves a second window.
    EXPECT_NE(d->GetFloorCanvas(), firstFloor.get());
    ASSERT_TRUE(firstFloor);  // set aside, hidden, until the next teardown
    EXPECT_FALSE(firstFloor->IsShown());
    for (size_t i = 0; i < 7; ++i) {
        bool closed = kPaneBits[i] == 0x2 || kPaneBits[i] == 0x400000;
        EXPECT_EQ(PaneShown(d, kPaneNames[i]), !closed) << kPaneNames[i];
    }
    EXPECT_EQ(d->GetAuiManager().GetPane("Floor canvas").caption, "Floor");
    EXPECT_EQ(d->GetStatusBar()->GetStatusText(1), "Welcome to Oskel");
    // Neither call names a frame, so the text and the value arriving show that both services reach
    // the status bar and gauge of the rebuilt set. The 40 also gives the next rebuild something to
    // lose.
    ShowPrompt(17, "");
    EXPECT_EQ(d->GetStatusBar()->GetStatusText(1), "Alert! Unable to read the given file with version 4.7.2 ");
    ShowProgress(40);
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 40);

    wxCommandEvent arabic(wxEVT_MENU, 1101);
    d->ProcessWindowEvent(arabic);
    EXPECT_EQ(d->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_FALSE(firstFloor);  // the first set is destroyed at the second teardown
    EXPECT_FALSE(firstStatusBar);
    EXPECT_FALSE(PaneShown(d, "Prompt pane"));
    EXPECT_TRUE(PaneShown(d, "Browser pane"));
    EXPECT_EQ(d->GetProgressGauge()->GetValue(), 0);  // a new gauge
}

// With the Analysis canvas hidden, bit 0x8 must drop out of the word while 0x40, which belongs to
// none of the panes in kPaneBits, survives. Rewriting the word from the panes alone would lose it.
TEST_F(DeskTest, ViewModeWordKeepsTheBitsOfWindowsNotBuilt)
{
    g_viewMode = VIEW_MODE_INITIAL | 0x40;  // the script page is not built here
    TestDesk desk;
    desk.desk->GetAuiManager().GetPane("Analysis canvas").Hide();
    desk.desk->GetAuiManager().Update();
    desk.desk->UpdateViewModeWord();
    EXPECT_EQ(g_viewMode, (VIEW_MODE_INITIAL | 0x40u) & ~0x8u);
}

TEST_F(DeskTest, TitleNamesTheDocumentFile)
{
    // The path is set before the frame is built, and the title keeps only the file's name:
    // /home/user/projects/House.okf gives House, without folder or extension.
    DocumentSetPath(g_document, L"/home/user/projects/House.okf");
    TestDesk desk;
    EXPECT_EQ(desk.desk->GetTitle(), qoApplication::GetMessage(0) + "House");
}

TEST_F(DeskTest, LanguageCommandsReachTheFrameFromMenuAndToolbar)
{
    g_language = 1;
    TestDesk desk;
    // Starting from language 1, each case picks a language other than the one in use, so each must
    // cause a rebuild. The command id is 1100 plus the language: 1103 sets g_language to 3. Only
    // 1101 lays the frame out from right to left.
    const struct {
        Source source;
        int id;
        wxLayoutDirection direction;
    } cases[] = {
        {FROM_MENU, 1102, wxLayout_LeftToRight},    {FROM_TOOLBAR, 1103, wxLayout_LeftToRight},
        {FROM_TOOLBAR, 1101, wxLayout_RightToLeft}, {FROM_MENU, 1104, wxLayout_LeftToRight},
    };
    for (const auto& c : cases) {
        wxMenuBar* before = desk.desk->GetMenuBar();
        Send(desk.desk, c.source, c.id);
        EXPECT_EQ(g_language, c.id - 1100) << c.id;
        EXPECT_NE(desk.desk->GetMenuBar(), before) << c.id;  // rebuilt
        EXPECT_EQ(desk.desk->GetLayoutDirection(), c.direction) << c.id;
        EXPECT_FALSE(desk.desk->GetMenuBar()->IsEnabled(c.id)) << c.id;  // the language in use
    }
}

TEST_F(DeskTest, SelectionCommandReachesTheFrameFromMenuAndToolsPane)
{
    g_language = 2;
    TestDesk desk;
    for (Source source : {FROM_MENU, FROM_BUTTON}) {
        // Set again for each source, otherwise the second pass would start with 53 already chosen
        // and prove nothing.
        g_document->currentTool = 31;
        Send(desk.desk, source, 53);
        EXPECT_EQ(g_document->currentTool, 53) << source;
    }
}

TEST_F(DeskTest, NewCommandReachesTheFrameFromMenuAndToolbar)
{
    g_language = 2;
    ScriptInstallServices();
    // The fixture's document is put aside while the test works on one made by DocumentCreate, and
    // g_document is pointed back at it at the end, before the fixture is torn down.
    DocumentState* test = g_document;
    DocumentCreate(0);
    ASSERT_NE(g_document, nullptr);
    {
        // The inner block destroys the frame before DocumentDestroy runs, so no window outlives
        // the document it was built on.
        TestDesk desk;
        for (Source source : {FROM_MENU, FROM_TOOLBAR}) {
            // Script, path and title are all made stale before each pass, so the toolbar's pass
            // cannot succeed on the state the menu's pass left behind.
            strcpy(g_document->scriptText, "(define kept-until-new 1)");
            DocumentSetPath(g_document, L"/tmp/House.okf");
            desk.desk->SetTitle("House");
            Send(desk.desk, source, wxID_NEW);
            EXPECT_STREQ(g_document->scriptText, "") << source;
            EXPECT_EQ(wxString(g_document->documentPath), "") << source;
            EXPECT_EQ(desk.desk->GetTitle(), qoApplication::GetMessage(0)) << source;
        }
    }
    DocumentDestroy();
    g_document = test;
}
