#pragma once
// Whether the main window speaks one language throughout: its direction, the menu-bar
// titles, the tools pane, the panes' captions, the browser's top nodes and the title.
#include <string>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>

#include "mainwindow/browser_page.h"
#include "mainwindow/desk.h"
#include "mainwindow/menus.h"
#include "mainwindow/tools_pane.h"
#include "model/messages.h"

// Message `number` of the table of `language`, whatever the current language.
inline wxString MessageIn(int32_t language, int32_t number)
{
    const wchar_t* text = g_messageTables[language - 1][number];
    return text ? wxString(text) : wxString();
}

// The parts of the window that are not in `language`, each with what it shows; empty
// when the whole window is in that language.
inline std::vector<std::string> PartsNotIn(qoDesk* desk, int32_t language)
{
    std::vector<std::string> wrong;
    auto check = [&](const char* part, const wxString& shown, const wxString& expected) {
        if (shown != expected) wrong.push_back(std::string(part) + ": " + shown.utf8_string());
    };
    const bool rightToLeft = desk->GetLayoutDirection() == wxLayout_RightToLeft;
    if (rightToLeft != (language == 1)) wrong.push_back(rightToLeft ? "direction: right to left" : "direction: left to right");

    wxMenuBar* bar = desk->GetMenuBar();
    if (!bar || bar->GetMenuCount() != FIXED_MENU_COUNT + 1) {
        wrong.push_back("menu bar: missing or incomplete");
    } else {
        for (size_t i = 0; i < FIXED_MENU_COUNT; ++i)
            check("menu title", bar->GetMenuLabelText(i), wxStripMenuCodes(MessageIn(language, g_fixedMenus[i].title)));
        check("menu title", bar->GetMenuLabelText(FIXED_MENU_COUNT),
              wxStripMenuCodes(MessageIn(language, g_helpMenuTail.title)));
    }

    // The pane's own window: a rebuild keeps the previous one hidden until the next.
    wxWindow* tools = desk->GetAuiManager().GetPane("Tools pane").window;
    for (size_t g = 0; g < g_toolGroupCount; ++g) {
        auto* toggle = tools ? wxDynamicCast(tools->FindWindow(g_toolGroups[g].toggleId), wxToggleButton) : nullptr;
        if (!toggle) {
            wrong.push_back("tools pane: group toggle missing");
            continue;
        }
        check("tools pane", toggle->GetLabel(), MessageIn(language, g_toolGroups[g].label));
    }

    const struct {
        const char* name;
        int32_t caption;
    } panes[] = {{"Tools pane", 197},    {"Floor canvas", 152}, {"Elevation canvas", 154}, {"Model canvas", 156},
                 {"Analysis canvas", 162}, {"Browser pane", 639}, {"Parameter pane", 199},   {"Prompt pane", 782}};
    for (const auto& pane : panes) check(pane.name, desk->GetAuiManager().GetPane(pane.name).caption, MessageIn(language, pane.caption));

    wxTreeCtrl* tree = desk->GetBrowserPage() ? desk->GetBrowserPage()->GetTree() : nullptr;
    if (!tree || !tree->GetRootItem().IsOk()) {
        wrong.push_back("browser: no tree");
    } else {
        wxTreeItemIdValue cookie;
        wxTreeItemId geometral = tree->GetFirstChild(tree->GetRootItem(), cookie);
        if (!geometral.IsOk()) {
            wrong.push_back("browser: no nodes");
        } else {
            check("browser", tree->GetItemText(geometral), MessageIn(language, 697));
            wxTreeItemIdValue inner;
            wxTreeItemId floor = tree->GetFirstChild(geometral, inner);
            if (floor.IsOk()) check("browser", tree->GetItemText(floor), MessageIn(language, 152));
            wxTreeItemId topic = tree->GetNextSibling(geometral);
            if (topic.IsOk()) check("browser", tree->GetItemText(topic), MessageIn(language, 858));
        }
    }

    const wxString title = desk->GetTitle();
    if (!title.StartsWith(MessageIn(language, 0))) wrong.push_back("title: " + title.utf8_string());
    return wrong;
}
