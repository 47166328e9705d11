#pragma once
// A wall's box mitred at an end less the wall's openings' cuts.
#include <cstddef>

#include "geometry/solid.h"

// A wall's box joined at an end has that end mitred: its box is no prism across the wall, and
// its long faces' diagonals pass within the tolerance of their edges for metres near the ends
// of a long wall, where the boolean may split an edge on one face and not on the other. The
// box is cut in the wall's plane as plain prisms, one for each stretch between its corners'
// places along the wall, welded where they meet; each point is then moved across the wall
// onto the side or mitre it belongs to, which are planes within a stretch, and the points
// that meet at an end's outer edge are made one. Null when the box is no wall's box with a
// mitred end (its corners not standing over one another, its bottom not level, its top not
// one slope, its mitres meeting) or when a stretch cannot be cut; a box whose ends are square
// but for a rounding is cut square. The box lies in the wall's own frame: along x, across y,
// up z; the cuts reach through it across y.
SolidRecord* MitredBoxSubtractAll(const SolidRecord* box, const SolidRecord* const* cuts, size_t count);
