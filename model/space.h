#pragma once
// Spaces: the rooms of the building programme, with the triangular matrix of their
// relations kept in the spaces themselves, and the extent of the layout grid.
#include <cstdint>

#include "geometry/bounding_box.h"
#include "model/element.h"

// Side of a planning grid cell in metres, shared by the optimiser and the plan view, and
// the side ratio of the grid drawn when no slab holds the programme.
extern double g_layoutCellSize;
extern double g_layoutRatio;

struct PathRecord;

// The relation values a space holds and a project file may carry: 0 unknown, 1 related,
// 2 adjacent.
constexpr int32_t SPACE_RELATION_MIN = 0;
constexpr int32_t SPACE_RELATION_MAX = 2;
// Left in an unlinked space's relations where its own cells end. Outside the values above,
// so that no stored cell is ever taken for it.
constexpr int32_t SPACE_RELATION_MARKER = 3;
static_assert(SPACE_RELATION_MARKER < SPACE_RELATION_MIN || SPACE_RELATION_MARKER > SPACE_RELATION_MAX,
              "the marker must not be a relation value");

// Relations of the space at index i of the document's space list: exactly i cells, cell k
// holding its relation with the space at index i - 1 - k.
struct SpaceRecord : ElementTask {
    int32_t flood;   // fill colour, palette index
    double area;     // required floor area, m²
    double height;
    char name[256];
    List* relations;  // owned int32_t cells
};

SpaceRecord* SpaceCreate();
void SpaceDestroy(SpaceRecord** space);
void SpaceInit(SpaceRecord* space);
SpaceRecord* SpaceCopy(const SpaceRecord* space);
// Puts the space back at the place SpaceUnlink took it from, relations included; a new
// space (no marker) goes to the end of the list.
void SpaceLink(SpaceRecord* space);
// Takes the space out of the list and gathers into its own relations the cells that the
// later spaces kept for it, behind a marker cell. A space short of cells (one merged after
// other spaces) is first given 0 cells up to its place, so that the marker records it.
void SpaceUnlink(SpaceRecord* space);
// Relation value of two spaces of the document's list; 0 for the same space twice, a
// space out of the list or a missing cell.
int32_t SpaceRelation(const SpaceRecord* a, const SpaceRecord* b);
// The outer contour of the first selected slab of the current floor whose area exceeds
// totalArea: the site of a layout; null when there is none.
const PathRecord* SpaceLayoutSite(double totalArea);
// Extent of the optimiser's planning grid: over the first selected slab of the current
// floor larger than the programme, else over a golden rectangle of three times its area.
void SpaceLayoutGrid(double* totalArea, int32_t* columns, int32_t* rows, BoundingBox* box);
