#include "views/facade_scene.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>

#include "base/list.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "widgets/gl/plan_mouse.h"

namespace {

constexpr uint32_t NO_FACE = UINT32_MAX;

// A corner's other corner, in the face of the given number.
struct CornerLink {
    uint32_t other, face;
};

// A neighbour of the vertex at hand, and the first two faces in list order that it shares
// with it: the ones that decide, as a scan of the face list would find them.
struct Neighbour {
    uint32_t vertex, first, second;
};

void ResetScratch(SolidRecord* solid)
{
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        if (v->neighbours) ListClear(v->neighbours);
        v->mark = -1;
    }
}

Vec4 Moved(const Vec4& p, const Vec4& offset) { return Vec4Make(p.x + offset.x, p.y + offset.y, p.z + offset.z, 1.0); }

// True once the meter says stop.
bool Charge(WorkMeter* meter, uint64_t units) { return meter && meter->Step(units); }

// Tables of millions of entries are filled and copied a batch at a time, a unit for each 64
// bytes: the first touch of fresh pages costs more than the writing, and a table of a big
// slab's corner links filled in one go took half a second between two charges.
constexpr size_t kFillBatchBytes = 64 * 1024;

template <typename T>
constexpr size_t FillBatch()
{
    return std::max<size_t>(1, kFillBatchBytes / sizeof(T));
}

template <typename T>
uint64_t FillUnits(size_t count)
{
    return count * sizeof(T) / 64 + 1;
}

// `v` made `count` copies of `value`; true when `stop` (asked with the units of each batch)
// said stop first.
template <typename T, typename Stop>
bool FillCharged(std::vector<T>* v, size_t count, const T& value, Stop stop)
{
    v->clear();
    v->reserve(count);
    while (v->size() < count) {
        const size_t batch = std::min(count - v->size(), FillBatch<T>());
        v->resize(v->size() + batch, value);
        if (stop(FillUnits<T>(batch))) return true;
    }
    return false;
}

// `v`'s room doubled, as push_back would, its items copied a batch at a time; true (and `v` as
// it was) when `stop` said stop first. The first room is small: the elevation keeps what is
// found, and a wall's few edges in room for 64 took 4 KB, 400 MB for 100,000 walls.
template <typename T, typename Stop>
bool GrowCharged(std::vector<T>* v, Stop stop)
{
    std::vector<T> grown;
    grown.reserve(std::max<size_t>(4, 2 * v->capacity()));
    for (size_t from = 0; from < v->size();) {
        const size_t to = std::min(v->size(), from + FillBatch<T>());
        grown.insert(grown.end(), v->begin() + from, v->begin() + to);
        if (stop(FillUnits<T>(to - from))) return true;
        from = to;
    }
    v->swap(grown);
    return false;
}

// The cosine of the angle between two directions, as that angle is told elsewhere: a zero
// vector at right angles to any other, NaN where a coordinate is. The faces' angles are
// compared by it, without an arc cosine and two square roots for each.
double CosineBetween(const Vec4& a, const Vec4& b)
{
    const double la = Vec4LengthSquared(&a), lb = Vec4LengthSquared(&b);
    if (la == 0.0 || lb == 0.0) return 0.0;
    const double c = Vec4Dot(&a, &b) / std::sqrt(la * lb);
    return c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
}

// Bit for bit, so that a NaN equals itself and -0 differs from 0: equal inputs give the same
// edges whatever their values.
bool Same(const Vec4& a, const Vec4& b) { return std::memcmp(&a, &b, sizeof(Vec4)) == 0; }

}  // namespace

Vec4 FacadeEdgeOffset(const Vec4& normal, double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale)) return Vec4Make(0, 0, 0, 0);
    const double f = -0.001 / scale;
    return Vec4Make(normal.x * f, normal.y * f, normal.z * f, 0.0);
}

namespace {

// FacadeEdgeSegments; `unlisted` tells whether a face had a corner missing from the vertex
// list (its position then counts too, and a comparison of the list would not see it move).
// With `stoppable`, a meter that says stop leaves the work there: nothing is given, the
// scratch is cleared and `stopped` set.
std::vector<FacadeSegment> FindEdges(SolidRecord* solid, const Vec4& normal, const Vec4& offset, WorkMeter* meter,
                                     bool* unlisted, bool stoppable = false, bool* stopped = nullptr)
{
    std::vector<FacadeSegment> segments;
    if (!solid || !solid->faces || !solid->vertices || solid->faces->count == 0 || solid->vertices->count == 0)
        return segments;
    // True when the work must stop here.
    const auto stop = [meter, stoppable](uint64_t units) { return Charge(meter, units) && stoppable; };
    // Every vertex is numbered, in list order, through its mark; a face's corner that is not
    // in the list gets the next number. Each vertex's corners are then gathered face by face
    // into one array, so that its neighbours and the faces of its edges come from its own
    // stretch of that array: a vertex that is a corner of many faces (the middle of a star of
    // holes) costs no more per face, where linking it neighbour by neighbour scanned its list.
    std::vector<PointNode*> vertices;
    vertices.reserve(solid->vertices->count);
    bool stopNow = false;
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        v->mark = static_cast<int32_t>(vertices.size());
        vertices.push_back(v);
        if ((stopNow = stop(1))) break;
    }
    const size_t listed = vertices.size();
    const auto giveUp = [&] {
        ResetScratch(solid);
        for (size_t v = listed; v < vertices.size(); ++v) vertices[v]->mark = -1;
        *stopped = true;
        return std::vector<FacadeSegment>();
    };
    if (stopNow) return giveUp();
    const auto number = [&vertices](PointNode* p) {
        const size_t m = static_cast<size_t>(static_cast<uint32_t>(p->mark));
        if (m < vertices.size() && vertices[m] == p) return static_cast<uint32_t>(m);
        p->mark = static_cast<int32_t>(vertices.size());
        vertices.push_back(p);
        return static_cast<uint32_t>(vertices.size() - 1);
    };
    // Less than the facing angle apart: a greater cosine; more than the crease's: a smaller.
    static const double facingCosine = std::cos(FACADE_FACING_ANGLE), creaseCosine = std::cos(FACADE_CREASE_ANGLE);
    std::vector<const FaceRecord*> faces;
    std::vector<uint32_t> corners;
    std::vector<bool> facing;
    faces.reserve(solid->faces->count);
    corners.reserve(3 * static_cast<size_t>(solid->faces->count));
    facing.reserve(solid->faces->count);
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        faces.push_back(f);
        for (PointNode* c : {f->a, f->b, f->c}) corners.push_back(number(c));
        // NaN compares false and so counts as facing, as an edge-on face does not.
        facing.push_back(!(CosineBetween(normal, f->normal) > facingCosine));
        if (stop(1)) return giveUp();
    }
    // -1: no face; 0: a corner of a face toward the viewer; 1: of faces turned away only, or
    // its edges already drawn.
    std::vector<int8_t> state;
    std::vector<uint32_t> start;
    if (FillCharged(&state, vertices.size(), int8_t{-1}, stop) || FillCharged(&start, vertices.size() + 1, 0u, stop))
        return giveUp();
    for (size_t k = 0; k < faces.size(); ++k) {
        if (stop(1)) return giveUp();
        for (size_t i = 0; i < 3; ++i) {
            const uint32_t c = corners[3 * k + i];
            if (facing[k]) state[c] = 0;
            else if (state[c] != 0) state[c] = 1;
            start[c + 1] += 2;
        }
    }
    for (size_t v = 0; v < vertices.size(); ++v) {
        start[v + 1] += start[v];
        if (stop(1)) return giveUp();
    }
    std::vector<CornerLink> links;
    if (FillCharged(&links, start.back(), CornerLink{0, 0}, stop)) return giveUp();
    {
        std::vector<uint32_t> fill;
        if (FillCharged(&fill, vertices.size(), 0u, stop)) return giveUp();
        std::copy(start.begin(), start.end() - 1, fill.begin());
        for (size_t k = 0; k < faces.size(); ++k) {
            if (stop(1)) return giveUp();
            for (size_t i = 0; i < 3; ++i)
                for (size_t j = 0; j < 3; ++j)
                    if (i != j) links[fill[corners[3 * k + i]]++] = {corners[3 * k + j], static_cast<uint32_t>(k)};
        }
    }
    std::vector<uint32_t> seenBy, slot;
    if (FillCharged(&seenBy, vertices.size(), UINT32_MAX, stop) || FillCharged(&slot, vertices.size(), 0u, stop))
        return giveUp();
    std::vector<Neighbour> neighbours;
    for (uint32_t v = 0; v < listed; ++v) {
        if (stop(1)) return giveUp();
        if (state[v] != 0) continue;
        // The neighbours in the order the faces gave them, each with its first two faces.
        neighbours.clear();
        for (uint32_t e = start[v]; e < start[v + 1]; ++e) {
            const CornerLink& l = links[e];
            if (seenBy[l.other] != v) {
                seenBy[l.other] = v;
                slot[l.other] = static_cast<uint32_t>(neighbours.size());
                neighbours.push_back({l.other, l.face, NO_FACE});
            } else {
                Neighbour& n = neighbours[slot[l.other]];
                if (n.second == NO_FACE && n.first != l.face) n.second = l.face;
            }
        }
        if (stop(start[v + 1] - start[v])) return giveUp();
        for (const Neighbour& n : neighbours) {
            if (state[n.vertex] != 0) continue;
            const bool border = n.second == NO_FACE;
            const bool crease = !border && CosineBetween(faces[n.first]->normal, faces[n.second]->normal) < creaseCosine;
            if (!border && !crease) continue;
            if (segments.size() == segments.capacity() && GrowCharged(&segments, stop)) return giveUp();
            segments.push_back({Moved(vertices[v]->position, offset), Moved(vertices[n.vertex]->position, offset)});
        }
        state[v] = 1;
    }
    ResetScratch(solid);
    for (size_t v = listed; v < vertices.size(); ++v) vertices[v]->mark = -1;
    // Found whole: kept, whatever the meter says now.
    if (meter) meter->Flush();
    *unlisted = vertices.size() > listed;
    return segments;
}

}  // namespace

std::vector<FacadeSegment> FacadeEdgeSegments(SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                                              WorkMeter* meter)
{
    bool unlisted = false;
    return FindEdges(solid, normal, offset, meter, &unlisted);
}

bool FacadeEdgeCache::Unchanged(const Entry& e, const SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                                WorkMeter* meter)
{
    if (!e.found || !Same(e.normal, normal) || !Same(e.offset, offset)) return false;
    const size_t vertexCount = solid->vertices ? solid->vertices->count : 0;
    const size_t faceCount = solid->faces ? solid->faces->count : 0;
    if (vertexCount != e.vertices.size() || faceCount != e.faces.size()) return false;
    size_t i = 0;
    if (vertexCount)
        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
            if (i == vertexCount || v != e.vertices[i] || !Same(v->position, e.positions[i])) return false;
            ++i;
            Charge(meter, 1);
        }
    if (i != vertexCount) return false;
    i = 0;
    if (faceCount)
        for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
            if (i == faceCount) return false;
            const Corners& c = e.faces[i++];
            if (f->a != c.a || f->b != c.b || f->c != c.c || !Same(f->normal, c.normal)) return false;
            Charge(meter, 1);
        }
    return i == faceCount;
}

void FacadeEdgeCache::Record(Entry* e, const SolidRecord* solid, const Vec4& normal, const Vec4& offset,
                             WorkMeter* meter)
{
    e->normal = normal;
    e->offset = offset;
    e->vertices.clear();
    e->positions.clear();
    e->faces.clear();
    if (solid->vertices) {
        e->vertices.reserve(solid->vertices->count);
        e->positions.reserve(solid->vertices->count);
        for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
            e->vertices.push_back(v);
            e->positions.push_back(v->position);
            Charge(meter, 1);
        }
    }
    if (solid->faces) {
        e->faces.reserve(solid->faces->count);
        for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
            e->faces.push_back({f->a, f->b, f->c, f->normal});
            Charge(meter, 1);
        }
    }
}

namespace {

size_t Count(const List* list) { return list ? list->count : 0; }

}  // namespace

bool FacadeEdgeCache::StillHeld(const Entry& e, const SolidRecord* solid)
{
    return e.held && e.heldVertices == Count(solid->vertices) && e.heldFaces == Count(solid->faces);
}

bool FacadeEdgeCache::Find(Entry* e, SolidRecord* solid, const Vec4& normal, const Vec4& offset, WorkMeter* meter)
{
    ++found_;
    bool unlisted = false, stopped = false;
    std::vector<FacadeSegment> segments = FindEdges(solid, normal, offset, meter, &unlisted, meter != nullptr, &stopped);
    if (stopped) {
        Hold(solid);
        return false;
    }
    e->segments = std::move(segments);
    // Kept whatever the meter says meanwhile: the edges are found.
    Record(e, solid, normal, offset, meter);
    e->found = !unlisted;
    e->held = false;
    return true;
}

const std::vector<FacadeSegment>& FacadeEdgeCache::Segments(SolidRecord* solid, const Vec4& normal, const Vec4& offset)
{
    static const std::vector<FacadeSegment> none;
    if (!solid) return none;
    Entry& e = entries_[solid];
    e.asked = true;
    if (StillHeld(e, solid)) return none;
    if (Unchanged(e, solid, normal, offset)) return e.segments;
    Find(&e, solid, normal, offset, nullptr);
    return e.segments;
}

bool FacadeEdgeCache::Prepare(SolidRecord* solid, const Vec4& normal, const Vec4& offset, WorkMeter* meter)
{
    if (!solid) return true;
    Entry& e = entries_[solid];
    e.asked = true;
    // Kept edges cost the walk that compares them, and are kept whatever the meter says.
    if (!e.held && Unchanged(e, solid, normal, offset, meter)) return true;
    if (meter->stopped) {
        Hold(solid);
        return false;
    }
    return Find(&e, solid, normal, offset, meter);
}

void FacadeEdgeCache::Hold(const SolidRecord* solid)
{
    if (!solid) return;
    Entry& e = entries_[solid];
    e.asked = true;
    e.found = false;
    e.held = true;
    e.heldVertices = Count(solid->vertices);
    e.heldFaces = Count(solid->faces);
    e.segments.clear();
    e.segments.shrink_to_fit();
}

size_t FacadeEdgeCache::Held() const
{
    size_t n = 0;
    for (const auto& entry : entries_) n += entry.second.held;
    return n;
}

void FacadeEdgeCache::Sweep()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.asked) {
            it->second.asked = false;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
}

int32_t FacadeIsSectionFace(const FaceRecord* face, const Vec4& normal, const Vec4& lineStart)
{
    Vec4 c;
    FaceCentroid(&c, face);
    // The single-precision value of 1e-10 that the cut's tolerance was stored in.
    const double tolerance = static_cast<double>(1e-10f);
    const double d = normal.x * c.x + normal.y * c.y + normal.z * c.z -
                     (normal.x * lineStart.x + normal.y * lineStart.y + normal.z * lineStart.z);
    return std::fabs(d) < tolerance ? 1 : 0;
}

Vec4 FacadeWheelPan(const Vec4& c1, const Vec4& c2, int32_t ctrl, int32_t shift, int32_t rotation)
{
    double along = 0.0, vertical = 0.0;
    PlanWheelPanFactors(ctrl, shift, rotation, &along, &vertical);
    return Vec4Make((c2.x - c1.x) * 0.1 * along, (c2.y - c1.y) * 0.1 * along, (c2.z - c1.z) * 0.1 * vertical, 0.0);
}
