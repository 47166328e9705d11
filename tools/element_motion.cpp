#include "tools/element_motion.h"

#include <cmath>

#include "base/services.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/selection.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"
#include "tools/journal.h"
#include "tools/tool_views.h"

void PathTransformPoints(PathRecord* path, const Matrix4* m)
{
    if (!path) return;
    for (PointNode* p : ListItems<PointNode>(path->points)) Vec4Transform(&p->position, m);
}

namespace {

void Transform(Vec4* p, const Matrix4* m)
{
    Vec4Transform(p, m);
    p->w = 1.0;
}

// The floor leaves the list and enters again where its level now belongs; the floor
// solids follow.
void FloorResort(FloorRecord* floor)
{
    DocumentState* d = g_document;
    if (ListRemoveItemFromTail(d->floors, floor)) ListInsertAt(d->floors, floor, static_cast<uint32_t>(FloorInsertIndex(floor)));
    ListClear(d->solids);
    RunModelProcedure();
    g_toolViews.RefreshBrowserBranches(KIND_FLOOR, 1);
}

}  // namespace

void ElementTransformPoints(void* element, const Matrix4* m)
{
    switch (ElementKindOf(element)) {
    case KIND_BEAM: {
        BeamRecord* b = static_cast<BeamRecord*>(element);
        Vec4 s = b->start, e = b->end;
        Transform(&s, m);
        Transform(&e, m);
        BeamDetachJunctions(b);
        BeamSetEnds(b, &s, &e);
        BeamJoinEnds(b);
        break;
    }
    case KIND_WALL: {
        WallRecord* w = static_cast<WallRecord*>(element);
        Vec4 s = w->start, e = w->end;
        Transform(&s, m);
        Transform(&e, m);
        WallDetachJunctions(w);
        WallSetEnds(w, &s, &e);
        WallJoinEnds(w);
        break;
    }
    case KIND_CAMERA: {
        // The view matrix follows the eye and the target, moved or turned.
        CameraRecord* c = static_cast<CameraRecord*>(element);
        Vec4 eye = c->eye, target = c->target;
        Transform(&eye, m);
        Transform(&target, m);
        CameraLookAt(c, &eye, &target);
        break;
    }
    case KIND_ELEVATION: {
        ElevationRecord* e = static_cast<ElevationRecord*>(element);
        Transform(&e->a, m);
        Transform(&e->b, m);
        break;
    }
    case KIND_TASK: {
        TaskRecord* t = static_cast<TaskRecord*>(element);
        Transform(&t->start, m);
        Transform(&t->end, m);
        break;
    }
    case KIND_DIMENSION: {
        DimensionRecord* dim = static_cast<DimensionRecord*>(element);
        Vec4 s = dim->start, e = dim->end;
        Transform(&s, m);
        Transform(&e, m);
        DimensionSetEnds(dim, &s, &e, dim->distance);
        break;
    }
    case KIND_POST: Transform(&static_cast<PostRecord*>(element)->position, m); break;
    case KIND_PART: Transform(&static_cast<PartRecord*>(element)->position, m); break;
    case KIND_SYMBOL: Transform(&static_cast<SymbolRecord*>(element)->position, m); break;
    case KIND_TEXT: Transform(&static_cast<TextRecord*>(element)->position, m); break;
    case KIND_LAMP: Transform(&static_cast<LampRecord*>(element)->position, m); break;
    case KIND_SKILL: Transform(&static_cast<SkillRecord*>(element)->position, m); break;
    case KIND_CURVE: PathTransformPoints(static_cast<CurveRecord*>(element)->path, m); break;
    case KIND_RASTER: PathTransformPoints(static_cast<RasterRecord*>(element)->corners, m); break;
    case KIND_VIEW: PathTransformPoints(static_cast<ViewRecord*>(element)->corners, m); break;
    case KIND_SLAB: {
        RegionRecord* r = static_cast<SlabRecord*>(element)->contours;
        if (r)
            for (PathRecord* p : ListItems<PathRecord>(r->contours)) PathTransformPoints(p, m);
        break;
    }
    default: break;
    }
}

Vec4 ElementDragStep(const void* element, const Vec4* d)
{
    if (ElementKindOf(element) == static_cast<int32_t>(KIND_FLOOR)) return Vec4Make(0, 0, d->z, 1);
    return Vec4Make(d->x, d->y, 0, 1);
}

double OpeningAxisShift(const OpeningRecord* opening, const Vec4* d)
{
    const WallRecord* w = opening->wall;
    if (!w) return 0.0;
    Vec4 axis;
    Vec4Subtract(&axis, &w->end, &w->start);
    double length = Vec4Length(&axis);
    if (length <= 0.0) return 0.0;
    double s = (d->x * axis.x + d->y * axis.y + d->z * axis.z) / length;
    return s;
}

double OpeningSlide(OpeningRecord* opening, double s)
{
    const WallRecord* w = opening->wall;
    if (!w) return 0.0;
    double length = Vec4Distance(&w->start, &w->end);
    // An opening never leaves its wall: the shift stops where an edge meets a wall end.
    double low = -opening->startOffset, high = length - opening->endOffset;
    if (s > high) s = high;
    if (s < low) s = low;
    opening->startOffset += s;
    opening->endOffset += s;
    return s;
}

void OpeningShiftBy(OpeningRecord* opening, double s)
{
    opening->startOffset += s;
    opening->endOffset += s;
}

double ElementTranslate(void* element, const Vec4* d)
{
    switch (ElementKindOf(element)) {
    case KIND_FLOOR: {
        FloorRecord* f = static_cast<FloorRecord*>(element);
        f->level += d->z;
        return 0.0;
    }
    case KIND_OPENING: {
        OpeningRecord* o = static_cast<OpeningRecord*>(element);
        return OpeningSlide(o, OpeningAxisShift(o, d));
    }
    default: {
        Matrix4 m;
        Mat4Translation(&m, d->x, d->y, d->z);
        ElementTransformPoints(element, &m);
        return 0.0;
    }
    }
}

void FloorReorder(FloorRecord* floor) { FloorResort(floor); }

namespace {

// The first record of the list that is not `leaving`, or null.
template <typename T>
T* FirstOther(const List* list, const T* leaving)
{
    for (T* r : ListItems<T>(list))
        if (r != leaving) return r;
    return nullptr;
}

void FloorRelink(FloorRecord* f, int32_t link)
{
    DocumentState* d = g_document;
    if (link) {
        FloorLink(f);
        FloorRelinkGroups(f, 1);
        FloorRelinkTasks(f, 1);
        FloorRelinkComposites(f, 1);
    } else {
        FloorRelinkGroups(f, 0);
        FloorRelinkTasks(f, 0);
        FloorRelinkComposites(f, 0);
        FloorUnlink(f);
        if (d->currentFloor == f) {
            FloorRecord* first = FirstOther<FloorRecord>(d->floors, f);
            if (first) DocumentSetCurrentFloor(first);
            else d->currentFloor = nullptr;
        }
    }
    ListClear(d->solids);
    RunModelProcedure();
    g_toolViews.RefreshBrowserBranches(KIND_FLOOR, 1);
}

}  // namespace

void CopiesRelink(const List* copies, int32_t link)
{
    DocumentState* d = g_document;
    for (void* e : ListItems<void>(copies)) {
        switch (ElementKindOf(e)) {
        case KIND_BEAM: {
            BeamRecord* b = static_cast<BeamRecord*>(e);
            if (link) {
                BeamLink(b);
                BeamJoinEnds(b);
            } else {
                BeamUnlink(b);
                BeamDetachJunctions(b);
            }
            break;
        }
        case KIND_WALL: {
            WallRecord* w = static_cast<WallRecord*>(e);
            if (link) {
                WallLink(w);
                WallJoinEnds(w);
            } else {
                WallUnlink(w);
                WallDetachJunctions(w);
            }
            break;
        }
        case KIND_CAMERA: {
            CameraRecord* c = static_cast<CameraRecord*>(e);
            if (link) CameraLink(c);
            else CameraUnlink(c);
            // An unlinked copy may be freed with its transaction: it must not stay current.
            if (!link && d->currentCamera == c) d->currentCamera = FirstOther<CameraRecord>(d->cameras, c);
            g_toolViews.RefreshBrowserBranches(KIND_CAMERA, 1);
            break;
        }
        case KIND_ELEVATION: {
            ElevationRecord* el = static_cast<ElevationRecord*>(e);
            if (link) ElevationLink(el);
            else ElevationUnlink(el);
            if (!link && d->currentElevation == el) {
                ElevationRecord* first = FirstOther<ElevationRecord>(d->elevations, el);
                if (first) DocumentSetCurrentElevation(first);
                else d->currentElevation = nullptr;
            }
            g_toolViews.RefreshBrowserBranches(KIND_ELEVATION, 1);
            break;
        }
        case KIND_FLOOR: FloorRelink(static_cast<FloorRecord*>(e), link); break;
        default: {
            const ElementKindDescriptor* kind = ElementDescriptorFor(e);
            if (!kind) break;
            if (link && kind->link) kind->link(e);
            if (!link && kind->unlink) kind->unlink(e);
            break;
        }
        }
    }
}
