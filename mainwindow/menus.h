#pragma once
// The six menus of the main window as tables, and the builders that make wxMenu objects
// from them in the current interface language. A menu lists its command ids in order;
// each entry's texts, kind and state are its command's (mainwindow/commands.h).
#include <cstddef>
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/menu.h>
#include <wx/string.h>

#include "mainwindow/commands.h"

// One entry of a menu table. A separator has the id wxID_SEPARATOR and no texts.
struct MenuEntry {
    int32_t id;
    int32_t label;  // message number
    int32_t help;   // message number, or MENU_NO_TEXT for an empty help
    wxItemKind kind;
    MenuItemState state;
};

struct MenuTable {
    int32_t title;  // message number of the menu-bar title
    const MenuEntry* entries;
    size_t count;
};

// File, Modification, Display, Insertion and Analysis, in menu-bar order.
constexpr size_t FIXED_MENU_COUNT = 5;
extern const MenuTable g_fixedMenus[FIXED_MENU_COUNT];
// The Help menu after its document items and their separator: the four languages and
// About. Its title is the Help menu's.
extern const MenuTable g_helpMenuTail;

// Command ids of the Help documents, one per PDF file in listing order. They lie above
// the toolkit's stock ids and away from every command and window id of the program, so
// a document item never shares an id with another item of the menu bar.
constexpr int32_t HELP_DOCUMENT_FIRST_ID = 6000;
constexpr int32_t HELP_DOCUMENT_LAST_ID = 6999;
constexpr size_t HELP_DOCUMENT_MAX = HELP_DOCUMENT_LAST_ID - HELP_DOCUMENT_FIRST_ID + 1;

// Appends the entries of `table` to `menu` with their labels and helps in the current
// language, setting each item's starting state right after it is appended.
void MenuAppendTable(wxMenu* menu, const MenuTable& table);

// The Help folder of the current language beside the executable, without a closing
// separator.
wxString HelpFolder();
// The full paths of the PDF files lying directly in the Help folder, hidden ones left
// out, in listing order; at most HELP_DOCUMENT_MAX of them.
wxArrayString HelpDocuments();
// The path of the Help document whose item shows `label`.
wxString HelpDocumentPath(const wxString& label);
