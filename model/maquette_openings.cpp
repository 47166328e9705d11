// The boxes of walls and beams, the solids of openings and their frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/work.h"

#include "base/work_prices.h"
#include "geometry/coordinate_resolution.h"
#include "geometry/framed_cut.h"
#include "geometry/mitred_cut.h"
#include "geometry/solid_boolean.h"
#include "geometry/path.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/composite.h"
#include "model/element.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/maquette_build.h"
#include "model/opening.h"
#include "model/wall.h"

using namespace maquette;

namespace {

// What a solid's points and faces took to make, as an opening's own solids are charged;
// none when it was not made.
uint64_t MadeWork(const SolidRecord* solid)
{
    return solid ? SOLID_EXTRUDE_ITEM_WORK * (solid->vertices->count + solid->faces->count) : 0;
}

// Takes the inner solid out of the outer one and destroys both; the outer one alone
// when there is no inner one (a border as wide as the opening leaves no hole).
SolidRecord* Hollow(SolidRecord* outer, SolidRecord* inner)
{
    if (!outer || !inner) {
        SolidDestroy(&inner);
        return outer;
    }
    SolidRecord* frame = MaquetteSubtract(outer, inner);
    SolidDestroy(&inner);
    if (!frame) return outer;
    SolidDestroy(&outer);
    return frame;
}

// Stands a solid made in the xy plane up against the wall box's far face: y becomes z
// and the thickness along z goes towards the wall. The quarter turn is exact: turned by the
// cosine of a rounded half pi, a sill on the floor stood a rounding off it.
void StandUp(SolidRecord* solid, double x, double y, double z)
{
    if (!solid) return;
    Matrix4 quarter;
    Mat4Identity(&quarter);
    quarter.m[5] = quarter.m[10] = 0.0;
    quarter.m[6] = 1.0;
    quarter.m[9] = -1.0;
    SolidTransform(solid, &quarter);
    SolidTranslate(solid, x, y, z);
}

void Move(SolidRecord* solid, double x, double y, double z)
{
    if (solid) SolidTranslate(solid, x, y, z);
}

// An elliptic prism of the two radii, standing on the xy plane, centred on the z axis.
SolidRecord* ScaledCylinder(double height, double rx, double ry, uint32_t segments)
{
    if (rx <= EPSILON || ry <= EPSILON) return nullptr;
    SolidRecord* cylinder = SolidCreateCylinder(height, 1.0, segments);
    if (cylinder) SolidScale(cylinder, rx, ry, 1.0);
    return cylinder;
}

// Of the arch's width: a straight part below it is none.
constexpr double ARCH_STRAIGHT_NONE = 1e-8;
// Of the arch's width: a straight part shorter than this is not split from its top for a
// junction's fill (ArchedCutInTwo).
constexpr double ARCH_STRAIGHT_SPLIT = 1.0 / 16.0;
// The fewest arches of one sill and springing line whose cuts are split for a junction's fill:
// fewer, their union whole costs less than the tops' meeting with the boxes along the springing
// line (each some 20 ms of exact work where the cuts are turned), and the two are even about 40.
constexpr size_t ARCH_SPLIT_LEAST = 40;

struct OpeningMeasures {
    double width, height, border, wall, frame, glazing;
};

// Null outputs and false when the opening has no width.
bool Measure(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame, SolidRecord** glazing,
             OpeningMeasures* m)
{
    *cut = *frame = *glazing = nullptr;
    m->width = opening->endOffset - opening->startOffset;
    if (m->width <= EPSILON) return false;
    m->height = opening->height;
    m->border = opening->frameWidth;
    const CompositeRecord* host = opening->wall ? opening->wall->composite : nullptr;
    m->wall = host ? CompositeThickness(host) : 0.0;
    m->frame = opening->frame ? CompositeThickness(opening->frame) : 0.0;
    m->glazing = opening->glazing ? CompositeThickness(opening->glazing) : 0.0;
    return true;
}

void Colour(const OpeningRecord* opening, SolidRecord* solid, const CompositeRecord* composite)
{
    if (!solid) return;
    const MaterialRecord* material = FirstMaterial(composite);
    double alpha = Opacity(opening->task, material);
    if (opening->selected) SetSelectionColour(solid, alpha);
    else SetMaterialColour(solid, material, alpha);
}

void ColourFrameAndGlazing(const OpeningRecord* opening, SolidRecord* frame, SolidRecord* glazing)
{
    Colour(opening, frame, opening->frame);
    Colour(opening, glazing, opening->glazing);
}

bool Shown(const ElementHeader* element) { return !element->group || element->group->visible == 1; }

// The frame of one of the junction's walls placed about the junction's point: x along the wall
// from its start, y to its left, z up from its base. The junction's point and the wall's end
// there may differ by the joins' tolerance.
CutFrame FillFrame(const JunctionRecord* junction, const MaquetteFillCuts& w)
{
    const WallRecord* wall = w.wall;
    const double ex = wall->end.x - wall->start.x, ey = wall->end.y - wall->start.y;
    const double horizontal = std::hypot(ex, ey);
    // Where the box puts a mitre's corners at that end: measured from the end, from there.
    const Vec4& own = w.atStart ? wall->start : wall->end;
    return {ex / horizontal, ey / horizontal, w.atStart ? 0.0 : horizontal,
            junction->point.x - own.x, junction->point.y - own.y, wall->start.z};
}

// The largest coordinate of the junction's walls where they stand: the points of its outline
// are rounded there.
double FillMagnitude(const JunctionRecord* junction, const std::vector<MaquetteFillCuts>& walls)
{
    double magnitude = std::fmax(std::fabs(junction->point.x), std::fabs(junction->point.y));
    for (const MaquetteFillCuts& w : walls)
        for (const Vec4* p : {&w.wall->start, &w.wall->end})
            magnitude = std::fmax(magnitude, std::fmax(std::fabs(p->x), std::fabs(p->y)));
    return magnitude;
}

// The triangle added to the convex solid turned with its normal away from `inside`, a point
// strictly within it; false when it has no area.
bool AddOutward(SolidRecord* solid, const Vec4& inside, PointNode* p, PointNode* q, PointNode* r)
{
    const Vec4 &a = p->position, &b = q->position, &c = r->position;
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double away = n[0] * (a.x - inside.x) + n[1] * (a.y - inside.y) + n[2] * (a.z - inside.z);
    return (away >= 0.0 ? SolidAddFace(solid, p, q, r) : SolidAddFace(solid, p, r, q)) != nullptr;
}

// An arch's cut for a junction's fill (as OpeningSolidsArched makes it, stood up: x along the
// wall, y through it, z up from the sill) split in two: the upright box of its straight part,
// sill to springing line, and its top, returned in place of the cut. The fill's cut unites the
// boxes in plan with the other walls' upright cuts of the same sill and top: united whole, the
// arches' sills in one plane (one apron) were triangulated again in each pairwise union, in
// hundreds of pieces of long rationals at once. The top is the cut's part above the springing
// line, its points the cut's own, closed below by a frustum down into the box, to `share` of
// the straight part below the line, narrower than the box by a quarter of it at each side: it
// meets the box's faces only along the springing line's rectangle, where a top flush with the
// box shared its faces in four planes with the box's, settled pair by pair. A share of its own
// for each cut keeps the tops' bottoms out of one another's planes. The union of box and top is
// the cut. Null, the cut as it was, where its straight part is too short to split.
SolidRecord* ArchedCutInTwo(SolidRecord** cut, double share)
{
    if (!*cut || !(*cut)->vertices || (*cut)->vertices->count == 0) return nullptr;
    const BoundingBox& box = (*cut)->box;
    const double width = box.max.x - box.min.x, wall = box.max.y - box.min.y;
    double springing = 1e300;
    for (const PointNode* v : ListItems<PointNode>((*cut)->vertices))
        if (v->position.z > 0.0) springing = std::fmin(springing, v->position.z);
    if (box.min.x != 0.0 || box.min.y != 0.0 || box.min.z != 0.0 || !(springing < box.max.z) ||
        springing < ARCH_STRAIGHT_SPLIT * width)
        return nullptr;
    // The arc's points on the near face, from the springing line at x = width over the crown.
    const double cx = width / 2.0;
    std::vector<Vec4> arc;
    for (const PointNode* v : ListItems<PointNode>((*cut)->vertices))
        if (v->position.z > 0.0 && v->position.y == 0.0) arc.push_back(v->position);
    std::sort(arc.begin(), arc.end(), [&](const Vec4& p, const Vec4& q) {
        return std::atan2(p.z - springing, p.x - cx) < std::atan2(q.z - springing, q.x - cx);
    });
    if (arc.size() < 3 || arc.front().x != width || arc.front().z != springing || arc.back().x != 0.0) return nullptr;
    // Down to the springing line at x = 0 where the arc's last point lies a rounding above it.
    if (arc.back().z != springing) arc.push_back(Vec4Make(0.0, 0.0, springing, 1.0));
    const double sill = springing - share * springing;
    const double x0 = width / 4.0, x1 = width - width / 4.0, y0 = wall / 4.0, y1 = wall - wall / 4.0;
    if (std::fmin(share * springing, std::fmin(x0, y0)) <= 1e3 * EPSILON) return nullptr;
    SolidRecord* top = SolidCreate();
    SolidRecord* straight = SolidCreateBox(width, wall, springing, 0.0);
    if (!top || !straight) {
        SolidDestroy(&top);
        SolidDestroy(&straight);
        return nullptr;
    }
    std::vector<PointNode*> near, far;
    for (const Vec4& p : arc) {
        const Vec4 q = Vec4Make(p.x, wall, p.z, 1.0);
        near.push_back(SolidAddVertex(top, &p, 0));
        far.push_back(SolidAddVertex(top, &q, 0));
    }
    PointNode* bottom[4];
    const double corners[4][2] = {{x1, y0}, {x0, y0}, {x0, y1}, {x1, y1}};
    for (int k = 0; k < 4; k++) {
        const Vec4 p = Vec4Make(corners[k][0], corners[k][1], sill, 1.0);
        bottom[k] = SolidAddVertex(top, &p, 0);
    }
    const Vec4 inside = Vec4Make(cx, wall / 2.0, springing, 1.0);
    const size_t n = near.size(), crown = n / 2;
    bool made = top->vertices->count == 2 * n + 4;
    // Each face of the near and far faces fanned from the crown, the sides over the arc, and
    // the frustum's four slopes and bottom.
    for (size_t i = 0; made && i < n; i++) {
        const size_t j = (i + 1) % n;
        if (i != crown && j != crown) {
            made = AddOutward(top, inside, near[crown], near[i], near[j]) &&
                   AddOutward(top, inside, far[crown], far[i], far[j]);
        }
        if (made && j != 0)
            made = AddOutward(top, inside, near[i], near[j], far[j]) && AddOutward(top, inside, near[i], far[j], far[i]);
    }
    made = made && AddOutward(top, inside, near[0], near[n - 1], bottom[1]) &&
           AddOutward(top, inside, near[0], bottom[1], bottom[0]) &&
           AddOutward(top, inside, far[0], far[n - 1], bottom[2]) &&
           AddOutward(top, inside, far[0], bottom[2], bottom[3]) &&
           AddOutward(top, inside, near[0], bottom[0], bottom[3]) && AddOutward(top, inside, near[0], bottom[3], far[0]) &&
           AddOutward(top, inside, near[n - 1], far[n - 1], bottom[2]) &&
           AddOutward(top, inside, near[n - 1], bottom[2], bottom[1]) &&
           AddOutward(top, inside, bottom[0], bottom[1], bottom[2]) &&
           AddOutward(top, inside, bottom[0], bottom[2], bottom[3]);
    if (!made) {
        SolidDestroy(&top);
        SolidDestroy(&straight);
        return nullptr;
    }
    BoundingBoxFromPoints(&top->box, top->vertices);
    SolidUpdateFaces(top);
    top->shapeCode = (*cut)->shapeCode;
    top->originFlags = (*cut)->originFlags;
    SolidDestroy(cut);
    *cut = top;
    return straight;
}

// Which of the walls' openings, in their order, have their cuts split for the fill's cut
// (ArchedCutInTwo): the arches of one sill and springing line, of several walls, where they
// are ARCH_SPLIT_LEAST or more.
std::vector<bool> ArchesSplit(const std::vector<MaquetteFillCuts>& walls)
{
    struct Ends {
        double bottom, top;
        size_t index;
    };
    std::vector<Ends> arches;
    size_t index = 0;
    for (const MaquetteFillCuts& w : walls)
        for (const OpeningRecord* o : w.openings) {
            const double width = o->endOffset - o->startOffset, straight = o->height - width / 2.0;
            if (o->style == 2 && width > EPSILON && straight >= ARCH_STRAIGHT_SPLIT * width)
                arches.push_back({w.wall->start.z + o->apron, w.wall->start.z + o->apron + straight, index});
            index++;
        }
    std::vector<bool> split(index, false);
    if (walls.size() < 2) return split;
    std::sort(arches.begin(), arches.end(),
              [](const Ends& a, const Ends& b) { return a.bottom != b.bottom ? a.bottom < b.bottom : a.top < b.top; });
    for (size_t i = 0; i < arches.size();) {
        size_t j = i + 1;
        const double tol = 1e-9 * (1.0 + std::fabs(arches[i].top));
        while (j < arches.size() && arches[j].bottom - arches[i].bottom <= tol &&
               std::fabs(arches[j].top - arches[i].top) <= tol)
            j++;
        if (j - i >= ARCH_SPLIT_LEAST)
            for (size_t k = i; k < j; k++) split[arches[k].index] = true;
        i = j;
    }
    return split;
}

}  // namespace

SolidRecord* MaquetteAxisBox(const Vec4& start, const Vec4& end, const Vec4 corners[4], double thickness,
                             int32_t justification, double height, MaquetteAxisFrame* frame)
{
    const double dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    const double horizontal = std::hypot(dx, dy);
    if (Vec4Compare(&start, &end) == 0 || horizontal <= EPSILON) return nullptr;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    SolidRecord* box = SolidCreateBox(length, thickness, height, 0.0);
    if (!box) return nullptr;
    frame->azimuth = std::atan2(dy, dx);
    frame->length = length;
    frame->thickness = thickness;
    frame->nearSide = 0.0;

    // The box is made in the wall's own frame from its own measures: its sides where the
    // justification puts them, its ends at 0 and its length. The outline's corners are kept
    // where the wall stands, rounded there, so they give only how far along a mitre's corner
    // lies, measured from the end it belongs to; one within the coordinates' own resolution
    // of that end is on it. Brought back whole, a wall far out had its sides a rounding apart
    // from its openings' cuts and its ends skewed by it.
    double lo = 0.0, hi = thickness;
    if (justification == 1) lo = -thickness / 2.0, hi = thickness / 2.0;
    else if (justification == 2) lo = 0.0, hi = -thickness;
    double magnitude = 0.0;
    for (const Vec4* p : {&start, &end, &corners[0], &corners[1], &corners[2], &corners[3]})
        magnitude = std::fmax(magnitude, std::fmax(std::fabs(p->x), std::fabs(p->y)));
    const double resolution = CoordinateResolution(magnitude);
    const double ux = dx / horizontal, uy = dy / horizontal;
    double along[4], left[4];
    for (int k = 0; k < 4; k++) {
        const bool atEnd = k == 1 || k == 2;
        const Vec4& from = atEnd ? end : start;
        const double own = atEnd ? length : 0.0;
        const double off = (corners[k].x - from.x) * ux + (corners[k].y - from.y) * uy + (atEnd ? horizontal - length : 0.0);
        along[k] = std::fabs(off) <= resolution ? own : own + off;
        left[k] = k < 2 ? lo : hi;
    }
    // The box's near face (y = 0) takes the side further right, so that the box keeps
    // its faces outward whichever side of the axis the outline lies on.
    const bool flipped = hi < lo;
    const int nearStart = flipped ? 3 : 0, nearEnd = flipped ? 2 : 1;
    const int farStart = flipped ? 0 : 3, farEnd = flipped ? 1 : 2;
    // An outline that was never computed would fold the box: keep the plain one then.
    if (along[nearEnd] - along[nearStart] <= EPSILON || along[farEnd] - along[farStart] <= EPSILON ||
        left[farStart] - left[nearStart] <= EPSILON || left[farEnd] - left[nearEnd] <= EPSILON)
        return box;

    for (PointNode* v : ListItems<PointNode>(box->vertices)) {
        const bool atEnd = v->position.x > length / 2.0;
        const bool far = v->position.y > thickness / 2.0;
        const int k = far ? (atEnd ? farEnd : farStart) : (atEnd ? nearEnd : nearStart);
        v->position.x = along[k];
        v->position.y = left[k];
    }
    BoundingBoxFromPoints(&box->box, box->vertices);
    SolidUpdateFaces(box);
    frame->nearSide = std::fmin(lo, hi);
    return box;
}

void MaquetteIncline(SolidRecord* box, const MaquetteAxisFrame& frame, double inclination)
{
    if (inclination == 0.0) return;
    const double k = std::tan(DegToRad(inclination));
    const double top = box->box.max.z;
    for (PointNode* v : ListItems<PointNode>(box->vertices)) {
        if (v->position.z < top - EPSILON) continue;
        const double s = v->position.x;
        v->position.z += inclination >= 0.0 ? s * k : (s - frame.length) * k;
    }
    BoundingBoxFromPoints(&box->box, box->vertices);
    SolidUpdateFaces(box);
}

SolidRecord* MaquetteSubtract(SolidRecord* a, SolidRecord* b)
{
    if (!a || !b) return nullptr;
    return SolidSubtract(a, b);
}

bool MaquetteCutAll(SolidRecord** box, const std::vector<SolidRecord*>& cuts)
{
    if (!*box || cuts.empty()) return true;
    const uint64_t stops = g_workStops;
    SolidRecord* difference = MitredBoxSubtractAll(*box, cuts.data(), cuts.size());
    if (!difference && g_workStops == stops) difference = SolidSubtractAll(*box, cuts.data(), cuts.size());
    if (!difference) return false;
    SolidDestroy(box);
    *box = difference;
    return true;
}

std::vector<MaquetteFillCuts> MaquetteFillReach(const JunctionRecord* junction)
{
    std::vector<MaquetteFillCuts> reach;
    if (!junction->walls || !junction->walls->head || !junction->outline || !junction->outline->points) return reach;
    if (ElementKindOf(junction->walls->head->item) != KIND_WALL) return reach;
    for (const WallRecord* wall : ListItems<const WallRecord>(junction->walls)) {
        if (!Shown(wall) || !wall->openings || !wall->openings->count) continue;
        MaquetteFillCuts w{wall, {}, wall->startJunction == junction, {}};
        if (!w.atStart && wall->endJunction != junction) continue;
        const double t = wall->composite ? CompositeThickness(wall->composite) : 0.0;
        SolidRecord* box = MaquetteAxisBox(wall->start, wall->end, wall->corners, t, wall->justification, wall->height, &w.frame);
        if (!box) continue;
        SolidDestroy(&box);
        // The fill's extent in the wall's frame.
        const CutFrame frame = FillFrame(junction, w);
        double lo[3] = {1e300, 1e300, -wall->start.z}, hi[3] = {-1e300, -1e300, junction->height - wall->start.z};
        for (const PointNode* p : ListItems<const PointNode>(junction->outline->points)) {
            const Vec4 q = frame.In(Vec4Make(p->position.x - junction->point.x, p->position.y - junction->point.y, 0.0, 1.0));
            lo[0] = std::fmin(lo[0], q.x), hi[0] = std::fmax(hi[0], q.x);
            lo[1] = std::fmin(lo[1], q.y), hi[1] = std::fmax(hi[1], q.y);
        }
        if (!(lo[1] < w.frame.nearSide + w.frame.thickness && hi[1] > w.frame.nearSide)) continue;
        for (const OpeningRecord* o : ListItems<const OpeningRecord>(wall->openings)) {
            if (!Shown(o) || o->style < 0 || o->style > 2) continue;
            if (o->startOffset < hi[0] && o->endOffset > lo[0] && o->apron < hi[2] && o->apron + o->height > lo[2])
                w.openings.push_back(o);
        }
        if (!w.openings.empty()) reach.push_back(std::move(w));
    }
    return reach;
}

bool g_maquetteFillCutsRefused = false;

SolidRecord* MaquetteFillCut(const JunctionRecord* junction, const std::vector<MaquetteFillCuts>& walls, WorkMeter* meter,
                             bool* uncut)
{
    *uncut = false;
    // Made about the junction's point, so that a junction far out is cut as one at the origin.
    std::vector<Vec4> about;
    for (const PointNode* p : ListItems<const PointNode>(junction->outline->points))
        about.push_back(Vec4Make(p->position.x - junction->point.x, p->position.y - junction->point.y, 0.0, 1.0));
    PathRecord* outline = PathCreateClosed(about.data(), static_cast<uint32_t>(about.size()));
    SolidRecord* fill = outline ? SolidExtrudeSloped(outline, junction->height, 0.0) : nullptr;
    PathDestroy(&outline);
    if (!fill) return nullptr;
    const double resolution = CoordinateResolution(FillMagnitude(junction, walls));
    // Each wall's cuts in its own frame, placed about the junction's point exactly, all taken
    // out of the fill at once: cut wall by wall, the whole fill was cut again for each.
    std::vector<FramedCuts> groups;
    size_t openings = 0;
    for (const MaquetteFillCuts& w : walls) openings += w.openings.size();
    std::vector<bool> split = ArchesSplit(walls);
    const bool splits = std::find(split.begin(), split.end(), true) != split.end();
    // The groups of cuts, the arches split where `split` says, made until the meter says stop.
    auto make = [&]() {
        // The arches split so far, and how many there may be: each top's sill at a depth of its own.
        size_t arches = 0, at = 0;
        for (const MaquetteFillCuts& w : walls) {
            groups.push_back({FillFrame(junction, w), {w.frame.nearSide, w.frame.nearSide + w.frame.thickness}, {}});
            for (const OpeningRecord* o : w.openings) {
                const bool splitting = split[at++];
                SolidRecord *cut = nullptr, *frameSolid = nullptr, *glazing = nullptr;
                OpeningSolidBuilders[o->style](o, &cut, &frameSolid, &glazing);
                // Its frame and glazing are made with the cut, and thrown away: paid all the same.
                const uint64_t made = MadeWork(cut) + MadeWork(frameSolid) + MadeWork(glazing);
                SolidDestroy(&frameSolid);
                SolidDestroy(&glazing);
                if (!cut) {
                    if (meter->Step(made)) break;
                    continue;
                }
                SolidRecord* box =
                    splitting ? ArchedCutInTwo(&cut, (1.0 + static_cast<double>(arches) / openings) / 8.0) : nullptr;
                if (box) {
                    arches++;
                    groups.back().standing = true;
                    SolidTranslate(box, o->startOffset, w.frame.nearSide, o->apron);
                    groups.back().cuts.push_back(box);
                }
                SolidTranslate(cut, o->startOffset, w.frame.nearSide, o->apron);
                groups.back().cuts.push_back(cut);
                if (meter->Step(MAQUETTE_FILL_CUT_WORK + made + MadeWork(box))) break;
            }
            if (meter->stopped) break;
        }
    };
    auto release = [&]() {
        for (FramedCuts& g : groups)
            for (const SolidRecord* c : g.cuts) {
                SolidRecord* own = const_cast<SolidRecord*>(c);
                SolidDestroy(&own);
            }
        groups.clear();
    };
    make();
    const bool refused = meter->stopped || g_maquetteFillCutsRefused;
    SolidRecord* cut = refused ? nullptr : SolidSubtractFramedExact(fill, groups.data(), groups.size(), resolution, meter);
    // The split refused (its parts' union is no surface of one edge between two faces): the
    // arches' cuts whole cut the fill, as they did before the split, never left whole by it.
    if (!cut && !refused && splits && !meter->stopped) {
        release();
        split.assign(split.size(), false);
        make();
        if (!meter->stopped) cut = SolidSubtractFramedExact(fill, groups.data(), groups.size(), resolution, meter);
    }
    if (!cut && !refused && !meter->stopped) cut = SolidSubtractFramedPlain(fill, groups, resolution, meter);
    release();
    if (meter->stopped || meter->Flush()) {
        SolidDestroy(&cut);
        SolidDestroy(&fill);
        return nullptr;
    }
    // A fill the exact cut could not be made of is left whole, as a wall's box is, and said.
    *uncut = !cut;
    if (cut) {
        SolidDestroy(&fill);
        fill = cut;
    }
    for (PointNode* v : ListItems<PointNode>(fill->vertices)) {
        v->position.x += junction->point.x;
        v->position.y += junction->point.y;
    }
    BoundingBoxFromPoints(&fill->box, fill->vertices);
    SolidUpdateFaces(fill);
    // Openings that take all of the fill but a sheet thinner than the rounding where it stands
    // leave none of it: moved there, the sheet is a solid of no volume, turned inside out.
    meter->Step(fill->faces->count);
    if (cut && fill->faces->count && std::fabs(SolidVolume(fill)) <= SolidArea(fill) * resolution) {
        SolidRecord* none = SolidCreate();
        if (none) {
            none->shapeCode = fill->shapeCode;
            none->originFlags = fill->originFlags;
            BoundingBoxFromPoints(&none->box, none->vertices);
            SolidDestroy(&fill);
            fill = none;
        }
    }
    return fill;
}

SolidRecord* SolidRectangularFrame(double width, double height, double thickness, double border)
{
    SolidRecord* outer = SolidCreateBox(width, height, thickness, 0.0);
    SolidRecord* inner = nullptr;
    if (width - 2.0 * border > EPSILON && height - 2.0 * border > EPSILON) {
        inner = SolidCreateBox(width - 2.0 * border, height - 2.0 * border, thickness, 0.0);
        Move(inner, border, border, 0.0);
    }
    return Hollow(outer, inner);
}

SolidRecord* SolidEllipticFrame(double width, double height, double thickness, double border, uint32_t segments)
{
    const double rx = width / 2.0, ry = height / 2.0, ix = rx - border, iy = ry - border;
    if (rx <= EPSILON || ry <= EPSILON || ix <= EPSILON || iy <= EPSILON)
        return Hollow(ScaledCylinder(thickness, rx, ry, segments), ScaledCylinder(thickness, ix, iy, segments));
    // The outer prism less the inner one, on the same segments, is the ring between their
    // outlines: built directly, it costs no boolean for each opening. The inner ring of a
    // tube of radius 1 and half of it is scaled by powers of two on the way, so that its
    // points are those of the inner prism to the last bit.
    const double inner = 0.5;
    SolidRecord* ring = SolidCreateTube(thickness, 1.0, 1.0 - inner, segments);
    if (!ring) return nullptr;
    for (PointNode* v : ListItems<PointNode>(ring->vertices)) {
        const bool in = std::hypot(v->position.x, v->position.y) < (1.0 + inner) / 2.0;
        v->position.x *= in ? ix / inner : rx;
        v->position.y *= in ? iy / inner : ry;
    }
    BoundingBoxFromPoints(&ring->box, ring->vertices);
    SolidUpdateFaces(ring);
    ring->shapeCode = SOLID_SHAPE_SUBTRACTION;
    return ring;
}

SolidRecord* SolidArchedFrame(double width, double height, double thickness, double border, uint32_t segments)
{
    // Made directly where it can be: the boolean of the two arches, their faces in two shared
    // planes, left slivers of holes in the frame.
    if (SolidRecord* frame = SolidCreateArchFrame(width, height, thickness, border, segments)) return frame;
    SolidRecord* outer = SolidCreateArchOpening(width, height, thickness, segments);
    SolidRecord* inner = nullptr;
    if (width - 2.0 * border > EPSILON && height - 2.0 * border > EPSILON) {
        inner = SolidCreateArchOpening(width - 2.0 * border, height - 2.0 * border, thickness, segments);
        Move(inner, border, border, 0.0);
    }
    return Hollow(outer, inner);
}

void OpeningSolidsRectangular(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                              SolidRecord** glazing)
{
    OpeningMeasures m;
    if (!Measure(opening, cut, frame, glazing, &m)) return;
    const double f = m.border;
    if (m.wall > EPSILON) *cut = SolidCreateBox(m.width, m.wall, m.height, 0.0);
    if (m.frame > EPSILON) {
        *frame = SolidRectangularFrame(m.width, m.height, m.frame, f);
        StandUp(*frame, 0.0, m.wall, 0.0);
    }
    if (m.glazing > EPSILON && m.width - 2.0 * f > EPSILON && m.height - 2.0 * f > EPSILON) {
        *glazing = SolidCreateBox(m.width - 2.0 * f, m.height - 2.0 * f, m.glazing, 0.0);
        Move(*glazing, f, f, (m.frame - m.glazing) / 2.0);
        StandUp(*glazing, 0.0, m.wall, 0.0);
    }
    ColourFrameAndGlazing(opening, *frame, *glazing);
}

void OpeningSolidsElliptic(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                           SolidRecord** glazing)
{
    OpeningMeasures m;
    if (!Measure(opening, cut, frame, glazing, &m)) return;
    const double f = m.border, cx = m.width / 2.0, cz = m.height / 2.0;
    *cut = ScaledCylinder(m.wall, m.width / 2.0, m.height / 2.0, 32);
    StandUp(*cut, cx, m.wall, cz);
    *frame = SolidEllipticFrame(m.width, m.height, m.frame, f, 32);
    StandUp(*frame, cx, m.wall, cz);
    *glazing = ScaledCylinder(m.glazing, m.width / 2.0 - f, m.height / 2.0 - f, 32);
    Move(*glazing, 0.0, 0.0, (m.frame - m.glazing) / 2.0);
    StandUp(*glazing, cx, m.wall, cz);
    ColourFrameAndGlazing(opening, *frame, *glazing);
}

void OpeningSolidsArched(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame, SolidRecord** glazing)
{
    OpeningMeasures m;
    if (!Measure(opening, cut, frame, glazing, &m)) return;
    const double f = m.border;
    // An arch whose rise passes half its width by less than the profile's points are told
    // apart by (a width typed a rounding off the grid) has no straight part: the profile kept
    // either its bottom or the straight part's top, and the cut then stopped that far above
    // the sill, leaving the wall a membrane across a door's threshold.
    const double straight = m.height - m.width / 2.0;
    const double rise = straight > 0.0 && straight <= ARCH_STRAIGHT_NONE * m.width ? m.width / 2.0 : m.height;
    *cut = SolidCreateArchOpening(m.width, rise, m.wall, 32);
    StandUp(*cut, 0.0, m.wall, 0.0);
    *frame = SolidArchedFrame(m.width, m.height, m.frame, f, 32);
    StandUp(*frame, 0.0, m.wall, 0.0);
    *glazing = SolidCreateArchOpening(m.width - 2.0 * f, m.height - 2.0 * f, m.glazing, 32);
    Move(*glazing, f, f, (m.frame - m.glazing) / 2.0);
    StandUp(*glazing, 0.0, m.wall, 0.0);
    ColourFrameAndGlazing(opening, *frame, *glazing);
}

const OpeningSolidBuilder OpeningSolidBuilders[3] = {OpeningSolidsRectangular, OpeningSolidsElliptic,
                                                     OpeningSolidsArched};
