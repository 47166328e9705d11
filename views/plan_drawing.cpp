#include "views/plan_drawing.h"

#include <algorithm>
#include <cmath>

#include "geometry/path_smoothing.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/junction.h"
#include "model/palette.h"
#include "model/wall.h"

const uint16_t g_stipplePatterns[6] = {0x0000, 0x0101, 0xAAAA, 0x00FF, 0x0C0F, 0x1C47};

uint16_t PlanStipplePattern(int32_t index)
{
    if (index <= 0 || index >= 6) return 0;
    return g_stipplePatterns[index];
}

int32_t PlanValueRampEntry(double completion)
{
    // Bounded before the ramp sees it, so that no completion (NaN included) indexes past it.
    if (!(completion >= 0.0)) completion = 0.0;
    if (completion > 100.0) completion = 100.0;
    return PaletteValueRampIndex(completion);
}

PlanColour PlanPaletteColour(uint32_t index)
{
    uint8_t r = 0, g = 0, b = 0;
    PaletteGetRgb(index, &r, &g, &b);
    return PlanColour{r / 255.0, g / 255.0, b / 255.0};
}

PlanColour PlanLineColour(int32_t onCurrentFloor, int32_t selected, const PlanColour& selection,
                          int32_t sequenceOn, int32_t hasTask, double completion, const PlanColour& own)
{
    if (!onCurrentFloor) return PLAN_GREY;
    if (selected) return selection;
    if (sequenceOn && hasTask) return PlanPaletteColour(static_cast<uint32_t>(PlanValueRampEntry(completion)));
    return own;
}

namespace {

template <typename Member>
PlanAxis AxisOf(const Member* m)
{
    PlanAxis axis;
    axis.start = m->start;
    axis.end = m->end;
    for (int32_t i = 0; i < 4; ++i) axis.corners[i] = m->corners[i];
    axis.thickness = m->composite ? CompositeThickness(m->composite) : 0.0;
    return axis;
}

// The member that continues at this one's end: the end joint holds exactly two members
// and the other one starts there.
template <typename Member>
const Member* NextMember(const Member* m)
{
    const JunctionRecord* joint = m->endJunction;
    if (!joint || !joint->walls || joint->walls->count != 2) return nullptr;
    for (Member* other : ListItems<Member>(joint->walls)) {
        if (other != m) return other->startJunction == joint ? other : nullptr;
    }
    return nullptr;
}

std::vector<double> LayerThicknesses(const CompositeRecord* composite)
{
    std::vector<double> layers;
    if (!composite) return layers;
    for (LayerRecord* layer : ListItems<LayerRecord>(composite->layers)) layers.push_back(layer->thickness);
    return layers;
}

template <typename Member>
PlanMemberFigure FigureOf(const Member* m, const std::vector<double>& layers)
{
    PlanAxis axis = AxisOf(m);
    const Member* next = NextMember(m);
    PlanAxis nextAxis;
    if (next) nextAxis = AxisOf(next);
    return PlanMemberLines(axis, layers, m->startJunction == nullptr || m->startCap > 0,
                           m->endJunction == nullptr || m->endCap > 0, next ? &nextAxis : nullptr);
}

}  // namespace

PlanAxis PlanAxisOfWall(const WallRecord* wall) { return AxisOf(wall); }
PlanAxis PlanAxisOfBeam(const BeamRecord* beam) { return AxisOf(beam); }

std::vector<PlanLine> PlanJointStep(const PlanAxis& self, const PlanAxis& next)
{
    Vec4 back, forward, u, v;
    Vec4Subtract(&back, &self.start, &self.end);
    Vec4Subtract(&forward, &next.end, &next.start);
    Vec4Normalize(&u, &back);
    Vec4Normalize(&v, &forward);
    // pi - 1e-10: the two continue in one line.
    if (Vec4AngleBetween(&u, &v) > 3.141592653489793 && self.thickness != next.thickness) {
        return {PlanLine{self.corners[2], next.corners[3]}, PlanLine{self.corners[1], next.corners[0]}};
    }
    return {};
}

PlanMemberFigure PlanMemberLines(const PlanAxis& axis, const std::vector<double>& layers, int32_t startClosed,
                                 int32_t endClosed, const PlanAxis* next)
{
    PlanMemberFigure figure;
    const Vec4* c = axis.corners;
    figure.side1 = PlanLine{c[0], c[1]};
    figure.lines.push_back(PlanLine{c[2], c[3]});
    double total = 0.0;
    for (double t : layers) total += t;
    // A composite without thickness has no place to put its boundaries.
    if (total > 0.0) {
        double s = 0.0;
        for (size_t i = 0; i + 1 < layers.size(); ++i) {
            s += layers[i];
            PlanLine line;
            Vec4Lerp(&line.a, &c[0], &c[3], s / total);
            Vec4Lerp(&line.b, &c[1], &c[2], s / total);
            figure.lines.push_back(line);
        }
    }
    if (startClosed) figure.lines.push_back(PlanLine{c[0], c[3]});
    if (endClosed) figure.lines.push_back(PlanLine{c[1], c[2]});
    if (next) {
        for (const PlanLine& line : PlanJointStep(axis, *next)) figure.lines.push_back(line);
    }
    return figure;
}

PlanMemberFigure PlanWallFigure(const WallRecord* wall) { return FigureOf(wall, LayerThicknesses(wall->composite)); }

PlanMemberFigure PlanBeamFigure(const BeamRecord* beam) { return FigureOf(beam, {}); }

std::vector<Vec4> PlanPostOutline(const Vec4& position, double length, double width, double angleDegrees)
{
    double a = DegToRad(angleDegrees), ca = std::cos(a), sa = std::sin(a);
    const double local[4][2] = {{-length / 2, -width / 2}, {length / 2, -width / 2}, {length / 2, width / 2},
                                {-length / 2, width / 2}};
    std::vector<Vec4> corners;
    for (const auto& p : local) {
        corners.push_back(Vec4Make(position.x + p[0] * ca - p[1] * sa, position.y + p[0] * sa + p[1] * ca, 0.0));
    }
    return corners;
}

namespace {

std::vector<Vec4> PointsOf(const PathRecord* path)
{
    std::vector<Vec4> points;
    for (PointNode* p : ListItems<PointNode>(path->points)) points.push_back(p->position);
    return points;
}

}  // namespace

std::vector<Vec4> PlanCurvePoints(const PathRecord* path, int32_t smoothing)
{
    std::vector<Vec4> points;
    if (!path) return points;
    if (!PlanUsesSmoothing(smoothing)) return PointsOf(path);
    PathRecord* smooth = PathSmooth(path, smoothing);
    if (!smooth) return points;
    points = PointsOf(smooth);
    PathDestroy(&smooth);
    return points;
}

std::vector<std::vector<Vec4>> PlanSlabContours(const RegionRecord* region, int32_t smoothing)
{
    std::vector<std::vector<Vec4>> contours;
    if (!region) return contours;
    RegionRecord* smooth = PlanUsesSmoothing(smoothing) ? RegionSmooth(region, smoothing) : nullptr;
    const RegionRecord* drawn = smooth ? smooth : region;
    for (PathRecord* contour : ListItems<PathRecord>(drawn->contours)) contours.push_back(PointsOf(contour));
    if (smooth) RegionDestroy(&smooth);
    return contours;
}

