#pragma once
// The tools pane: four groups of labelled picture buttons, each headed by a toggle that
// folds it. The tables are read by the builder and by the tests. A group lists its toggle's
// and buttons' command ids in order; texts and icons are the commands'.
#include <cstddef>

struct ToolButtonEntry {
    int id;     // the command id, shared with the menu item of the tool
    int label;  // message number drawn beside the icon
    const char* const* icon;
};

struct ToolGroupEntry {
    int toggleId;
    int label;  // message number of the toggle's text
    const ToolButtonEntry* buttons;
    size_t buttonCount;
};

// Insertion, Modification, Display and Setting, in the pane's order.
extern const ToolGroupEntry g_toolGroups[];
extern const size_t g_toolGroupCount;

// The icon of a button in the current language: the Text button shows the Arabic letter
// nun in the Arabic interface.
const char* const* ToolButtonIcon(const ToolButtonEntry& entry);
