#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include "../app/app_test_support.h"
#include "app/status_services.h"
#include "base/services.h"
#include "mainwindow/accelerators.h"
#include "mainwindow/commands.h"
#include "mainwindow/desk.h"
#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"
#include "mainwindow/tools_pane.h"
#include "model/messages.h"
#include "tests/support/saved_language.h"

namespace {

// Where each command id is shown: menus, toolbars, tools-pane buttons and toggles.
struct Places {
    std::multiset<int> menu, toolbar, button, toggle;
};

Places CollectPlaces()
{
    Places places;
    auto menu = [&](const MenuTable& table) {
        for (size_t i = 0; i < table.count; ++i)
            if (table.entries[i].id != wxID_SEPARATOR) places.menu.insert(table.entries[i].id);
    };
    for (const MenuTable& table : g_fixedMenus) menu(table);
    menu(g_helpMenuTail);
    auto toolbar = [&](const ToolbarEntry* entries, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (entries[i].kind != wxITEM_SEPARATOR) places.toolbar.insert(entries[i].id);
    };
    toolbar(g_genericToolbarEntries, g_genericToolbarEntryCount);
    toolbar(g_displayToolbarEntries, g_displayToolbarEntryCount);
    for (size_t g = 0; g < g_toolGroupCount; ++g) {
        places.toggle.insert(g_toolGroups[g].toggleId);
        for (size_t b = 0; b < g_toolGroups[g].buttonCount; ++b) places.button.insert(g_toolGroups[g].buttons[b].id);
    }
    return places;
}

}  // namespace

// Each command is one row, and each row is shown somewhere with the facts that its places
// need: a menu item its label, a toolbar tool its word, tooltip and icon, a tools-pane
// button its label and icon and the button events.
TEST(CommandTable, EveryPlaceFindsOneCompleteRowAndEveryRowIsShown)
{
    const Places places = CollectPlaces();
    std::set<int> ids;
    for (size_t i = 0; i < g_commandCount; ++i) {
        const Command& c = g_commands[i];
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second) << "two rows for one id";
        EXPECT_EQ(FindCommand(c.id), &c);
        const size_t shown = places.menu.count(c.id) + places.toolbar.count(c.id) + places.button.count(c.id) +
                             places.toggle.count(c.id);
        EXPECT_GT(shown, 0u) << "a row that nothing shows";
        EXPECT_LE(places.menu.count(c.id), 1u);
        EXPECT_LE(places.toolbar.count(c.id), 1u);
        EXPECT_LE(places.button.count(c.id), 1u);
        EXPECT_NE(c.label, MENU_NO_TEXT);
        if (places.toolbar.count(c.id)) {
            EXPECT_NE(c.toolLabel, nullptr);
            EXPECT_NE(c.tooltip, MENU_NO_TEXT);
            EXPECT_TRUE(c.icon != nullptr || c.picture != nullptr);
        }
        EXPECT_EQ(places.button.count(c.id) == 1, c.paneLabel != MENU_NO_TEXT);
        EXPECT_EQ(places.button.count(c.id) == 1, (c.sources & SOURCE_BUTTON) != 0);
        EXPECT_EQ(places.toggle.count(c.id) == 1, (c.sources & SOURCE_TOGGLE) != 0);
        if (places.button.count(c.id)) {
            EXPECT_NE(c.icon, nullptr);
        }
        // A key stands for a menu item, whose label shows the hint.
        if (c.keyFlags) {
            EXPECT_EQ(places.menu.count(c.id), 1u);
        }
    }
    for (const std::multiset<int>* place : {&places.menu, &places.toolbar, &places.button, &places.toggle})
        for (int id : *place) EXPECT_NE(FindCommand(id), nullptr) << id;
    EXPECT_EQ(FindCommand(wxID_SEPARATOR), nullptr);
}

// The accelerator table has room for a fixed number of keys: a key added to a row beyond
// it would be lost.
TEST(CommandTable, AcceleratorTableHoldsEveryKeyOfTheRows)
{
    std::map<int, const Command*> keyed;
    for (size_t i = 0; i < g_commandCount; ++i)
        if (g_commands[i].keyFlags) keyed[g_commands[i].id] = &g_commands[i];
    ASSERT_EQ(keyed.size(), ACCELERATOR_COUNT);
    for (const AcceleratorSpec& spec : g_accelerators) {
        ASSERT_EQ(keyed.count(spec.id), 1u) << spec.id;
        const Command* c = keyed[spec.id];
        EXPECT_EQ(spec.flags, c->keyFlags) << spec.id;
        EXPECT_EQ(spec.key, c->key) << spec.id;
        EXPECT_EQ(spec.arabicKey, c->arabicKey) << spec.id;
    }
}

namespace {

class CommandDispatchTest : public SavedLanguageTest {
protected:
    void SetUp() override
    {
        SavedLanguageTest::SetUp();
        InstallInterfaceServices();
    }
    void TearDown() override
    {
        ServicesReset();
        SavedLanguageTest::TearDown();
    }

    TestDocument document_;
};

}  // namespace

// A handler runs only for the kinds of event its command is issued by: a tools-pane
// button's id sent by a menu or a button reaches it, the same id from a toggle does not;
// a menu-only command ignores a button of the same id; an id without a command goes on
// unhandled.
TEST_F(CommandDispatchTest, HandlersAnswerOnlyTheirCommandsSources)
{
    g_language = 2;
    TestDesk desk;
    const struct {
        wxEventType type;
        int id;
        bool handled;
        int32_t tool;      // the current tool afterwards
        int32_t language;  // g_language afterwards
    } cases[] = {
        {wxEVT_MENU, TOOL_SELECTION, true, TOOL_SELECTION, 2},
        {wxEVT_BUTTON, TOOL_SELECTION, true, TOOL_SELECTION, 2},
        {wxEVT_TOGGLEBUTTON, TOOL_SELECTION, false, TOOL_WALL, 2},
        {wxEVT_BUTTON, CMD_FRENCH, false, TOOL_WALL, 2},
        {wxEVT_TOGGLEBUTTON, CMD_FRENCH, false, TOOL_WALL, 2},
        {wxEVT_MENU, 4242, false, TOOL_WALL, 2},
        {wxEVT_BUTTON, 4242, false, TOOL_WALL, 2},
        {wxEVT_MENU, CMD_FRENCH, true, TOOL_SELECTION, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " type " + std::to_string(c.type));
        g_document->currentTool = TOOL_WALL;
        wxCommandEvent event(c.type, c.id);
        event.SetEventObject(desk.desk);
        const bool handled = desk.desk->ProcessWindowEvent(event);
        // The language switch lets its event go on after the rebuild, as it always has.
        if (c.id != CMD_FRENCH || c.type != wxEVT_MENU) {
            EXPECT_EQ(handled, c.handled);
        }
        EXPECT_EQ(g_document->currentTool, c.tool);
        EXPECT_EQ(g_language, c.language);
    }
}
