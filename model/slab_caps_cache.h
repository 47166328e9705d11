#pragma once
// A slab's caps, cut once and shared by all that draws or measures the slab: its 3D solid,
// the plan's fill, its net area. Kept per slab with the values they were cut from (the
// contours, the smoothing, the slope, the shortest edge the slab's height allows), so that
// a change of anything else (selection, colour, material, a rebuild of the maquette) finds
// them made, and a change of those cuts them again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "geometry/slab_caps.h"
#include "geometry/vector.h"

struct SlabRecord;

struct SlabCapsMade {
    SlabCaps caps;        // no triangles: nothing is left of the slab
    Matrix4 frame;        // where the slab's slope lays the plan (plan positions stay)
    bool framed = false;  // false: a vertical slope, which makes no solid
    double area = 0;      // of the caps' triangles
};

// The height of the slab's solid: its own and its build-up's.
double SlabCapsHeight(const SlabRecord* slab);

// The slab's caps when they were cut from what the slab is now; null otherwise. Never cuts.
std::shared_ptr<const SlabCapsMade> SlabCapsFind(const SlabRecord* slab);

// The slab's caps, cut now when SlabCapsFind has none, the work charged to the stop seam as
// it goes (base/work.h) and kept for the next one who asks. Null when the seam said stop:
// nothing is kept then.
std::shared_ptr<const SlabCapsMade> SlabCapsMake(const SlabRecord* slab);

// The slab's solids wait for the deferred build of the outside source whose account stopped
// them: its caps are that source's to cut, never whoever draws or measures it meanwhile.
bool SlabCapsWait(const SlabRecord* slab);

// The caps for one who draws or measures the slab: those kept, else cut now as SlabCapsMake
// does, unless the slab waits (SlabCapsWait): null then, and when the seam said stop.
std::shared_ptr<const SlabCapsMade> SlabCapsRead(const SlabRecord* slab);

// The most points (the contours' smoothed) a slab that waits is cut of for its area alone: a
// cut of that many, however its holes cross, takes a few milliseconds, so that whoever reads
// the area (a selection's inspector, a report) never pays for what its source gave up.
constexpr uint64_t kSlabAreaCutPoints = 64;

// The area of the slab's caps, as its solid has them (the outline less the union of the
// holes, never below zero): of those kept, else of those cut now as SlabCapsRead does. A slab
// that waits (SlabCapsWait) and has no more than kSlabAreaCutPoints points is cut for its area
// alone, charged to the seam as it goes; nothing of its caps is kept (they stay its source's to
// cut), the area is remembered with what it was cut from. False when the seam said stop, and
// for a larger slab that waits: nothing is cut then.
bool SlabCapsArea(const SlabRecord* slab, double* area);

// The slab's record is freed: its caps go.
void SlabCapsForget(const SlabRecord* slab);

// Told what a slab's caps keep in memory each time that changes: the bytes of a new cut kept
// (which replaces the last one), 0 once they are forgotten. So whoever pays for the slab is
// charged what its caps hold and given it back, without a walk of the cache; null: nobody
// listens.
extern void (*g_slabCapsKept)(const SlabRecord* slab, uint64_t bytes);

// What the slab's kept caps hold in memory, as g_slabCapsKept was told; 0: none kept.
uint64_t SlabCapsKeptBytes(const SlabRecord* slab);

// How many slabs' caps are kept.
size_t SlabCapsKept();
