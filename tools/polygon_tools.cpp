/*
 * Draws curves and slabs on the plan and adds points to their outlines, driven by the document's
 * toolPhase: 3 hovers, 0 presses, 1 drags, 2 releases. A curve or slab press copies the template
 * and gives it two points at one place, the second of which the drag moves. Over a segment the
 * hover switches currentTool to the vertex tool, whose press commits a transaction; the handler
 * puts the node in and the drag moves that same node. What one phase leaves for the next sits in
 * s_curve, s_slab and s_vertex, and a drag or release acts only while it is live.
 */
#include "tools/polygon_tools.h"

#include <cmath>
#include <cstdlib>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/slab.h"
#include "tools/commit.h"
#include "tools/creation_gesture.h"

namespace {

constexpr int32_t NO_KIND = -1;

DocumentState* Doc() { return g_document; }

bool OnSegment() { return Doc()->snapKind == 2 || Doc()->snapKind == 3; }

int32_t ContourCount(const void* slab)
{
    const SlabRecord* s = static_cast<const SlabRecord*>(slab);
    return s->contours ? static_cast<int32_t>(s->contours->contours->count) : 0;
}

// The points the tools work on: the curve's path or the slab's outer contour.
PathRecord* PathOf(void* element)
{
    switch (ElementKindOf(element)) {
    case KIND_CURVE: return static_cast<CurveRecord*>(element)->path;
    case KIND_SLAB: {
        SlabRecord* s = static_cast<SlabRecord*>(element);
        return s->contours ? ListItemAs<PathRecord>(s->contours->contours, 0) : nullptr;
    }
    default: return nullptr;
    }
}

// Keeps a slab's outline counter-clockwise; 1 when it had to turn it.
int32_t KeepCounterClockwise(void* element)
{
    if (ElementKindOf(element) != static_cast<int32_t>(KIND_SLAB)) return 0;
    PathRecord* path = PathOf(element);
    // A negative area means clockwise: (0,0), (4,3), (4,0) is turned, (0,0), (4,0), (4,3) stays.
    // Zero area, as with two points, has no direction and is left alone.
    if (!path || PathSignedArea(path) >= 0.0) return 0;
    // Nodes survive the turn but their indexes do not: among five points, index 1 becomes 3.
    ListReverse(path->points);
    return 1;
}

PointNode* NewPoint(const Vec4& at)
{
    PointNode* node = PointNodeCreate();
    if (node) node->position = Vec4Make(at.x, at.y, 0.0);
    return node;
}

bool SamePlace(const Vec4& a, const Vec4& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

// The curve and the slab tools differ in their kind, their contour and their messages.
struct PolygonTool {
    int32_t type;
    uint32_t kind;
    int32_t invite, processing, done, unable;
    int32_t releaseViews;
    // A slab pressed and released at one point encloses nothing: its press links it without
    // saying it is done, and such a release withdraws it with the unable message. A curve of
    // zero length stays.
    bool needsExtent;

    struct State {
        PendingCreation pending;
        // Both nodes belong to the new record's path and are borrowed here, so they may be used
        // only while pending is live.
        PointNode* fixed = nullptr;
        PointNode* moving = nullptr;
        int32_t lastKind = NO_KIND;
    };

    // The first contour of a new slab, or the curve's path.
    PathRecord* StartPath(void* record) const
    {
        if (kind == KIND_CURVE) return static_cast<CurveRecord*>(record)->path;
        SlabRecord* s = static_cast<SlabRecord*>(record);
        PathRecord* contour = PathCreate();
        if (!contour) return nullptr;
        contour->open = 0;
        if (!s->contours || !ListAppend(s->contours->contours, contour)) {
            PathDestroy(&contour);
            return nullptr;
        }
        return contour;
    }

    bool HandsOver() const
    {
        DocumentState* d = Doc();
        if (ElementKindOf(d->pointed) != static_cast<int32_t>(kind) || !OnSegment()) return false;
        // The vertex tool edits contour 0 alone, so a slab with several contours is not handed
        // over.
        return kind == KIND_CURVE || ContourCount(d->pointed) == 1;
    }

    void Run(State& s) const
    {
        DocumentState* d = Doc();
        switch (d->toolPhase) {
        case 3:
            s.lastKind = ElementKindOf(d->pointed);
            if (HandsOver()) {
                d->returnTool = type;
                d->currentTool = TOOL_VERTEX;
            } else {
                ShowPrompt(invite, "");
            }
            break;
        case 0: {
            s.pending.Forget();
            s.fixed = s.moving = nullptr;
            if (d->activeViewKind != VIEW_PLAN) {
                ShowPrompt(unable, "");
                break;
            }
            // On a polygon of its kind a press starts a new one only at a vertex.
            bool start = !(s.lastKind == static_cast<int32_t>(kind) && d->snapKind != 0);
            if (start && !d->connected) {
                void* record = kind == KIND_CURVE ? static_cast<void*>(CurveCopy(d->curveTemplate))
                                                  : static_cast<void*>(SlabCopy(d->slabTemplate));
                PathRecord* path = record ? StartPath(record) : nullptr;
                PointNode* fixed = NewPoint(d->gestureStart);
                PointNode* moving = NewPoint(d->gestureStart);
                // Each pointer is cleared once something else owns it, so the cleanup below
                // destroys just what was not taken over.
                if (path && fixed && moving && ListAppend(path->points, fixed)) {
                    s.fixed = fixed;
                    fixed = nullptr;
                    if (ListAppend(path->points, moving)) {
                        s.moving = moving;
                        moving = nullptr;
                        if (needsExtent) s.pending.RecordQuietly(type, record);
                        else s.pending.Record(type, record);
                        record = nullptr;
                    }
                }
                PointNodeDestroy(&fixed);
                PointNodeDestroy(&moving);
                if (record) ElementDestroy(record);
            }
            if (!s.pending.Live()) {
                // If the second append failed, fixed still points into the record destroyed above.
                s.fixed = s.moving = nullptr;
                ShowPrompt(d->connected ? CREATION_WHILE_CONNECTED : unable, "");
            }
            break;
        }
        case 1:
            // Outside the plan view the drag is ignored and the point keeps its last position.
            if (!s.pending.Live() || d->activeViewKind != VIEW_PLAN) break;
            s.moving->position = d->currentPoint;
            ShowPrompt(processing, "");
            ShowPointerReadout(&s.moving->position);
            break;
        case 2:
            if (!s.pending.Live()) break;
            // Both points began at gestureStart, so a slab released without a drag is caught here.
            if (needsExtent && SamePlace(s.fixed->position, s.moving->position)) {
                s.pending.Finish(false, 0, unable);
            } else {
                ShowPrompt(done, "");
                UpdateViews(releaseViews, REFRESH_MAQUETTE);
                s.pending.Forget();
            }
            s.fixed = s.moving = nullptr;
            // With the kind cleared, a next press that no hover precedes starts a new polygon even
            // over an existing one.
            s.lastKind = NO_KIND;
            break;
        default: break;
        }
    }
};

const PolygonTool kCurve{TOOL_CURVE, KIND_CURVE, 204, 205, 206, 208, 0x4707, false};
const PolygonTool kSlab{TOOL_SLAB, KIND_SLAB, 319, 320, 321, 323, 0x4307, true};
PolygonTool::State s_curve, s_slab;

// The vertex tool: what the last hover pointed at, and the insertion of the press.
struct VertexState {
    void* object = nullptr;
    int32_t kind = NO_KIND;
    // Taken from the hover; it is the place in the path where the new point goes.
    int32_t index = -1;
    PointNode* node = nullptr;
    Transaction* t = nullptr;

    bool Live() const
    {
        const List* journal = g_document ? g_document->journal : nullptr;
        // The tail is compared before t is read, because a transaction that has left the journal
        // may be gone. An undo or a newer entry during the drag therefore ends it without touching
        // the node.
        return node && t && journal && journal->tail && journal->tail->item == t && t->applied;
    }
    void Forget()
    {
        object = nullptr;
        kind = NO_KIND;
        index = -1;
        node = nullptr;
        t = nullptr;
    }
} s_vertex;

bool VertexTarget(int32_t kind, void* object)
{
    return kind == static_cast<int32_t>(KIND_CURVE) ||
           (kind == static_cast<int32_t>(KIND_SLAB) && ContourCount(object) == 1);
}

void VertexPress()
{
    DocumentState* d = Doc();
    VertexState& v = s_vertex;
    v.node = nullptr;
    v.t = nullptr;
    PathRecord* path = v.object ? PathOf(v.object) : nullptr;
    // An index equal to the count is accepted: with four points, 0 to 4 fit, and 4 puts the new
    // point after the last.
    bool fits = v.object && VertexTarget(v.kind, v.object) && OnSegment() && path && v.index >= 0 &&
                v.index <= static_cast<int32_t>(path->points->count);
    if (!fits) {
        v.object = nullptr;
        ShowPrompt(395, "");
        return;
    }
    if (d->connected) {
        v.object = nullptr;
        return;
    }
    PointNode* node = NewPoint(d->currentPoint);
    VertexInsertion* at = static_cast<VertexInsertion*>(std::malloc(sizeof(VertexInsertion)));
    Transaction* t = CommitBegin(TOOL_VERTEX);
    // The handler finds these by position: the element first among the objects, the block and then
    // the node among the values.
    if (!node || !at || !t || !CommitAdd(t, v.object) || !CommitAddValue(t, at)) {
        if (t && ListItemAt(t->values, 0) == at) at = nullptr;  // the transaction frees it
        TransactionDestroy(&t);
        std::free(at);
        PointNodeDestroy(&node);
        v.object = nullptr;
        return;
    }
    at->index = v.index;
    at->reversed = 0;
    // The block already belongs to the transaction here, so a failure frees only the node
    // separately.
    if (!CommitAddValue(t, node)) {
        TransactionDestroy(&t);
        PointNodeDestroy(&node);
        v.object = nullptr;
        return;
    }
    // Pushing applies the transaction through VertexHandler, which is what inserts the node into
    // the path.
    CommitPush(t);
    const List* journal = d->journal;
    if (journal && journal->tail && journal->tail->item == t) {
        v.node = node;
        v.t = t;
    }
}

}  // namespace

void ToolCurve() { kCurve.Run(s_curve); }
void ToolSlab() { kSlab.Run(s_slab); }

void ToolVertex()
{
    DocumentState* d = Doc();
    VertexState& v = s_vertex;
    switch (d->toolPhase) {
    case 3: {
        v.object = d->pointed;
        v.kind = ElementKindOf(d->pointed);
        v.index = d->pickedVertex;
        bool stay;
        if (d->returnTool == TOOL_SLAB)
            stay = v.kind == static_cast<int32_t>(KIND_SLAB) && ContourCount(v.object) <= 1 && OnSegment();
        else if (d->returnTool == TOOL_CURVE)
            stay = v.kind == static_cast<int32_t>(KIND_CURVE) && OnSegment();
        else
            stay = true;
        // A pointer lent by the curve or slab tool goes back to it on leaving the segment; with
        // any other returnTool the vertex tool stays.
        if (stay) ShowPrompt(391, "");
        else d->currentTool = d->returnTool;
        break;
    }
    case 0: VertexPress(); break;
    case 1: {
        if (!v.object || !v.Live()) break;
        // The transaction holds this same node, so a redo after the drag puts it back where it was
        // released.
        v.node->position = Vec4Make(d->currentPoint.x, d->currentPoint.y, 0.0);
        if (KeepCounterClockwise(v.object)) {
            VertexInsertion* at = ListItemAs<VertexInsertion>(v.t->values, 0);
            // Keeps whether the order has been turned an odd number of times. Dragging the point
            // across the opposite side makes 0 into 1, and dragging it back makes it 0 again, when
            // undo has nothing to turn.
            at->reversed ^= 1;
        }
        ShowPrompt(392, "");
        ShowPointerReadout(&v.node->position);
        break;
    }
    case 2:
        // Only a press that inserted a point has something done.
        if (v.Live()) {
            ShowPrompt(393, "");
            UpdateViews(0x4307, REFRESH_MAQUETTE);
        }
        // Only the borrowed pointers are dropped; the insertion stays in the journal for undo.
        v.Forget();
        break;
    default: break;
    }
}

void VertexHandler(Transaction* t)
{
    void* element = ListItemAt(t->objects, 0);
    VertexInsertion* at = ListItemAs<VertexInsertion>(t->values, 0);
    PointNode* node = ListItemAs<PointNode>(t->values, 1);
    PathRecord* path = element ? PathOf(element) : nullptr;
    if (!path || !at || !node) return;
    if (t->applied) {
        ListInsertAt(path->points, node, static_cast<uint32_t>(at->index));
        // Has to follow the insertion, since the new point can change the sign of the area.
        at->reversed = KeepCounterClockwise(element);
        return;
    }
    // By the node itself: the recorded index no longer names it once the order turned.
    for (ListNode* n = path->points->head; n; n = n->next) {
        if (n->item != node) continue;
        ListRemoveNode(path->points, n);
        break;
    }
    // Turning back after the removal restores the order the index was recorded in. A B C D with X
    // at 2 gives A B X C D, turned D C X B A; without X and turned again it is A B C D, so a redo
    // can use 2.
    if (at->reversed) ListReverse(path->points);
    at->reversed = 0;
}

void PolygonToolsReset()
{
    // Needed when the records go away: the states hold bare pointers into them.
    s_curve = PolygonTool::State();
    s_slab = PolygonTool::State();
    s_vertex.Forget();
}
