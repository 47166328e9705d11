#pragma once
// The tool commands that act along the placement line at once (chosen with Ctrl held):
// the line runs from the current user's origin, g_placementLength long, on the heading
// g_placementAngle. Creations copy their kind's template and record each element as one
// transaction of the tool's id; gestures play a drag from the line's start to its end in
// the plan view through the dispatcher.
#include <cstdint>

#include "geometry/vector.h"

struct PlacementLine {
    Vec4 start;
    Vec4 end;
};

// From origin, length along angle (radians from +x towards +y); the end keeps the
// origin's height.
PlacementLine PlacementLineMake(const Vec4& origin, double length, double angle);
// Point i (0..segments) of the row that divides the line into segments equal parts; a
// segment count below 1 counts as 1.
Vec4 PlacementRowPoint(const PlacementLine& line, int32_t i, int32_t segments);
// How far from the wall's start the foot of p lies on the wall's axis, kept on the wall:
// 0 .. the wall's length.
double PlacementWallOffset(const Vec4& wallStart, const Vec4& wallEnd, const Vec4& p);

// The line of the document's current user and the placement settings.
PlacementLine PlacementCurrentLine();

// Beam, curve, opening, post, symbol and wall create with Ctrl; displacement,
// duplication and rotation play their gesture.
bool PlacementCreates(int32_t tool);
bool PlacementPlays(int32_t tool);

// The Ctrl creation of tool: a beam, wall or curve along the line, a post at its start,
// an opening in the wall under its (snapped) start reaching to its end, or a row of
// symbols at the points of PlacementRowPoint, one transaction each. Returns the number
// of elements recorded. Refused with the kind's message: while connected (the peers
// would never see an element made here only) and, but for the post and the symbol row,
// for a line without length. An opening whose start lies on no wall makes nothing and
// says nothing.
int32_t PlacementCreate(int32_t tool);
// Plays tool's press, drag and release at the line's ends projected into the plan view,
// whose projection must be current; the active view kind is put back afterwards and the
// current tool stays tool.
void PlacementPlay(int32_t tool);
