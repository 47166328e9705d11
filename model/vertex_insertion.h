#pragma once
// The value block of a vertex insertion (transaction type TOOL_VERTEX), shared by the
// vertex tool and the script's vertex primitive, which both record it.
#include <cstdint>

// Value 0 of a vertex insertion.
struct VertexInsertion {
    int32_t index;     // where the point goes in the point list as it was before
    int32_t reversed;  // 1 while the list is in the reverse of that order (a slab kept
                       // counter-clockwise), so that the undo restores it exactly
};
