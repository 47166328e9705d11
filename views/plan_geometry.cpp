#include "views/plan_geometry.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/curve.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/wall.h"
#include "views/plan_glyphs.h"

namespace {

uint8_t Byte(double v)
{
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0));
}

// Appends vertices under a draw state, joining consecutive steps of one state so that a
// floor of walls is one draw call rather than one per wall.
class Builder {
public:
    explicit Builder(PlanGeometry* out) : out_(out) {}

    void Open(PlanPrimitive primitive, float lineWidth = 1.0f, uint16_t stipple = 0, float pointSize = 1.0f,
              int32_t edgesOnly = 0, int32_t depthTest = 0)
    {
        PlanStep step{PLAN_STEP_ARRAYS, primitive, lineWidth < 1.0f ? 1.0f : lineWidth, stipple, pointSize,
                      edgesOnly, depthTest, static_cast<uint32_t>(out_->vertices.size()), 0, -1};
        // Strips and loops are one primitive each: a stipple runs on along them.
        bool joinable = primitive == PLAN_LINES || primitive == PLAN_TRIANGLES || primitive == PLAN_POINTS;
        if (joinable && !out_->steps.empty()) {
            const PlanStep& last = out_->steps.back();
            if (last.kind == PLAN_STEP_ARRAYS && last.primitive == primitive && last.lineWidth == step.lineWidth &&
                last.stipple == stipple && last.pointSize == pointSize && last.edgesOnly == edgesOnly &&
                last.depthTest == depthTest)
                return;
        }
        out_->steps.push_back(step);
    }
    void Marker(PlanStepKind kind, int32_t floorIndex)
    {
        out_->steps.push_back(PlanStep{kind, PLAN_LINES, 1.0f, 0, 1.0f, 0, 0, 0, 0, floorIndex});
    }
    void Vertex(const Vec4& p, const PlanColour& c)
    {
        out_->vertices.push_back(PlanVertex{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                                            {Byte(c.r), Byte(c.g), Byte(c.b), 255}});
        ++out_->steps.back().count;
    }
    void Append(std::vector<PlanVertex>::const_iterator first, std::vector<PlanVertex>::const_iterator last)
    {
        out_->vertices.insert(out_->vertices.end(), first, last);
        out_->steps.back().count += static_cast<uint32_t>(last - first);
    }
    void Line(const Vec4& a, const Vec4& b, const PlanColour& c)
    {
        Vertex(a, c);
        Vertex(b, c);
    }
    void Lines(const std::vector<PlanLine>& lines, const PlanColour& c)
    {
        for (const PlanLine& l : lines) Line(l.a, l.b, c);
    }
    void Points(const std::vector<Vec4>& points, const PlanColour& c)
    {
        for (const Vec4& p : points) Vertex(p, c);
    }
    // A closed outline as separate segments (joinable with its neighbours).
    void Loop(const std::vector<Vec4>& points, const PlanColour& c)
    {
        for (size_t i = 0; i < points.size(); ++i) Line(points[i], points[(i + 1) % points.size()], c);
    }

private:
    PlanGeometry* out_;
};

bool Visible(const ElementHeader* e) { return !e->group || e->group->visible == 1; }

struct Colouring {
    const DocumentState* d;
    const PlanDrawSettings& s;

    PlanColour Line(const FloorRecord* floor, const ElementHeader* e, const TaskRecord* task,
                    const PlanColour& own) const
    {
        return PlanLineColour(floor == d->currentFloor, e->selected, s.selection, s.sequence, task != nullptr,
                              task ? task->completion : 0.0, own);
    }
};

double Thickness(const CompositeRecord* c) { return c ? CompositeThickness(c) : 0.0; }

// What an element's piece of the arrays was built from, folded into one word: a piece is
// built again exactly when this changes. Colours enter as computed, so the selection, the
// Sequence switch, the current floor and the palette all count.
class Fingerprint {
public:
    void Word(uint64_t w)
    {
        h_ = (h_ ^ w) * 0xff51afd7ed558ccdull;
        h_ ^= h_ >> 32;
    }
    void Int(int64_t v) { Word(static_cast<uint64_t>(v)); }
    void Real(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Word(bits);
    }
    void Point(const Vec4& p)
    {
        Real(p.x);
        Real(p.y);
        Real(p.z);
    }
    void Colour(const PlanColour& c)
    {
        Real(c.r);
        Real(c.g);
        Real(c.b);
    }
    void Path(const PathRecord* path)
    {
        Int(path ? path->points->count : -1);
        if (!path) return;
        for (const PointNode* p : ListItems<PointNode>(path->points)) Point(p->position);
    }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0x9e3779b97f4a7c15ull;
};

void Put(std::vector<PlanVertex>& to, const Vec4& p, const PlanColour& c)
{
    to.push_back(PlanVertex{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                            {Byte(c.r), Byte(c.g), Byte(c.b), 255}});
}

void PutLine(std::vector<PlanVertex>& to, const Vec4& a, const Vec4& b, const PlanColour& c)
{
    Put(to, a, c);
    Put(to, b, c);
}

// One element's share of its floor's arrays. Slabs, curves and the solids keep draw steps
// of their own; walls, beams, posts and dimensions add to the floor's shared batches, one
// part per batch (walls: side 1 and their other lines, a selected side 1, the openings'
// white-outs, the openings' lines; beams: their lines and their axis).
struct Piece {
    const void* element = nullptr;
    uint64_t key = 0;
    PlanGeometry steps;
    std::vector<PlanVertex> parts[4];
};

template <typename Member>
void MemberKey(const Member* m, const PlanColour& c, Fingerprint& f)
{
    f.Colour(c);
    f.Point(m->start);
    f.Point(m->end);
    for (const Vec4& corner : m->corners) f.Point(corner);
    f.Int(m->startJunction == nullptr || m->startCap > 0);
    f.Int(m->endJunction == nullptr || m->endCap > 0);
    f.Real(Thickness(m->composite));
    // The step at a straight joint reads the member that continues at the end.
    const JunctionRecord* joint = m->endJunction;
    const Member* next = nullptr;
    if (joint && joint->walls && joint->walls->count == 2) {
        for (Member* other : ListItems<Member>(joint->walls)) {
            if (other != m) next = other->startJunction == joint ? other : nullptr;
        }
    }
    f.Int(next != nullptr);
    if (next) {
        f.Point(next->start);
        f.Point(next->end);
        f.Point(next->corners[0]);
        f.Point(next->corners[3]);
        f.Real(Thickness(next->composite));
    }
}

uint64_t WallKey(const WallRecord* wall, const Colouring& col)
{
    Fingerprint f;
    f.Int(Visible(wall));
    if (!Visible(wall)) return f.Value();
    f.Int(wall->selected);
    MemberKey(wall, col.Line(wall->floor, wall, wall->task, PLAN_BLACK), f);
    // Layer lines divide by each layer's thickness, not only their sum.
    if (wall->composite) {
        for (const LayerRecord* layer : ListItems<LayerRecord>(wall->composite->layers)) f.Real(layer->thickness);
    }
    f.Colour(col.s.background);
    for (const OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings)) {
        f.Int(Visible(opening));
        if (!Visible(opening)) continue;
        f.Colour(col.Line(wall->floor, opening, opening->task, PLAN_BLACK));
        f.Real(opening->startOffset);
        f.Real(opening->endOffset);
        f.Real(Thickness(opening->frame));
        f.Real(Thickness(opening->glazing));
        f.Real(opening->apron);
        f.Real(opening->angle);
        f.Int(opening->hinge);
    }
    return f.Value();
}

void WallPiece(const FloorRecord* floor, const WallRecord* wall, const Colouring& col, Piece& p)
{
    if (!Visible(wall)) return;
    PlanColour c = col.Line(floor, wall, wall->task, PLAN_BLACK);
    PlanMemberFigure f = PlanWallFigure(wall);
    // One allocation a part: a floor of walls makes tens of thousands of these.
    p.parts[0].reserve(2 * f.lines.size() + 2);
    if (wall->selected) PutLine(p.parts[1], f.side1.a, f.side1.b, c);
    else PutLine(p.parts[0], f.side1.a, f.side1.b, c);
    for (const PlanLine& l : f.lines) PutLine(p.parts[0], l.a, l.b, c);
    for (OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings)) {
        if (!Visible(opening)) continue;
        PlanOpeningInput in{wall->start, wall->end, wall->corners[3], opening->startOffset, opening->endOffset,
                            Thickness(opening->frame), Thickness(opening->glazing), opening->apron,
                            opening->angle, opening->hinge};
        PlanOpeningFigure figure;
        if (!PlanOpeningBuild(in, &figure)) continue;
        PlanColour oc = col.Line(floor, opening, opening->task, PLAN_BLACK);
        // The openings' parts grow by doubling: reserving each opening's share in turn would
        // copy the part at every opening.
        for (const auto& q : figure.whiteOut) {
            for (int32_t k : {0, 1, 2, 0, 2, 3}) Put(p.parts[2], q[k], col.s.background);
        }
        for (const PlanLine& l : figure.lines) PutLine(p.parts[3], l.a, l.b, oc);
        for (const std::vector<Vec4>& arc : figure.arcs) {
            for (size_t i = 1; i < arc.size(); ++i) PutLine(p.parts[3], arc[i - 1], arc[i], oc);
        }
    }
}

uint64_t BeamKey(const BeamRecord* beam, const Colouring& col)
{
    Fingerprint f;
    f.Int(Visible(beam));
    if (!Visible(beam)) return f.Value();
    MemberKey(beam, col.Line(beam->floor, beam, beam->task, PLAN_BLACK), f);
    return f.Value();
}

void BeamPiece(const FloorRecord* floor, const BeamRecord* beam, const Colouring& col, Piece& p)
{
    if (!Visible(beam)) return;
    PlanColour c = col.Line(floor, beam, beam->task, PLAN_BLACK);
    PlanMemberFigure f = PlanBeamFigure(beam);
    PutLine(p.parts[0], f.side1.a, f.side1.b, c);
    for (const PlanLine& l : f.lines) PutLine(p.parts[0], l.a, l.b, c);
    PutLine(p.parts[1], beam->start, beam->end, c);
}

uint64_t PostKey(const PostRecord* post, const Colouring& col)
{
    Fingerprint f;
    f.Int(Visible(post));
    if (!Visible(post)) return f.Value();
    f.Colour(col.Line(post->floor, post, post->task, PLAN_BLACK));
    f.Point(post->position);
    f.Real(post->length);
    f.Real(Thickness(post->composite));
    f.Real(post->angle);
    return f.Value();
}

void PostPiece(const FloorRecord* floor, const PostRecord* post, const Colouring& col, Piece& p)
{
    if (!Visible(post)) return;
    PlanColour c = col.Line(floor, post, post->task, PLAN_BLACK);
    std::vector<Vec4> outline = PlanPostOutline(post->position, post->length, Thickness(post->composite), post->angle);
    for (size_t i = 0; i < outline.size(); ++i) PutLine(p.parts[0], outline[i], outline[(i + 1) % outline.size()], c);
}

uint64_t DimensionKey(const DimensionRecord* dim, const Colouring& col)
{
    Fingerprint f;
    f.Int(Visible(dim));
    if (!Visible(dim)) return f.Value();
    f.Colour(col.Line(dim->floor, dim, nullptr, PLAN_BLACK));
    for (const Vec4& p : {dim->start, dim->lineStart, dim->lineEnd, dim->end}) f.Point(p);
    return f.Value();
}

void DimensionPiece(const FloorRecord* floor, const DimensionRecord* dim, const Colouring& col, Piece& p)
{
    if (!Visible(dim)) return;
    PlanColour c = col.Line(floor, dim, nullptr, PLAN_BLACK);
    PutLine(p.parts[0], dim->start, dim->lineStart, c);
    PutLine(p.parts[0], dim->lineStart, dim->lineEnd, c);
    PutLine(p.parts[0], dim->lineEnd, dim->end, c);
}

uint64_t SlabKey(const SlabRecord* slab, const Colouring& col)
{
    Fingerprint f;
    f.Int(Visible(slab));
    if (!Visible(slab)) return f.Value();
    f.Colour(col.Line(slab->floor, slab, slab->task, PlanPaletteColour(static_cast<uint32_t>(slab->colour))));
    f.Int(slab->flood);
    if (slab->flood != 0) {
        f.Colour(PlanPaletteColour(static_cast<uint32_t>(slab->flood)));
        // Filled once its build no longer waits, or while it waits with caps kept: a slab
        // given up has them no more.
        f.Int(SlabCapsWait(slab) ? 1 + (SlabCapsKeptBytes(slab) != 0) : 0);
        f.Real(slab->inclination);
        f.Real(SlabCapsHeight(slab));
    }
    f.Int(slab->smooth);
    f.Real(slab->width);
    f.Int(PlanStipplePattern(slab->stipple));
    f.Int(slab->contours && slab->contours->contours ? slab->contours->contours->count : -1);
    if (slab->contours) {
        for (const PathRecord* contour : ListItems<PathRecord>(slab->contours->contours)) f.Path(contour);
    }
    return f.Value();
}

uint64_t CurveKey(const CurveRecord* curve, const Colouring& col)
{
    Fingerprint f;
    f.Int(Visible(curve));
    if (!Visible(curve)) return f.Value();
    f.Colour(col.Line(curve->floor, curve, curve->task, PlanPaletteColour(static_cast<uint32_t>(curve->colour))));
    f.Int(curve->smooth);
    f.Int(curve->width);
    f.Int(PlanStipplePattern(curve->stipple));
    f.Path(curve->path);
    return f.Value();
}

PlanColour SolidColour(const DocumentState* d, const PlanDrawSettings& s, const SolidRecord* solid)
{
    const ElementHeader* owner = solid->ownerId > 0 ? ElementFromId(solid->ownerId) : nullptr;
    if (owner && owner->kind == KIND_PART && static_cast<const ElementTaskFloor*>(owner)->floor != d->currentFloor)
        return PLAN_GREY;
    if (solid->selected) return s.selection;
    return PLAN_BLACK;
}

bool SolidDrawn(const SolidRecord* solid)
{
    // Solids the element builder made (origin 4 alone) are drawn by their elements.
    return (solid->originFlags & (SOLID_ORIGIN_PROCEDURE | SOLID_ORIGIN_3DS | SOLID_ORIGIN_PART_SCRIPT)) != 0;
}

uint64_t SolidsKey(const DocumentState* d, const PlanDrawSettings& s)
{
    Fingerprint f;
    f.Int(d->solids ? d->solids->count : -1);
    if (!d->solids) return f.Value();
    for (const SolidRecord* solid : ListItems<SolidRecord>(d->solids)) {
        if (!SolidDrawn(solid)) continue;
        f.Colour(SolidColour(d, s, solid));
        f.Int(solid->faces ? solid->faces->count : -1);
        for (const FaceRecord* face : ListItems<FaceRecord>(solid->faces)) {
            if (!face->a || !face->b || !face->c) {
                f.Int(-2);
                continue;
            }
            for (const PointNode* p : {face->a, face->b, face->c}) {
                f.Real(p->position.x);
                f.Real(p->position.y);
            }
        }
    }
    return f.Value();
}

void Solids(const DocumentState* d, const PlanDrawSettings& s, Builder& b)
{
    if (!d->solids || d->solids->count == 0) return;
    b.Open(PLAN_TRIANGLES, 1.0f, 0, 1.0f, 1, 1);
    for (SolidRecord* solid : ListItems<SolidRecord>(d->solids)) {
        if (!SolidDrawn(solid)) continue;
        const PlanColour c = SolidColour(d, s, solid);
        for (FaceRecord* face : ListItems<FaceRecord>(solid->faces)) {
            if (!face->a || !face->b || !face->c) continue;
            for (const PointNode* p : {face->a, face->b, face->c})
                b.Vertex(Vec4Make(p->position.x, p->position.y, 0.0), c);
        }
    }
}

void Slab(const SlabRecord* slab, const Colouring& col, Builder& b)
{
    if (!Visible(slab)) return;
    std::vector<std::vector<Vec4>> contours = PlanSlabContours(slab->contours, slab->smooth);
    if (slab->flood != 0) {
        // The caps of the slab's solid: the fill covers what the 3D slab does, the outline less
        // the union of the holes, however they lie. Cut once, by the maquette's build within
        // the account of whoever changed the slab, or here for a slab nobody built yet; a slab
        // whose build waits for an outside source's share shows its outline alone until then.
        std::shared_ptr<const SlabCapsMade> made = SlabCapsRead(slab);
        std::vector<Vec4> triangles;
        if (made)
            for (const SlabTriangle& t : made->caps.triangles)
                for (uint32_t i : {t.a, t.b, t.c}) triangles.push_back(made->caps.points[i]);
        if (!triangles.empty()) {
            b.Open(PLAN_TRIANGLES);
            b.Points(triangles, PlanPaletteColour(static_cast<uint32_t>(slab->flood)));
        }
    }
    PlanColour c = col.Line(slab->floor, slab, slab->task, PlanPaletteColour(static_cast<uint32_t>(slab->colour)));
    for (const std::vector<Vec4>& contour : contours) {
        if (contour.empty()) continue;
        b.Open(PLAN_LINE_LOOP, static_cast<float>(slab->width), PlanStipplePattern(slab->stipple));
        b.Points(contour, c);
    }
}

void Curve(const CurveRecord* curve, const Colouring& col, Builder& b)
{
    if (!Visible(curve)) return;
    std::vector<Vec4> points = PlanCurvePoints(curve->path, curve->smooth);
    if (points.empty()) return;
    PlanColour c = col.Line(curve->floor, curve, curve->task, PlanPaletteColour(static_cast<uint32_t>(curve->colour)));
    b.Open(PLAN_LINE_STRIP, static_cast<float>(curve->width), PlanStipplePattern(curve->stipple));
    b.Points(points, c);
    // Dots fill the joints of wide curves.
    int32_t dot = PlanCurveDotSize(curve->width);
    b.Open(PLAN_POINTS, 1.0f, 0, dot > 0 ? static_cast<float>(dot) : 1.0f);
    b.Points(points, c);
}

// Whether a piece built again draws with the same steps and as many vertices in each part
// as the one it replaces: then only its vertices change in the arrays.
bool SameShape(const Piece& a, const Piece& b)
{
    for (int32_t k = 0; k < 4; ++k)
        if (a.parts[k].size() != b.parts[k].size()) return false;
    if (a.steps.vertices.size() != b.steps.vertices.size() || a.steps.steps.size() != b.steps.steps.size())
        return false;
    for (size_t i = 0; i < a.steps.steps.size(); ++i) {
        const PlanStep &s = a.steps.steps[i], &t = b.steps.steps[i];
        if (s.kind != t.kind || s.primitive != t.primitive || s.lineWidth != t.lineWidth || s.stipple != t.stipple ||
            s.pointSize != t.pointSize || s.edgesOnly != t.edgesOnly || s.depthTest != t.depthTest ||
            s.first != t.first || s.count != t.count)
            return false;
    }
    return true;
}

// Where the last assembly put each part of a piece in the arrays (index 4: its own steps).
struct Placed {
    Piece piece;
    uint32_t at[5] = {0, 0, 0, 0, 0};
};

// Writes a rebuilt piece of the same shape over the old one's vertices in the arrays.
void Patch(Placed& placed, Piece&& fresh, PlanGeometry& arrays)
{
    for (int32_t k = 0; k < 4; ++k)
        std::copy(fresh.parts[k].begin(), fresh.parts[k].end(), arrays.vertices.begin() + placed.at[k]);
    std::copy(fresh.steps.vertices.begin(), fresh.steps.vertices.end(), arrays.vertices.begin() + placed.at[4]);
    placed.piece = std::move(fresh);
}

// Brings a list's pieces up to date: a piece whose element and fingerprint are unchanged
// is kept, any other is built again. While the list holds the same elements in the same
// places, a rebuilt piece of the same shape is written over its old vertices in the
// arrays (when `patch` is set); anything else sets `reassemble`. Elements that moved in
// the list are matched by address.
template <typename Record, typename KeyOf, typename Build>
size_t UpdatePieces(const List* list, std::vector<Placed>& pieces, KeyOf keyOf, Build build, PlanGeometry* patch,
                    bool& reassemble)
{
    size_t built = 0;
    const size_t count = list ? list->count : 0;
    if (count == pieces.size()) {
        size_t i = 0;
        bool samePlaces = true;
        for (Record* record : ListItems<Record>(list)) {
            Placed& placed = pieces[i++];
            if (placed.piece.element != record) {
                samePlaces = false;
                break;
            }
            const uint64_t key = keyOf(record);
            if (placed.piece.key == key) continue;
            Piece fresh;
            fresh.element = record;
            fresh.key = key;
            build(record, fresh);
            ++built;
            if (patch && SameShape(placed.piece, fresh)) {
                Patch(placed, std::move(fresh), *patch);
            } else {
                placed.piece = std::move(fresh);
                reassemble = true;
            }
        }
        if (samePlaces) return built;
    }
    reassemble = true;
    std::vector<Placed> next;
    next.reserve(count);
    std::unordered_map<const void*, size_t> byAddress;
    bool indexed = false;
    size_t i = 0;
    for (Record* record : ListItems<Record>(list)) {
        const uint64_t key = keyOf(record);
        Placed* old = nullptr;
        if (i < pieces.size() && pieces[i].piece.element == record) {
            old = &pieces[i];
        } else {
            if (!indexed) {
                for (size_t k = 0; k < pieces.size(); ++k) byAddress.emplace(pieces[k].piece.element, k);
                indexed = true;
            }
            auto it = byAddress.find(record);
            if (it != byAddress.end()) old = &pieces[it->second];
        }
        ++i;
        if (old && old->piece.element == record && old->piece.key == key) {
            next.push_back(std::move(*old));
            old->piece.element = nullptr;  // moved out: an element listed twice is built twice
            continue;
        }
        next.emplace_back();
        next.back().piece.element = record;
        next.back().piece.key = key;
        build(record, next.back().piece);
        ++built;
    }
    pieces.swap(next);
    return built;
}

void Replay(Placed& placed, Builder& b, const PlanGeometry& out)
{
    const PlanGeometry& g = placed.piece.steps;
    placed.at[4] = static_cast<uint32_t>(out.vertices.size());
    for (const PlanStep& s : g.steps) {
        b.Open(s.primitive, s.lineWidth, s.stipple, s.pointSize, s.edgesOnly, s.depthTest);
        b.Append(g.vertices.begin() + s.first, g.vertices.begin() + s.first + s.count);
    }
}

// One part of every piece as one batch, opened only when some piece has something for it
// (unless `always`).
void Batch(std::vector<Placed>& pieces, int32_t part, bool always, Builder& b, const PlanGeometry& out,
           PlanPrimitive primitive, float lineWidth = 1.0f, uint16_t stipple = 0)
{
    bool opened = false;
    if (always) {
        b.Open(primitive, lineWidth, stipple);
        opened = true;
    }
    for (Placed& p : pieces) {
        const std::vector<PlanVertex>& v = p.piece.parts[part];
        p.at[part] = static_cast<uint32_t>(out.vertices.size());
        if (v.empty()) continue;
        if (!opened) {
            b.Open(primitive, lineWidth, stipple);
            opened = true;
        }
        b.Append(v.begin(), v.end());
    }
}

size_t VertexCount(const std::vector<Placed>& pieces)
{
    size_t n = 0;
    for (const Placed& p : pieces) {
        n += p.piece.steps.vertices.size();
        for (const std::vector<PlanVertex>& part : p.piece.parts) n += part.size();
    }
    return n;
}

struct FloorPieces {
    std::vector<Placed> slabs, curves, beams, walls, posts, dimensions;
};

}  // namespace

struct PlanGeometryCache::Impl {
    PlanDrawSettings settings{};
    bool settingsKnown = false;
    bool solidsKnown = false;
    std::vector<Placed> solids;  // one piece: the solids list as a whole
    std::unordered_map<const FloorRecord*, FloorPieces> floors;
    // The arrays as last assembled, and the floors they hold, lowest first.
    PlanGeometry arrays;
    bool assembled = false;
    std::vector<const FloorRecord*> drawn;
};

PlanGeometryCache::PlanGeometryCache() : impl_(new Impl) {}
PlanGeometryCache::~PlanGeometryCache() = default;

void PlanGeometryCache::Clear() { impl_.reset(new Impl); }

const PlanGeometry& PlanGeometryCache::Arrays() const { return impl_->arrays; }

size_t PlanGeometryUpdate(const DocumentState* d, const PlanDrawSettings& settings, PlanGeometryCache* cache)
{
    if (!d) {
        cache->Clear();
        return 0;
    }
    const PlanDrawSettings& s = settings;
    {
        const PlanGeometryCache::Impl& c = *cache->impl_;
        if (c.settingsKnown && (c.settings.sequence != s.sequence ||
                                std::memcmp(&c.settings.selection, &s.selection, sizeof s.selection) ||
                                std::memcmp(&c.settings.background, &s.background, sizeof s.background)))
            cache->Clear();
    }
    PlanGeometryCache::Impl& k = *cache->impl_;
    k.settings = s;
    k.settingsKnown = true;
    Colouring col{d, settings};
    bool reassemble = !k.assembled;
    PlanGeometry* patch = k.assembled ? &k.arrays : nullptr;
    size_t built = 0;

    const uint64_t solidsKey = SolidsKey(d, settings);
    if (!k.solidsKnown || k.solids.empty() || k.solids[0].piece.key != solidsKey) {
        Piece fresh;
        fresh.key = solidsKey;
        Builder sb(&fresh.steps);
        Solids(d, settings, sb);
        if (patch && !k.solids.empty() && SameShape(k.solids[0].piece, fresh)) {
            Patch(k.solids[0], std::move(fresh), *patch);
        } else {
            k.solids.assign(1, Placed{});
            k.solids[0].piece = std::move(fresh);
            reassemble = true;
        }
        k.solidsKnown = true;
        ++built;
    }

    // Floors no longer in the document leave the cache; those above the current floor keep
    // their pieces for when they come into view.
    if (k.floors.size() > (d->floors ? d->floors->count : 0)) {
        std::unordered_map<const FloorRecord*, FloorPieces> kept;
        for (FloorRecord* floor : ListItems<FloorRecord>(d->floors)) {
            auto it = k.floors.find(floor);
            if (it != k.floors.end()) kept.emplace(floor, std::move(it->second));
        }
        k.floors.swap(kept);
    }

    std::vector<const FloorRecord*> drawn;
    for (FloorRecord* floor : ListItems<FloorRecord>(d->floors)) {
        drawn.push_back(floor);
        FloorPieces& f = k.floors[floor];
        built += UpdatePieces<SlabRecord>(
            floor->slabs, f.slabs, [&](const SlabRecord* e) { return SlabKey(e, col); },
            [&](const SlabRecord* e, Piece& p) {
                Builder pb(&p.steps);
                Slab(e, col, pb);
            },
            patch, reassemble);
        built += UpdatePieces<CurveRecord>(
            floor->curves, f.curves, [&](const CurveRecord* e) { return CurveKey(e, col); },
            [&](const CurveRecord* e, Piece& p) {
                Builder pb(&p.steps);
                Curve(e, col, pb);
            },
            patch, reassemble);
        built += UpdatePieces<BeamRecord>(
            floor->beams, f.beams, [&](const BeamRecord* e) { return BeamKey(e, col); },
            [&](const BeamRecord* e, Piece& p) { BeamPiece(floor, e, col, p); }, patch, reassemble);
        built += UpdatePieces<WallRecord>(
            floor->walls, f.walls, [&](const WallRecord* e) { return WallKey(e, col); },
            [&](const WallRecord* e, Piece& p) { WallPiece(floor, e, col, p); }, patch, reassemble);
        built += UpdatePieces<PostRecord>(
            floor->posts, f.posts, [&](const PostRecord* e) { return PostKey(e, col); },
            [&](const PostRecord* e, Piece& p) { PostPiece(floor, e, col, p); }, patch, reassemble);
        built += UpdatePieces<DimensionRecord>(
            floor->dimensions, f.dimensions, [&](const DimensionRecord* e) { return DimensionKey(e, col); },
            [&](const DimensionRecord* e, Piece& p) { DimensionPiece(floor, e, col, p); }, patch, reassemble);
        // The floors above the current one are not drawn.
        if (floor == d->currentFloor) break;
    }
    if (drawn != k.drawn) reassemble = true;
    if (!reassemble) return built;

    // The pieces joined in painting order: the same draws as building every element anew.
    PlanGeometry& out = k.arrays;
    out.vertices.clear();
    out.steps.clear();
    size_t total = VertexCount(k.solids);
    for (const FloorRecord* floor : drawn) {
        const FloorPieces& f = k.floors[floor];
        for (const std::vector<Placed>* l : {&f.slabs, &f.curves, &f.beams, &f.walls, &f.posts, &f.dimensions})
            total += VertexCount(*l);
    }
    out.vertices.reserve(total);
    Builder b(&out);
    for (Placed& p : k.solids) Replay(p, b, out);
    int32_t index = 0;
    for (const FloorRecord* floor : drawn) {
        FloorPieces& f = k.floors[floor];
        b.Marker(PLAN_STEP_RASTERS, index);
        for (Placed& p : f.slabs) Replay(p, b, out);
        b.Marker(PLAN_STEP_SYMBOLS, index);
        for (Placed& p : f.curves) Replay(p, b, out);
        Batch(f.beams, 0, true, b, out, PLAN_LINES);
        Batch(f.beams, 1, false, b, out, PLAN_LINES, 1.0f, 0xAAAA);
        Batch(f.walls, 0, true, b, out, PLAN_LINES);
        Batch(f.walls, 1, false, b, out, PLAN_LINES, 2.0f);
        Batch(f.walls, 2, false, b, out, PLAN_TRIANGLES);
        Batch(f.walls, 3, false, b, out, PLAN_LINES);
        Batch(f.posts, 0, true, b, out, PLAN_LINES);
        Batch(f.dimensions, 0, true, b, out, PLAN_LINES);
        ++index;
    }
    // Steps that received nothing cost a call each for nothing.
    std::vector<PlanStep> kept;
    for (const PlanStep& step : out.steps)
        if (step.kind != PLAN_STEP_ARRAYS || step.count > 0) kept.push_back(step);
    out.steps.swap(kept);
    k.drawn.swap(drawn);
    k.assembled = true;
    return built;
}

void PlanGeometryBuild(const DocumentState* d, const PlanDrawSettings& settings, PlanGeometry* out)
{
    PlanGeometryCache fresh;
    PlanGeometryUpdate(d, settings, &fresh);
    *out = std::move(fresh.impl_->arrays);
}

namespace {

// A glyph's fill in pixel offsets, tessellated once per style.
const std::vector<Vec4>& GlyphFill(int32_t style)
{
    static std::vector<Vec4> fills[PLAN_GLYPH_COUNT];
    static bool done[PLAN_GLYPH_COUNT] = {};
    if (!done[style]) {
        fills[style] = PlanTessellate({PlanGlyphPolygon(style, 0.0, 0.0, 1.0, 1.0)});
        done[style] = true;
    }
    return fills[style];
}

}  // namespace

namespace {

void Symbol(const SymbolRecord* symbol, const FloorRecord* current, const PlanDrawSettings& settings, double unitsX,
            double unitsY, Builder& b)
{
    if (!Visible(symbol) || !PlanGlyphOf(symbol->style)) return;
    PlanColour fill, outline = PLAN_BLACK;
    if (symbol->floor != current) fill = outline = PLAN_GREY;
    else if (symbol->selected) fill = outline = settings.selection;
    else fill = PlanPaletteColour(static_cast<uint32_t>(symbol->flood));
    const double x = symbol->position.x, y = symbol->position.y;
    // Flood colour 0: the fill's triangles are only outlined, in the fill colour.
    b.Open(PLAN_TRIANGLES, 1.0f, 0, 1.0f, symbol->flood == 0 ? 1 : 0);
    for (const Vec4& p : GlyphFill(symbol->style)) b.Vertex(Vec4Make(x + p.x * unitsX, y + p.y * unitsY, 0.0), fill);
    b.Open(PLAN_LINES);
    b.Loop(PlanGlyphPolygon(symbol->style, x, y, unitsX, unitsY), outline);
    b.Lines(PlanGlyphStrokes(symbol->style, x, y, unitsX, unitsY), outline);
}

}  // namespace

void PlanSymbolsBuild(const FloorRecord* floor, const FloorRecord* current, const PlanDrawSettings& settings,
                      double unitsX, double unitsY, PlanGeometry* out)
{
    out->vertices.clear();
    out->steps.clear();
    if (!floor) return;
    Builder b(out);
    for (SymbolRecord* symbol : ListItems<SymbolRecord>(floor->symbols)) Symbol(symbol, current, settings, unitsX, unitsY, b);
}

void PlanElementBuild(const DocumentState* d, const ElementHeader* element, const PlanDrawSettings& settings,
                      double unitsX, double unitsY, PlanGeometry* out)
{
    out->vertices.clear();
    out->steps.clear();
    if (!d || !element) return;
    Builder b(out);
    Colouring col{d, settings};
    switch (ElementKindOf(element)) {
    case KIND_SLAB: Slab(static_cast<const SlabRecord*>(element), col, b); break;
    case KIND_CURVE: Curve(static_cast<const CurveRecord*>(element), col, b); break;
    case KIND_SYMBOL:
        Symbol(static_cast<const SymbolRecord*>(element), d->currentFloor, settings, unitsX, unitsY, b);
        break;
    default: break;
    }
}

namespace {

struct Tessellation {
    std::vector<Vec4> triangles;
    std::deque<std::array<double, 3>> points;  // every vertex handed to the tessellator
    bool failed = false;
};

void TessVertex(void* vertex, void* data)
{
    const double* p = static_cast<const double*>(vertex);
    static_cast<Tessellation*>(data)->triangles.push_back(Vec4Make(p[0], p[1], p[2]));
}

// Where contours cross or touch, the tessellator asks for the meeting point.
void TessCombine(const GLdouble coords[3], void*[4], const GLfloat[4], void** out, void* data)
{
    Tessellation* t = static_cast<Tessellation*>(data);
    t->points.push_back({coords[0], coords[1], coords[2]});
    *out = t->points.back().data();
}

void TessError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }
// Given, the tessellator hands out separate triangles only (no fans or strips).
void TessEdgeFlag(GLboolean, void*) {}

}  // namespace

std::vector<Vec4> PlanTessellate(const std::vector<std::vector<Vec4>>& contours)
{
    Tessellation t;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return {};
    typedef void (*Callback)();
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(TessError));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(TessEdgeFlag));
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tess, &t);
    for (const std::vector<Vec4>& contour : contours) {
        gluTessBeginContour(tess);
        for (const Vec4& p : contour) {
            t.points.push_back({p.x, p.y, p.z});
            double* stored = t.points.back().data();
            gluTessVertex(tess, stored, stored);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.failed || t.triangles.size() % 3 != 0) return {};
    return t.triangles;
}
