#include "views/plan_geometry.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>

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
#include "model/opening.h"
#include "model/post.h"
#include "model/curve.h"
#include "model/slab.h"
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
    void Append(const std::vector<PlanVertex>& vertices)
    {
        out_->vertices.insert(out_->vertices.end(), vertices.begin(), vertices.end());
        out_->steps.back().count += static_cast<uint32_t>(vertices.size());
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

void Solids(const DocumentState* d, const PlanDrawSettings& s, Builder& b)
{
    if (!d->solids || d->solids->count == 0) return;
    b.Open(PLAN_TRIANGLES, 1.0f, 0, 1.0f, 1, 1);
    for (SolidRecord* solid : ListItems<SolidRecord>(d->solids)) {
        // Solids the element builder made (origin 4 alone) are drawn by their elements.
        if (!(solid->originFlags & (SOLID_ORIGIN_PROCEDURE | SOLID_ORIGIN_3DS | SOLID_ORIGIN_PART_SCRIPT))) continue;
        const ElementHeader* owner = solid->ownerId > 0 ? ElementFromId(solid->ownerId) : nullptr;
        PlanColour c = PLAN_BLACK;
        if (owner && owner->kind == KIND_PART && static_cast<const ElementTaskFloor*>(owner)->floor != d->currentFloor)
            c = PLAN_GREY;
        else if (solid->selected)
            c = s.selection;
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
        std::vector<Vec4> triangles = PlanTessellate(PlanFillContours(contours));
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

void Beams(const FloorRecord* floor, const Colouring& col, Builder& b)
{
    std::vector<std::pair<PlanLine, PlanColour>> axes;
    b.Open(PLAN_LINES);
    for (BeamRecord* beam : ListItems<BeamRecord>(floor->beams)) {
        if (!Visible(beam)) continue;
        PlanColour c = col.Line(floor, beam, beam->task, PLAN_BLACK);
        PlanMemberFigure f = PlanBeamFigure(beam);
        b.Line(f.side1.a, f.side1.b, c);
        b.Lines(f.lines, c);
        axes.push_back({PlanLine{beam->start, beam->end}, c});
    }
    if (axes.empty()) return;
    b.Open(PLAN_LINES, 1.0f, 0xAAAA);
    for (const auto& axis : axes) b.Line(axis.first.a, axis.first.b, axis.second);
}

// The walls of a floor, then their openings: each opening paints over the wall lines
// under it whichever wall they belong to, so the picture does not hang on list order.
void Walls(const FloorRecord* floor, const Colouring& col, Builder& b)
{
    std::vector<std::pair<PlanLine, PlanColour>> selectedSides;
    PlanGeometry openingLines;
    Builder lines(&openingLines);
    lines.Open(PLAN_LINES);
    std::vector<std::array<Vec4, 4>> whiteOuts;
    size_t openings = 0;
    for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) openings += wall->openings ? wall->openings->count : 0;
    whiteOuts.reserve(2 * openings);
    openingLines.vertices.reserve(56 * openings);
    b.Open(PLAN_LINES);
    for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
        if (!Visible(wall)) continue;
        PlanColour c = col.Line(floor, wall, wall->task, PLAN_BLACK);
        PlanMemberFigure f = PlanWallFigure(wall);
        if (wall->selected) selectedSides.push_back({f.side1, c});
        else b.Line(f.side1.a, f.side1.b, c);
        b.Lines(f.lines, c);
        for (OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings)) {
            if (!Visible(opening)) continue;
            PlanOpeningInput in{wall->start, wall->end, wall->corners[3], opening->startOffset, opening->endOffset,
                                Thickness(opening->frame), Thickness(opening->glazing), opening->apron,
                                opening->angle, opening->hinge};
            PlanOpeningFigure figure;
            if (!PlanOpeningBuild(in, &figure)) continue;
            PlanColour oc = col.Line(floor, opening, opening->task, PLAN_BLACK);
            whiteOuts.insert(whiteOuts.end(), figure.whiteOut.begin(), figure.whiteOut.end());
            lines.Lines(figure.lines, oc);
            for (const std::vector<Vec4>& arc : figure.arcs) {
                for (size_t i = 1; i < arc.size(); ++i) lines.Line(arc[i - 1], arc[i], oc);
            }
        }
    }
    if (!selectedSides.empty()) {
        b.Open(PLAN_LINES, 2.0f);
        for (const auto& side : selectedSides) b.Line(side.first.a, side.first.b, side.second);
    }
    if (!whiteOuts.empty()) {
        b.Open(PLAN_TRIANGLES);
        const PlanColour& white = col.s.background;
        for (const auto& q : whiteOuts) {
            for (int32_t k : {0, 1, 2, 0, 2, 3}) b.Vertex(q[k], white);
        }
    }
    if (!openingLines.vertices.empty()) {
        b.Open(PLAN_LINES);
        b.Append(openingLines.vertices);
    }
}

void Posts(const FloorRecord* floor, const Colouring& col, Builder& b)
{
    b.Open(PLAN_LINES);
    for (PostRecord* post : ListItems<PostRecord>(floor->posts)) {
        if (!Visible(post)) continue;
        PlanColour c = col.Line(floor, post, post->task, PLAN_BLACK);
        b.Loop(PlanPostOutline(post->position, post->length, Thickness(post->composite), post->angle), c);
    }
}

void Dimensions(const FloorRecord* floor, const Colouring& col, Builder& b)
{
    b.Open(PLAN_LINES);
    for (DimensionRecord* dim : ListItems<DimensionRecord>(floor->dimensions)) {
        if (!Visible(dim)) continue;
        PlanColour c = col.Line(floor, dim, nullptr, PLAN_BLACK);
        b.Line(dim->start, dim->lineStart, c);
        b.Line(dim->lineStart, dim->lineEnd, c);
        b.Line(dim->lineEnd, dim->end, c);
    }
}

}  // namespace

void PlanGeometryBuild(const DocumentState* d, const PlanDrawSettings& settings, PlanGeometry* out)
{
    out->vertices.clear();
    out->steps.clear();
    if (!d) return;
    // Room for every vertex at once: growing tens of megabytes step by step costs more
    // than the walk that counts them.
    size_t estimate = 0;
    for (FloorRecord* floor : ListItems<FloorRecord>(d->floors)) {
        for (WallRecord* wall : ListItems<WallRecord>(floor->walls))
            estimate += 16 + 64 * (wall->openings ? wall->openings->count : 0);
        for (const List* l : {floor->beams, floor->posts, floor->dimensions}) estimate += 12 * (l ? l->count : 0);
        if (floor == d->currentFloor) break;
    }
    out->vertices.reserve(estimate);
    Builder b(out);
    Colouring col{d, settings};
    Solids(d, settings, b);
    int32_t index = 0;
    for (FloorRecord* floor : ListItems<FloorRecord>(d->floors)) {
        b.Marker(PLAN_STEP_RASTERS, index);
        for (SlabRecord* slab : ListItems<SlabRecord>(floor->slabs)) Slab(slab, col, b);
        b.Marker(PLAN_STEP_SYMBOLS, index);
        for (CurveRecord* curve : ListItems<CurveRecord>(floor->curves)) Curve(curve, col, b);
        Beams(floor, col, b);
        Walls(floor, col, b);
        Posts(floor, col, b);
        Dimensions(floor, col, b);
        // The floors above the current one are not drawn.
        if (floor == d->currentFloor) break;
        ++index;
    }
    // Steps that received nothing cost a call each for nothing.
    std::vector<PlanStep> kept;
    for (const PlanStep& step : out->steps)
        if (step.kind != PLAN_STEP_ARRAYS || step.count > 0) kept.push_back(step);
    out->steps.swap(kept);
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
