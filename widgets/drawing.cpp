/*
 * Turns a palette entry's three bytes into a toolkit colour.
 */
#include "widgets/drawing.h"

#include "model/palette.h"

wxColour PaletteColour(uint32_t index)
{
    uint8_t r = 0, g = 0, b = 0;
    PaletteGetRgb(index, &r, &g, &b);
    return wxColour(r, g, b);
}
