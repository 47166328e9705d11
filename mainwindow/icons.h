#pragma once
// The icon set of the toolbars and the tools pane, and the makers of the button pictures.
//
// Icons are XPM pictures held as constant arrays of lines. The builder picks an icon for each
// control and hands it to MakeButtonBitmap (toolbars) or MakeToolButtonBitmap (tools pane);
// both lay it on the button-face colour, mask that colour and mirror the result in the
// Arabic interface.
#include <cstddef>

#include <wx/bitmap.h>
#include <wx/string.h>

// The icon set: one array g_iconName per file resources/icons/name.xpm, generated at build
// time. g_iconTextArabic replaces g_iconText in the Arabic interface.
#include "icon_data.h"

// Width of a tools-pane picture: 75 in the Arabic interface (g_language 1), else 100.
int ToolButtonWidth();

// The 16 x 16 picture of a toolbar tool. An icon that cannot be decoded leaves the bare,
// fully masked background.
wxBitmap MakeButtonBitmap(const char* const* xpm);

// The ToolButtonWidth() x 21 picture of a tools-pane button: the icon against the left edge
// and the label from x = 25, in the largest size of the interface font that fits beside
// the icon, centred in the height. The Arabic picture is its mirror image with the label
// still reading correctly: icon at the right, label ending next to it.
wxBitmap MakeToolButtonBitmap(const char* const* xpm, const wxString& label);

// One size that a label was measured at: the font's point size, and the label's width and
// height in pixels at that size.
struct LabelExtent {
    int pointSize;
    int width;
    int height;
};
// The largest point size among `extents` at which the label fits an area of `areaWidth` x
// `areaHeight` pixels; the smallest size measured when it fits at none; 0 when nothing
// was measured.
int FitLabelPointSize(const LabelExtent* extents, size_t count, int areaWidth, int areaHeight);

// Icons whose choice depends on the interface language: in Arabic the Undo tool shows the
// Redo icon and the other way round, and the Text button shows the letter nun.
const char* const* UndoToolIcon();
const char* const* RedoToolIcon();
const char* const* TextButtonIcon();

// The About tool's picture: MakeButtonBitmap's in English, French and Spanish; in Arabic the
// icon as decoded, keeping its own transparency and left unmirrored.
wxBitmap MakeAboutToolBitmap();
