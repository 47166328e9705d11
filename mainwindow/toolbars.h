#pragma once
// The Generic and Display toolbars: their tools as tables, read by the builder and by the
// tests that compare the built toolbars with them. A toolbar lists its command ids in
// order; each tool's label, tooltip, icon and kind are its command's.
#include <cstddef>

#include <wx/defs.h>

// One toolbar entry; a separator has kind wxITEM_SEPARATOR and nothing else.
struct ToolbarEntry {
    int id;
    const char* label;  // the same English word in every language
    int shortHelp;      // message number of the tooltip
    const char* const* icon;
    wxItemKind kind;
};

// New, Open, Save, Merge | Layout | Undo, Redo | About. The Undo and Redo tools swap their
// pictures in the Arabic interface and the About picture is not mirrored there.
extern const ToolbarEntry g_genericToolbarEntries[];
extern const size_t g_genericToolbarEntryCount;

// The sixteen display switches (check tools, pressed as g_displayFlags says), the four
// languages and the analysis, planning and script commands.
extern const ToolbarEntry g_displayToolbarEntries[];
extern const size_t g_displayToolbarEntryCount;

// The bitmap of a toolbar entry in the current interface language: mirrored in Arabic, but
// for the About picture and the four language pictures, whose letters must stay readable.
class wxBitmap;
wxBitmap ToolbarEntryBitmap(const ToolbarEntry& entry);
