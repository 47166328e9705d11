/*
 * Selects elements by click, box or criteria, and pans and zooms the views. A pointer selection
 * keeps its last point during the drag; on release it becomes either a click or a box in the plane
 * of the active view, and both toggle objects through one counter, whose zero means that nothing
 * was hit and the selection is cleared. Selection by criteria clears first and then sets flags
 * directly. Pan and zoom prepend matrices to the view's stored transform, and the inverse is
 * recomputed with each change; zoom also passes the same steps to g_toolViews, whose projections
 * it reads in between.
 */
#include "tools/selection_tools.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <cwchar>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/selection.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_snap.h"
#include "tools/tool_views.h"

// Set at the press and at each move, read at the release as the corner opposite gestureStart, then
// reset.
Vec4 g_selectLastPoint = {0, 0, 0, 1};
// Toggles made by the current release. It has to be zero when a release starts, since Toggle only
// adds to it.
int32_t g_selectToggleCount = 0;
double g_selectionCloseness = 0.0;

namespace {

DocumentState* Doc() { return g_document; }

// The selection box in the plane of the view: (u, v) is (x, y), or (x, z) in the facade.
struct Box {
    // The tests need u0 <= u1 and v0 <= v1; ReleaseSelect orders the corners.
    double u0, v0, u1, v1;
    bool facade;

    double U(const Vec4& p) const { return p.x; }
    double V(const Vec4& p) const { return facade ? p.z : p.y; }

    // The borders count as inside, so a box of no size still holds a point lying exactly on it.
    bool Holds(const Vec4& p) const { return U(p) >= u0 && U(p) <= u1 && V(p) >= v0 && V(p) <= v1; }

    // Whether the segment a-b has a point in the box (a clip of its parameter range).
    bool Meets(const Vec4& a, const Vec4& b) const
    {
        // Each side of the box narrows the part t0..t1 of the segment that may lie inside. For a
        // box from 0 to 10 and a segment from (-5, 5) to (5, 5), the left side raises t0 to 0.5
        // and the right side's 1.5 leaves t1 at 1, so they meet.
        double t0 = 0.0, t1 = 1.0;
        double du = U(b) - U(a), dv = V(b) - V(a);
        const double p[4] = {-du, du, -dv, dv};
        const double q[4] = {U(a) - u0, u1 - U(a), V(a) - v0, v1 - V(a)};
        for (int k = 0; k < 4; k++) {
            // The segment runs parallel to this side: it is either wholly beyond it or not limited
            // by it, and dividing by p[k] would be invalid. A segment of no length takes this path
            // four times and becomes a point test.
            if (p[k] == 0.0) {
                if (q[k] < 0.0) return false;
                continue;
            }
            double r = q[k] / p[k];
            // A negative p[k] means the segment enters across this side, a positive one that it
            // leaves.
            if (p[k] < 0.0) t0 = std::fmax(t0, r);
            else t1 = std::fmin(t1, r);
            if (t0 > t1) return false;
        }
        return true;
    }

    // A polyline (closed: a polygon) meets the box when an edge does, and a polygon also
    // when it holds the box.
    bool Meets(const std::vector<Vec4>& points, bool closed) const
    {
        size_t n = points.size();
        if (n == 1) return Holds(points[0]);
        for (size_t k = 0; k + 1 < n; k++)
            if (Meets(points[k], points[k + 1])) return true;
        // An empty list also ends here, before n - 1 could wrap around.
        if (!closed || n < 3) return false;
        if (Meets(points[n - 1], points[0])) return true;
        // The box's centre inside the polygon (crossing count in the box plane).
        double cu = (u0 + u1) / 2, cv = (v0 + v1) / 2;
        // No edge meets the box by now, so it lies wholly inside or wholly outside and one point
        // decides. For a square from 0 to 10 around a centre at (5, 5), only the edge at u = 10
        // counts as a crossing, and one crossing means inside.
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            double ui = U(points[i]), vi = V(points[i]), uj = U(points[j]), vj = V(points[j]);
            // The first test fails for an edge of constant v, which keeps the division from being
            // by zero.
            if ((vi > cv) != (vj > cv) && cu < (uj - ui) * (cv - vi) / (vj - vi) + ui) inside = !inside;
        }
        return inside;
    }
};

std::vector<Vec4> Points(const PathRecord* path)
{
    std::vector<Vec4> out;
    // A null path gives an empty list, which meets no box.
    if (path)
        for (PointNode* node : ListItems<PointNode>(path->points)) out.push_back(node->position);
    return out;
}

void Toggle(void* record)
{
    // The cast needs every record passed here to begin with its ElementHeader.
    ElementHeader* e = static_cast<ElementHeader*>(record);
    e->selected = e->selected ? 0 : 1;
    // After a box, pointed is therefore the last object toggled, and the order of the loops in
    // BoxPlan and BoxSelect decides which one the prompt names.
    Doc()->pointed = e;
    g_selectToggleCount++;
}

void ToggleIf(void* record, bool meets)
{
    if (meets) Toggle(record);
}

// The outline of a text: its anchor, then along its angle by its rendered width and up by
// its height.
std::vector<Vec4> TextOutline(const TextRecord* t)
{
    // Height 2 and aspect 3 give a width of 6: at angle 0 the corners are the anchor plus (0, 0),
    // (6, 0), (6, 2) and (0, 2).
    double a = DegToRad(t->angle), w = t->height * t->aspect, h = t->height;
    const Vec4& p = t->position;
    double cx = std::cos(a), sx = std::sin(a);
    return {p, Vec4Make(p.x + w * cx, p.y + w * sx, 0), Vec4Make(p.x + w * cx - h * sx, p.y + w * sx + h * cx, 0),
            Vec4Make(p.x - h * sx, p.y + h * cx, 0)};
}

void BoxPlan(const Box& box)
{
    DocumentState* d = Doc();
    for (CameraRecord* c : ListItems<CameraRecord>(d->cameras)) ToggleIf(c, box.Meets(c->eye, c->target));
    for (ElevationRecord* e : ListItems<ElevationRecord>(d->elevations)) ToggleIf(e, box.Meets(e->a, e->b));
    for (LampRecord* l : ListItems<LampRecord>(d->lamps)) ToggleIf(l, box.Holds(l->position));
    // Every floor is searched, not just the current one.
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        for (BeamRecord* b : ListItems<BeamRecord>(f->beams)) ToggleIf(b, box.Meets(b->start, b->end));
        for (PostRecord* p : ListItems<PostRecord>(f->posts)) ToggleIf(p, box.Holds(p->position));
        for (CurveRecord* c : ListItems<CurveRecord>(f->curves)) ToggleIf(c, box.Meets(Points(c->path), false));
        for (DimensionRecord* m : ListItems<DimensionRecord>(f->dimensions))
            ToggleIf(m, box.Meets(m->lineStart, m->lineEnd));
        for (PartRecord* p : ListItems<PartRecord>(f->parts)) ToggleIf(p, box.Holds(p->position));
        for (RasterRecord* r : ListItems<RasterRecord>(f->rasters)) {
            ToggleIf(r, box.Meets(Points(r->corners), true));
            // Anchors are tested apart from their raster, so one box can toggle the raster and
            // leave its anchors, or toggle both.
            for (AnchorRecord* a : ListItems<AnchorRecord>(r->anchors)) ToggleIf(a, box.Holds(a->worldPoint));
        }
        for (SlabRecord* s : ListItems<SlabRecord>(f->slabs)) {
            // Contour 0 alone stands for the slab: a box inside it toggles the slab whatever
            // further contours there are. A slab without contours is never hit.
            const PathRecord* outline = s->contours ? ListItemAs<PathRecord>(s->contours->contours, 0) : nullptr;
            ToggleIf(s, outline && box.Meets(Points(outline), true));
        }
        for (SymbolRecord* s : ListItems<SymbolRecord>(f->symbols)) ToggleIf(s, box.Holds(s->position));
        for (TextRecord* t : ListItems<TextRecord>(f->texts)) ToggleIf(t, box.Meets(TextOutline(t), true));
        for (WallRecord* w : ListItems<WallRecord>(f->walls)) {
            ToggleIf(w, box.Meets(w->start, w->end));
            double length = Vec4Distance(&w->start, &w->end);
            for (OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
                // The offsets are divided by the wall's length, so the openings of a wall of no
                // length are skipped.
                if (length <= 0.0) continue;
                Vec4 a, b;
                // Offsets are distances along the wall: on a wall of length 5, offsets 1 and 2
                // give the fractions 0.2 and 0.4.
                Vec4Lerp(&a, &w->start, &w->end, o->startOffset / length);
                Vec4Lerp(&b, &w->start, &w->end, o->endOffset / length);
                ToggleIf(o, box.Meets(a, b));
            }
        }
    }
}

// The polygons the criteria and solver views draw (the same cells their snapping uses).
std::vector<Vec4> SpaceLabel(int32_t i)
{
    // Row i is a rectangle with a pointed right end. For width 100 and row height 20, row 2 runs
    // from y = 40 to 60 with its tip at (110, 50).
    const double w = g_criteriaLabelWidth, r = g_criteriaRowHeight;
    return {Vec4Make(0, i * r, 0), Vec4Make(w, i * r, 0), Vec4Make(w + r / 2, i * r + r / 2, 0),
            Vec4Make(w, (i + 1) * r, 0), Vec4Make(0, (i + 1) * r, 0)};
}

std::vector<Vec4> SkillBox(const SkillRecord* skill)
{
    int32_t lines = skill->premiseCount > skill->consequenceCount ? skill->premiseCount : skill->consequenceCount;
    double x = skill->position.x, y = skill->position.y;
    // The longer of the two lists sets the height, plus one line: 3 premises and 1 consequence at
    // line height 10 make a box 40 high.
    double top = y + g_solverLineHeight * (static_cast<double>(lines) + 1.0);
    return {Vec4Make(x, y, 0), Vec4Make(x + g_solverBoxWidth, y, 0), Vec4Make(x + g_solverBoxWidth, top, 0),
            Vec4Make(x, top, 0)};
}

void BoxSelect(const Box& box)
{
    DocumentState* d = Doc();
    switch (d->activeViewKind) {
    case VIEW_PLAN: BoxPlan(box); break;
    case VIEW_FACADE:
        // Only the height counts: a box from 2 to 4 toggles a floor at level 3 wherever it lies
        // sideways.
        for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) ToggleIf(f, f->level >= box.v0 && f->level <= box.v1);
        break;
    case VIEW_SCHEDULE:
        for (TaskRecord* t : ListItems<TaskRecord>(d->tasks)) ToggleIf(t, box.Meets(t->start, t->end));
        for (DependencyRecord* p : ListItems<DependencyRecord>(d->dependencies)) {
            Vec4 a, b;
            DependencyEndPoints(p, &a, &b);
            ToggleIf(p, box.Meets(a, b));
        }
        break;
    case VIEW_CRITERIA: {
        int32_t i = 0;
        // The index advances for each space, hit or not, because it is the row the label stands
        // in.
        for (SpaceRecord* s : ListItems<SpaceRecord>(d->spaces)) ToggleIf(s, box.Meets(SpaceLabel(i++), true));
        break;
    }
    case VIEW_LAYOUT:
        for (ViewRecord* v : ListItems<ViewRecord>(d->views)) ToggleIf(v, box.Meets(Points(v->corners), true));
        break;
    case VIEW_SOLVER:
        for (SkillRecord* s : ListItems<SkillRecord>(d->skills)) ToggleIf(s, box.Meets(SkillBox(s), true));
        break;
    default: break;
    }
}

// The kinds a click may toggle in each view. They match what BoxSelect tests there, so a kind
// added to one has to be added to the other for click and box to agree.
uint32_t SelectableKinds(int32_t view)
{
    switch (view) {
    case VIEW_PLAN:
        return KIND_OPENING | KIND_ANCHOR | KIND_BEAM | KIND_CAMERA | KIND_POST | KIND_DIMENSION | KIND_ELEVATION |
               KIND_LAMP | KIND_PART | KIND_CURVE | KIND_RASTER | KIND_SYMBOL | KIND_SLAB | KIND_TEXT | KIND_WALL;
    case VIEW_FACADE: return KIND_FLOOR;
    case VIEW_SCHEDULE: return KIND_TASK | KIND_DEPENDENCY;
    case VIEW_CRITERIA: return KIND_SPACE;
    case VIEW_LAYOUT: return KIND_VIEW;
    case VIEW_SOLVER: return KIND_SKILL;
    default: return 0;
    }
}

// A symbol, curve or slab just selected lends its colours to the creation templates.
void TakeColours(void* e)
{
    DocumentState* d = Doc();
    switch (ElementKindOf(e)) {
    case KIND_SYMBOL: d->symbolTemplate->flood = static_cast<SymbolRecord*>(e)->flood; break;
    case KIND_CURVE:
        d->curveTemplate->colour = static_cast<CurveRecord*>(e)->colour;
        // Curve and slab templates share the line colour in both directions; the flood passes only
        // between objects of the same kind.
        d->slabTemplate->colour = d->curveTemplate->colour;
        break;
    case KIND_SLAB: {
        const SlabRecord* s = static_cast<SlabRecord*>(e);
        d->slabTemplate->flood = s->flood;
        d->slabTemplate->colour = s->colour;
        d->curveTemplate->colour = s->colour;
        break;
    }
    default: break;
    }
}

// Returns 1 when the click took the object out of the selection.
int32_t ClickSelect()
{
    DocumentState* d = Doc();
    int32_t kind = ElementKindOf(d->pointed);
    // The sign is tested before the cast, since a negative kind would turn into a mask with many
    // bits set. A kind this view does not select leaves the toggle counter at zero, so the release
    // then clears the selection.
    if (kind <= 0 || !(static_cast<uint32_t>(kind) & SelectableKinds(d->activeViewKind))) return 0;
    Toggle(d->pointed);
    // Only an object that has just come in lends its colours; one taken out leaves the templates
    // alone.
    if (!g_displayFlags.distribution && d->pointed->selected) TakeColours(d->pointed);
    return d->pointed->selected ? 0 : 1;
}

void ReleaseSelect()
{
    DocumentState* d = Doc();
    const Vec4 &a = d->gestureStart, &b = g_selectLastPoint;
    // The tolerance takes rounding noise for a click: a difference below 1e-10 on all three axes
    // is no movement.
    bool moved = std::fabs(a.x - b.x) >= 1e-10 || std::fabs(a.y - b.y) >= 1e-10 || std::fabs(a.z - b.z) >= 1e-10;
    int32_t deselected = 0;
    // A click on nothing also goes through the box, here one of no size, which can still hit an
    // object lying exactly on the point.
    if (moved || !d->pointed) {
        bool facade = d->activeViewKind == VIEW_FACADE;
        Box box{std::fmin(a.x, b.x), 0, std::fmax(a.x, b.x), 0, facade};
        // V depends on the facade flag, so the vertical bounds can only be filled in once the box
        // exists.
        box.v0 = std::fmin(box.V(a), box.V(b));
        box.v1 = std::fmax(box.V(a), box.V(b));
        BoxSelect(box);
    } else {
        deselected = ClickSelect();
    }
    int32_t n = SelectionCount();
    // The toggle counter is tested, not the size of the selection: a box that only takes objects
    // out also counts as a hit and must not clear the rest.
    if (g_selectToggleCount == 0 && n != 0) {
        SelectionClear();
        n = 0;
    }
    UpdateParameterPage();
    char text[64];
    if (d->pointed) std::snprintf(text, sizeof text, "[%d]: %d", n, d->pointed->id);
    else std::snprintf(text, sizeof text, "[%d]", n);
    // A click on a selected object takes it out; the prompt says so, not only the count.
    ShowPrompt(deselected ? 1312 : 63, text);
    UpdateViews(0x1824317, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    g_selectLastPoint = Vec4Make(0, 0, 0, 1);
    g_selectToggleCount = 0;
}

// Whether the first attribute text holds the tag, ignoring case.
bool TagMatches(const ElementHeader* e, const std::wstring& tag)
{
    // The tag has to arrive in upper case, as only the element's text is converted here.
    const char* first = static_cast<const char*>(ListItemAt(e->attributes, 0));
    if (!first) return false;
    std::wstring text = Utf8ToWide(first);
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text.find(tag) != std::wstring::npos;
}

void SelectFlooded(int32_t colour)
{
    // Flags are set, not toggled, so the result depends on the caller having cleared the selection
    // first.
    for (FloorRecord* f : ListItems<FloorRecord>(Doc()->floors)) {
        for (SymbolRecord* s : ListItems<SymbolRecord>(f->symbols))
            if (s->flood == colour) s->selected = 1;
        for (SlabRecord* s : ListItems<SlabRecord>(f->slabs))
            if (s->flood == colour) s->selected = 1;
    }
}

// The model transform of the dispatching view, or null when it has none.
ViewTransform* ActiveTransform()
{
    int32_t index = ToolViewTransformIndex(Doc()->activeViewKind);
    return index >= 0 ? &Doc()->transforms[index] : nullptr;
}

// M becomes the product that applies `first`, then M.
void Precede(ViewTransform* v, const Matrix4& first)
{
    Matrix4 product;
    // With row vectors the left factor acts first. The product is built apart because view is
    // still an operand, and the inverse is renewed at once so that the two never disagree.
    Mat4Multiply(&product, &first, &v->view);
    v->view = product;
    Mat4Invert(&v->inverse, &v->view);
}

void TranslateView(ViewTransform* v, const Vec4& by)
{
    Matrix4 m;
    Mat4Translation(&m, by.x, by.y, by.z);
    Precede(v, m);
}

Vec4 Unproject(double x, double y)
{
    Vec4 p = Vec4Make(0, 0, 0);
    // The answer follows the current state of g_toolViews, so the same window point gives another
    // model point after a Translate or Scale.
    g_toolViews.Unproject(&p, x, y);
    return p;
}

// The factor that fits the box into the window's extent d.
double FitFactor(int32_t view, const Vec4& d, const Vec4& lo, const Vec4& hi)
{
    double bw = hi.x - lo.x, bh = hi.y - lo.y;
    switch (view) {
    case VIEW_FACADE: {
        double plane = std::hypot(bw, bh);
        // A box with no plan extent takes 1 as its horizontal factor instead of dividing by zero.
        double across = plane < 1e-10 ? 1.0 : std::hypot(d.x, d.y) / plane;
        return std::fmin(across, d.z / (hi.z - lo.z));
    }
    // The height is negated because y runs the other way between the window's corners here, which
    // would make the factor negative.
    case VIEW_LAYOUT: return std::fmin(-d.y / bh, d.x / bw);
    // The tighter direction wins: an extent of 20 by 10 and a box of 4 by 5 give min(5, 2) = 2. A
    // side of no length gives infinity, and the other side then decides.
    default: return std::fmin(d.x / bw, d.y / bh);
    }
}

}  // namespace

bool ToolViewFit(const Vec4& a, const Vec4& b, bool enlarge, double pointFactor, bool centrePoint)
{
    DocumentState* d = Doc();
    ViewTransform* v = ActiveTransform();
    if (!v) return false;
    int32_t view = d->activeViewKind;
    Vec4 lo = Vec4Make(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    Vec4 hi = Vec4Make(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    Vec4 c;
    Vec4Lerp(&c, &lo, &hi, 0.5);
    c.w = 1.0;
    double cx = 0, cy = 0;
    // The window position of the centre is taken before the view changes; a click needs it later
    // to stay under the pointer.
    g_toolViews.Project(&cx, &cy, &c);
    int32_t width = 0, height = 0;
    g_toolViews.ViewSize(view, &width, &height);
    bool click = Vec4Compare(&a, &b) == 0;
    double f;
    Vec4 o = Unproject(0, 0), k = Unproject(width, height), extent;
    Vec4Subtract(&extent, &k, &o);
    if (click) {
        f = pointFactor;
    } else {
        double g = FitFactor(view, extent, lo, hi);
        // The box is fitted to nine tenths of the window. With g = 2, enlarging scales by 1.8;
        // reducing inverts the ratio, so g = 4 gives 0.225 and the former window content shrinks
        // to nine tenths of the box.
        f = enlarge ? 0.9 * g : 0.9 / g;
    }
    // A box the window can not be fitted to (no extent, a window of no size) leaves the
    // view as it was.
    if (!std::isfinite(f) || f <= 0.0) return false;
    // This puts the model's origin at the window's corner, so that the scaling works about that
    // corner. g_toolViews and the stored transform must get the same steps in the same order,
    // because the Unproject calls below read the former.
    g_toolViews.Translate(o.x, o.y, o.z);
    TranslateView(v, o);
    // The layout keeps its depth unscaled.
    double fz = view == VIEW_LAYOUT ? 1.0 : f;
    g_toolViews.Scale(f, f, fz);
    Matrix4 scaling;
    Mat4Scaling(&scaling, f, f, fz);
    Precede(v, scaling);
    // The model point now shown at the target place: the old pointer position for a click that
    // keeps its place, otherwise the middle of the window. Shifting by q - c brings the centre c
    // there, whatever the earlier steps moved.
    Vec4 q = click && !centrePoint ? Unproject(cx, cy) : Unproject(width / 2.0, height / 2.0), shift;
    Vec4Subtract(&shift, &q, &c);
    g_toolViews.Translate(shift.x, shift.y, shift.z);
    TranslateView(v, shift);
    g_toolViews.ShowZoomScale();
    UpdateViews(view | VIEW_SHADING_MASK, REFRESH_PLAIN);
    return true;
}

void ToolSelect()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(61, ""); break;
    case 0:
        // Stored at the press too, so a release with no move in between compares equal to
        // gestureStart and counts as a click.
        g_selectLastPoint = d->currentPoint;
        ShowPrompt(62, "");
        break;
    case 1:
        g_selectLastPoint = d->currentPoint;
        ShowPointerReadout(&d->currentPoint);
        break;
    case 2: ReleaseSelect(); break;
    default: break;
    }
}

void ToolSelectWhere()
{
    DocumentState* d = Doc();
    if (d->toolPhase != 2) return;
    SelectionClear();
    // A selection by criteria picks no object: what was picked before no longer stands
    // for the selection (the inspector keeps the criteria form).
    d->pointed = nullptr;
    switch (d->currentTool) {
    case TOOL_SELECT_BY_TAG: {
        // The tag is converted once here, since TagMatches expects it in upper case.
        std::wstring tag = Utf8ToWide(g_toolText);
        for (wchar_t& c : tag) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        for (GroupRecord* g : ListItems<GroupRecord>(d->groups)) {
            if (g->fields->count == 0) continue;
            for (ElementHeader* e : ListItems<ElementHeader>(g->members))
                if (TagMatches(e, tag)) e->selected = 1;
        }
        break;
    }
    // The closeness row drives the same test as the flooding row.
    case TOOL_SELECT_BY_FLOOD:
    case TOOL_SELECT_BY_CLOSENESS: SelectFlooded(static_cast<int32_t>(g_toolValue)); break;
    case TOOL_SELECT_BY_KIND: {
        // Going through int32_t keeps the bits of a negative value: -1 becomes a mask with all 32
        // bits set.
        uint32_t kinds = static_cast<uint32_t>(static_cast<int32_t>(g_toolValue));
        for (GroupRecord* g : ListItems<GroupRecord>(d->groups))
            for (ElementHeader* e : ListItems<ElementHeader>(g->members))
                if (e->kind & kinds) e->selected = 1;
        break;
    }
    default: break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d", SelectionCount());
    ShowPrompt(63, text);
}

void ToolPan()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(170, ""); break;
    case 0: ShowPrompt(171, ""); break;
    case 1: ShowPointerReadout(&d->dragVector); break;
    case 2: {
        ViewTransform* v = ActiveTransform();
        if (!v) return;
        if (d->activeViewKind == VIEW_LAYOUT) d->dragVector.z = 0.0;
        // The view moves once, by the whole drag vector; the moves before the release only show a
        // readout.
        TranslateView(v, d->dragVector);
        UpdateViews(d->activeViewKind | VIEW_SHADING_MASK, REFRESH_PLAIN);
        ShowPrompt(172, "");
        break;
    }
    default: break;
    }
}

void ToolZoom()
{
    DocumentState* d = Doc();
    bool enlarge = d->currentTool == TOOL_ENLARGEMENT;
    switch (d->toolPhase) {
    case 3: ShowPrompt(enlarge ? 175 : 178, ""); break;
    case 0: ShowPrompt(182, ""); break;
    case 1: ShowPointerReadout(&d->currentPoint); break;
    case 2:
        // The click factors are reciprocal, 1 / 0.9 and 0.9, so an enlarging click and a reducing
        // click at the same place cancel out. The last argument keeps the clicked point under the
        // pointer.
        if (ToolViewFit(d->gestureStart, d->currentPoint, enlarge, enlarge ? 1.0 / 0.9 : 0.9, false))
            ShowPrompt(183, "");
        break;
    default: break;
    }
}
