#include "inspector/palette_picker.h"

#include <cwchar>

#include "base/tool_ids.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "tools/tool_dispatcher.h"

int32_t PalettePickerCellAt(int32_t x, int32_t y)
{
    if (x < 0 || x > PALETTE_PICKER_WIDTH || y < 0 || y >= PALETTE_PICKER_HEIGHT) return -1;
    const int32_t index = x / PALETTE_PICKER_PITCH_X + PALETTE_PICKER_COLUMNS * (y / PALETTE_PICKER_PITCH_Y);
    return index < PALETTE_PICKER_CELLS ? index : -1;
}

std::wstring PalettePickerTip(int32_t index)
{
    if (index == 0) return L"0 [-]";
    uint8_t r = 0, g = 0, b = 0;
    PaletteGetRgb(static_cast<uint32_t>(index), &r, &g, &b);
    wchar_t text[64];
    std::swprintf(text, 64, L"%d [%d-%d-%d]", index, r, g, b);
    return text;
}

int32_t PalettePickerChosen(const DocumentState* d, int32_t contentKind)
{
    if (!d) return 0;
    const ElementHeader* picked = d->pointed;
    if (contentKind == TOOL_COLOUR) {
        if (picked && picked->kind == KIND_CURVE) return static_cast<const CurveRecord*>(static_cast<const void*>(picked))->colour;
        return d->curveTemplate ? d->curveTemplate->colour : 0;
    }
    if (picked && picked->kind == KIND_SLAB) return static_cast<const SlabRecord*>(static_cast<const void*>(picked))->flood;
    return d->slabTemplate ? d->slabTemplate->flood : 0;
}

void PalettePickerApply(DocumentState* d, int32_t contentKind, int32_t index)
{
    if (!d || index < 0 || index >= PALETTE_PICKER_CELLS) return;
    if (contentKind == TOOL_COLOUR) {
        g_styleIndexes[1] = index;
    } else {
        if (d->slabTemplate) d->slabTemplate->flood = index;
        if (d->symbolTemplate) d->symbolTemplate->flood = index;
    }
    const int32_t saved = d->currentTool;
    d->currentTool = contentKind;
    ToolDispatcher(0, 0, 2);
    if (g_document) g_document->currentTool = saved;
}
