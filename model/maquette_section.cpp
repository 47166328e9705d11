// The section of the maquette at the current elevation.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/services.h"
#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/solid_section.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/maquette.h"
#include "model/maquette_build.h"

namespace {

struct Extent {
    Vec4 min{DBL_MAX, DBL_MAX, DBL_MAX, 1.0};
    Vec4 max{-DBL_MAX, -DBL_MAX, -DBL_MAX, 1.0};
    // How far a point taken into the frame may be put off where it lies: the resolution of
    // the largest coordinate in play, the solid's own or the plane's place.
    double resolution = 0.0;
    // The solid's extent where it stands.
    Vec4 lo{DBL_MAX, DBL_MAX, DBL_MAX, 1.0};
    Vec4 hi{-DBL_MAX, -DBL_MAX, -DBL_MAX, 1.0};
};

// The solid's extent in the elevation's frame, where y is the distance from the plane.
Extent ExtentIn(const SolidRecord* solid, const Matrix4& frame)
{
    Extent e;
    double magnitude = std::max({std::fabs(frame.m[12]), std::fabs(frame.m[13]), std::fabs(frame.m[14])});
    // Charged, so that whoever pays for the section pays for this walk too; a stop it is told
    // of is acted on where a cut would begin.
    WorkMeter meter;
    // Besides its vertices, the solid's visit: its node, its records in the sets of the cut.
    meter.Step(SECTION_SOLID_VISIT_WORK);
    for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
        meter.Step();
        Vec4 p = v->position;
        magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        e.lo.x = std::fmin(e.lo.x, p.x), e.hi.x = std::fmax(e.hi.x, p.x);
        e.lo.y = std::fmin(e.lo.y, p.y), e.hi.y = std::fmax(e.hi.y, p.y);
        e.lo.z = std::fmin(e.lo.z, p.z), e.hi.z = std::fmax(e.hi.z, p.z);
        Vec4Transform(&p, &frame);
        e.min.x = std::fmin(e.min.x, p.x), e.max.x = std::fmax(e.max.x, p.x);
        e.min.y = std::fmin(e.min.y, p.y), e.max.y = std::fmax(e.max.y, p.y);
        e.min.z = std::fmin(e.min.z, p.z), e.max.z = std::fmax(e.max.z, p.z);
    }
    meter.Flush();
    e.resolution = CoordinateResolution(magnitude);
    return e;
}

// The plane in the solid's own frame, about origin (SolidSectionLocalOrigin): the elevation's
// frame with the world less origin, its place taken from the plane's point nearest the solid
// (worked in extended precision from the line's two points, so that neither a far coordinate
// nor the line's distance from the solid takes part: the frame's turn, a rounding off the
// line's, put a solid touching the plane some of its resolutions across it); and the resolution
// of the coordinates in play there, the solid's and the line's points'.
struct LocalPlane {
    Vec4 origin{0, 0, 0, 1};
    Matrix4 frame{}, toWorld{};
    double resolution = 0.0;
};

LocalPlane LocalPlaneOf(const Extent& e, const Matrix4& frame, const Matrix4& toWorld, const Vec4& planeAt,
                        const Vec4& planeTo)
{
    LocalPlane local;
    local.origin = SolidSectionLocalOrigin(e.lo, e.hi);
    local.frame = frame;
    local.toWorld = toWorld;
    local.resolution = e.resolution;
    const Vec4& o = local.origin;
    typedef long double Wide;
    const Wide ux = Wide(planeTo.x) - planeAt.x, uy = Wide(planeTo.y) - planeAt.y;
    const Wide length = std::sqrt(ux * ux + uy * uy);
    double* m = local.frame.m;
    // An upright plane through the line (an elevation's): its point nearest the solid's middle.
    Vec4 at{planeAt.x - o.x, planeAt.y - o.y, planeAt.z - o.z, 1.0};
    if (length > 0 && m[9] == 0 && std::isfinite(static_cast<double>(length))) {
        const Wide cx = 0.5L * e.lo.x + 0.5L * e.hi.x, cy = 0.5L * e.lo.y + 0.5L * e.hi.y;
        const Wide across = (ux * (cy - planeAt.y) - uy * (cx - planeAt.x)) / (length * length);
        at.x = static_cast<double>(cx + uy * across - o.x);
        at.y = static_cast<double>(cy - ux * across - o.y);
        at.z = 0.5 * e.lo.z + 0.5 * e.hi.z - o.z;
    } else if (o.x == 0 && o.y == 0 && o.z == 0) {
        return local;
    }
    for (int j = 0; j < 3; j++) m[12 + j] = -at.x * m[j] - at.y * m[4 + j] - at.z * m[8 + j];
    Mat4Invert(&local.toWorld, &local.frame);
    double magnitude = 0.0;
    for (const Vec4& p : {e.lo, e.hi, planeAt, planeTo})
        magnitude = std::max({magnitude, std::fabs(p.x - o.x), std::fabs(p.y - o.y), std::fabs(p.z - o.z)});
    local.resolution = CoordinateResolution(magnitude);
    return local;
}

// The solid less a box behind the plane, for solids that are no prism; taken away in the
// solid's own frame, about local.origin, and placed back.
SolidRecord* CutByBox(SolidRecord* solid, const LocalPlane& local)
{
    // Its extent in the local frame, where the box is made.
    Extent e;
    WorkMeter walk;
    for (const PointNode* v : ListItems<PointNode>(solid->vertices)) {
        walk.Step();
        const Vec4& o = local.origin;
        Vec4 p{v->position.x - o.x, v->position.y - o.y, v->position.z - o.z, 1.0};
        SolidSectionFrame(&p, local.frame);
        e.min.x = std::fmin(e.min.x, p.x), e.max.x = std::fmax(e.max.x, p.x);
        e.min.y = std::fmin(e.min.y, p.y), e.max.y = std::fmax(e.max.y, p.y);
        e.min.z = std::fmin(e.min.z, p.z), e.max.z = std::fmax(e.max.z, p.z);
    }
    walk.Flush();
    const double dx = e.max.x - e.min.x, dz = e.max.z - e.min.z, depth = -e.min.y;
    // The box reaches past the solid on every side but the plane's: a face of the box lying
    // in a face of the solid (a slab's cap) would take in every edge of that face as a cut,
    // and a cap of thousands of long slivers costs the square of their number to split so.
    const double margin = 0.01 * std::max({dx, dz, depth}) + 0.01;
    SolidRecord* cutter = SolidCreateBox(dx + 2 * margin, depth + margin, dz + 2 * margin, 0.0);
    if (!cutter) return nullptr;
    SolidTranslate(cutter, e.min.x - margin, e.min.y - margin, e.min.z - margin);
    SolidTransform(cutter, &local.toWorld);
    const Vec4& o = local.origin;
    const bool moved = o.x != 0 || o.y != 0 || o.z != 0;
    SolidRecord* own = moved ? SolidCopy(solid) : solid;
    SolidRecord* kept = nullptr;
    if (own) {
        if (moved) SolidTranslate(own, -o.x, -o.y, -o.z);
        kept = MaquetteSubtract(own, cutter);
        if (kept && moved) SolidTranslate(kept, o.x, o.y, o.z);
    }
    if (moved) SolidDestroy(&own);
    SolidDestroy(&cutter);
    return kept;
}

// The solid less its part behind the plane; null when it was told to stop, or when it cannot be
// made (*uncut set).
SolidRecord* CutBehind(SolidRecord* solid, const Extent& e, const Matrix4& frame, const Matrix4& toWorld,
                       const Vec4& planeAt, const Vec4& planeTo, bool* uncut, bool* behind)
{
    // A solid no wider than the coordinates' resolution along the plane has nothing to cut.
    if (e.max.x - e.min.x <= e.resolution || e.max.z - e.min.z <= e.resolution) return nullptr;
    // Cut in the solid's own frame, as it was built: far out, the plane's crossings with a
    // wall's end beside an opening were put a rounding of the far coordinates off one another,
    // and the face in the plane could not be made.
    const LocalPlane local = LocalPlaneOf(e, frame, toWorld, planeAt, planeTo);
    // A closed solid is cut where it is exact: in the plane, face by face, or where that
    // cannot be made by an exact boolean. A box taken away in 3D merges what lies within its
    // tolerance of the box's faces: a hole thinner than that lost the slab its section, and a
    // mitred wall with a window kept more than the whole.
    WorkMeter meter;
    SolidRecord* kept = nullptr;
    SolidSectionOutcome outcome = SolidSectionKeep(solid, local.frame, local.resolution, &meter, &kept, local.origin);
    // Nothing further than a rounding in front of the plane, told where it lies: the part kept
    // is none, as for a solid wholly behind it.
    if (outcome == SOLID_SECTION_NONE_KEPT) {
        *behind = true;
        meter.Flush();
        return nullptr;
    }
    if (outcome == SOLID_SECTION_NOT_MADE)
        outcome = SolidSectionKeepExact(solid, local.frame, &meter, &kept, local.origin);
    if (meter.Flush() || outcome == SOLID_SECTION_STOPPED) {
        SolidDestroy(&kept);
        return nullptr;
    }
    // A mesh that is no closed surface has no exact part on either side: the box's, as ever.
    if (outcome == SOLID_SECTION_OPEN) kept = CutByBox(solid, local);
    // Whichever cut made it, a part that is open or reaches behind the plane is never kept:
    // the solid stays whole and the user is told.
    if (kept) outcome = SolidSectionCheck(kept, local.frame, e.resolution, &meter, local.origin);
    if (meter.Flush() || outcome == SOLID_SECTION_STOPPED) {
        SolidDestroy(&kept);
        return nullptr;
    }
    if (outcome != SOLID_SECTION_MADE) SolidDestroy(&kept);
    if (!kept) {
        *uncut = true;
        return nullptr;
    }
    // The kept part is the same object to every reader: the views, the texture placement
    // and the inspector.
    for (int i = 0; i < 4; i++) kept->colour[i] = solid->colour[i];
    kept->texture = solid->texture;
    kept->textureScale = solid->textureScale;
    kept->selected = solid->selected;
    std::memcpy(kept->name, solid->name, sizeof kept->name);
    kept->ownerId = solid->ownerId;
    kept->shapeCode = solid->shapeCode;
    kept->originFlags = solid->originFlags;
    kept->material = solid->material;
    kept->matrix = solid->matrix;
    return kept;
}

// Escape, read now and then while the section cuts for a caller that installed no stop of its
// own (the user's refresh after a build): a cut through a slab of many holes can be long. Once
// read, it holds for the rest of the section.
constexpr uint64_t ESCAPE_READ_UNITS = uint64_t{1} << 16;

// The solids the last section found wholly in front of its plane, and after which rebuild.
struct InFront {
    const void* document = nullptr;
    const List* list = nullptr;
    Matrix4 frame{};
    uint64_t rebuild = 0;
    std::unordered_set<const SolidRecord*> solids;
    // What it cut or emptied: the rebuild keeps those as they are at the same plane.
    std::unordered_set<const SolidRecord*> cut;
    bool Has(const SolidRecord* solid) const { return solids.count(solid) != 0; }
};
InFront s_inFront;

// The solids the sections left whole, of which document and list: those a section was told to
// stop before, and those no cut could make. Each stays counted until a section cuts it or it
// goes from the list (deleted, rebuilt, undone, another document).
struct LeftWhole {
    const void* document = nullptr;
    const List* list = nullptr;
    std::unordered_set<const SolidRecord*> stopped, uncut;

    size_t Count(const std::unordered_set<const SolidRecord*>& which) const
    {
        return g_document && g_document == document && g_document->solids == list ? which.size() : 0;
    }
    void Forget(const SolidRecord* solid)
    {
        stopped.erase(solid);
        uncut.erase(solid);
    }
    // Keeps only the solids still in the document's list; a walk of it only when any is kept.
    void Prune()
    {
        if (!g_document || !g_document->solids || g_document != document || g_document->solids != list) {
            *this = LeftWhole{};
            if (g_document) document = g_document, list = g_document->solids;
            return;
        }
        if (stopped.empty() && uncut.empty()) return;
        std::unordered_set<const SolidRecord*> present;
        for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids))
            if (stopped.count(solid) || uncut.count(solid)) present.insert(solid);
        for (auto* set : {&stopped, &uncut})
            for (auto it = set->begin(); it != set->end();) it = present.count(*it) ? std::next(it) : set->erase(it);
    }
};
LeftWhole s_leftWhole;

// The section's progress by the faces of the solids it has to cut, shown while it runs when
// they are enough to take a while: a cut of a slab of many holes takes seconds.
constexpr size_t SECTION_GAUGE_FACES = size_t{1} << 16;
class SectionGauge {
public:
    explicit SectionGauge(size_t faces) : total_(faces), shown_(faces >= SECTION_GAUGE_FACES)
    {
        if (shown_) ShowProgress(1);
    }
    ~SectionGauge()
    {
        if (shown_) ShowProgress(0);
    }
    SectionGauge(const SectionGauge&) = delete;
    SectionGauge& operator=(const SectionGauge&) = delete;
    void Cut(size_t faces)
    {
        done_ += faces;
        if (shown_) ShowProgress(static_cast<int32_t>(std::clamp<size_t>(100 * done_ / total_, 1, 99)));
    }

private:
    size_t total_, done_ = 0;
    bool shown_;
};

// Cuts one solid of the list at the plane (its node takes the cut solid); true when it lies
// wholly in front of it. A cut told to stop leaves the solid whole and the node in `stopped`,
// and once the section was told to stop (g_workStops past sectionStops) no other cut begins.
bool Clip(ListNode* node, const Matrix4& frame, const Matrix4& toWorld, const Vec4& planeAt, const Vec4& planeTo,
          uint64_t sectionStops, std::vector<ListNode*>* stopped, std::unordered_set<const SolidRecord*>* cut)
{
    SolidRecord* solid = static_cast<SolidRecord*>(node->item);
    s_leftWhole.Forget(solid);
    const Extent e = ExtentIn(solid, frame);
    // A point within the resolution of the plane lies in it: put off it by a rounding.
    bool behind = e.max.y <= e.resolution, uncut = false;
    SolidRecord* kept = nullptr;
    if (!behind) {
        if (e.min.y >= -e.resolution) return true;
        kept = g_workStops == sectionStops ? CutBehind(solid, e, frame, toWorld, planeAt, planeTo, &uncut, &behind)
                                           : nullptr;
        if (g_workStops != sectionStops) {
            SolidDestroy(&kept);
            stopped->push_back(node);
            return false;
        }
    }
    if (behind) {
        MaquetteAltered(solid);
        ListClear(solid->faces);
        ListClear(solid->vertices);
        MaquetteSectionCut(solid, solid, frame);
        if (cut) cut->insert(solid);
        return false;
    }
    if (uncut) s_leftWhole.uncut.insert(solid);
    if (!kept) return false;
    node->item = kept;
    MaquetteAltered(solid);
    MaquetteSectionCut(solid, kept, frame);
    if (cut) {
        cut->erase(solid);
        cut->insert(kept);
    }
    // Freed as charged work: a big slab's whole solid is long to free. A stop read meanwhile
    // stops the cuts after this one.
    WorkMeter meter;
    SolidDestroyCharged(&solid, &meter);
    meter.Flush();
    return false;
}

bool Clipped(const SolidRecord* solid)
{
    // Solids that no rebuild makes again would lose their far part for good.
    return solid && (solid->originFlags & MAQUETTE_ORIGINS) && solid->vertices->count;
}

// The solids the owner's rebuild made and whose cut its account stopped wait for the owner's
// deferred build; those of other elements stay whole until a section has time for them.
void DeferStopped(const void* owner, std::vector<ListNode*>& stopped)
{
    for (const ListNode* node : stopped) s_leftWhole.stopped.insert(static_cast<const SolidRecord*>(node->item));
    if (!owner || stopped.empty()) return;
    const std::vector<ListNode*>& made = MaquetteMadeNodes();
    const std::unordered_set<const ListNode*> own(made.begin(), made.end());
    stopped.erase(std::remove_if(stopped.begin(), stopped.end(), [&](const ListNode* n) { return !own.count(n); }),
                  stopped.end());
    std::vector<const SolidRecord*> removed;
    MaquetteDeferElementsOf(owner, stopped, &removed);
    for (const SolidRecord* solid : removed) {
        s_inFront.solids.erase(solid);
        s_inFront.cut.erase(solid);
        s_leftWhole.Forget(solid);
    }
}

}  // namespace

void MaquetteClipAtElevation() { MaquetteClipAtElevationFor(nullptr); }

size_t MaquetteSectionUncutCount() { return s_leftWhole.Count(s_leftWhole.uncut); }

size_t MaquetteSectionLeftWhole() { return s_leftWhole.Count(s_leftWhole.stopped); }

void MaquetteClipAtElevationFor(const void* owner)
{
    s_leftWhole.Prune();
    if (!g_document || !g_document->solids || !g_document->currentElevation) {
        // No plane: nothing is cut, so nothing is left whole by a cut.
        s_leftWhole.stopped.clear();
        s_leftWhole.uncut.clear();
        return;
    }
    WorkEscapeStops escape(ESCAPE_READ_UNITS, true);
    const uint64_t sectionStops = g_workStops;
    Matrix4 frame, toWorld;
    ElevationViewMatrix(&frame, g_document->currentElevation);
    Mat4Invert(&toWorld, &frame);
    const Vec4 planeAt = g_document->currentElevation->a, planeTo = g_document->currentElevation->b;
    // A solid that the rebuild since the last section kept as it was, and that lay wholly
    // in front of the same plane then, still does.
    const uint64_t rebuild = MaquetteRebuildCount();
    // Only the list of the kept solids is remembered: a section of another list leaves
    // the memory as it was.
    const bool remember = g_document->solids == MaquetteKeptList();
    const bool recall = remember && s_inFront.document == g_document && s_inFront.list == g_document->solids &&
                        s_inFront.rebuild + 1 == rebuild && std::memcmp(&s_inFront.frame, &frame, sizeof frame) == 0;
    // A rebuild that made only a text's elements left every other solid as this plane cut it
    // last time: only the new ones are cut.
    std::vector<ListNode*> stopped;
    if (const std::vector<ListNode*>* made = recall ? MaquettePatchedNodes() : nullptr) {
        for (ListNode* node : *made) {
            const SolidRecord* solid = static_cast<const SolidRecord*>(node->item);
            if (!Clipped(solid)) continue;
            if (Clip(node, frame, toWorld, planeAt, planeTo, sectionStops, &stopped, &s_inFront.cut)) s_inFront.solids.insert(solid);
            else s_inFront.solids.erase(solid);
        }
        s_inFront.rebuild = rebuild;
        DeferStopped(owner, stopped);
        return;
    }
    // And one that it kept as this plane cut it last time is as it should be.
    auto cutBefore = [&](const SolidRecord* solid) {
        return recall && MaquetteKept(solid) && (s_inFront.Has(solid) || s_inFront.cut.count(solid));
    };
    size_t faces = 0;
    for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids))
        if (Clipped(solid) && !cutBefore(solid)) faces += solid->faces ? solid->faces->count : 0;
    SectionGauge gauge(faces);
    std::unordered_set<const SolidRecord*> inFront, cut;
    for (ListNode* node = g_document->solids->head; node; node = node->next) {
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        if (!Clipped(solid)) continue;
        if (cutBefore(solid)) {
            if (s_inFront.Has(solid)) inFront.insert(solid);
            else cut.insert(solid);
            continue;
        }
        const size_t solidFaces = solid->faces ? solid->faces->count : 0;
        if (Clip(node, frame, toWorld, planeAt, planeTo, sectionStops, &stopped, remember ? &cut : nullptr) && remember) inFront.insert(solid);
        gauge.Cut(solidFaces);
    }
    if (!remember) {
        for (const ListNode* node : stopped) s_leftWhole.stopped.insert(static_cast<const SolidRecord*>(node->item));
        return;
    }
    s_inFront.cut = std::move(cut);
    s_inFront.document = g_document;
    s_inFront.list = g_document->solids;
    s_inFront.frame = frame;
    s_inFront.rebuild = rebuild;
    s_inFront.solids = std::move(inFront);
    DeferStopped(owner, stopped);
}
