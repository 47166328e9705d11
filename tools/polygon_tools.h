#pragma once
// Curves and slabs: the curve and slab tools draw a first straight piece by a drag and
// hand the pointer over to the vertex tool while it lies on a segment of a curve or of a
// one-contour slab; the vertex tool inserts a point into that segment and drags it.
// Each insertion is one transaction (TOOL_VERTEX): the curve or slab, then the values
// a VertexInsertion block and the new PointNode.
#include <cstdint>

#include "model/vertex_insertion.h"

struct Transaction;

void ToolCurve();   // TOOL_CURVE
void ToolSlab();    // TOOL_SLAB
void ToolVertex();  // TOOL_VERTEX

// Inserts the recorded point (applied) or takes that very point out again (undone).
void VertexHandler(Transaction* t);

// Forgets the gestures in progress.
void PolygonToolsReset();
