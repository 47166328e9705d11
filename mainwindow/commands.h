#pragma once
// The main window's command table: one row per command holding everything about it (its
// menu texts, toolbar tool, tools-pane button, picture, kind, starting state, keys and
// handler). The menus, the toolbars, the tools pane and the accelerator table list only
// ids in their own order and read the rest here; the frame dispatches through it.
#include <cstddef>
#include <cstdint>

#include <wx/defs.h>

#include "mainwindow/command_ids.h"

class qoDesk;
class wxBitmap;
class wxCommandEvent;

// How a command's menu item or tool starts after each build.
enum MenuItemState {
    MENU_STATE_ENABLED,   // enabled, and off when it is a check item
    MENU_STATE_DISABLED,  // disabled until a handler enables it
    MENU_STATE_SWITCH,    // check item showing its display switch of g_displayFlags
    MENU_STATE_LANGUAGE,  // disabled when it names the language in use
};

// A message number that stands for the empty text.
constexpr int32_t MENU_NO_TEXT = -1;

// The kinds of event that reach a command's handler.
enum CommandSource : uint8_t {
    SOURCE_MENU = 1,    // menu item, toolbar tool or key
    SOURCE_BUTTON = 2,  // tools-pane button
    SOURCE_TOGGLE = 4,  // tools-pane group toggle
};

using CommandHandler = void (qoDesk::*)(wxCommandEvent&);

struct Command {
    int32_t id = 0;
    int32_t label = MENU_NO_TEXT;      // message: menu label, or the text of a toggle
    int32_t help = MENU_NO_TEXT;       // message: menu help
    int32_t tooltip = MENU_NO_TEXT;    // message: toolbar tooltip
    int32_t paneLabel = MENU_NO_TEXT;  // message: drawn beside the tools-pane icon
    const char* toolLabel = nullptr;   // toolbar label, the same English word in every language
    const char* const* icon = nullptr;
    // The icon when it depends on the language; null when `icon` serves every language.
    const char* const* (*languageIcon)() = nullptr;
    // The toolbar picture when it is not made from the icon by the common maker.
    wxBitmap (*picture)() = nullptr;
    wxItemKind kind = wxITEM_NORMAL;
    MenuItemState state = MENU_STATE_ENABLED;
    uint8_t sources = SOURCE_MENU;
    // Key: wxACCEL_CTRL / wxACCEL_ALT flags (0 for none), the upper-case Latin letter and
    // the key carrying the hinted Arabic letter.
    int32_t keyFlags = 0;
    int32_t key = 0;
    int32_t arabicKey = 0;
    CommandHandler handler = nullptr;
};

extern const Command g_commands[];
extern const size_t g_commandCount;

// The row of `id`; null for an id that is no command.
const Command* FindCommand(int32_t id);

// The icon of a command in the current interface language.
const char* const* CommandIcon(const Command& command);

// The states a command's menu item or tool takes at each build, from its rule, the
// display switches and the interface language.
bool CommandStartsEnabled(const Command& command);
bool CommandStartsChecked(const Command& command);
