#pragma once
// The arithmetic and decisions of the icon chooser cell (qoIconChooser.h), without the
// toolkit: which choice a cell text names, where a cell's icon goes, how the open list is
// placed and when icons are mirrored.
#include <cstdint>
#include <string>
#include <vector>

// The open list is this high whatever the row's height, so that it covers the rows below.
constexpr int32_t ICON_LIST_HEIGHT = 150;
// The open list is column-wide, but never narrower than the widest pictures (64 pixels)
// beside a scroll bar: the toolkit cannot draw a list narrower than its scroll bars.
constexpr int32_t ICON_LIST_MIN_WIDTH = 100;

// The label of choice `index`: its decimal text, which the grids' change handlers parse
// back into the stored number.
std::wstring IconChoiceLabel(int32_t index);

// The first choice whose label is exactly `text`; -1 for none.
int32_t IconChoiceIndex(const std::vector<std::wstring>& labels, const std::wstring& text);

struct IconArea {
    int32_t x, y, width, height;
};
// The open list over a cell: at the cell's corner, the cell's width, ICON_LIST_HEIGHT high.
IconArea IconListArea(const IconArea& cell);
// A cell's icon: centred across the cell, on its top edge.
IconArea IconCellPlace(const IconArea& cell, int32_t iconWidth, int32_t iconHeight);

// Icons are shown mirrored left to right in the right-to-left (Arabic) interface.
bool IconsMirrored(int32_t language);
