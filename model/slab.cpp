#include "model/slab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/slab_caps_cache.h"
#include "model/task.h"
#include "model/wall.h"

namespace {

const PathRecord* OuterContour(const SlabRecord* slab)
{
    const ListNode* head = slab->contours ? slab->contours->contours->head : nullptr;
    return head ? static_cast<const PathRecord*>(head->item) : nullptr;
}

// The slab's contours as measured: the stored ones, or a smoothed copy the caller destroys.
template <typename F>
double OnRegion(const SlabRecord* slab, F measure)
{
    if (!slab->contours) return 0.0;
    if (slab->smooth == 1) return measure(slab->contours);
    RegionRecord* smoothed = RegionSmooth(slab->contours, slab->smooth);
    if (!smoothed) return 0.0;
    double value = measure(smoothed);
    RegionDestroy(&smoothed);
    return value;
}

}  // namespace

SlabRecord* SlabCreate()
{
    SlabRecord* s = static_cast<SlabRecord*>(std::calloc(1, sizeof(SlabRecord)));
    if (!s) return nullptr;
    int32_t ok = ElementHeaderCreate(s, KIND_SLAB);
    s->contours = RegionCreate();
    if (!ok || !s->contours) {
        SlabDestroy(&s);
        return nullptr;
    }
    SlabInit(s);
    return s;
}

void SlabDestroy(SlabRecord** slab)
{
    SlabRecord* s = *slab;
    if (!s) return;
    SlabCapsForget(s);
    ElementHeaderDestroy(s);
    if (s->contours) RegionDestroy(&s->contours);
    std::free(s);
    *slab = nullptr;
}

void SlabInit(SlabRecord* slab)
{
    slab->selected = 0;
    slab->group = nullptr;
    slab->task = nullptr;
    slab->floor = nullptr;
    slab->composite = nullptr;
    slab->height = 0.0;
    slab->influence = 0.0;
    slab->inclination = 0.0;
    slab->flood = 8;
    slab->colour = 1;
    slab->width = 1;
    slab->smooth = 1;
    slab->stipple = 0;
}

SlabRecord* SlabCopy(const SlabRecord* slab)
{
    SlabRecord* copy = SlabCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, slab)) {
        SlabDestroy(&copy);
        return nullptr;
    }
    copy->task = slab->task;
    copy->floor = slab->floor;
    copy->composite = slab->composite;
    copy->height = slab->height;
    copy->influence = slab->influence;
    copy->inclination = slab->inclination;
    copy->flood = slab->flood;
    copy->colour = slab->colour;
    copy->width = slab->width;
    copy->smooth = slab->smooth;
    copy->stipple = slab->stipple;
    for (const PathRecord* contour : ListItems<const PathRecord>(slab->contours->contours)) {
        PathRecord* c = PathCreate();
        if (!c) break;
        c->open = 0;
        for (const PointNode* p : ListItems<const PointNode>(contour->points)) {
            PointNode* q = PointNodeCreate();
            if (!q) break;
            q->position = p->position;
            if (!ListAppend(c->points, q)) {
                PointNodeDestroy(&q);
                break;
            }
        }
        if (!ListAppend(copy->contours->contours, c)) PathDestroy(&c);
    }
    return copy;
}

void SlabLink(SlabRecord* slab)
{
    ListAppend(slab->group->members, slab);
    ListAppend(slab->task->elements, slab);
    ListAppend(slab->floor->slabs, slab);
    ListAppend(slab->composite->users, slab);
}

void SlabUnlink(SlabRecord* slab)
{
    ListRemoveItemFromTail(slab->group->members, slab);
    ListRemoveItemFromTail(slab->task->elements, slab);
    ListRemoveItemFromTail(slab->floor->slabs, slab);
    ListRemoveItemFromTail(slab->composite->users, slab);
}

double SlabPerimeter(const SlabRecord* slab)
{
    // The edge of the caps the solid is made of: a stretch of a contour inside a hole or
    // outside the outline is none of the slab's. A slab whose caps wait for an outside
    // source's build has the contours' sum until then, as its net area has their formula.
    if (!OuterContour(slab)) return 0.0;
    std::shared_ptr<const SlabCapsMade> caps = SlabCapsRead(slab);
    if (!caps) return OnRegion(slab, [](const RegionRecord* r) { return RegionPerimeter(r); });
    const std::vector<Vec4>& points = caps->caps.points;
    double length = 0;
    for (const auto& edge : SlabCapsBoundary(caps->caps))
        length += Vec4Distance(&points[edge.first], &points[edge.second]);
    return length;
}

double SlabGrossArea(const SlabRecord* slab)
{
    const PathRecord* outer = OuterContour(slab);
    if (!outer) return 0.0;
    if (slab->smooth == 1) return PathSignedArea(outer);
    PathRecord* smoothed = PathSmoothClosed(outer, slab->smooth);
    if (!smoothed) return 0.0;
    smoothed->open = 0;
    double area = PathSignedArea(smoothed);
    PathDestroy(&smoothed);
    return area;
}

double SlabNetArea(const SlabRecord* slab)
{
    // The area of the caps the solid is made of, however the holes lie (apart, nested,
    // repeated, crossing, outside), signed as the outline runs; a small slab whose caps wait
    // for an outside source's build is cut for its area alone. A cut the seam stopped, or a
    // larger waiting slab, leaves the contours' formula: the outline's area less its holes',
    // whichever way each runs, never below none (holes that cross or repeat are counted
    // again by it).
    const PathRecord* outline = OuterContour(slab);
    if (!outline) return 0.0;
    const double sign = PathSignedArea(outline) < 0 ? -1.0 : 1.0;
    double area = 0;
    if (SlabCapsArea(slab, &area)) return sign * area;
    area = OnRegion(slab, [](const RegionRecord* r) {
        const ListNode* n = r->contours->head;
        if (!n) return 0.0;
        double left = std::fabs(PathSignedArea(static_cast<const PathRecord*>(n->item)));
        for (n = n->next; n; n = n->next) left -= std::fabs(PathSignedArea(static_cast<const PathRecord*>(n->item)));
        return left;
    });
    return sign * std::max(area, 0.0);
}

double SlabGrossVolume(const SlabRecord* slab)
{
    return SlabGrossArea(slab) * CompositeThickness(slab->composite);
}

double SlabInfluenceVolume(const SlabRecord* slab)
{
    return SlabNetArea(slab) * slab->influence;
}

double SlabWeight(const SlabRecord* slab)
{
    return SlabNetArea(slab) * CompositeWeight(slab->composite);
}

double SlabOrientation(const SlabRecord* slab)
{
    const PathRecord* outer = OuterContour(slab);
    if (!outer || outer->points->count < 2) return 0.0;
    const Vec4& p0 = static_cast<const PointNode*>(outer->points->head->item)->position;
    const Vec4& p1 = static_cast<const PointNode*>(outer->points->head->next->item)->position;
    if (!(Vec4Distance(&p1, &p0) > EPSILON)) return 0.0;
    Vec4 d = Vec4Make(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0), u, n;
    Vec4Normalize(&u, &d);
    Vec4 z = Vec4Make(0, 0, 1, 0);
    Vec4Cross(&n, &z, &u);
    return WrapRadians(PI / 2.0 - std::atan2(n.y, n.x));
}

int32_t SlabSunHours(const SlabRecord* slab)
{
    return ElementSunHoursFacing(SlabOrientation(slab), slab->inclination == 0.0 ? 1 : 0);
}

int32_t SlabIsRectangular(const SlabRecord* slab)
{
    const PathRecord* outer = OuterContour(slab);
    if (!outer || outer->points->count != 4) return 0;
    const Vec4* p[4];
    int32_t i = 0;
    double largest = 1.0;
    for (const PointNode* n : ListItems<const PointNode>(outer->points)) {
        p[i] = &n->position;
        largest = std::fmax(largest, std::fmax(std::fabs(p[i]->x), std::fmax(std::fabs(p[i]->y), std::fabs(p[i]->z))));
        i++;
    }
    // Outlines come back from the project file in single precision: a rectangle drawn at
    // an angle must stay one after a save, so the test allows a few float steps.
    double tolerance = 1e-6 * largest;
    // Equal diagonals alone also fit an isosceles trapezoid; only a rectangle's also
    // bisect each other.
    Vec4 m02 = Vec4Make((p[0]->x + p[2]->x) / 2.0, (p[0]->y + p[2]->y) / 2.0, (p[0]->z + p[2]->z) / 2.0);
    Vec4 m13 = Vec4Make((p[1]->x + p[3]->x) / 2.0, (p[1]->y + p[3]->y) / 2.0, (p[1]->z + p[3]->z) / 2.0);
    double d02 = Vec4Distance(p[0], p[2]), d13 = Vec4Distance(p[1], p[3]);
    bool sides = Vec4Distance(p[0], p[1]) > tolerance && Vec4Distance(p[1], p[2]) > tolerance;
    return sides && std::fabs(d02 - d13) < tolerance && Vec4Distance(&m02, &m13) < tolerance ? 1 : 0;
}

namespace {

void SlabCentre(Vec4* out, const void* element)
{
    const RegionRecord* region = static_cast<const SlabRecord*>(element)->contours;
    if (region && region->contours->head) PathCentre(out, static_cast<const PathRecord*>(region->contours->head->item));
}

bool SlabInZone(const RegionRecord* zone, const void* element, bool)
{
    const RegionRecord* own = static_cast<const SlabRecord*>(element)->contours;
    return own && (RegionOverlapsRegion(own, zone) == 1 || RegionOverlapsRegion(zone, own) == 1);
}

// The contours are an owned region, not a field.
constexpr ElementFieldDescriptor kSlabFields[] = {
    {ELEMENT_FIELD(SlabRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, composite), 1196, -1, ROLE_COMPOSITE, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, height), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, influence), 720, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, inclination), 818, 592, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, flood), 122, -1, ROLE_FLOOD, element_kind::kColour},
    {ELEMENT_FIELD(SlabRecord, colour), -1, -1, ROLE_COLOUR, element_kind::kColour},
    {ELEMENT_FIELD(SlabRecord, width), 875, 590, ROLE_WIDTH, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, smooth), 819, -1, ROLE_SMOOTH, element_kind::kAny},
    {ELEMENT_FIELD(SlabRecord, stipple), -1, -1, ROLE_STIPPLE, element_kind::kAny},
};

PathRecord* SlabOuterContour(SlabRecord* s)
{
    return s->contours ? static_cast<PathRecord*>(ListItemAt(s->contours->contours, 0)) : nullptr;
}

void SlabTransform(void* element, const Matrix4* m)
{
    RegionRecord* r = static_cast<SlabRecord*>(element)->contours;
    if (r)
        for (PathRecord* p : ListItems<PathRecord>(r->contours)) element_kind::PathTransform(p, m);
}

void SlabMirror(void* copy, const void* source, const Matrix4* m)
{
    RegionRecord* to = static_cast<SlabRecord*>(copy)->contours;
    const RegionRecord* from = static_cast<const SlabRecord*>(source)->contours;
    if (!to || !from) return;
    ListNode* b = from->contours->head;
    for (ListNode* a = to->contours->head; a && b; a = a->next, b = b->next)
        element_kind::PathMapFrom(static_cast<PathRecord*>(a->item), static_cast<const PathRecord*>(b->item), m);
}

// Only the outline of a slab without holes has handles.
bool SlabPress(void* element, const Vec4* point, int32_t pickedVertex, double, ElementHandleDrag* drag)
{
    SlabRecord* slab = static_cast<SlabRecord*>(element);
    if (!slab->contours || slab->contours->contours->count != 1) return false;
    return element_kind::PressPathVertex(SlabOuterContour(slab), point, pickedVertex, drag);
}

bool SlabDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void*)
{
    Vec4* v = element_kind::PathVertex(SlabOuterContour(static_cast<SlabRecord*>(element)), drag->handle);
    if (v) *v = *point;
    return true;
}

// An outline dragged inside out is turned round, and the value says so for the replay.
void SlabRelease(void* element, const ElementHandleDrag*, ExpansionValue* value)
{
    PathRecord* outer = SlabOuterContour(static_cast<SlabRecord*>(element));
    if (outer && PathSignedArea(outer) < 0.0) {
        ListReverse(outer->points);
        value->reversed = 1;
    }
}

// The index is the vertex's before the release turned the outline round: turned back
// first on undo, turned again after the move on redo.
void SlabReplay(void* element, int32_t handle, const ExpansionValue* value, bool redo)
{
    PathRecord* outer = SlabOuterContour(static_cast<SlabRecord*>(element));
    if (!outer) return;
    if (!redo && value->reversed) ListReverse(outer->points);
    Vec4* v = element_kind::PathVertex(outer, handle);
    if (v) *v = element_kind::Replayed(*v, value, redo);
    if (redo && value->reversed) ListReverse(outer->points);
}

constexpr ElementHandleSlots kSlabHandles = {SlabPress, SlabDrag, SlabRelease, SlabReplay, 0, 0};

}  // namespace

const ElementKindDescriptor kSlabDescriptor = {
    KIND_SLAB, "slab", 317, ELEMENT_LIFE(SlabRecord, Slab), SlabCentre, SlabInZone,
    kSlabFields, element_kind::CountOf(kSlabFields), nullptr,
    SlabTransform, SlabMirror, nullptr, nullptr, &kSlabHandles,
};
