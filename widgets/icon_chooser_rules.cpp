/*
 * Maps choice numbers to labels and back, and computes where the open list and a cell's icon go,
 * all as plain functions without state.
 */
#include "widgets/icon_chooser_rules.h"

#include <algorithm>

std::wstring IconChoiceLabel(int32_t index) { return std::to_wstring(index); }

int32_t IconChoiceIndex(const std::vector<std::wstring>& labels, const std::wstring& text)
{
    for (size_t i = 0; i < labels.size(); i++)
        if (labels[i] == text) return static_cast<int32_t>(i);
    return -1;
}

IconArea IconListArea(const IconArea& cell)
{
    return {cell.x, cell.y, std::max(cell.width, ICON_LIST_MIN_WIDTH), ICON_LIST_HEIGHT};
}

IconArea IconCellPlace(const IconArea& cell, int32_t iconWidth, int32_t iconHeight)
{
    // An icon wider than its cell sticks out on both sides: 64 in a cell of 40 starts 12 pixels
    // left of it.
    return {cell.x + (cell.width - iconWidth) / 2, cell.y, iconWidth, iconHeight};
}

bool IconsMirrored(int32_t language) { return language == 1; }
