#include "model/slab_caps_cache.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/work.h"
#include "geometry/solid_primitives.h"
#include "model/composite.h"
#include "model/maquette.h"
#include "model/maquette_rebuild.h"
#include "model/slab.h"

void (*g_slabCapsKept)(const SlabRecord* slab, uint64_t bytes) = nullptr;

namespace {

struct Kept {
    std::string key;
    std::shared_ptr<const SlabCapsMade> made;
};

std::unordered_map<const SlabRecord*, Kept> s_kept;
// The areas of waiting slabs' caps cut for their area alone, each with the key it was cut from.
std::unordered_map<const SlabRecord*, std::pair<std::string, double>> s_areas;
std::string s_scratch;

uint32_t Smoothing(const SlabRecord* slab) { return static_cast<uint32_t>(slab->smooth > 0 ? slab->smooth : 1); }

// The points a cut of the slab's caps starts from: its contours' smoothed.
uint64_t CutPoints(const SlabRecord* slab)
{
    uint64_t points = 0;
    if (slab->contours)
        for (const PathRecord* contour : ListItems<PathRecord>(slab->contours->contours))
            points += contour->points->count;
    return points * Smoothing(slab);
}

double Shortest(const SlabRecord* slab)
{
    // A slab without thickness has no walls to keep from being too short: its caps are only
    // drawn and measured.
    const double height = SlabCapsHeight(slab);
    return height > 0 ? SolidExtrudeShortest(height) : 0.0;
}

// Every value the caps are cut from, into s_scratch.
const std::string& KeyOf(const SlabRecord* slab)
{
    maquette::Key key(s_scratch);
    key << Smoothing(slab) << slab->inclination << Shortest(slab);
    const List* contours = slab->contours ? slab->contours->contours : nullptr;
    key << (contours ? contours->count : 0u);
    if (contours)
        for (const PathRecord* contour : ListItems<PathRecord>(contours)) key.Path(contour);
    return key.bytes;
}

// What a slab's kept caps hold: their arrays, the key (a copy of the contours' points), the
// shared block with its counts and the map's node.
uint64_t Bytes(const Kept& kept)
{
    constexpr uint64_t kHeld = sizeof(SlabCapsMade) + 2 * sizeof(long) + sizeof(Kept) + 4 * sizeof(void*);
    const SlabCaps& caps = kept.made->caps;
    return kHeld + kept.key.capacity() + caps.points.capacity() * sizeof(Vec4) +
           caps.triangles.capacity() * sizeof(SlabTriangle);
}

}  // namespace

double SlabCapsHeight(const SlabRecord* slab)
{
    return std::fabs(slab->height) + (slab->composite ? CompositeThickness(slab->composite) : 0.0);
}

std::shared_ptr<const SlabCapsMade> SlabCapsFind(const SlabRecord* slab)
{
    auto it = s_kept.find(slab);
    if (it == s_kept.end() || it->second.key != KeyOf(slab)) return nullptr;
    return it->second.made;
}

namespace {

// The slab's caps cut into made, the work charged to the seam; false when it said stop.
bool Cut(const SlabRecord* slab, SlabCapsMade* made)
{
    const uint64_t stops = g_workStops;
    std::vector<std::vector<Vec4>> contours;
    if (slab->contours) {
        made->framed = SolidExtrudeContours(slab->contours, Smoothing(slab), slab->inclination, &contours, &made->frame);
        WorkMeter meter;
        // False also when nothing is left: the caps are then empty.
        SlabCapsTriangulate(contours, Shortest(slab), &made->caps, &meter);
        meter.Flush();
    }
    if (g_workStops != stops) return false;
    for (const SlabTriangle& t : made->caps.triangles)
        made->area += SlabContoursTurn(made->caps.points[t.a], made->caps.points[t.b], made->caps.points[t.c]) / 2;
    return true;
}

}  // namespace

std::shared_ptr<const SlabCapsMade> SlabCapsMake(const SlabRecord* slab)
{
    const std::string& key = KeyOf(slab);
    auto it = s_kept.find(slab);
    if (it != s_kept.end() && it->second.key == key) return it->second.made;
    auto made = std::make_shared<SlabCapsMade>();
    if (!Cut(slab, made.get())) return nullptr;
    Kept& kept = s_kept[slab];
    kept.key = key;
    kept.made = std::move(made);
    if (g_slabCapsKept) g_slabCapsKept(slab, Bytes(kept));
    return kept.made;
}

bool SlabCapsWait(const SlabRecord* slab) { return MaquetteWaits(slab); }

std::shared_ptr<const SlabCapsMade> SlabCapsRead(const SlabRecord* slab)
{
    return SlabCapsWait(slab) ? SlabCapsFind(slab) : SlabCapsMake(slab);
}

bool SlabCapsArea(const SlabRecord* slab, double* area)
{
    std::shared_ptr<const SlabCapsMade> made = SlabCapsRead(slab);
    if (made) {
        *area = made->area;
        return true;
    }
    if (!SlabCapsWait(slab) || CutPoints(slab) > kSlabAreaCutPoints) return false;
    const std::string& key = KeyOf(slab);
    auto it = s_areas.find(slab);
    if (it != s_areas.end() && it->second.first == key) {
        *area = it->second.second;
        return true;
    }
    SlabCapsMade cut;
    if (!Cut(slab, &cut)) return false;
    s_areas[slab] = {key, cut.area};
    *area = cut.area;
    return true;
}

void SlabCapsForget(const SlabRecord* slab)
{
    s_areas.erase(slab);
    if (s_kept.erase(slab) && g_slabCapsKept) g_slabCapsKept(slab, 0);
}

uint64_t SlabCapsKeptBytes(const SlabRecord* slab)
{
    auto it = s_kept.find(slab);
    return it == s_kept.end() ? 0 : Bytes(it->second);
}

size_t SlabCapsKept() { return s_kept.size(); }
