/*
 * Turns the placement line into recorded elements or into a played mouse gesture. PlacementCreate
 * looks its tool up in kRefusals, turns down what cannot be made, then copies the kind's template,
 * sets its geometry from the line and hands the copy to Record. PlacementPlay records nothing
 * itself: it sends a press, a drag and a release to the dispatcher and leaves the change to the
 * tool. Both read the line afresh through PlacementCurrentLine, so the user's origin and the
 * placement settings must be set before the call.
 */
#include "tools/placement.h"

#include <algorithm>
#include <cmath>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/beam.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "model/wall.h"
#include "tools/creation_gesture.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_snap.h"
#include "tools/tool_views.h"

namespace {

// Lengths pass through cos, sin and a projection, so they are compared with this small bound
// instead of with exactly zero.
constexpr double NO_LENGTH = 1e-10;

// What each creating tool says when it cannot insert, and when its ends coincide (0:
// a point-like kind, which a line without length does not stop).
struct Refusals {
    int32_t tool;
    int32_t unable;
    int32_t same;
};
// A row here is also what makes a tool a creating one: PlacementCreates only asks whether a row
// exists. A new row therefore needs its own case in PlacementCreate, whose default makes nothing.
constexpr Refusals kRefusals[] = {
    {TOOL_BEAM, 259, 258}, {TOOL_CURVE, 208, 208}, {TOOL_OPENING, 229, 228},
    {TOOL_POST, 270, 0},   {TOOL_SYMBOL, 295, 0},  {TOOL_WALL, 216, 215},
};

const Refusals* RefusalsOf(int32_t tool)
{
    for (const Refusals& row : kRefusals) {
        if (row.tool == tool) return &row;
    }
    return nullptr;
}

// Records r as one transaction of the tool; 1 when it entered the journal.
int32_t Record(int32_t tool, void* r)
{
    PendingCreation created;
    created.Record(tool, r);
    return created.record ? 1 : 0;
}

PointNode* NewPoint(const Vec4& at)
{
    PointNode* node = PointNodeCreate();
    if (node) node->position = at;
    return node;
}

int32_t CreateCurve(const PlacementLine& line)
{
    CurveRecord* c = CurveCopy(g_document->curveTemplate);
    if (!c) return 0;
    // The start goes in before the end, which gives the curve its direction. A node that did not
    // get into the path is not freed with the curve, so the failure path destroys it separately.
    for (const Vec4& at : {line.start, line.end}) {
        PointNode* node = NewPoint(at);
        if (!node || !ListAppend(c->path->points, node)) {
            PointNodeDestroy(&node);
            CurveDestroy(&c);
            return 0;
        }
    }
    return Record(TOOL_CURVE, c);
}

int32_t CreateOpening(const PlacementLine& line, int32_t same)
{
    DocumentState* d = g_document;
    Vec4 snapped = line.start;
    ToolSnapPlan(&snapped);
    // The kind must be checked before the cast, because the pointed element may be of another kind
    // or absent.
    if (ElementKindOf(d->pointed) != static_cast<int32_t>(KIND_WALL)) return 0;
    WallRecord* wall = static_cast<WallRecord*>(d->pointed);
    // Both ends are taken onto the wall: an offset past its end would hang the opening
    // outside the wall it belongs to.
    double a = PlacementWallOffset(wall->start, wall->end, snapped);
    double b = PlacementWallOffset(wall->start, wall->end, line.end);
    // Different points can share one offset: on a wall of length 4, feet at 5 and 9 are both
    // clamped to 4, which would give an opening without width.
    if (std::fabs(b - a) < NO_LENGTH) {
        ShowPrompt(same, "");
        return 0;
    }
    OpeningRecord* o = OpeningCopy(d->openingTemplate);
    if (!o) return 0;
    o->wall = wall;
    // The line may run against the wall's direction: offsets 3 and then 1 are stored as start 1
    // and end 3.
    o->startOffset = std::min(a, b);
    o->endOffset = std::max(a, b);
    return Record(TOOL_OPENING, o);
}

int32_t CreateSymbols(const PlacementLine& line, double length)
{
    const int32_t segments = std::max<int32_t>(g_placementSegments, 1);
    int32_t made = 0;
    // Both ends of the row count, so 3 segments give 4 symbols. A failed copy ends the row but
    // keeps the symbols already recorded, and the count returned tells how many.
    for (int32_t i = 0; i <= segments; i++) {
        SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
        if (!s) break;
        const Vec4 q = PlacementRowPoint(line, i, segments);
        // Only x and y are taken from the line; the height stays the template's.
        s->position.x = q.x;
        s->position.y = q.y;
        made += Record(TOOL_SYMBOL, s);
        // The points of a line without length all coincide: one symbol stands there.
        if (length < NO_LENGTH) break;
    }
    return made;
}

}  // namespace

PlacementLine PlacementLineMake(const Vec4& origin, double length, double angle)
{
    PlacementLine line;
    line.start = origin;
    line.end = Vec4Make(origin.x + length * std::cos(angle), origin.y + length * std::sin(angle), origin.z, 1.0);
    return line;
}

Vec4 PlacementRowPoint(const PlacementLine& line, int32_t i, int32_t segments)
{
    // Divided as doubles, since whole numbers would give 0 for each point before the last. From
    // (0,0) to (6,0) in 3 segments, point 2 has t = 2/3 and lies at x = 4.
    const double t = static_cast<double>(i) / static_cast<double>(std::max<int32_t>(segments, 1));
    Vec4 p = line.start;
    p.x += t * (line.end.x - line.start.x);
    p.y += t * (line.end.y - line.start.y);
    return p;
}

double PlacementWallOffset(const Vec4& wallStart, const Vec4& wallEnd, const Vec4& p)
{
    const double dx = wallEnd.x - wallStart.x, dy = wallEnd.y - wallStart.y;
    const double length = std::hypot(dx, dy);
    // A wall without length has no axis to project on, and the division below would fail.
    if (!(length > 0.0)) return 0.0;
    // The dot product over the length gives the distance along the axis. For a wall from (0,0) to
    // (4,0), the point (1,3) gives 4/4 = 1, while (5,2) gives 20/4 = 5 and is clamped to 4.
    const double along = ((p.x - wallStart.x) * dx + (p.y - wallStart.y) * dy) / length;
    return std::clamp(along, 0.0, length);
}

PlacementLine PlacementCurrentLine()
{
    const UserRecord* user = g_document ? g_document->currentUser : nullptr;
    // Without a document or a current user the line starts at the world's zero point.
    const Vec4 origin = user ? user->origin : Vec4Make(0, 0, 0);
    return PlacementLineMake(origin, g_placementLength, g_placementAngle);
}

bool PlacementCreates(int32_t tool) { return RefusalsOf(tool) != nullptr; }

bool PlacementPlays(int32_t tool)
{
    return tool == TOOL_DISPLACEMENT || tool == TOOL_DUPLICATION || tool == TOOL_ROTATION;
}

int32_t PlacementCreate(int32_t tool)
{
    DocumentState* d = g_document;
    const Refusals* refusals = RefusalsOf(tool);
    if (!d || !refusals) return 0;
    if (d->connected) {
        ShowPrompt(CREATION_WHILE_CONNECTED, "");
        return 0;
    }
    const PlacementLine line = PlacementCurrentLine();
    const double length = std::hypot(line.end.x - line.start.x, line.end.y - line.start.y);
    // A kind whose same message is 0 passes here even with a line of no length.
    if (refusals->same && length < NO_LENGTH) {
        ShowPrompt(refusals->same, "");
        return 0;
    }
    switch (tool) {
    case TOOL_BEAM: {
        BeamRecord* b = BeamCopy(d->beamTemplate);
        if (b) BeamSetEnds(b, &line.start, &line.end);
        return Record(tool, b);
    }
    case TOOL_WALL: {
        WallRecord* w = WallCopy(d->wallTemplate);
        if (w) WallSetEnds(w, &line.start, &line.end);
        return Record(tool, w);
    }
    case TOOL_POST: {
        PostRecord* p = PostCopy(d->postTemplate);
        if (p) {
            p->position.x = line.start.x;
            p->position.y = line.start.y;
        }
        return Record(tool, p);
    }
    case TOOL_CURVE: return CreateCurve(line);
    case TOOL_OPENING: return CreateOpening(line, refusals->same);
    case TOOL_SYMBOL: return CreateSymbols(line, length);
    default: return 0;
    }
}

void PlacementPlay(int32_t tool)
{
    DocumentState* d = g_document;
    if (!d || !PlacementPlays(tool)) return;
    const int32_t viewKind = d->activeViewKind;
    d->activeViewKind = VIEW_PLAN;
    const PlacementLine line = PlacementCurrentLine();
    // Both ends are projected before the press is sent, so nothing the gesture changes can move
    // its own end point.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    g_toolViews.Project(&x0, &y0, &line.start);
    g_toolViews.Project(&x1, &y1, &line.end);
    d->currentTool = tool;
    // A point far outside the window still gives a pixel the dispatcher can take.
    const auto pixel = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9))) : 0; };
    ToolDispatcher(pixel(x0), pixel(y0), 0);
    ToolDispatcher(pixel(x1), pixel(y1), 1);
    ToolDispatcher(pixel(x1), pixel(y1), 2);
    // The global is read again because the tool has run three times since d was taken.
    if (g_document) g_document->activeViewKind = viewKind;
}
