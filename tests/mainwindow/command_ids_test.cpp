#include <gtest/gtest.h>

#include <set>

#include "mainwindow/menus.h"
#include "mainwindow/toolbars.h"
#include "mainwindow/tools_pane.h"

namespace {

std::set<int> MenuIds()
{
    std::set<int> ids;
    auto add = [&](const MenuTable& table) {
        for (size_t i = 0; i < table.count; i++)
            if (table.entries[i].id != wxID_SEPARATOR) ids.insert(table.entries[i].id);
    };
    for (const MenuTable& table : g_fixedMenus) add(table);
    add(g_helpMenuTail);
    return ids;
}

// A toolbar tool or tools-pane button sends the same command as a menu item, so the
// command handlers need no ids of their own for the bars.
TEST(CommandIds, EveryToolbarToolAndToolsPaneButtonIsAMenuCommand)
{
    const std::set<int> menu = MenuIds();
    auto check = [&](const ToolbarEntry* entries, size_t count, const char* bar) {
        for (size_t i = 0; i < count; i++) {
            if (entries[i].kind != wxITEM_SEPARATOR) {
                EXPECT_TRUE(menu.count(entries[i].id)) << bar << " tool " << entries[i].id << " " << entries[i].label;
            }
        }
    };
    check(g_genericToolbarEntries, g_genericToolbarEntryCount, "generic");
    check(g_displayToolbarEntries, g_displayToolbarEntryCount, "display");
    for (size_t g = 0; g < g_toolGroupCount; g++)
        for (size_t b = 0; b < g_toolGroups[g].buttonCount; b++)
            EXPECT_TRUE(menu.count(g_toolGroups[g].buttons[b].id)) << "tools pane button " << g_toolGroups[g].buttons[b].id;
}

}  // namespace
