#include "tools/rotate_tools.h"

#include <cmath>
#include <cstdlib>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/wall.h"
#include "tools/commit.h"
#include "tools/element_motion.h"
#include "tools/move_tools.h"

namespace {

constexpr uint32_t ROTATION_KINDS = KIND_BEAM | KIND_CAMERA | KIND_POST | KIND_DIMENSION | KIND_ELEVATION | KIND_LAMP |
                                    KIND_CURVE | KIND_RASTER | KIND_SYMBOL | KIND_SLAB | KIND_WALL;
// Rasters are left out: mirroring an image is not defined, and a copy never shown would
// only be lost.
constexpr uint32_t SYMMETRY_KINDS = (ROTATION_KINDS & ~KIND_RASTER) | KIND_TEXT;
constexpr uint32_t ROTATION_VIEWS = VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_SCHEDULE | VIEW_SHADING_MASK | VIEW_LAYOUT |
                                    VIEW_STRESS | VIEW_NO_WINDOW;
constexpr uint32_t SPACE_VIEWS = VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_LAYOUT | VIEW_CRITERIA;
constexpr uint32_t TASK_VIEWS = VIEW_SCHEDULE | VIEW_LAYOUT;

bool IsKind(const void* e, uint32_t kind) { return ElementKindOf(e) == static_cast<int32_t>(kind); }

struct RotateGesture {
    Transaction* t = nullptr;  // staged, not yet in the journal
    double angle = 0.0;
} s_rotate;

struct ExpandGesture {
    void* element = nullptr;
    int32_t handle = -1;
    Vec4 pressPoint = Vec4Make(0, 0, 0, 1);
    Vec4 point = Vec4Make(0, 0, 0, 1);
    double remembered = -1.0;
    double initialLength = 0.0;
    double offsets[2] = {0.0, 0.0};
} s_expand;

struct SymmetryGesture {
    Transaction* t = nullptr;  // owned by the journal
    List* sources = nullptr;   // not owning; position k matches the copy at k
} s_symmetry;

// p' = p T(-c) Rz(angle) [S(1, -1, 1)] T(c), row vectors.
void AboutPoint(Matrix4* out, const Vec4* c, double angle, bool mirror)
{
    Matrix4 m;
    Mat4Translation(out, -c->x, -c->y, -c->z);
    Mat4Rotation(&m, 0, 0, angle);
    Mat4Multiply(out, out, &m);
    if (mirror) {
        Mat4Scaling(&m, 1, -1, 1);
        Mat4Multiply(out, out, &m);
    }
    Mat4Translation(&m, c->x, c->y, c->z);
    Mat4Multiply(out, out, &m);
}

void DropRotate()
{
    TransactionDestroy(&s_rotate.t);
    s_rotate = RotateGesture();
}

void DropSymmetry()
{
    if (s_symmetry.sources) ListDestroy(&s_symmetry.sources);
    s_symmetry = SymmetryGesture();
}

PathRecord* OuterContour(SlabRecord* s)
{
    return s->contours ? static_cast<PathRecord*>(ListItemAt(s->contours->contours, 0)) : nullptr;
}

Vec4* PathVertex(PathRecord* p, int32_t k)
{
    PointNode* n = p && k >= 0 ? static_cast<PointNode*>(ListItemAt(p->points, static_cast<uint32_t>(k))) : nullptr;
    return n ? &n->position : nullptr;
}

Vec4 Mapped(Vec4 p, const Matrix4* m)
{
    Vec4Transform(&p, m);
    p.w = 1.0;
    return p;
}

void PathMapFrom(PathRecord* to, const PathRecord* from, const Matrix4* m)
{
    if (!to || !from) return;
    ListNode* b = from->points->head;
    for (ListNode* a = to->points->head; a && b; a = a->next, b = b->next)
        static_cast<PointNode*>(a->item)->position = Mapped(static_cast<PointNode*>(b->item)->position, m);
}

// The copy becomes the source's image by m; walls and dimensions run from the image of
// the source's end, so that their sides keep their order.
void MirrorFrom(void* copy, const void* source, const Matrix4* m)
{
    switch (ElementKindOf(copy)) {
    case KIND_BEAM: {
        auto* b = static_cast<BeamRecord*>(copy);
        auto* s = static_cast<const BeamRecord*>(source);
        Vec4 a = Mapped(s->start, m), e = Mapped(s->end, m);
        BeamDetachJunctions(b);
        BeamSetEnds(b, &a, &e);
        BeamJoinEnds(b);
        break;
    }
    case KIND_WALL: {
        auto* w = static_cast<WallRecord*>(copy);
        auto* s = static_cast<const WallRecord*>(source);
        Vec4 a = Mapped(s->end, m), e = Mapped(s->start, m);
        WallDetachJunctions(w);
        WallSetEnds(w, &a, &e);
        WallJoinEnds(w);
        // The openings keep their place on the mirrored wall, counted from its new start.
        double length = Vec4Distance(&s->start, &s->end);
        ListNode* from = s->openings->head;
        for (ListNode* to = w->openings->head; to && from; to = to->next, from = from->next) {
            auto* o = static_cast<OpeningRecord*>(to->item);
            auto* so = static_cast<const OpeningRecord*>(from->item);
            o->startOffset = length - so->endOffset;
            o->endOffset = length - so->startOffset;
        }
        break;
    }
    case KIND_DIMENSION: {
        auto* dim = static_cast<DimensionRecord*>(copy);
        auto* s = static_cast<const DimensionRecord*>(source);
        Vec4 a = Mapped(s->end, m), e = Mapped(s->start, m);
        DimensionSetEnds(dim, &a, &e, dim->distance);
        break;
    }
    case KIND_CAMERA: {
        auto* s = static_cast<const CameraRecord*>(source);
        Vec4 eye = Mapped(s->eye, m), target = Mapped(s->target, m);
        CameraLookAt(static_cast<CameraRecord*>(copy), &eye, &target);
        break;
    }
    case KIND_ELEVATION: {
        auto* s = static_cast<const ElevationRecord*>(source);
        static_cast<ElevationRecord*>(copy)->a = Mapped(s->a, m);
        static_cast<ElevationRecord*>(copy)->b = Mapped(s->b, m);
        break;
    }
    case KIND_POST: static_cast<PostRecord*>(copy)->position = Mapped(static_cast<const PostRecord*>(source)->position, m); break;
    case KIND_SYMBOL: static_cast<SymbolRecord*>(copy)->position = Mapped(static_cast<const SymbolRecord*>(source)->position, m); break;
    case KIND_TEXT: static_cast<TextRecord*>(copy)->position = Mapped(static_cast<const TextRecord*>(source)->position, m); break;
    case KIND_LAMP: static_cast<LampRecord*>(copy)->position = Mapped(static_cast<const LampRecord*>(source)->position, m); break;
    case KIND_CURVE: PathMapFrom(static_cast<CurveRecord*>(copy)->path, static_cast<const CurveRecord*>(source)->path, m); break;
    case KIND_SLAB: {
        RegionRecord* to = static_cast<SlabRecord*>(copy)->contours;
        const RegionRecord* from = static_cast<const SlabRecord*>(source)->contours;
        if (!to || !from) break;
        ListNode* b = from->contours->head;
        for (ListNode* a = to->contours->head; a && b; a = a->next, b = b->next)
            PathMapFrom(static_cast<PathRecord*>(a->item), static_cast<const PathRecord*>(b->item), m);
        break;
    }
    default: break;
    }
}

// Relation steps of the criteria matrix: 0 -> 1 -> 2 -> 0 forwards; other values stay.
void RelationStep(SpaceRecord* space, int32_t cell, bool forwards)
{
    auto* value = space ? static_cast<int32_t*>(ListItemAt(space->relations, static_cast<uint32_t>(cell))) : nullptr;
    if (!value || *value < 0 || *value > 2) return;
    *value = forwards ? (*value + 1) % 3 : (*value + 2) % 3;
    g_document->currentChromosome = nullptr;
}

void ExpansionRefresh(const void* e)
{
    if (IsKind(e, KIND_SPACE)) UpdateViews(static_cast<int32_t>(SPACE_VIEWS), REFRESH_PLAIN | REFRESH_MAQUETTE);
    else if (IsKind(e, KIND_TASK)) UpdateViews(static_cast<int32_t>(TASK_VIEWS), REFRESH_PLAIN);
    else if (IsKind(e, KIND_CAMERA))
        UpdateViews(static_cast<int32_t>(ROTATION_VIEWS), REFRESH_PLAIN | REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE | REFRESH_RESET_3D);
    else UpdateViews(static_cast<int32_t>(ROTATION_VIEWS), REFRESH_PLAIN | REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
}

// The nearer of two points to p, the second at equal distance: 0 or 1.
int32_t Nearer(const Vec4* p, const Vec4* a, const Vec4* b) { return Vec4Distance(p, a) < Vec4Distance(p, b) ? 0 : 1; }

void ExpandPress()
{
    DocumentState* d = g_document;
    ExpandGesture& g = s_expand;
    g = ExpandGesture();
    void* e = d->pointed;
    if (!e || d->snapKind == 1) {
        ShowPrompt(89, "");
        return;
    }
    // No script call carries an expansion to the peers.
    if (d->connected == 1) {
        ShowPrompt(MOVE_REFUSED_CONNECTED, "");
        return;
    }
    const Vec4* p = &d->currentPoint;
    switch (ElementKindOf(e)) {
    case KIND_BEAM: {
        auto* b = static_cast<BeamRecord*>(e);
        g.handle = Nearer(p, &b->start, &b->end);
        g.pressPoint = g.handle ? b->end : b->start;
        break;
    }
    case KIND_WALL: {
        auto* w = static_cast<WallRecord*>(e);
        g.handle = Nearer(p, &w->start, &w->end);
        g.pressPoint = g.handle ? w->end : w->start;
        g.remembered = g.initialLength = Vec4Distance(&w->start, &w->end);
        break;
    }
    case KIND_CAMERA: {
        auto* c = static_cast<CameraRecord*>(e);
        g.handle = Nearer(p, &c->eye, &c->target);
        g.pressPoint = g.handle ? c->target : c->eye;
        break;
    }
    case KIND_ELEVATION: {
        auto* el = static_cast<ElevationRecord*>(e);
        g.handle = Nearer(p, &el->a, &el->b);
        g.pressPoint = g.handle ? el->b : el->a;
        break;
    }
    case KIND_TASK: {
        auto* t = static_cast<TaskRecord*>(e);
        g.handle = Nearer(p, &t->start, &t->end);
        g.pressPoint = g.handle ? t->end : t->start;
        break;
    }
    case KIND_DIMENSION: {
        auto* dim = static_cast<DimensionRecord*>(e);
        g.handle = Nearer(p, &dim->start, &dim->end);
        g.pressPoint = g.handle ? dim->end : dim->start;
        g.pressPoint.z = 0.0;
        break;
    }
    case KIND_OPENING: {
        auto* o = static_cast<OpeningRecord*>(e);
        if (!o->wall) break;
        double s = o->startOffset, en = o->endOffset, gd = Vec4Distance(&o->wall->start, p);
        double length = Vec4Distance(&o->wall->start, &o->wall->end);
        g.handle = (std::fabs(s - gd) < d->pickTolerance || en - gd > gd - s) ? 0 : 1;
        double at = g.handle ? en : s;
        Vec4Lerp(&g.pressPoint, &o->wall->start, &o->wall->end, length > 0 ? at / length : 0.0);
        g.pressPoint.w = 1.0;
        g.remembered = g.handle ? s : en;
        g.offsets[0] = s;
        g.offsets[1] = en;
        break;
    }
    case KIND_CURVE:
    case KIND_SLAB: {
        PathRecord* path;
        if (IsKind(e, KIND_SLAB)) {
            auto* slab = static_cast<SlabRecord*>(e);
            if (!slab->contours || slab->contours->contours->count != 1) return;  // holes: ignored
            path = OuterContour(slab);
        } else {
            path = static_cast<CurveRecord*>(e)->path;
        }
        int32_t n = path ? static_cast<int32_t>(path->points->count) : 0;
        int32_t k = d->pickedVertex;
        if (n == 0 || k < 0 || k > n) return;
        if (k == 0) g.handle = 0;
        else if (k == n) g.handle = Vec4Distance(p, PathVertex(path, n - 1)) < Vec4Distance(p, PathVertex(path, 0)) ? n - 1 : 0;
        else g.handle = Vec4Distance(p, PathVertex(path, k - 1)) < Vec4Distance(p, PathVertex(path, k)) ? k - 1 : k;
        g.pressPoint = *PathVertex(path, g.handle);
        break;
    }
    case KIND_SPACE:
        g.handle = d->pickedVertex;
        RelationStep(static_cast<SpaceRecord*>(e), g.handle, true);
        break;
    default: break;
    }
    g.element = e;
    g.point = g.pressPoint;
    ShowPrompt(86, "");
}

void ExpandDrag()
{
    DocumentState* d = g_document;
    ExpandGesture& g = s_expand;
    void* e = g.element;
    if (!e || g.handle < 0) return;
    Vec4 c = d->currentPoint;
    c.z = 0.0;
    c.w = 1.0;
    switch (ElementKindOf(e)) {
    case KIND_BEAM: {
        auto* b = static_cast<BeamRecord*>(e);
        Vec4 s = g.handle ? b->start : c, en = g.handle ? c : b->end;
        BeamSetEnds(b, &s, &en);
        break;
    }
    case KIND_WALL: {
        auto* w = static_cast<WallRecord*>(e);
        Vec4 s = g.handle ? w->start : c, en = g.handle ? c : w->end;
        WallDetachJunctions(w);
        WallSetEnds(w, &s, &en);
        double length = Vec4Distance(&w->start, &w->end);
        if (g.handle == 0)
            for (OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
                o->startOffset += length - g.remembered;
                o->endOffset += length - g.remembered;
            }
        g.remembered = length;
        WallJoinEnds(w);
        break;
    }
    case KIND_CAMERA: {
        // The handle keeps its height, so that the recorded change is the drag's alone.
        auto* cam = static_cast<CameraRecord*>(e);
        c.z = g.pressPoint.z;
        Vec4 eye = g.handle ? cam->eye : c, target = g.handle ? c : cam->target;
        CameraLookAt(cam, &eye, &target);
        break;
    }
    case KIND_DIMENSION: {
        auto* dim = static_cast<DimensionRecord*>(e);
        Vec4 s = g.handle ? dim->start : c, en = g.handle ? c : dim->end;
        DimensionSetEnds(dim, &s, &en, dim->distance);
        break;
    }
    case KIND_ELEVATION: (g.handle ? static_cast<ElevationRecord*>(e)->b : static_cast<ElevationRecord*>(e)->a) = c; break;
    case KIND_TASK: {
        auto* t = static_cast<TaskRecord*>(e);
        double x = std::round(d->currentPoint.x);
        if (g.handle == 0 && x > t->end.x) x = t->end.x;
        if (g.handle == 1 && x < t->start.x) x = t->start.x;
        c = Vec4Make(x, t->start.y, 0, 1);
        (g.handle ? t->end : t->start) = c;
        break;
    }
    case KIND_OPENING: {
        auto* o = static_cast<OpeningRecord*>(e);
        ElementHeader* under = d->pointed;
        if (under && IsKind(under, KIND_OPENING)) under = static_cast<OpeningRecord*>(under)->wall;
        if (!o->wall || under != o->wall) {
            ShowPrompt(90, "");
            return;
        }
        double dist = Vec4Distance(&o->wall->start, &c);
        if (g.handle == 0 && dist > g.remembered) g.handle = 2;
        else if (g.handle == 2 && dist < g.remembered) g.handle = 0;
        else if (g.handle == 1 && dist < g.remembered) g.handle = 3;
        else if (g.handle == 3 && dist > g.remembered) g.handle = 1;
        if (g.handle == 0 || g.handle == 3) {
            o->startOffset = dist;
            o->endOffset = g.remembered;
        } else {
            o->startOffset = g.remembered;
            o->endOffset = dist;
        }
        break;
    }
    case KIND_CURVE: {
        Vec4* v = PathVertex(static_cast<CurveRecord*>(e)->path, g.handle);
        if (v) *v = c;
        break;
    }
    case KIND_SLAB: {
        Vec4* v = PathVertex(OuterContour(static_cast<SlabRecord*>(e)), g.handle);
        if (v) *v = c;
        break;
    }
    default: break;
    }
    g.point = c;
    ShowPointerReadout(&d->currentPoint);
}

void ExpandRelease()
{
    ExpandGesture& g = s_expand;
    void* e = g.element;
    if (!e) {
        ShowPrompt(64, "");
        return;
    }
    auto* value = static_cast<ExpansionValue*>(std::calloc(1, sizeof(ExpansionValue)));
    auto* handle = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    Transaction* t = CommitBegin(TOOL_EXPANSION);
    if (!value || !handle || !t) {
        std::free(value);
        std::free(handle);
        TransactionDestroy(&t);
        return;
    }
    Vec4Subtract(&value->delta, &g.point, &g.pressPoint);
    value->delta.w = 1.0;
    switch (ElementKindOf(e)) {
    case KIND_BEAM: {
        auto* b = static_cast<BeamRecord*>(e);
        BeamDetachJunctions(b);
        BeamJoinEnds(b);
        break;
    }
    case KIND_WALL: {
        auto* w = static_cast<WallRecord*>(e);
        WallDetachJunctions(w);
        WallJoinEnds(w);
        value->lengthChange = g.remembered - g.initialLength;
        break;
    }
    case KIND_OPENING: {
        auto* o = static_cast<OpeningRecord*>(e);
        value->offsets[0][0] = g.offsets[0];
        value->offsets[0][1] = g.offsets[1];
        value->offsets[1][0] = o->startOffset;
        value->offsets[1][1] = o->endOffset;
        break;
    }
    case KIND_SLAB: {
        PathRecord* outer = OuterContour(static_cast<SlabRecord*>(e));
        if (outer && PathSignedArea(outer) < 0.0) {
            ListReverse(outer->points);
            value->reversed = 1;
        }
        break;
    }
    default: break;
    }
    *handle = g.handle;
    CommitAdd(t, e);
    CommitAddValue(t, handle);
    CommitAddValue(t, value);
    CommitPushApplied(t);
    ExpansionRefresh(e);
    ShowPrompt(87, "");
}

}  // namespace

void RotateToolsReset()
{
    DropRotate();
    DropSymmetry();
    s_expand = ExpandGesture();
}

void ToolRotate()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(79, ""); break;
    case 0:
        DropRotate();
        if (d->activeViewKind != VIEW_PLAN) break;
        // No script call carries a rotation to the peers.
        if (d->connected == 1) {
            ShowPrompt(MOVE_REFUSED_CONNECTED, "");
            break;
        }
        s_rotate.t = CommitBegin(TOOL_ROTATION);
        if (s_rotate.t) SelectedObjects(s_rotate.t->objects, ROTATION_KINDS);
        ShowPrompt(s_rotate.t && s_rotate.t->objects->count ? 80 : 64, "");
        break;
    case 1: {
        Transaction* t = s_rotate.t;
        if (!t || t->objects->count == 0) break;
        Vec4 v;
        Vec4Subtract(&v, &d->currentPoint, &d->gestureStart);
        double a = Vec4Angle(&v, 1);
        Matrix4 m;
        AboutPoint(&m, &d->gestureStart, a - s_rotate.angle, false);
        s_rotate.angle = a;
        for (void* e : ListItems<void>(t->objects)) ElementTransformPoints(e, &m);
        ShowPointerReadout(&d->dragVector);
        break;
    }
    case 2: {
        Transaction* t = s_rotate.t;
        if (!t || t->objects->count == 0 || s_rotate.angle == 0.0) {
            if (!t || t->objects->count == 0) ShowPrompt(64, "");
            DropRotate();
            UpdateViews(static_cast<int32_t>(ROTATION_VIEWS), REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
            break;
        }
        Matrix4* forwards = Mat4Create();
        Matrix4* backwards = Mat4Create();
        if (!forwards || !backwards) {
            Mat4Destroy(&forwards);
            Mat4Destroy(&backwards);
            DropRotate();
            break;
        }
        AboutPoint(forwards, &d->gestureStart, s_rotate.angle, false);
        AboutPoint(backwards, &d->gestureStart, -s_rotate.angle, false);
        CommitAddValue(t, forwards);
        CommitAddValue(t, backwards);
        s_rotate.t = nullptr;
        CommitPushApplied(t);
        CommitAnnounce(t);
        DropRotate();
        break;
    }
    default: break;
    }
}

void RotateHandler(Transaction* t)
{
    auto* m = static_cast<Matrix4*>(ListItemAt(t->values, t->applied ? 0 : 1));
    if (!m) return;
    for (void* e : ListItems<void>(t->objects)) ElementTransformPoints(e, m);
}

void ToolExpand()
{
    switch (g_document->toolPhase) {
    case 3: ShowPrompt(85, ""); break;
    case 0: ExpandPress(); break;
    case 1: ExpandDrag(); break;
    case 2:
        ExpandRelease();
        s_expand = ExpandGesture();
        break;
    default: break;
    }
}

void ExpandHandler(Transaction* t)
{
    void* e = ListItemAt(t->objects, 0);
    auto* handle = static_cast<int32_t*>(ListItemAt(t->values, 0));
    auto* value = static_cast<ExpansionValue*>(ListItemAt(t->values, 1));
    if (!e || !handle || !value) return;
    int32_t h = *handle;
    bool redo = t->applied != 0;
    Vec4 delta = value->delta;
    if (!redo) Vec4Scale(&delta, &delta, -1.0);
    delta.w = 0.0;
    auto moved = [&](Vec4 p) {
        Vec4Add(&p, &p, &delta);
        p.w = 1.0;
        return p;
    };
    switch (ElementKindOf(e)) {
    case KIND_BEAM: {
        auto* b = static_cast<BeamRecord*>(e);
        Vec4 s = h ? b->start : moved(b->start), en = h ? moved(b->end) : b->end;
        BeamDetachJunctions(b);
        BeamSetEnds(b, &s, &en);
        BeamJoinEnds(b);
        break;
    }
    case KIND_WALL: {
        auto* w = static_cast<WallRecord*>(e);
        Vec4 s = h ? w->start : moved(w->start), en = h ? moved(w->end) : w->end;
        WallDetachJunctions(w);
        WallSetEnds(w, &s, &en);
        WallJoinEnds(w);
        if (h == 0) {
            double shift = redo ? value->lengthChange : -value->lengthChange;
            for (OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
                o->startOffset += shift;
                o->endOffset += shift;
            }
        }
        break;
    }
    case KIND_CAMERA: {
        auto* c = static_cast<CameraRecord*>(e);
        Vec4 eye = h ? c->eye : moved(c->eye), target = h ? moved(c->target) : c->target;
        CameraLookAt(c, &eye, &target);
        break;
    }
    case KIND_DIMENSION: {
        auto* dim = static_cast<DimensionRecord*>(e);
        Vec4 s = h ? dim->start : moved(dim->start), en = h ? moved(dim->end) : dim->end;
        DimensionSetEnds(dim, &s, &en, dim->distance);
        break;
    }
    case KIND_ELEVATION: {
        Vec4& p = h ? static_cast<ElevationRecord*>(e)->b : static_cast<ElevationRecord*>(e)->a;
        p = moved(p);
        p.z = 0.0;
        break;
    }
    case KIND_TASK: {
        Vec4& p = h ? static_cast<TaskRecord*>(e)->end : static_cast<TaskRecord*>(e)->start;
        p = moved(p);
        p.z = 0.0;
        break;
    }
    case KIND_CURVE: {
        Vec4* v = PathVertex(static_cast<CurveRecord*>(e)->path, h);
        if (v) *v = moved(*v);
        break;
    }
    case KIND_SLAB: {
        // The index is the vertex's before the release turned the outline round: turned
        // back first on undo, turned again after the move on redo.
        PathRecord* outer = OuterContour(static_cast<SlabRecord*>(e));
        if (!outer) break;
        if (!redo && value->reversed) ListReverse(outer->points);
        Vec4* v = PathVertex(outer, h);
        if (v) *v = moved(*v);
        if (redo && value->reversed) ListReverse(outer->points);
        break;
    }
    case KIND_SPACE: RelationStep(static_cast<SpaceRecord*>(e), h, redo); break;
    case KIND_OPENING: {
        // Both offsets as the gesture left them, or as they were before it, whatever
        // edge the drag ended on.
        auto* o = static_cast<OpeningRecord*>(e);
        o->startOffset = value->offsets[redo ? 1 : 0][0];
        o->endOffset = value->offsets[redo ? 1 : 0][1];
        break;
    }
    default: break;
    }
    g_document->pointed = nullptr;
    UpdateParameterPage();
    ShowPrompt(redo ? 87 : 88, "");
    ExpansionRefresh(e);
}

void ToolSymmetry()
{
    DocumentState* d = g_document;
    switch (d->toolPhase) {
    case 3: ShowPrompt(93, ""); break;
    case 0: {
        DropSymmetry();
        if (d->connected == 1) {
            ShowPrompt(94, "");
            break;
        }
        List* selected = ListCreate(ListComparePointer, nullptr);
        s_symmetry.sources = ListCreate(ListComparePointer, nullptr);
        Transaction* t = CommitBegin(TOOL_SYMMETRY);
        if (!selected || !s_symmetry.sources || !t) {
            if (selected) ListDestroy(&selected);
            TransactionDestroy(&t);
            DropSymmetry();
            break;
        }
        SelectedObjects(selected, SYMMETRY_KINDS);
        for (void* e : ListItems<void>(selected)) {
            void* copy = ElementCopy(e);
            if (!copy) continue;
            if (!CommitAdd(t, copy)) {
                ElementDestroy(copy);
                continue;
            }
            if (!ListAppend(s_symmetry.sources, e)) ListRemoveTail(t->objects), ElementDestroy(copy);
        }
        ListDestroy(&selected);
        s_symmetry.t = t;
        CommitPush(t);
        ShowPrompt(94, "");
        break;
    }
    case 1: {
        Transaction* t = s_symmetry.t;
        if (!t || t->objects->count == 0) break;
        Vec4 v;
        Vec4Subtract(&v, &d->currentPoint, &d->gestureStart);
        Matrix4 m;
        AboutPoint(&m, &d->gestureStart, -2.0 * Vec4Angle(&v, 1), true);
        ListNode* source = s_symmetry.sources->head;
        for (ListNode* copy = t->objects->head; copy && source; copy = copy->next, source = source->next)
            MirrorFrom(copy->item, source->item, &m);
        ShowPointerReadout(&d->dragVector);
        break;
    }
    case 2: {
        Transaction* t = s_symmetry.t;
        if (t && t->objects->count > 0 && d->connected != 1) CommitAnnounce(t);
        DropSymmetry();
        break;
    }
    default: break;
    }
}

void SymmetryHandler(Transaction* t) { CopiesRelink(t->objects, t->applied); }
