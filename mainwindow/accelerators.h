#pragma once
// The keys of the main window: 34 commands with two key columns, the Arabic keyboard's
// and the Latin one shared by English, French and Spanish, gathered from the command
// table (mainwindow/commands.h) in its order.
#include <array>
#include <cstddef>
#include <cstdint>

#include <wx/accel.h>

struct AcceleratorSpec {
    int32_t flags;      // wxACCEL_CTRL, wxACCEL_ALT or both
    int32_t key;        // upper-case Latin letter
    int32_t arabicKey;  // the key carrying the hinted Arabic letter
    int32_t id;         // command id of the menu item the key stands for
};

constexpr size_t ACCELERATOR_COUNT = 34;
extern const std::array<AcceleratorSpec, ACCELERATOR_COUNT> g_accelerators;

// Fills `entries` with the table's keys for `language` (1 selects the Arabic column).
void AcceleratorEntriesFor(int32_t language, wxAcceleratorEntry entries[ACCELERATOR_COUNT]);

// Whether a key with these wxACCEL_* modifiers belongs to a text field that is being
// edited rather than to the key table: the keys that type or edit text (neither Ctrl nor
// Alt) and Ctrl, with or without Shift, on A, C, V, X, Z or Y (select all, copy, paste,
// cut, undo, redo).
bool KeyEditsText(int flags, int key);
