#pragma once
// The palette pickers as data: which swatch a point of the picture lies on, what its
// tooltip says, which index is framed and where a chosen index is written before the
// current tool (colour 45 or flood 46) applies it to the selection as one step.
#include <cstdint>
#include <string>

struct DocumentState;

// The picture: 250 swatches of 21 x 15 pixels, ten to a row, on a pitch of 22 x 16.
constexpr int32_t PALETTE_PICKER_COLUMNS = 10;
constexpr int32_t PALETTE_PICKER_CELLS = 250;
constexpr int32_t PALETTE_PICKER_PITCH_X = 22;
constexpr int32_t PALETTE_PICKER_PITCH_Y = 16;
constexpr int32_t PALETTE_PICKER_WIDTH = 219;
constexpr int32_t PALETTE_PICKER_HEIGHT = 400;

// The palette index under (x, y) of the picture, a gap belonging to the swatch left of or
// above it; -1 outside (x 0..219, y 0..399).
int32_t PalettePickerCellAt(int32_t x, int32_t y);
// "index [red-green-blue]"; "0 [-]" for index 0, no colour.
std::wstring PalettePickerTip(int32_t index);
// The framed index of the picker of `contentKind` (45 colour, 46 flood): the picked
// element's when it is of the picker's kind, else the template's.
int32_t PalettePickerChosen(const DocumentState* d, int32_t contentKind);
// Writes `index` where the picker's tool reads it and runs that tool on the selection.
void PalettePickerApply(DocumentState* d, int32_t contentKind, int32_t index);
