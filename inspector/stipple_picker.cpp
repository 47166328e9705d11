/*
 * Hit test, drawing and application of the line patterns in the stipple picker. One dash table
 * drives the ink test, which the picture calls for each pixel of a sample's line. Samples lie in
 * equal bands from the top, so the picture and the hit test agree on which band holds which
 * pattern. Applying a pattern goes through the tool dispatcher and leaves the current tool as it
 * was.
 */
#include "inspector/stipple_picker.h"

#include "base/tool_ids.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element.h"
#include "model/settings.h"
#include "model/slab.h"
#include "tools/tool_dispatcher.h"

namespace {

struct Dashes {
    int32_t count;
    int32_t lengths[6];  // on, off, on, off, ...
};

// Pattern 0 is solid.
const Dashes kDashes[STIPPLE_PICKER_PATTERNS] = {
    {0, {}}, {2, {2, 3}}, {2, {8, 3}}, {2, {16, 3}}, {4, {16, 3, 8, 3}}, {6, {8, 3, 8, 3, 2, 3}},
};

}  // namespace

int32_t StipplePickerPatternAt(int32_t x, int32_t y)
{
    if (x < 0 || x > STIPPLE_PICKER_WIDTH || y < 0 || y >= STIPPLE_PICKER_BAND * STIPPLE_PICKER_PATTERNS) return -1;
    return y / STIPPLE_PICKER_BAND;
}

bool StipplePickerInk(int32_t pattern, int32_t x)
{
    // This check also keeps the index inside kDashes.
    if (pattern < 0 || pattern >= STIPPLE_PICKER_PATTERNS) return false;
    if (x < STIPPLE_PICKER_LINE_FROM || x >= STIPPLE_PICKER_LINE_TO) return false;
    const Dashes& d = kDashes[pattern];
    // The solid pattern has no lengths, so its period of 0 must not reach the modulo below.
    if (d.count == 0) return true;
    int32_t period = 0;
    for (int32_t k = 0; k < d.count; k++) period += d.lengths[k];
    int32_t offset = (x - STIPPLE_PICKER_LINE_FROM) % period;
    // Even entries are ink, odd ones gaps. In pattern 4 (16, 3, 8, 3; period 30) offset 20 becomes
    // 4, then 1, which falls in the 8 at k = 2: ink.
    for (int32_t k = 0; k < d.count; k++) {
        if (offset < d.lengths[k]) return k % 2 == 0;
        offset -= d.lengths[k];
    }
    return false;
}

std::vector<uint8_t> StipplePickerPicture(bool mirrored)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(STIPPLE_PICKER_WIDTH) * STIPPLE_PICKER_HEIGHT * 3, 255);
    for (int32_t pattern = 0; pattern < STIPPLE_PICKER_PATTERNS; pattern++) {
        const int32_t y = STIPPLE_PICKER_BAND * pattern + STIPPLE_PICKER_BAND / 2;
        for (int32_t x = 0; x < STIPPLE_PICKER_WIDTH; x++) {
            if (!StipplePickerInk(pattern, x)) continue;
            // Only the target column flips; the dashes are still counted from the unmirrored left
            // end.
            const int32_t column = mirrored ? STIPPLE_PICKER_WIDTH - 1 - x : x;
            uint8_t* pixel = &rgb[(static_cast<size_t>(y) * STIPPLE_PICKER_WIDTH + column) * 3];
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
    return rgb;
}

int32_t StipplePickerChosen(const DocumentState* d)
{
    if (!d) return 0;
    const void* picked = d->pointed;
    switch (ElementKindOf(picked)) {
    case static_cast<int32_t>(KIND_SLAB): return static_cast<const SlabRecord*>(picked)->stipple;
    case static_cast<int32_t>(KIND_CURVE): return static_cast<const CurveRecord*>(picked)->stipple;
    // With neither a slab nor a curve pointed at, the slab template's pattern counts, or solid
    // without a template.
    default: return d->slabTemplate ? d->slabTemplate->stipple : 0;
    }
}

void StipplePickerApply(DocumentState* d, int32_t pattern)
{
    if (!d || pattern < 0 || pattern >= STIPPLE_PICKER_PATTERNS) return;
    // Stored before the dispatch, so the tool runs with the new index in place.
    g_styleIndexes[3] = pattern;
    // The page is shown for the stipple tool, but a caller may hold another tool in hand.
    const int32_t saved = d->currentTool;
    d->currentTool = TOOL_STIPPLE;
    ToolDispatcher(0, 0, 2);
    // Restored through g_document, which is tested again because the dispatch runs in between; d
    // is not touched after it.
    if (g_document) g_document->currentTool = saved;
}
