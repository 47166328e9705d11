#pragma once
// Curves and slabs: the curve and slab tools draw a first straight piece by a drag and
// hand the pointer over to the vertex tool while it lies on a segment of a curve or of a
// one-contour slab; the vertex tool inserts a point into that segment and drags it.
// Each insertion is one transaction (TOOL_VERTEX): the curve or slab, then the values
// a VertexInsertion block and the new PointNode.
#include <cstdint>

struct Transaction;

// Value 0 of a vertex insertion.
struct VertexInsertion {
    int32_t index;     // where the point goes in the point list as it was before
    int32_t reversed;  // 1 while the list is in the reverse of that order (a slab kept
                       // counter-clockwise), so that the undo restores it exactly
};

void ToolCurve();   // TOOL_CURVE
void ToolSlab();    // TOOL_SLAB
void ToolVertex();  // TOOL_VERTEX

// Inserts the recorded point (applied) or takes that very point out again (undone).
void VertexHandler(Transaction* t);

// Forgets the gestures in progress.
void PolygonToolsReset();
