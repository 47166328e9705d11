#pragma once
// What every window that draws shares, in OpenGL or on a device context: drawn numbers
// become pixels by truncation (towards zero, as the pictures have always been drawn),
// and palette entries as toolkit colours.
#include <cstdint>

#include <wx/colour.h>

inline int Trunc(double v) { return static_cast<int>(v); }

// Palette entry `index` as a toolkit colour.
wxColour PaletteColour(uint32_t index);
