#include "pages/physics/beam_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/list.h"
#include "model/beam.h"
#include "model/beam_analysis.h"
#include "pages/physics/sole_selection.h"
#include "model/selection.h"

namespace {

// One side of an extent: the rounded value and its p.
struct Rounded {
    double value, p;
};

Rounded RoundSmall(double v)
{
    double p = 1.0;
    if (v != 0.0)
        while (v < 1.0) {
            v *= 10.0;
            p *= 10.0;
        }
    return {std::ceil(v) / p, p};
}

Rounded RoundLarge(double v)
{
    double p = 1.0;
    while (v > 10.0) {
        v /= 10.0;
        p *= 10.0;
    }
    return {p * std::ceil(v), p};
}

}  // namespace

ScaleExtent SmallQuantityExtent(double minimum, double maximum)
{
    const Rounded a = RoundSmall(std::fabs(minimum)), b = RoundSmall(std::fabs(maximum));
    const Rounded& chosen = b.value > a.value ? b : a;
    if (chosen.value == 0.0) return {1.0, 1.0};
    return {chosen.value, 1.0 / chosen.p};
}

ScaleExtent LargeQuantityExtent(double minimum, double maximum)
{
    const Rounded a = RoundLarge(std::fabs(minimum)), b = RoundLarge(std::fabs(maximum));
    const Rounded& chosen = b.value > a.value ? b : a;
    if (chosen.value == 0.0) return {1.0, 1.0};
    return {chosen.value, chosen.p};
}

std::vector<double> ScaleGridValues(const ScaleExtent& s)
{
    std::vector<double> values;
    const long steps = std::lround(s.extent / s.unit);
    for (long k = -steps + 1; k < steps; k++) values.push_back(k * s.unit);
    return values;
}

std::string ScaleUnitText(double unit)
{
    char text[64];
    std::snprintf(text, sizeof text, " [%.0e]", unit);
    return text;
}

void BeamChainFrom(const BeamRecord* selected, const std::vector<BeamRecord*>& beams,
                   const std::vector<const Vec4*>& supports, BeamChain* chain)
{
    *chain = BeamChain{};
    double lo[4] = {0, 0, 0, 0}, hi[4] = {0, 0, 0, 0};
    bool first = true;
    for (size_t k = 0; k < beams.size(); k++) {
        const BeamRecord* b = beams[k];
        const int32_t n = b->sampleCount;
        BeamChainPart part{b, b == selected, chain->length, {}, {}, {}, {}};
        const bool reversed = k < supports.size() && supports[k] && Vec4Distance(supports[k], &b->start) >= 1e-10;
        for (int32_t j = 0; j <= n && b->shear; j++) {
            const int32_t s = reversed ? n - j : j;
            const double sign = reversed ? -1.0 : 1.0;
            part.shear.push_back(sign * b->shear[s]);
            part.moment.push_back(b->moment[s]);
            part.rotation.push_back(sign * b->rotation[s]);
            // Deflections are plotted downward.
            part.deflection.push_back(-b->deflection[s]);
            const double stored[4] = {b->shear[j], b->moment[j], b->rotation[j], b->deflection[j]};
            for (int q = 0; q < 4; q++) {
                lo[q] = first ? stored[q] : std::min(lo[q], stored[q]);
                hi[q] = first ? stored[q] : std::max(hi[q], stored[q]);
            }
            first = false;
        }
        chain->length += n;
        chain->parts.push_back(std::move(part));
    }
    chain->shear = LargeQuantityExtent(lo[0], hi[0]);
    chain->moment = LargeQuantityExtent(lo[1], hi[1]);
    chain->rotation = SmallQuantityExtent(lo[2], hi[2]);
    chain->deflection = SmallQuantityExtent(lo[3], hi[3]);
}

bool BeamChainOfSelection(BeamChain* chain)
{
    constexpr uint32_t BEAM_KIND = 2;
    BeamRecord* beam = static_cast<BeamRecord*>(SoleSelected(BEAM_KIND));
    if (!beam) return false;

    DocumentAnalyseBeams(BEAM_KIND);
    List* beams = ListCreate(ListComparePointer, nullptr);
    List* supports = ListCreate(ListComparePointer, nullptr);
    List* moments = ListCreate(ListComparePointer, [](void** slot) { FreeAndNull(slot); });
    if (beams && supports && moments) BeamContinuousMoments(beam, beams, supports, moments);
    std::vector<BeamRecord*> chainBeams;
    std::vector<const Vec4*> chainSupports;
    if (beams)
        for (BeamRecord* b : ListItems<BeamRecord>(beams)) chainBeams.push_back(b);
    if (supports)
        for (Vec4* s : ListItems<Vec4>(supports)) chainSupports.push_back(s);
    // A chain that could not be solved still shows the selected beam on its own.
    if (chainBeams.empty()) chainBeams.push_back(beam);
    BeamChainFrom(beam, chainBeams, chainSupports, chain);
    ListDestroy(&beams);
    ListDestroy(&supports);
    ListDestroy(&moments);
    return true;
}

namespace {

// x = 30 + sx·cm, first y = h - s1·a, second y = h + s2·b.
void DiagramMatrix(Matrix4* view, Matrix4* inverse, double sx, double s1, double s2, double h)
{
    Matrix4 translate, scale, mirror, partial;
    Mat4Translation(&translate, 30.0 / sx, -h / s1, h / s2);
    Mat4Scaling(&scale, sx, s1, s2);
    Mat4Scaling(&mirror, 1.0, -1.0, 1.0);
    Mat4Multiply(&partial, &translate, &scale);
    Mat4Multiply(view, &partial, &mirror);
    Mat4Invert(inverse, view);
}

}  // namespace

BeamDiagramMapping BeamDiagramMappingOf(const BeamChain& chain, int32_t width, int32_t height)
{
    BeamDiagramMapping m{};
    const double length = chain.length > 0 ? chain.length : 1.0;
    m.sx = (width - 60) / length;
    const double h = height / 2;
    const double span = height - 60;
    DiagramMatrix(&m.force, &m.forceInverse, m.sx, span / (2 * chain.shear.extent), span / (2 * chain.moment.extent), h);
    DiagramMatrix(&m.turn, &m.turnInverse, m.sx, span / (2 * chain.rotation.extent),
                  span / (2 * chain.deflection.extent), h);
    return m;
}
