/*
 * Checks the two toolbars of the desk against the entry tables they are built from. The table test
 * reads the static arrays alone; the others set the globals g_language and, where needed,
 * g_displayFlags, construct a TestDesk, find a toolbar by its pane name and read tools by id. Both
 * globals are taken in when the toolbars are built, so they must be set before the desk exists. To
 * get a second build on a living desk, a test sends it the menu event of a language, and must then
 * look the toolbar up again, because the build puts a new window in the pane.
 */
#include <set>

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>

#include "app/status_services.h"
#include "../app/app_test_support.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "mainwindow/toolbars.h"
#include "model/messages.h"
#include "base/services.h"

namespace {

// Gives each test the interface services and puts the language and display switches back
// afterwards, so tests can write to those globals freely and in any order.
class ToolbarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the services are installed, so the values kept are those from before this
        // test touched anything.
        savedLanguage_ = g_language;
        savedFlags_ = g_displayFlags;
        InstallInterfaceServices();
    }
    void TearDown() override
    {
        // The desks are locals of the test bodies and are gone by now, so the services outlive
        // every window that may use them.
        ServicesReset();
        g_language = savedLanguage_;
        g_displayFlags = savedFlags_;
    }

    // Null stands for two cases: no pane of that name, where GetPane returns an info that is not
    // ok, and a pane whose window is not a wxAuiToolBar. The desk owns the window; the pointer is
    // good only until the next language event rebuilds the toolbars.
    static wxAuiToolBar* Toolbar(qoDesk* desk, const char* name)
    {
        wxAuiPaneInfo& pane = desk->GetAuiManager().GetPane(name);
        return pane.IsOk() ? wxDynamicCast(pane.window, wxAuiToolBar) : nullptr;
    }

    // The built toolbar holds the table's items in its order: ids, kinds, labels and the
    // tooltips in the current language.
    static void ExpectMatchesTable(wxAuiToolBar* bar, const ToolbarEntry* entries, size_t count)
    {
        ASSERT_NE(bar, nullptr);
        // The counts must agree before the loop, which uses one index for both the bar and the
        // table.
        ASSERT_EQ(static_cast<size_t>(bar->GetToolCount()), count);
        for (size_t i = 0; i < count; ++i) {
            const wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetKind(), entries[i].kind) << i;
            // A separator has only its kind and its place to compare; the table's id, label and
            // tooltip mean nothing for it.
            if (entries[i].kind == wxITEM_SEPARATOR) continue;
            EXPECT_EQ(item->GetId(), entries[i].id) << i;
            EXPECT_EQ(item->GetLabel(), entries[i].label) << i;
            // The message is looked up in the language current now, so g_language must still be
            // what it was when the bar was built.
            EXPECT_EQ(item->GetShortHelp(), qoApplication::GetMessage(entries[i].shortHelp)) << entries[i].label;
            EXPECT_TRUE(item->GetBitmapFor(bar).IsOk()) << entries[i].label;
        }
    }

    // Compares the red, green and blue bytes only, three per pixel; transparency plays no part in
    // the result.
    static bool SamePixels(const wxBitmap& a, const wxBitmap& b)
    {
        wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
        // Sizes first: memcmp takes its length from x and would read past the end of a smaller y.
        if (x.GetSize() != y.GetSize()) return false;
        return memcmp(x.GetData(), y.GetData(), x.GetWidth() * x.GetHeight() * 3) == 0;
    }

    // A member is constructed before SetUp and destroyed after TearDown, so the document is there
    // for the whole life of each desk.
    TestDocument document_;

private:
    int32_t savedLanguage_ = 1;
    DisplayFlags savedFlags_{};
};

// Each comparison adds 0 or 1 to the count.
size_t CountKind(const ToolbarEntry* entries, size_t count, wxItemKind kind)
{
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) n += entries[i].kind == kind;
    return n;
}

}  // namespace

// Needs no fixture, since the tables are static data. The tools column includes the check tools:
// of the 36 display tools 16 are checks, which leaves 20 commands. With separators the tables hold
// 8 + 3 = 11 and 36 + 6 = 42 entries.
TEST(ToolbarTables, CountsSeparatorsAndDistinctIds)
{
    const struct {
        const ToolbarEntry* entries;
        size_t count;
        size_t tools, separators, checks;
    } tables[] = {
        {g_genericToolbarEntries, g_genericToolbarEntryCount, 8, 3, 0},
        {g_displayToolbarEntries, g_displayToolbarEntryCount, 36, 6, 16},
    };
    // One set for both tables, so an id shared between the two toolbars is caught as well as one
    // repeated within a toolbar.
    std::set<int> all;
    for (const auto& t : tables) {
        EXPECT_EQ(t.count - CountKind(t.entries, t.count, wxITEM_SEPARATOR), t.tools);
        EXPECT_EQ(CountKind(t.entries, t.count, wxITEM_SEPARATOR), t.separators);
        EXPECT_EQ(CountKind(t.entries, t.count, wxITEM_CHECK), t.checks);
        // The loop below relies on this when it looks at entry i - 1: a separator at index 0 would
        // have no entry before it.
        EXPECT_NE(t.entries[0].kind, wxITEM_SEPARATOR);
        EXPECT_NE(t.entries[t.count - 1].kind, wxITEM_SEPARATOR);
        for (size_t i = 0; i < t.count; ++i) {
            if (t.entries[i].kind == wxITEM_SEPARATOR) {
                EXPECT_NE(t.entries[i - 1].kind, wxITEM_SEPARATOR) << "two separators at " << i;
                continue;
            }
            // insert gives false in second when the id is already in the set.
            EXPECT_TRUE(all.insert(t.entries[i].id).second) << "id used twice: " << t.entries[i].id;
            // Every check tool is one of the sixteen display switches, and only those are.
            EXPECT_EQ(t.entries[i].kind == wxITEM_CHECK, DisplayFlagById(t.entries[i].id) != nullptr)
                << t.entries[i].label;
        }
    }
    // 8 generic and 36 display tools; the sum comes out only if no id is repeated.
    EXPECT_EQ(all.size(), 44u);
}

TEST_F(ToolbarsTest, BuiltToolbarsMatchTheTablesInEveryLanguage)
{
    for (int language = 1; language <= 4; ++language) {
        g_language = language;
        // Built inside the loop, after the language is set, and destroyed at the end of each turn,
        // so no toolbar is carried over to the next language.
        TestDesk desk;
        SCOPED_TRACE(language);
        ExpectMatchesTable(Toolbar(desk.desk, "Generic toolbar"), g_genericToolbarEntries, g_genericToolbarEntryCount);
        ExpectMatchesTable(Toolbar(desk.desk, "Display toolbar"), g_displayToolbarEntries, g_displayToolbarEntryCount);
        wxAuiToolBar* generic = Toolbar(desk.desk, "Generic toolbar");
        for (size_t i = 0; i < g_genericToolbarEntryCount; ++i) {
            if (g_genericToolbarEntries[i].kind == wxITEM_SEPARATOR) continue;
            EXPECT_TRUE(generic->GetToolEnabled(g_genericToolbarEntries[i].id));
        }
        // The tool of the language in use is greyed out, the other three enabled.
        wxAuiToolBar* display = Toolbar(desk.desk, "Display toolbar");
        // The ids are 1100 plus the language number. In language 3, 1103 - 1100 equals 3, so that
        // tool must be disabled, while 1101, 1102 and 1104 must be enabled.
        for (int id = 1101; id <= 1104; ++id) EXPECT_EQ(display->GetToolEnabled(id), id - 1100 != language) << id;
        EXPECT_EQ(desk.desk->GetAuiManager().GetPane("Generic toolbar").caption, qoApplication::GetMessage(10));
        EXPECT_EQ(desk.desk->GetAuiManager().GetPane("Display toolbar").caption, qoApplication::GetMessage(151));
    }
}

TEST_F(ToolbarsTest, TooltipsInTheLanguageLabelsFixed)
{
    const struct {
        int language;
        int id;
        const char* label;
        // A hex escape takes in every hex digit that follows it, so the French name is split into
        // two literals: the a after \xA7 would otherwise be read as part of the number.
        const char* tooltip;  // UTF-8
    } cases[] = {
        {2, 3, "Undo", "Cancelling"},
        {2, 2, "Redo", "Restore"},
        {3, 3, "Undo", "Annuler"},
        {3, 2, "Redo", "R\xC3\xA9tablir"},
        {2, 1080, "Psychrometer", "Psychrometer"},
        {2, 1071, "Schedule", "Scheduling"},
        {2, 5014, "About", "About Oskel"},
        // The languages' own names whatever the interface language.
        {1, 1101, "Arabic", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A"},
        {3, 1102, "English", "English"},
        {2, 1103, "French", "Fran\xC3\xA7" "ais"},
        {1, 1104, "Spanish", "Espa\xC3\xB1ol"},
    };
    for (const auto& c : cases) {
        g_language = c.language;
        TestDesk desk;
        wxAuiToolBar* bars[] = {Toolbar(desk.desk, "Generic toolbar"), Toolbar(desk.desk, "Display toolbar")};
        // Searching one bar and then the other is unambiguous because no id occurs in both tables.
        const wxAuiToolBarItem* item = bars[0]->FindTool(c.id) ? bars[0]->FindTool(c.id) : bars[1]->FindTool(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetLabel(), c.label);
        // The label is plain ASCII and compares directly; the tooltip has to be decoded from UTF-8
        // explicitly, or the result would depend on the locale.
        EXPECT_EQ(item->GetShortHelp(), wxString::FromUTF8(c.tooltip)) << c.language << " " << c.id;
    }
}

TEST_F(ToolbarsTest, CheckToolsFollowTheDisplaySwitchesAtEachBuild)
{
    g_language = 2;
    // Puts the switches at their start values before the desk is built, so the result does not
    // depend on what earlier code left in them.
    DisplayFlagsReset();
    TestDesk desk;
    wxAuiToolBar* display = Toolbar(desk.desk, "Display toolbar");
    for (size_t i = 0; i < g_displayToolbarEntryCount; ++i) {
        const ToolbarEntry& e = g_displayToolbarEntries[i];
        if (e.kind == wxITEM_SEPARATOR) continue;
        // At start only Grid and Heliodon are on; command tools are never pressed.
        EXPECT_EQ(display->GetToolToggled(e.id), e.id == 1040 || e.id == 1041) << e.label;
    }

    // Switches changed between builds show in the next build, whatever the old toolbar said.
    g_displayFlags.grid = 0;
    // These writes go straight to the global and send no event, so the change is seen only through
    // the build that the language event below sets off.
    g_displayFlags.render = 1;
    g_displayFlags.demo = 7;  // any value but 0 is on
    g_displayFlags.inspection = 1;
    wxCommandEvent french(wxEVT_MENU, 1103);
    desk.desk->ProcessWindowEvent(french);
    // The event has replaced the toolbar, so the earlier pointer must not be used any more.
    display = Toolbar(desk.desk, "Display toolbar");
    // From the start set of 1040 and 1041, switching the grid off removes 1040, and the three
    // switches turned on add 1082, 1093 and 1051.
    const std::set<int> on = {1041, 1082, 1093, 1051};
    for (size_t i = 0; i < g_displayToolbarEntryCount; ++i) {
        const ToolbarEntry& e = g_displayToolbarEntries[i];
        if (e.kind == wxITEM_CHECK) {
            EXPECT_EQ(display->GetToolToggled(e.id), on.count(e.id) == 1) << e.label;
        }
    }
    // Shows that the new bar was built for French: its own tool is now greyed and the English one,
    // greyed before, is enabled again.
    EXPECT_FALSE(display->GetToolEnabled(1103));
    EXPECT_TRUE(display->GetToolEnabled(1102));
}

TEST_F(ToolbarsTest, ArabicSwapsUndoRedoAndKeepsAboutAndLanguagePicturesUnturned)
{
    for (int language : {1, 2}) {
        g_language = language;
        TestDesk desk;
        wxAuiToolBar* generic = Toolbar(desk.desk, "Generic toolbar");
        const wxBitmap undo = generic->FindTool(3)->GetBitmapFor(generic);
        const wxBitmap redo = generic->FindTool(2)->GetBitmapFor(generic);
        const wxBitmap about = generic->FindTool(5014)->GetBitmapFor(generic);
        // The expected picture is made while g_language is still that of the desk, because
        // MakeButtonBitmap mirrors in Arabic. There the undo tool carries the redo icon, mirrored,
        // and the redo tool the undo icon.
        EXPECT_TRUE(SamePixels(undo, MakeButtonBitmap(language == 1 ? g_iconRedo : g_iconUndo))) << language;
        EXPECT_TRUE(SamePixels(redo, MakeButtonBitmap(language == 1 ? g_iconUndo : g_iconRedo))) << language;
        // Without this the swap checks would also pass if both icons gave the same picture.
        EXPECT_FALSE(SamePixels(undo, redo));
        EXPECT_TRUE(SamePixels(about, MakeAboutToolBitmap())) << language;
        // The Layout tool goes through the common maker: mirrored in Arabic.
        EXPECT_TRUE(SamePixels(generic->FindTool(1079)->GetBitmapFor(generic), MakeButtonBitmap(g_iconLayout)));
        // The language pictures read the same in every interface.
        wxAuiToolBar* display = Toolbar(desk.desk, "Display toolbar");
        // MakeButtonBitmap follows g_language, so the unmirrored reference needs language 2 for
        // the moment of the call. The old value goes back at once, since the rest of the turn
        // counts on it.
        const int32_t saved = g_language;
        g_language = 2;
        const wxBitmap english = MakeButtonBitmap(g_iconEnglish);
        g_language = saved;
        EXPECT_TRUE(SamePixels(display->FindTool(1102)->GetBitmapFor(display), english)) << language;
    }
}

TEST_F(ToolbarsTest, ToolbarPanesDockAtTopOrBottomOnly)
{
    g_language = 2;
    TestDesk desk;
    wxAuiManager& manager = desk.desk->GetAuiManager();
    for (const char* name : {"Generic toolbar", "Display toolbar"}) {
        // A reference into the manager's own list of panes, so it is used only within this turn
        // and not kept across a rebuild.
        wxAuiPaneInfo& pane = manager.GetPane(name);
        ASSERT_TRUE(pane.IsOk()) << name;
        EXPECT_TRUE(pane.IsToolbar()) << name;
        EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP) << name;
        EXPECT_EQ(pane.dock_layer, 10) << name;
        EXPECT_EQ(pane.dock_row, 0) << name;
        EXPECT_TRUE(pane.IsTopDockable() && pane.IsBottomDockable() && pane.IsFloatable()) << name;
        EXPECT_FALSE(pane.IsLeftDockable() || pane.IsRightDockable()) << name;
        EXPECT_TRUE(pane.IsShown()) << name;
        EXPECT_FALSE(Toolbar(desk.desk, name)->HasFlag(wxAUI_TB_TEXT));
    }
    // The generic toolbar is added first and so comes first in its row.
    EXPECT_LT(manager.GetAllPanes().Index(manager.GetPane("Generic toolbar")),
              manager.GetAllPanes().Index(manager.GetPane("Display toolbar")));

    // A toolbar floated by the user is docked at the top again by the next build.
    manager.GetPane("Generic toolbar").Float();
    // Float only marks the pane info; Update carries the change out.
    manager.Update();
    // A weak reference turns null when its window is destroyed, so the checks after the rebuild
    // can ask whether the old bar still exists without touching a dead pointer.
    wxWeakRef<wxWindow> old(Toolbar(desk.desk, "Generic toolbar"));
    wxCommandEvent spanish(wxEVT_MENU, 1104);
    desk.desk->ProcessWindowEvent(spanish);
    EXPECT_TRUE(manager.GetPane("Generic toolbar").IsDocked());
    EXPECT_EQ(manager.GetPane("Generic toolbar").dock_direction, wxAUI_DOCK_TOP);
    ASSERT_TRUE(old);  // set aside by the teardown, hidden and no longer a pane
    EXPECT_NE(old.get(), Toolbar(desk.desk, "Generic toolbar"));
    EXPECT_FALSE(old->IsShown());
    EXPECT_EQ(manager.GetPane("Display toolbar").caption, wxString::FromUTF8("Visualizaci\xC3\xB3n"));
}

TEST_F(ToolbarsTest, ToolClickReachesTheFrameWithTheToolId)
{
    g_language = 2;
    TestDesk desk;
    int seen = 0;
    // Bound after the desk's own handlers and without Skip, so it runs first and ends the event
    // there: the test sees the id without the tool's command being carried out.
    desk.desk->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { seen = e.GetId(); }, 1079);
    wxAuiToolBar* generic = Toolbar(desk.desk, "Generic toolbar");
    wxCommandEvent click(wxEVT_MENU, 1079);
    click.SetEventObject(generic);
    // Sent to the toolbar and not to the desk: a command event climbs from window to parent until
    // it is handled, and that path is what is under test.
    generic->ProcessWindowEvent(click);
    EXPECT_EQ(seen, 1079);
}
