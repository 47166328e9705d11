#pragma once
// The shortcut hints beside menu labels. A hint always names the key that the key table
// binds to the item's command in the interface language ("Ctrl+N"; in Arabic the letter
// that the Arabic keyboard carries on the bound key), never a text of the catalogue, so
// a menu cannot promise a key that does something else or nothing.
#include <cstdint>

#include <wx/accel.h>
#include <wx/menuitem.h>
#include <wx/string.h>

// The Arabic letter on Latin key `key` ('A'-'Z') of the Arabic keyboard; 0 for another key.
wxUniChar ArabicLetterOnKey(int key);

// The key bound to command `id` in `language`'s column of the key table, as wxACCEL_CTRL /
// wxACCEL_ALT `flags` and the `letter` the menu shows; false when no key is bound to it.
bool MenuShortcut(int32_t id, int32_t language, int* flags, wxUniChar* letter);

// Shows `flags` + `letter` beside `item` without binding the key; true when shown.
// wxGTK shows only the shortcuts that it binds, so the hint is set on the item's
// GTK accelerator label directly, through GTK looked up at run time.
bool ShowShortcutHint(wxMenuItem* item, int flags, wxUniChar letter);
