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
    if (!path || PathSignedArea(path) >= 0.0) return 0;
    ListReverse(path->points);
    return 1;
}

PointNode* NewPoint(const Vec4& at)
{
    PointNode* node = PointNodeCreate();
    if (node) node->position = Vec4Make(at.x, at.y, 0.0);
    return node;
}

// The curve and the slab tools differ in their kind, their contour and their messages.
struct PolygonTool {
    int32_t type;
    uint32_t kind;
    int32_t invite, processing, done, unable;
    int32_t releaseViews;

    struct State {
        PendingCreation pending;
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
            s.moving = nullptr;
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
                if (path && fixed && moving && ListAppend(path->points, fixed)) {
                    fixed = nullptr;
                    if (ListAppend(path->points, moving)) {
                        s.moving = moving;
                        moving = nullptr;
                        s.pending.Record(type, record);
                        record = nullptr;
                    }
                }
                PointNodeDestroy(&fixed);
                PointNodeDestroy(&moving);
                if (record) ElementDestroy(record);
            }
            if (!s.pending.Live()) {
                s.moving = nullptr;
                ShowPrompt(d->connected ? CREATION_WHILE_CONNECTED : unable, "");
            }
            break;
        }
        case 1:
            if (!s.pending.Live() || d->activeViewKind != VIEW_PLAN) break;
            s.moving->position = d->currentPoint;
            ShowPrompt(processing, "");
            ShowPointerReadout(&s.moving->position);
            break;
        case 2:
            if (!s.pending.Live()) break;
            ShowPrompt(done, "");
            UpdateViews(releaseViews, REFRESH_MAQUETTE);
            s.pending.Forget();
            s.moving = nullptr;
            s.lastKind = NO_KIND;
            break;
        default: break;
        }
    }
};

const PolygonTool kCurve{TOOL_CURVE, KIND_CURVE, 204, 205, 206, 208, 0x4707};
PolygonTool::State s_curve;

// The slab is drawn corner by corner: a click sets a corner, a drag sets the corners at
// its press and at its release, and a click on the last corner (the second click of a
// double-click) or on the first corner closes the slab. The slab is linked from its first
// corner on so that the plan shows it growing; its transaction is filed as applied, so
// that "done" is said only when it closes. A slab that closes with no area (fewer than
// three distinct corners, or all in a line) is withdrawn from the model and the journal.
constexpr int32_t SLAB_INVITE = 319, SLAB_PROCESSING = 320, SLAB_DONE = 321, SLAB_UNABLE = 323;
constexpr int32_t SLAB_REFUSED = 1310, SLAB_NEXT_CORNER = 1311;
constexpr uint32_t SLAB_VIEWS = 0x4307;
// Below this area (m2) a closed outline encloses nothing.
constexpr double SLAB_LEAST_AREA = 1e-9;

struct SlabDrawing {
    PendingCreation pending;
    PathRecord* contour = nullptr;
    PointNode* held = nullptr;  // the corner a drag carries, appended at its first move
    bool pressAdded = false;    // the gesture's press set a corner: its drag may set another
    int32_t lastKind = NO_KIND;
    // Where the last slab closed, until the pointer leaves it: the second press of a
    // double-click that closed at its first press starts nothing.
    bool justClosed = false;
    Vec4 closedAt{};

    bool Drawing() const { return pending.Live() && contour; }
    void Forget()
    {
        pending.Forget();
        contour = nullptr;
        held = nullptr;
        pressAdded = false;
    }
} s_slab;

const Vec4& CornerAt(const ListNode* node) { return static_cast<const PointNode*>(node->item)->position; }

bool SamePlace(const Vec4& a, const Vec4& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

// Whether the pointer lies on corner `index` of the slab being drawn: the snapping put it
// on that vertex, or on the very place (another element's vertex may have won the snap).
bool OnCorner(const SlabDrawing& s, const ListNode* node, int32_t index, const Vec4& at)
{
    DocumentState* d = Doc();
    if (!node) return false;
    if (d->pointed == s.pending.record && d->snapKind == 0 && d->pickedVertex == index) return true;
    return SamePlace(CornerAt(node), at);
}

bool OnFirstOrLastCorner(const SlabDrawing& s, const Vec4& at)
{
    const List* points = s.contour->points;
    const int32_t last = static_cast<int32_t>(points->count) - 1;
    return OnCorner(s, points->head, 0, at) || OnCorner(s, points->tail, last, at);
}

int32_t AddCorner(SlabDrawing& s, const Vec4& at)
{
    PointNode* node = NewPoint(at);
    if (!node || !ListAppend(s.contour->points, node)) {
        PointNodeDestroy(&node);
        return 0;
    }
    return 1;
}

void DropHeld(SlabDrawing& s)
{
    if (!s.held) return;
    for (ListNode* n = s.contour->points->head; n; n = n->next) {
        if (n->item != s.held) continue;
        ListRemoveNode(s.contour->points, n);
        break;
    }
    PointNodeDestroy(&s.held);
}

void CloseSlab(SlabDrawing& s, const Vec4& at)
{
    DropHeld(s);
    s.justClosed = true;
    s.closedAt = at;
    const double area = PathSignedArea(s.contour);
    const bool sound = std::fabs(area) > SLAB_LEAST_AREA;
    if (sound && area < 0.0) ListReverse(s.contour->points);
    s.pending.Finish(sound, SLAB_DONE, SLAB_REFUSED);
    if (sound) UpdateViews(static_cast<int32_t>(SLAB_VIEWS), REFRESH_MAQUETTE);
    s.Forget();
    s.lastKind = NO_KIND;
}

// The first corner: the slab is linked now and filed as applied, without its done message.
void StartSlab(SlabDrawing& s)
{
    DocumentState* d = Doc();
    SlabRecord* slab = SlabCopy(d->slabTemplate);
    PathRecord* contour = PathCreate();
    if (contour) contour->open = 0;
    PointNode* first = NewPoint(d->gestureStart);
    PathRecord* made = contour;
    bool built = slab && contour && first && slab->contours && ListAppend(slab->contours->contours, contour);
    if (built) contour = nullptr;
    built = built && ListAppend(made->points, first);
    if (built) first = nullptr;
    PointNodeDestroy(&first);
    PathDestroy(&contour);
    Transaction* t = built ? CommitBegin(TOOL_SLAB) : nullptr;
    if (!t || !CommitAdd(t, slab)) {
        TransactionDestroy(&t);
        if (slab) ElementDestroy(slab);
        return;
    }
    SlabLink(slab);
    CommitPushApplied(t);
    const List* journal = d->journal;
    if (!journal || !journal->tail || journal->tail->item != t) return;
    s.pending.record = slab;
    s.pending.t = t;
    s.contour = made;
    s.pressAdded = true;
    UpdateViews(VIEW_PLAN, REFRESH_PLAIN);
}

void SlabHover(SlabDrawing& s)
{
    DocumentState* d = Doc();
    if (s.Drawing()) {
        ShowPrompt(SLAB_NEXT_CORNER, "");
        return;
    }
    s.Forget();
    if (s.justClosed && !SamePlace(s.closedAt, d->currentPoint)) s.justClosed = false;
    s.lastKind = ElementKindOf(d->pointed);
    bool handsOver = s.lastKind == static_cast<int32_t>(KIND_SLAB) && OnSegment() && ContourCount(d->pointed) == 1;
    if (handsOver) {
        d->returnTool = TOOL_SLAB;
        d->currentTool = TOOL_VERTEX;
    } else {
        ShowPrompt(SLAB_INVITE, "");
    }
}

void SlabPress(SlabDrawing& s)
{
    DocumentState* d = Doc();
    s.held = nullptr;
    s.pressAdded = false;
    if (d->activeViewKind != VIEW_PLAN) {
        ShowPrompt(SLAB_UNABLE, "");
        return;
    }
    if (s.Drawing()) {
        if (OnFirstOrLastCorner(s, d->gestureStart)) {
            CloseSlab(s, d->gestureStart);
            return;
        }
        s.pressAdded = AddCorner(s, d->gestureStart) == 1;
        ShowPrompt(SLAB_NEXT_CORNER, "");
        UpdateViews(VIEW_PLAN, REFRESH_PLAIN);
        return;
    }
    s.Forget();
    if (s.justClosed) {
        s.justClosed = false;
        if (SamePlace(s.closedAt, d->gestureStart)) return;
    }
    // On a slab a press starts a new one only at a vertex: on a segment the vertex tool
    // takes the pointer.
    bool start = !(s.lastKind == static_cast<int32_t>(KIND_SLAB) && d->snapKind != 0);
    if (start && !d->connected) StartSlab(s);
    if (s.Drawing()) ShowPrompt(SLAB_NEXT_CORNER, "");
    else ShowPrompt(d->connected ? CREATION_WHILE_CONNECTED : SLAB_UNABLE, "");
}

void SlabDrag(SlabDrawing& s)
{
    DocumentState* d = Doc();
    if (!s.Drawing() || !s.pressAdded || d->activeViewKind != VIEW_PLAN) return;
    if (!s.held) {
        PointNode* node = NewPoint(d->currentPoint);
        if (!node || !ListAppend(s.contour->points, node)) {
            PointNodeDestroy(&node);
            return;
        }
        s.held = node;
    }
    s.held->position = Vec4Make(d->currentPoint.x, d->currentPoint.y, 0.0);
    ShowPrompt(SLAB_PROCESSING, "");
    ShowPointerReadout(&s.held->position);
}

// The release of a drag keeps the corner it carried, unless it came back to the press's
// corner; one that ends on the first corner closes the slab.
void SlabRelease(SlabDrawing& s)
{
    if (!s.Drawing()) return;
    if (s.held) {
        const List* points = s.contour->points;
        const ListNode* before = points->tail ? points->tail->prev : nullptr;
        const Vec4 at = s.held->position;
        const bool onFirst = points->count > 2 && OnCorner(s, points->head, 0, at);
        if (onFirst) {
            CloseSlab(s, at);
            return;
        }
        if (before && SamePlace(CornerAt(before), at)) DropHeld(s);
        s.held = nullptr;
        UpdateViews(VIEW_PLAN, REFRESH_PLAIN);
    }
    s.pressAdded = false;
    ShowPrompt(SLAB_NEXT_CORNER, "");
}

// The vertex tool: what the last hover pointed at, and the insertion of the press.
struct VertexState {
    void* object = nullptr;
    int32_t kind = NO_KIND;
    int32_t index = -1;
    PointNode* node = nullptr;
    Transaction* t = nullptr;

    bool Live() const
    {
        const List* journal = g_document ? g_document->journal : nullptr;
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
    if (!CommitAddValue(t, node)) {
        TransactionDestroy(&t);
        PointNodeDestroy(&node);
        v.object = nullptr;
        return;
    }
    CommitPush(t);
    const List* journal = d->journal;
    if (journal && journal->tail && journal->tail->item == t) {
        v.node = node;
        v.t = t;
    }
}

}  // namespace

void ToolCurve() { kCurve.Run(s_curve); }
void ToolSlab()
{
    switch (Doc()->toolPhase) {
    case 3: SlabHover(s_slab); break;
    case 0: SlabPress(s_slab); break;
    case 1: SlabDrag(s_slab); break;
    case 2: SlabRelease(s_slab); break;
    default: break;
    }
}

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
        if (stay) ShowPrompt(391, "");
        else d->currentTool = d->returnTool;
        break;
    }
    case 0: VertexPress(); break;
    case 1: {
        if (!v.object || !v.Live()) break;
        v.node->position = Vec4Make(d->currentPoint.x, d->currentPoint.y, 0.0);
        if (KeepCounterClockwise(v.object)) {
            VertexInsertion* at = ListItemAs<VertexInsertion>(v.t->values, 0);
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
        at->reversed = KeepCounterClockwise(element);
        return;
    }
    // By the node itself: the recorded index no longer names it once the order turned.
    for (ListNode* n = path->points->head; n; n = n->next) {
        if (n->item != node) continue;
        ListRemoveNode(path->points, n);
        break;
    }
    if (at->reversed) ListReverse(path->points);
    at->reversed = 0;
}

void SlabDrawingEnd(const void* slab)
{
    if (slab && s_slab.pending.record == slab) s_slab.Forget();
}

void PolygonToolsReset()
{
    s_curve = PolygonTool::State();
    s_slab = SlabDrawing();
    s_vertex.Forget();
}
