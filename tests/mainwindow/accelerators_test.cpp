#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

#include "../app/app_test_support.h"
#include "../app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "app/status_services.h"
#include "mainwindow/accelerators.h"
#include "mainwindow/desk.h"
#include "mainwindow/menus.h"
#include "model/messages.h"
#include "base/services.h"
#include "tests/inspector/grid_typing.h"

namespace {

class AcceleratorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        InstallInterfaceServices();
    }
    void TearDown() override
    {
        ServicesReset();
        g_language = savedLanguage_;
    }

    TestDocument document_;

private:
    int32_t savedLanguage_ = 1;
};

// The command that the frame's table gives to a key with these modifiers; -1 for none.
int CommandOf(const wxWindow* window, int flags, int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((flags & wxACCEL_CTRL) != 0);
    event.SetAltDown((flags & wxACCEL_ALT) != 0);
    return const_cast<wxWindow*>(window)->GetAcceleratorTable()->GetCommand(event);
}

}  // namespace

TEST(AcceleratorTable, EachVariantBindsEveryKeyOnceToAMenuCommand)
{
    std::set<int> menuIds;
    for (const MenuTable& table : g_fixedMenus)
        for (size_t i = 0; i < table.count; ++i) menuIds.insert(table.entries[i].id);
    for (int language : {1, 2}) {
        wxAcceleratorEntry entries[ACCELERATOR_COUNT];
        AcceleratorEntriesFor(language, entries);
        std::set<std::pair<int, int>> keys;
        std::set<int> commands;
        for (const wxAcceleratorEntry& e : entries) {
            EXPECT_TRUE(keys.insert({e.GetFlags(), e.GetKeyCode()}).second)
                << "language " << language << " key " << char(e.GetKeyCode()) << " flags " << e.GetFlags();
            commands.insert(e.GetCommand());
            EXPECT_GE(e.GetKeyCode(), 'A');
            EXPECT_LE(e.GetKeyCode(), 'Z');
            EXPECT_TRUE(e.GetFlags() == wxACCEL_CTRL || e.GetFlags() == wxACCEL_ALT ||
                        e.GetFlags() == (wxACCEL_CTRL | wxACCEL_ALT));
            EXPECT_EQ(menuIds.count(e.GetCommand()), 1u) << e.GetCommand();
        }
        EXPECT_EQ(commands.size(), ACCELERATOR_COUNT);  // 34 different commands
    }
}

TEST_F(AcceleratorsTest, FrameKeysFollowTheLanguage)
{
    g_language = 1;
    TestDesk desk;
    wxWindow* frame = desk.desk;
    const int CTRL = wxACCEL_CTRL;
    const int ALT = wxACCEL_ALT;
    const int BOTH = wxACCEL_CTRL | wxACCEL_ALT;

    // Every entry of the Arabic column, and some keys the label hints suggest but do not bind.
    for (const AcceleratorSpec& spec : g_accelerators)
        EXPECT_EQ(CommandOf(frame, spec.flags, spec.arabicKey), spec.id) << spec.id;
    EXPECT_EQ(CommandOf(frame, CTRL, 'D'), wxID_NEW);
    EXPECT_EQ(CommandOf(frame, CTRL, 'N'), -1);
    EXPECT_EQ(CommandOf(frame, BOTH, 'F'), 23);
    EXPECT_EQ(CommandOf(frame, BOTH, 'S'), 5);
    EXPECT_EQ(CommandOf(frame, CTRL, 'J'), 1049);
    EXPECT_EQ(CommandOf(frame, ALT, 'T'), 16);  // Legend, although its label shows Ctrl
    EXPECT_EQ(CommandOf(frame, CTRL, 'T'), wxID_OPEN);
    // Every key's command is an item of the built menu bar.
    for (const AcceleratorSpec& spec : g_accelerators)
        EXPECT_NE(desk.desk->GetMenuBar()->FindItem(spec.id), nullptr) << spec.id;

    for (int language : {2, 3, 4}) {
        wxCommandEvent event(wxEVT_MENU, 1100 + language);
        desk.desk->ProcessWindowEvent(event);
        for (const AcceleratorSpec& spec : g_accelerators)
            EXPECT_EQ(CommandOf(frame, spec.flags, spec.key), spec.id) << spec.id << " language " << language;
        EXPECT_EQ(CommandOf(frame, CTRL, 'D'), 1022);
        EXPECT_EQ(CommandOf(frame, CTRL, 'I'), wxID_PRINT);
        EXPECT_EQ(CommandOf(frame, CTRL, 'E'), 1049);
        EXPECT_EQ(CommandOf(frame, CTRL, 'J'), -1);
        EXPECT_EQ(CommandOf(frame, ALT, 'R'), 50);  // Rotation; Symmetry shows the same hint
        EXPECT_EQ(CommandOf(frame, ALT, 'O'), -1);  // Origin's hint binds nothing
        EXPECT_EQ(CommandOf(frame, BOTH, 'K'), -1);  // nor Skill's
        EXPECT_EQ(CommandOf(frame, BOTH, 'V'), -1);  // nor View's
    }
}

// Whether the frame lets a key go on to its accelerator table and the toolkit.
bool KeyPasses(qoDesk* desk, int flags, int key)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetControlDown((flags & wxACCEL_CTRL) != 0);
    event.SetAltDown((flags & wxACCEL_ALT) != 0);
    event.SetShiftDown((flags & wxACCEL_SHIFT) != 0);
    desk->ProcessWindowEvent(event);
    return event.GetSkipped();
}

TEST_F(AcceleratorsTest, KeysOfDisabledItemsAndToolkitStockKeysAreStopped)
{
    const int CTRL = wxACCEL_CTRL;
    const int SHIFT_CTRL = wxACCEL_CTRL | wxACCEL_SHIFT;
    g_language = 1;
    TestDesk desk;
    qoDesk* d = desk.desk;
    // Arabic: the toolkit's own keys of New, Open, Save, Save as, Print, Review and Quit
    // do nothing; keys that neither the table nor the toolkit's menus use pass on to
    // the focused field.
    for (int key : {'N', 'O', 'S', 'Q'}) EXPECT_FALSE(KeyPasses(d, CTRL, key)) << char(key);
    EXPECT_FALSE(KeyPasses(d, SHIFT_CTRL, 'S'));
    EXPECT_FALSE(KeyPasses(d, SHIFT_CTRL, 'P'));
    EXPECT_TRUE(KeyPasses(d, CTRL, 'P'));   // Save, by the table
    EXPECT_TRUE(KeyPasses(d, CTRL, 'D'));   // New
    EXPECT_FALSE(KeyPasses(d, CTRL, 'G'));  // Disconnection, disabled
    EXPECT_TRUE(KeyPasses(d, CTRL, 'C'));
    EXPECT_TRUE(KeyPasses(d, CTRL, 'V'));
    EXPECT_TRUE(KeyPasses(d, 0, 'N'));

    wxCommandEvent english(wxEVT_MENU, 1102);
    d->ProcessWindowEvent(english);
    for (int key : {'N', 'O', 'S', 'P', 'Q'}) EXPECT_TRUE(KeyPasses(d, CTRL, key)) << char(key);
    EXPECT_FALSE(KeyPasses(d, SHIFT_CTRL, 'S'));
    EXPECT_FALSE(KeyPasses(d, CTRL, 'D'));
    // While connected: Disconnection's key works, New's does nothing.
    d->GetMenuBar()->Enable(1022, true);
    d->GetMenuBar()->Enable(wxID_NEW, false);
    EXPECT_TRUE(KeyPasses(d, CTRL, 'D'));
    EXPECT_FALSE(KeyPasses(d, CTRL, 'N'));
    EXPECT_TRUE(KeyPasses(d, CTRL, 'V'));
}

namespace {
class RealInputAccelerators : public AcceleratorsTest {};
}  // namespace

// Real key presses through the display server: each key reaches the frame as its menu
// command, and nothing answers the keys the table leaves free. The presses reach every
// window of the display and hold modifiers that other tests read, so this suite runs
// alone on a private server that xvfb-run started (see CMakeLists.txt).
TEST_F(RealInputAccelerators, PressedKeysSendTheirCommand)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real key presses need a display of their own (xvfb-run)";
    for (int language : {1, 2}) {
        g_language = language;
        TestDesk desk;
        std::vector<int> received;
        desk.desk->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { received.push_back(event.GetId()); });
        desk.desk->Move(0, 0);
        ASSERT_TRUE(RunEventsUntilSettled());
        wxWindow* canvas = desk.desk->GetFloorCanvas();
        wxUIActionSimulator sim;
        // Once the display has settled after a press, the key has been handled: a key
        // that must send a command and did not is tried again with the frame brought
        // back to the front, should another window have taken the focus.
        auto press = [&](int modifiers, int key, int expected) {
            received.clear();
            for (int attempt = 0; attempt < (expected == -1 ? 1 : 3) && received.empty(); ++attempt) {
                desk.desk->Raise();
                canvas->SetFocus();
                sim.MouseMove(canvas->GetScreenRect().GetPosition() + wxPoint(50, 50));
                RunEventsUntilSettled();
                sim.Char(key, modifiers);
                RunEventsUntilSettled();
            }
            std::vector<int> wanted;
            if (expected != -1) wanted.push_back(expected);
            EXPECT_EQ(received, wanted) << "language " << language << " key " << char(key) << " modifiers "
                                        << modifiers;
        };
        const bool arabic = language == 1;
        press(wxMOD_CONTROL, arabic ? 'k' : 'p', 54);
        press(wxMOD_CONTROL, 'n', arabic ? -1 : wxID_NEW);
        press(wxMOD_CONTROL, 'd', arabic ? wxID_NEW : -1);  // Disconnection is disabled
        press(wxMOD_CONTROL, 'q', arabic ? -1 : wxID_EXIT);
        press(wxMOD_CONTROL, 's', arabic ? -1 : wxID_SAVE);
        press(wxMOD_CONTROL | wxMOD_SHIFT, 's', -1);
        press(wxMOD_CONTROL | wxMOD_ALT, arabic ? 'v' : 'w', 31);
        press(wxMOD_ALT, arabic ? 't' : 'k', 16);

        // The keys follow the enabling of their items, as while connected to the server.
        wxMenuBar* bar = desk.desk->GetMenuBar();
        bar->Enable(1022, true);
        bar->Enable(wxID_NEW, false);
        press(wxMOD_CONTROL, arabic ? 'g' : 'd', 1022);
        press(wxMOD_CONTROL, arabic ? 'd' : 'n', -1);
    }
}

namespace {


}  // namespace

// Real key presses into a cell of the inspector being edited: Ctrl+A selects the cell's
// text and the letters typed next replace it; the plan keeps its zoom and no command
// runs. With the focus in the plan, Ctrl+A runs Exhaustive.
TEST_F(RealInputAccelerators, TextKeysStayWithTheInspectorCell)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real key presses need a display of their own (xvfb-run)";
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        d->Move(0, 0);
        // The zoom window's form: six number cells.
        g_document->currentTool = TOOL_ENLARGEMENT;
        d->FillParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
        const ViewTransform start = g_document->transforms[0];
        // Raised before the cell opens: a cell that loses the focus ends its edit.
        d->Raise();
        ASSERT_TRUE(RunEventsUntilSettled());
        wxTextCtrl* field = EditInspectorCell(d->GetParameterPage());
        ASSERT_NE(field, nullptr) << "language " << language;
        wxWeakRef<wxTextCtrl> alive(field);
        wxUIActionSimulator sim;
        field->SetFocus();
        field->SetInsertionPointEnd();
        ASSERT_TRUE(RunEventsUntilSettled());
        ASSERT_TRUE(alive);
        ASSERT_FALSE(field->GetValue().empty());
        sim.Char('a', wxMOD_CONTROL);
        RunEventsUntilSettled();
        ASSERT_TRUE(alive) << "the cell is still being edited, language " << language;
        sim.Char('7');
        RunEventsUntilSettled();
        ASSERT_TRUE(alive);
        EXPECT_EQ(field->GetValue(), "7") << "Ctrl+A selected the cell's text, language " << language;
        EXPECT_EQ(g_document->currentTool, TOOL_ENLARGEMENT);
        EXPECT_EQ(0, std::memcmp(&g_document->transforms[0], &start, sizeof start)) << "the plan keeps its zoom";
        d->GetParameterPage()->GetGrid()->DisableCellEditControl();

        wxWindow* plan = d->GetFloorCanvas();
        for (int attempt = 0; attempt < 3 && g_document->currentTool != TOOL_EXHAUSTIVE; ++attempt) {
            d->Raise();
            plan->SetFocus();
            sim.MouseMove(plan->GetScreenRect().GetPosition() + wxPoint(50, 50));
            RunEventsUntilSettled();
            sim.Char('a', wxMOD_CONTROL);
            RunEventsUntilSettled();
        }
        EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE) << "Ctrl+A in the plan, language " << language;
    }
}
