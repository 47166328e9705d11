/*
 * Checks the foldable pane of tool buttons: its table of groups, the windows built from it,
 * folding by the toggles, showing and hiding through g_viewMode, and the pictures on the buttons.
 * The pane's sizer alternates a toggle with the sizer of that toggle's buttons, and the tests read
 * this as one flat list from top to bottom. g_language and g_viewMode are read while a desk is
 * built, so they are set before it is constructed. A language menu event rebuilds the pane, after
 * which it has to be looked up again. The last suite saves screenshots for a person to look at.
 */
#include <set>


#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tglbtn.h>

#include "app/status_services.h"
#include "../app/app_test_support.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "mainwindow/tools_pane.h"
#include "model/messages.h"
#include "base/services.h"
#include "tests/gui_support/screen.h"

namespace {

// Gives each test the interface services and a known view mode, and restores the language and view
// mode afterwards, so a pane hidden in one test does not start hidden in the next.
class ToolsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        savedViewMode_ = g_viewMode;
        // Set after the old value is saved. A test that wants another mode overwrites this before
        // it constructs its desk.
        g_viewMode = VIEW_MODE_INITIAL;
        InstallInterfaceServices();
    }
    void TearDown() override
    {
        ServicesReset();
        g_language = savedLanguage_;
        g_viewMode = savedViewMode_;
    }

    // The window belongs to the desk and is replaced at each language event, so callers fetch it
    // again after one.
    static wxWindow* Pane(qoDesk* desk) { return desk->GetAuiManager().GetPane("Tools pane").window; }

    // The windows of the pane's sizer, top to bottom, as they are laid out when shown.
    static std::vector<wxWindow*> ShownInOrder(wxWindow* pane)
    {
        std::vector<wxWindow*> windows;
        for (wxSizerItem* item : pane->GetSizer()->GetChildren()) {
            // A sizer item counts as shown while at least one of its children is, so a folded
            // group drops out here as a whole.
            if (!item->IsShown()) continue;
            if (item->IsWindow()) windows.push_back(item->GetWindow());
            if (item->IsSizer()) {
                // The inner items are not asked whether they are shown, because a group is folded
                // or unfolded as one. The group sizers are taken to hold windows only; a spacer
                // would put a null into the list.
                for (wxSizerItem* inner : item->GetSizer()->GetChildren()) windows.push_back(inner->GetWindow());
            }
        }
        return windows;
    }

    // Plays a user's click on a group toggle. SetValue changes the button without sending an
    // event, so the event is built by hand with the new state and the sender, and given to the
    // toggle to climb to whichever parent handles it.
    static void Toggle(qoDesk* desk, int id, bool pressed)
    {
        // The search is limited to the pane, so a window elsewhere with the same id cannot be
        // picked up.
        wxToggleButton* toggle = wxDynamicCast(wxWindow::FindWindowById(id, Pane(desk)), wxToggleButton);
        ASSERT_NE(toggle, nullptr);
        toggle->SetValue(pressed);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetInt(pressed ? 1 : 0);
        event.SetEventObject(toggle);
        toggle->ProcessWindowEvent(event);
    }

    TestDocument document_;

private:
    int32_t savedLanguage_ = 1;
    uint32_t savedViewMode_ = VIEW_MODE_INITIAL;
};

}  // namespace

// Pins the tables without building a window. The four groups hold 14 + 14 + 13 + 5 = 46 buttons,
// and the other tests count on these numbers.
TEST(ToolPaneTables, GroupsButtonsAndIds)
{
    ASSERT_EQ(g_toolGroupCount, 4u);
    const size_t counts[] = {14, 14, 13, 5};
    const int toggles[] = {1060, 1061, 1062, 1063};
    std::set<int> ids;
    for (size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(g_toolGroups[g].buttonCount, counts[g]);
        EXPECT_EQ(g_toolGroups[g].toggleId, toggles[g]);
        for (size_t b = 0; b < g_toolGroups[g].buttonCount; ++b) {
            const ToolButtonEntry& e = g_toolGroups[g].buttons[b];
            // One set for all groups: a button id may occur only once in the whole pane, since
            // buttons are found by id there.
            EXPECT_TRUE(ids.insert(e.id).second) << e.id;
            EXPECT_NE(e.icon, nullptr) << e.id;
            EXPECT_TRUE(e.id >= 0 && e.id <= 150) << e.id;  // tool ids that the views drive
        }
    }
    EXPECT_EQ(ids.size(), 46u);
    // Optimal and Variation sit in the Modification group between Stipple and Deletion.
    const ToolButtonEntry* m = g_toolGroups[1].buttons;
    // These are the last four of the group's fourteen entries, so an entry added before them
    // shifts every index checked here.
    EXPECT_EQ(m[10].id, 47);
    EXPECT_EQ(m[11].id, 19);
    EXPECT_EQ(m[12].id, 28);
    EXPECT_EQ(m[13].id, 48);
    // The Display group shows Elevation before Floor.
    EXPECT_EQ(g_toolGroups[2].buttons[3].id, 13);
    EXPECT_EQ(g_toolGroups[2].buttons[4].id, 14);
}

TEST_F(ToolsPaneTest, BuiltPaneMatchesTheTablesInEveryLanguage)
{
    for (int language = 1; language <= 4; ++language) {
        g_language = language;
        TestDesk desk;
        SCOPED_TRACE(language);
        wxWindow* pane = Pane(desk.desk);
        ASSERT_NE(pane, nullptr);
        // The buttons are children of the pane itself, not of their group, because sizers are not
        // windows. Hence one flat count of 4 + 46.
        EXPECT_EQ(pane->GetChildren().GetCount(), 50u);  // four toggles, 46 buttons
        EXPECT_EQ(pane->GetBackgroundColour(), wxColour(192, 192, 192));

        std::vector<wxWindow*> order = ShownInOrder(pane);
        ASSERT_EQ(order.size(), 50u);
        const int width = language == 1 ? 75 : 100;
        // Walks the flat list in step with the tables: toggle 0 and buttons 1 to 14, toggle 15 and
        // buttons 16 to 29, toggle 30 and buttons 31 to 43, toggle 44 and buttons 45 to 49.
        size_t at = 0;
        for (size_t g = 0; g < g_toolGroupCount; ++g) {
            const ToolGroupEntry& group = g_toolGroups[g];
            wxToggleButton* toggle = wxDynamicCast(order[at++], wxToggleButton);
            ASSERT_NE(toggle, nullptr) << g;
            EXPECT_EQ(toggle->GetId(), group.toggleId);
            EXPECT_EQ(toggle->GetLabel(), qoApplication::GetMessage(group.label));
            EXPECT_TRUE(toggle->GetValue());
            EXPECT_TRUE(toggle->GetToolTipText().empty());
            // Toggles sit at the even places of the pane's sizer and the button groups at the odd
            // ones: group 0 is item 1 and group 3 is item 7.
            wxSizerItem* groupItem = pane->GetSizer()->GetItem(2 * g + 1);
            ASSERT_TRUE(groupItem && groupItem->IsSizer());
            const wxSize least = groupItem->GetSizer()->GetMinSize();
            EXPECT_TRUE(least.x >= width && least.y >= 50) << least.x << " x " << least.y;
            for (size_t b = 0; b < group.buttonCount; ++b) {
                const ToolButtonEntry& entry = group.buttons[b];
                wxBitmapButton* button = wxDynamicCast(order[at++], wxBitmapButton);
                ASSERT_NE(button, nullptr) << entry.id;
                EXPECT_EQ(button->GetId(), entry.id);
                EXPECT_TRUE(button->IsEnabled());
                EXPECT_TRUE(button->GetToolTipText().empty());
                // The picture sets the width of the button, so it must be exactly as wide as the
                // pane's best and minimum size checked below.
                EXPECT_EQ(button->GetBitmapLabel().GetWidth(), width) << entry.id;
                // No padding beyond a thin frame: the picture fits a pane as wide as itself.
                EXPECT_LE(button->GetBestSize().x, width + 4) << entry.id;
            }
        }
        wxAuiPaneInfo& info = desk.desk->GetAuiManager().GetPane("Tools pane");
        EXPECT_EQ(info.caption, qoApplication::GetMessage(197));
        EXPECT_EQ(info.best_size, wxSize(width, 100));
        EXPECT_EQ(info.min_size, wxSize(width, 100));
        EXPECT_EQ(info.dock_direction, wxAUI_DOCK_LEFT);
        EXPECT_TRUE(info.HasCloseButton());
        EXPECT_FALSE(info.IsToolbar());
    }
}

TEST_F(ToolsPaneTest, TextButtonShowsNunInArabicOnly)
{
    for (int language : {1, 2, 3}) {
        g_language = language;
        TestDesk desk;
        wxBitmapButton* text = wxDynamicCast(wxWindow::FindWindowById(26, Pane(desk.desk)), wxBitmapButton);
        ASSERT_NE(text, nullptr);
        wxImage shown = text->GetBitmapLabel().ConvertToImage();
        // Made while g_language is that of the desk, because the layout and width of the picture
        // follow the language as the icon does.
        wxImage expected = MakeToolButtonBitmap(language == 1 ? g_iconTextArabic : g_iconText,
                                                qoApplication::GetMessage(371))
                               .ConvertToImage();
        // Must hold before memcmp, which takes its length from the first image alone. The
        // comparison covers the three colour bytes of each pixel and not transparency.
        ASSERT_EQ(shown.GetSize(), expected.GetSize());
        EXPECT_EQ(memcmp(shown.GetData(), expected.GetData(), shown.GetWidth() * shown.GetHeight() * 3), 0)
            << language;
    }
}

TEST_F(ToolsPaneTest, ToggleFoldsAndUnfoldsItsGroupOnly)
{
    g_language = 2;
    TestDesk desk;
    wxWindow* pane = Pane(desk.desk);
    // Lets the desk finish its first layout, so the size and positions taken next are final and
    // can be compared with later ones.
    ASSERT_TRUE(RunEventsUntilSettled());
    const wxSize paneSize = pane->GetSize();
    wxWindow* insertionToggle = wxWindow::FindWindowById(1060, pane);
    wxWindow* modificationToggle = wxWindow::FindWindowById(1061, pane);
    // The height of the first toggle with its open group. It must shrink when the group is folded
    // and come back to exactly this value when it is unfolded.
    const int toggleGap = modificationToggle->GetPosition().y - insertionToggle->GetPosition().y;

    Toggle(desk.desk, 1060, false);
    std::vector<wxWindow*> order = ShownInOrder(pane);
    EXPECT_EQ(order.size(), 50u - 14u);
    EXPECT_EQ(order[1], modificationToggle);  // directly under the Insertion toggle
    // 9 is the first button of the folded group; 53 belongs to another group and must stay
    // visible.
    EXPECT_FALSE(wxWindow::FindWindowById(9, pane)->IsShown());
    EXPECT_TRUE(wxWindow::FindWindowById(53, pane)->IsShown());
    // No events are run after the click, so the new layout has to be done by the time the toggle
    // event returns.
    EXPECT_LT(modificationToggle->GetPosition().y - insertionToggle->GetPosition().y, toggleGap);
    // Folding moves the windows inside the pane and leaves the pane's own size alone.
    EXPECT_EQ(pane->GetSize(), paneSize);

    Toggle(desk.desk, 1060, true);
    order = ShownInOrder(pane);
    EXPECT_EQ(order.size(), 50u);
    EXPECT_EQ(order[1]->GetId(), 9);
    EXPECT_EQ(modificationToggle->GetPosition().y - insertionToggle->GetPosition().y, toggleGap);

    // Folding every group leaves the four toggles.
    for (int id = 1060; id <= 1063; ++id) Toggle(desk.desk, id, false);
    order = ShownInOrder(pane);
    ASSERT_EQ(order.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(order[i]->GetId(), 1060 + i);

    // Any other id is ignored; a rebuild unfolds everything again.
    wxCommandEvent stray(wxEVT_TOGGLEBUTTON, 1064);
    // 1064 is one past the last toggle, 1063, and is sent straight to the desk because no window
    // in the tables has that id.
    desk.desk->ProcessWindowEvent(stray);
    wxCommandEvent english(wxEVT_MENU, 1102);
    // Language 2 is already in use, yet the event must still rebuild the pane: the toggles, all
    // folded a moment ago, come back pressed with all 50 windows shown.
    desk.desk->ProcessWindowEvent(english);
    pane = Pane(desk.desk);
    EXPECT_EQ(ShownInOrder(pane).size(), 50u);
    for (int id = 1060; id <= 1063; ++id)
        EXPECT_TRUE(wxDynamicCast(wxWindow::FindWindowById(id, pane), wxToggleButton)->GetValue());
}

TEST_F(ToolsPaneTest, ViewModeBitShowsOrHidesThePaneAndSurvivesALanguageSwitch)
{
    g_language = 2;
    // Clears just this one bit, so the rest of the desk starts as in the initial mode.
    g_viewMode = VIEW_MODE_INITIAL & ~0x80000u;
    TestDesk desk;
    wxAuiPaneInfo& hidden = desk.desk->GetAuiManager().GetPane("Tools pane");
    ASSERT_TRUE(hidden.IsOk());  // built, with all its buttons, and hidden
    EXPECT_FALSE(hidden.IsShown());
    EXPECT_EQ(hidden.window->GetChildren().GetCount(), 50u);

    hidden.Show();
    // Shows the pane through the manager, as a user would, and leaves g_viewMode alone. The switch
    // that follows must go by what is on screen and not by the cleared bit.
    desk.desk->GetAuiManager().Update();
    wxCommandEvent arabic(wxEVT_MENU, 1101);
    desk.desk->ProcessWindowEvent(arabic);
    EXPECT_TRUE(desk.desk->GetAuiManager().GetPane("Tools pane").IsShown());
    // The total shows that the rebuild replaces the panes: old ones left in the manager would
    // raise it above ten.
    EXPECT_EQ(desk.desk->GetAuiManager().GetAllPanes().size(), 10u);

    // Closed by the user before a switch: built hidden.
    desk.desk->GetAuiManager().GetPane("Tools pane").Hide();
    desk.desk->GetAuiManager().Update();
    wxCommandEvent french(wxEVT_MENU, 1103);
    desk.desk->ProcessWindowEvent(french);
    EXPECT_FALSE(desk.desk->GetAuiManager().GetPane("Tools pane").IsShown());
    // The mode and the pane must agree after the switch, or a later build would bring back a pane
    // the user had closed.
    EXPECT_EQ(g_viewMode & 0x80000u, 0u);
}

TEST_F(ToolsPaneTest, ButtonClickReachesTheFrameWithTheToolId)
{
    g_language = 2;
    TestDesk desk;
    int seen = 0;
    // Buttons send wxEVT_BUTTON where toolbar tools send wxEVT_MENU, so a handler bound for the
    // menu type alone would not see this click. Without Skip the event ends here and the tool
    // itself is not started.
    desk.desk->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { seen = e.GetId(); }, 31);
    wxWindow* wall = wxWindow::FindWindowById(31, Pane(desk.desk));
    ASSERT_NE(wall, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, 31);
    click.SetEventObject(wall);
    // Starts at the button, so the event has to climb through the pane to reach the desk.
    wall->ProcessWindowEvent(click);
    EXPECT_EQ(seen, 31);
}

// Every label of the pane, in every language, stands whole beside its icon: no ink in the
// last row (cut descenders) or at the picture's far edge (a cut word).
TEST_F(ToolsPaneTest, EveryLabelFitsItsPictureInEveryLanguage)
{
    for (int language = 1; language <= 4; ++language) {
        g_language = language;
        // No desk is needed: the pictures come straight from the maker, which takes its layout
        // from g_language.
        const int width = ToolButtonWidth();
        // The columns beside the icon, and the one at the far edge.
        const int first = language == 1 ? 0 : 21;
        // The icon takes 21 columns, at the left or, in Arabic, at the right. With a width of 100
        // the label has columns 21 to 99 and the far edge is 99; with the Arabic width of 75 it
        // has 0 to 53, the icon 54 to 74, and the far edge is 0.
        const int last = language == 1 ? width - 22 : width - 1;
        const int edge = language == 1 ? 0 : width - 1;
        for (size_t g = 0; g < g_toolGroupCount; ++g) {
            for (size_t b = 0; b < g_toolGroups[g].buttonCount; ++b) {
                const ToolButtonEntry& entry = g_toolGroups[g].buttons[b];
                const wxString label = qoApplication::GetMessage(entry.label);
                wxImage picture = MakeToolButtonBitmap(ToolButtonIcon(entry), label).ConvertToImage();
                ASSERT_EQ(picture.GetHeight(), 21);
                // Counts the label's visible pixels, so that an empty picture cannot pass the two
                // checks for blank edges below. IsTransparent goes by a threshold, so the faintest
                // smoothing pixels do not count as ink.
                int inked = 0;
                for (int x = first; x <= last; ++x)
                    for (int y = 0; y < 21; ++y) inked += !picture.IsTransparent(x, y);
                EXPECT_GT(inked, 0) << language << " " << label.utf8_string();
                for (int y = 0; y < 21; ++y)
                    EXPECT_TRUE(picture.IsTransparent(edge, y)) << language << " " << label.utf8_string() << " row " << y;
                // Row 20 is the last of the 21. Only the label's columns are looked at, since the
                // icon may reach down to that row.
                for (int x = first; x <= last; ++x)
                    EXPECT_TRUE(picture.IsTransparent(x, 20)) << language << " " << label.utf8_string() << " column " << x;
            }
        }
    }
}

// Pictures of the pane in English and in Arabic for a person to look at, two per language
// since the whole pane is taller than the screen: Insertion and Modification, then Display
// and Setting with the first two folded. One frame serves both languages, switched as the
// user switches them: a second frame of the process may not reach the screen under a
// display server without a window manager.
// Screenshot suites run alone on their display (see CMakeLists.txt).
class ScreenshotToolsPane : public ToolsPaneTest {};

TEST_F(ScreenshotToolsPane, EnglishAndArabic)
{
    // Arabic is set before the desk is built, so the first turn of the loop needs no switch and
    // only the second sends an event.
    g_language = 1;
    TestDesk desk;
    desk.desk->SetSize(0, 0, 1000, 1000);
    int paints = 0;
    for (int language : {1, 2}) {
        if (language != g_language) {
            wxCommandEvent choose(wxEVT_MENU, 1100 + language);
            desk.desk->ProcessWindowEvent(choose);
        }
        // Fetched in each turn, because the switch has replaced the window; the paint handler must
        // be bound to the new one as well.
        wxWindow* pane = Pane(desk.desk);
        pane->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            ++paints;
            // Only counts the paint; Skip passes the event on so that the pane is still drawn.
            event.Skip();
        });
        for (int shot = 1; shot <= 2; ++shot) {
            if (shot == 2) {
                Toggle(desk.desk, 1060, false);
                Toggle(desk.desk, 1061, false);
                // Asks for a repaint even if folding alone should cause none, so the wait below
                // has a paint to see.
                pane->Refresh();
            }
            // Reset after the folding and just before the wait, so only a paint of the present
            // state lets the screenshot go ahead.
            paints = 0;
            ASSERT_TRUE(RunEventsUntil([&] { return paints > 0; }, 30000)) << language;
            // Gives names such as tools_pane_arabic_1 and tools_pane_english_2, so the four shots
            // do not overwrite each other.
            SaveScreenshot(pane, wxString::Format("tools_pane_%s_%d", language == 1 ? "arabic" : "english", shot));
        }
    }
}
