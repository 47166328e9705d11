#include "model/beam_analysis.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/linear_system.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/segment.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/material.h"
#include "model/post.h"
#include "model/slab.h"

double g_fcj = 22.0;
double g_fe = 500.0;
double g_theta = 1.0;
double g_gammaB = 1.5;
double g_gammaS = 1.15;
double g_cover = 0.05;
double g_barDiameter = 0.006;
double g_aggregateSize = 0.02;

const double g_beamBarDiameters[BEAM_BAR_DIAMETER_COUNT] = {0.004, 0.005, 0.006, 0.007, 0.008, 0.010, 0.012,
                                                            0.014, 0.016, 0.020, 0.025, 0.032, 0.040, 0.050};

namespace {

// Steel modulus (MPa) behind the yield strains 2.174 and 1.739 per mille of the rules.
constexpr double STEEL_MODULUS = 200000.0;

struct PointLoad {
    double p, a;
};

struct SlabLoad {
    double q, a, n, ra, rb;
};

// The loads of one span under the current limit state, gathered once so that a diagram
// of n samples does not walk the floor's posts and slabs (and the posts above them)
// n times over.
struct SpanLoads {
    double length = 0.0;
    double w = 0.0;   // own weight per metre
    double ei = 0.0;  // 0 when the beam has no stiffness
    std::vector<PointLoad> posts;
    std::vector<SlabLoad> slabs;
};

double Span(const BeamRecord* b) { return Vec4Distance(&b->start, &b->end); }

double Modulus(const BeamRecord* b) { return b->composite ? CompositeMeanModulus(b->composite) : 0.0; }

// Where a plan point falls on the beam's axis: 1 with its distance from the start when it
// lies on the segment within the axis tolerance.
int32_t OnAxis(const BeamRecord* b, const Vec4* point, double* along)
{
    SegmentRecord axis;
    axis.origin = Vec4Make(b->start.x, b->start.y, 0.0);
    axis.direction = Vec4Make(b->end.x - b->start.x, b->end.y - b->start.y, 0.0, 0.0);
    Vec4 p = Vec4Make(point->x, point->y, 0.0), foot;
    if (SegmentProjectPoint(&axis, &p, &foot, along) != SEGMENT_WITHIN) return 0;
    return Vec4Distance(&p, &foot) < BEAM_AXIS_TOLERANCE ? 1 : 0;
}

void AddSlab(SpanLoads* loads, const BeamRecord* b, const SlabRecord* slab)
{
    if (!SlabIsRectangular(slab)) return;
    const PathRecord* outer = static_cast<const PathRecord*>(slab->contours->contours->head->item);
    double found[2];
    int32_t count = 0;
    for (const PointNode* n : ListItems<const PointNode>(outer->points)) {
        double along;
        if (OnAxis(b, &n->position, &along)) found[count++] = along;
        if (count == 2) break;
    }
    if (count < 2) return;
    double a = std::fmin(found[0], found[1]), n = std::fabs(found[0] - found[1]);
    const Vec4& p0 = static_cast<const PointNode*>(ListItemAt(outer->points, 0))->position;
    const Vec4& p2 = static_cast<const PointNode*>(ListItemAt(outer->points, 2))->position;
    // Two points spanning the diagonal are no edge on the axis.
    if (!(n > BEAM_AXIS_TOLERANCE) || !(n < Vec4Distance(&p0, &p2) - BEAM_AXIS_TOLERANCE)) return;
    SlabLoad s;
    s.q = SlabWeight(slab) / (2.0 * n);  // half the slab rests on this beam
    s.a = a;
    s.n = n;
    double h = loads->length - a - n;
    s.ra = s.q * n * (h + n / 2.0) / loads->length;
    s.rb = s.q * n * (a + n / 2.0) / loads->length;
    loads->slabs.push_back(s);
}

void GatherLoads(SpanLoads* loads, const BeamRecord* b)
{
    loads->length = Span(b);
    if (loads->length == 0.0) return;
    loads->w = BeamWeight(b) / loads->length;
    loads->ei = Modulus(b) * BeamInertia(b);
    if (!b->floor) return;
    for (const PostRecord* post : ListItems<const PostRecord>(b->floor->posts)) {
        double a;
        if (OnAxis(b, &post->position, &a)) loads->posts.push_back(PointLoad{PostAxialLoad(post), a});
    }
    for (const SlabRecord* slab : ListItems<const SlabRecord>(b->floor->slabs))
        if (slab->contours && slab->contours->contours->count) AddSlab(loads, b, slab);
}

bool Outside(const SpanLoads& s, double x) { return s.length == 0.0 || x < 0.0 || x > s.length; }

double Shear(const SpanLoads& s, double x)
{
    if (Outside(s, x)) return 0.0;
    double l = s.length, v = s.w * (l / 2.0 - x);
    for (const PointLoad& p : s.posts) v += x <= p.a ? p.p * (l - p.a) / l : -p.p * p.a / l;
    for (const SlabLoad& q : s.slabs) {
        if (x <= q.a) v += q.ra;
        else if (x <= q.a + q.n) v += q.ra - q.q * (x - q.a);
        else v -= q.rb;
    }
    return v;
}

double Moment(const SpanLoads& s, double x)
{
    if (Outside(s, x)) return 0.0;
    double l = s.length, m = s.w * x * (l - x) / 2.0;
    for (const PointLoad& p : s.posts) m += x <= p.a ? p.p * (l - p.a) * x / l : p.p * p.a * (l - x) / l;
    for (const SlabLoad& q : s.slabs) {
        if (x <= q.a) m += q.ra * x;
        else if (x <= q.a + q.n) m += q.ra * x - q.q * (x - q.a) * (x - q.a) / 2.0;
        else m += q.rb * (l - x);
    }
    return m;
}

// Rotation of the slab load at its start, and the constant of its last stretch.
void SlabConstants(const SpanLoads& s, const SlabLoad& q, double* g, double* k)
{
    double l = s.length, ei = s.ei, h = l - q.a - q.n, an = q.a + q.n;
    *g = q.q * q.n * q.n * q.n * (20.0 * h + 5.0 * q.n) / (120.0 * ei * l) - q.rb * h * h * h / (3.0 * ei * l) -
         q.ra * an * an * (2.0 * h + l) / (6.0 * ei * l);
    *k = *g + q.ra * an * an / (2.0 * ei) + q.rb * h * h / (2.0 * ei) - q.q * q.n * q.n * q.n / (6.0 * ei);
}

double Rotation(const SpanLoads& s, double x)
{
    if (Outside(s, x) || s.ei == 0.0) return 0.0;
    double l = s.length, ei = s.ei;
    double r = s.w * (6.0 * l * x * x - 4.0 * x * x * x - l * l * l) / (24.0 * ei);
    for (const PointLoad& p : s.posts) {
        double a = p.a, b = l - a;
        r += x <= a ? p.p * b * (3.0 * x * x + a * a - 2.0 * a * l) / (6.0 * ei * l)
                    : p.p * a * (6.0 * l * x - 3.0 * x * x - a * a - 2.0 * l * l) / (6.0 * ei * l);
    }
    for (const SlabLoad& q : s.slabs) {
        double g, k, u = x - q.a;
        SlabConstants(s, q, &g, &k);
        if (x <= q.a) r += q.ra * x * x / (2.0 * ei) + g;
        else if (x <= q.a + q.n) r += q.ra * x * x / (2.0 * ei) - q.q * u * u * u / (6.0 * ei) + g;
        else r += -q.rb * (l - x) * (l - x) / (2.0 * ei) + k;
    }
    return r;
}

double Deflection(const SpanLoads& s, double x)
{
    if (Outside(s, x) || s.ei == 0.0) return 0.0;
    double l = s.length, ei = s.ei;
    double y = s.w * x * (2.0 * l * x * x - x * x * x - l * l * l) / (24.0 * ei);
    for (const PointLoad& p : s.posts) {
        double a = p.a, b = l - a;
        y += x <= a ? p.p * b * x * (x * x + a * a - 2.0 * a * l) / (6.0 * ei * l)
                    : p.p * a * (l - x) * (x * x + a * a - 2.0 * l * x) / (6.0 * ei * l);
    }
    for (const SlabLoad& q : s.slabs) {
        double g, k, u = x - q.a, v = l - x;
        SlabConstants(s, q, &g, &k);
        if (x <= q.a) y += g * x + q.ra * x * x * x / (6.0 * ei);
        else if (x <= q.a + q.n) y += g * x + q.ra * x * x * x / (6.0 * ei) - q.q * u * u * u * u / (24.0 * ei);
        else y += q.rb * v * v * v / (6.0 * ei) - k * v;
    }
    return y;
}

double SimpleSpan(const BeamRecord* b, double x, double (*value)(const SpanLoads&, double))
{
    SpanLoads loads;
    GatherLoads(&loads, b);
    return value(loads, x);
}

bool Near(const Vec4* a, const Vec4* b) { return Vec4Distance(a, b) < BEAM_AXIS_TOLERANCE; }

// The neighbour of the run through junction j, other than the beam last added, whose far
// end lies in the direction d turned by angle (0 forwards, pi backwards); null when none.
BeamRecord* RunNeighbour(const JunctionRecord* j, const BeamRecord* last, const Vec4* d, double angle, Vec4** far)
{
    for (BeamRecord* m : ListItems<BeamRecord>(j->walls)) {
        if (m == last) continue;
        Vec4* p = Near(&m->start, &j->point) ? &m->end : &m->start;
        Vec4 v;
        Vec4Subtract(&v, p, &j->point);
        v.w = 0.0;
        if (std::fabs(Vec4AngleBetween(d, &v) - angle) < BEAM_AXIS_TOLERANCE) {
            *far = p;
            return m;
        }
    }
    return nullptr;
}

void WalkRun(BeamRecord* b0, List* beams, List* supports, const Vec4* d, bool forwards)
{
    BeamRecord* last = b0;
    JunctionRecord* j = forwards ? b0->endJunction : b0->startJunction;
    Vec4* far = nullptr;
    while (j) {
        BeamRecord* m = RunNeighbour(j, last, d, forwards ? 0.0 : PI, &far);
        // A beam met twice would be a run that closes on itself: stop there.
        if (!m || ListIndexOf(beams, m) >= 0) return;
        if (forwards) {
            ListAppend(beams, m);
            ListAppend(supports, far);
        } else {
            ListPrepend(beams, m);
            ListPrepend(supports, far);
        }
        j = far == &m->end ? m->endJunction : m->startJunction;
        last = m;
    }
}

// Rotation of beam b at the support point p, seen along the run.
double RotationAt(const BeamRecord* b, const Vec4* p, bool supportIsEnd)
{
    double l = Span(b);
    if (supportIsEnd) return Near(p, &b->end) ? BeamRotation(b, l) : -BeamRotation(b, 0.0);
    return Near(p, &b->start) ? BeamRotation(b, 0.0) : -BeamRotation(b, l);
}

void FreeDouble(void** slot) { FreeAndNull(slot); }

// Support moments at the start (c) and end (me) of beam b under the current limit state.
int32_t SupportMoments(BeamRecord* b, double* c, double* me)
{
    List* beams = ListCreate(ListComparePointer, nullptr);
    List* supports = ListCreate(ListComparePointer, nullptr);
    List* moments = ListCreate(ListComparePointer, FreeDouble);
    int32_t ok = beams && supports && moments ? BeamContinuousMoments(b, beams, supports, moments) : 0;
    if (ok) {
        uint32_t k = static_cast<uint32_t>(ListIndexOf(beams, b));
        double m0 = *static_cast<double*>(ListItemAt(moments, k));
        double m1 = *static_cast<double*>(ListItemAt(moments, k + 1));
        bool startFirst = Near(static_cast<const Vec4*>(ListItemAt(supports, k)), &b->start);
        *c = startFirst ? m0 : m1;
        *me = startFirst ? m1 : m0;
    }
    ListDestroy(&beams);
    ListDestroy(&supports);
    ListDestroy(&moments);
    return ok;
}

// n centimetre steps cover the span; a few micrometres of rounding do not add one.
int32_t SampleCount(double length)
{
    return static_cast<int32_t>(std::ceil(100.0 * length - 100.0 * BEAM_AXIS_TOLERANCE));
}

struct Pass {
    SpanLoads loads;
    double c = 0.0, me = 0.0;
};

// Corrected diagrams at x: the simple span minus the linear moment of the support moments.
void Sample(const Pass& p, double x, double* shear, double* moment, double* rotation, double* deflection)
{
    const SpanLoads& s = p.loads;
    double l = s.length;
    *shear = Shear(s, x) - (p.me - p.c) / l;
    *moment = Moment(s, x) - (p.me * x / l + p.c * (1.0 - x / l));
    // Without stiffness the curvature is undefined: the simple-span values (0) stand.
    double k = s.ei != 0.0 ? 6.0 * s.ei * l : 0.0;
    double r = k ? (p.c * (6.0 * l * x - 3.0 * x * x - 2.0 * l * l) + p.me * (3.0 * x * x - l * l)) / k : 0.0;
    double y = k ? (p.me * (x * x * x - l * l * x) + p.c * (3.0 * l * x * x - x * x * x - 2.0 * l * l * x)) / k : 0.0;
    *rotation = Rotation(s, x) - r;
    *deflection = Deflection(s, x) - y;
}

double* Allocate(int32_t count) { return static_cast<double*>(std::malloc(sizeof(double) * count)); }

}  // namespace

double BeamInertia(const BeamRecord* beam)
{
    double b = beam->composite ? CompositeThickness(beam->composite) : 0.0, h = beam->height;
    return b * h * h * h / 12.0;
}

double BeamWeight(const BeamRecord* beam)
{
    return beam->composite ? Span(beam) * beam->height * CompositeWeight(beam->composite) : 0.0;
}

double BeamShearForce(const BeamRecord* beam, double x) { return SimpleSpan(beam, x, Shear); }
double BeamBendingMoment(const BeamRecord* beam, double x) { return SimpleSpan(beam, x, Moment); }
double BeamRotation(const BeamRecord* beam, double x) { return SimpleSpan(beam, x, Rotation); }
double BeamDeflection(const BeamRecord* beam, double x) { return SimpleSpan(beam, x, Deflection); }

int32_t BeamContinuousMoments(BeamRecord* beam, List* beams, List* supports, List* moments)
{
    ListAppend(beams, beam);
    ListAppend(supports, &beam->start);
    ListAppend(supports, &beam->end);
    Vec4 d;
    Vec4Subtract(&d, &beam->end, &beam->start);
    d.w = 0.0;
    WalkRun(beam, beams, supports, &d, false);
    WalkRun(beam, beams, supports, &d, true);

    uint32_t s = supports->count;
    LinearSystem* system = LinearSystemCreate();
    if (!system || !LinearSystemInit(system, s)) {
        LinearSystemDestroy(&system);
        return 0;
    }
    for (uint32_t i = 1; i + 1 < s; i++) {
        const BeamRecord* bl = static_cast<const BeamRecord*>(ListItemAt(beams, i - 1));
        const BeamRecord* br = static_cast<const BeamRecord*>(ListItemAt(beams, i));
        const Vec4* p = static_cast<const Vec4*>(ListItemAt(supports, i));
        double ll = Span(bl), lr = Span(br);
        double kl = Modulus(bl) * BeamInertia(bl), kr = Modulus(br) * BeamInertia(br);
        if (kl * kr > 0.0) {
            system->a[i][i - 1] = ll / (6.0 * kl);
            system->a[i][i] = ll / (3.0 * kl) + lr / (3.0 * kr);
            system->a[i][i + 1] = lr / (6.0 * kr);
        }
        system->b[i] = RotationAt(bl, p, true) - RotationAt(br, p, false);
    }
    LinearSystemPivot(system);
    int32_t ok = LinearSystemSolve(system) == 0 ? 1 : 0;
    for (uint32_t i = 0; ok && i < s; i++) {
        double* m = static_cast<double*>(std::malloc(sizeof(double)));
        if (!m) ok = 0;
        else {
            *m = system->x[i];
            ListAppend(moments, m);
        }
    }
    if (!ok) ListClear(moments);
    LinearSystemDestroy(&system);
    return ok;
}

int32_t BeamAnalyse(BeamRecord* beam)
{
    double length = Span(beam);
    if (length < EPSILON) return 0;
    int32_t n = SampleCount(length);

    // The other limit state first, the current one last: its diagrams are the ones kept.
    int32_t s0 = g_limitState;
    Pass passes[2];
    int32_t states[2] = {s0 == 0 ? 1 : 0, s0};
    int32_t ok = 1;
    for (int32_t k = 0; ok && k < 2; k++) {
        g_limitState = states[k];
        GatherLoads(&passes[k].loads, beam);
        ok = SupportMoments(beam, &passes[k].c, &passes[k].me);
    }
    g_limitState = s0;
    if (!ok) return 0;

    double* diagrams[4] = {Allocate(n + 1), Allocate(n + 1), Allocate(n + 1), Allocate(n + 1)};
    if (!diagrams[0] || !diagrams[1] || !diagrams[2] || !diagrams[3]) {
        for (double* d : diagrams) std::free(d);
        return 0;
    }
    std::free(beam->shear);
    std::free(beam->moment);
    std::free(beam->rotation);
    std::free(beam->deflection);
    beam->shear = diagrams[0];
    beam->moment = diagrams[1];
    beam->rotation = diagrams[2];
    beam->deflection = diagrams[3];
    beam->sampleCount = n;

    for (int32_t k = 0; k < 2; k++) {
        double largest = -DBL_MAX;
        for (int32_t i = 0; i <= n; i++) {
            double x = std::fmin(0.01 * i, length), v, m, r, y;
            Sample(passes[k], x, &v, &m, &r, &y);
            if (k == 1) {
                beam->shear[i] = v;
                beam->moment[i] = m;
                beam->rotation[i] = r;
                beam->deflection[i] = y;
            }
            if (m > largest) largest = m;
        }
        (states[k] == 1 ? beam->momentUltimate : beam->momentService) = largest / 1000.0;
    }
    BeamDesignSection(beam, beam->momentUltimate);
    return 1;
}

void BeamDesignSection(BeamRecord* beam, double mu)
{
    double b = beam->composite ? CompositeThickness(beam->composite) : 0.0;
    double h = beam->height, c = g_cover, d = h - c;
    double fbu = BeamConcreteDesignStress();
    double fsu = BeamSteelDesignStress();
    bool fe500 = g_fe == 500.0;
    // A section without width, depth or strength carries nothing: it is marked, not sized.
    bool sound = b > 0.0 && d > 0.0 && fbu > 0.0 && fsu > 0.0 && g_fe > 0.0;

    double mur = sound ? mu * 0.001 / (b * d * d * fbu) : 0.0;
    double mul = fe500 ? 0.372 : 0.392;
    bool single = mur <= mul;
    double alpha = single ? 1.25 * (1.0 - std::sqrt(1.0 - 2.0 * mur)) : 0.0;
    double alphal = fe500 ? 0.617 : 0.668;
    double beta = single ? 1.0 - 0.4 * alpha : 0.0;
    double betal = 1.0 - 0.4 * alphal;
    double ml = mul * 1000.0 * b * d * d * fbu;
    double ratio = sound ? c / d : 0.0;
    double esc = 3.5 * (1.0 - ratio / alphal);
    double el = fe500 ? 2.174 : 1.739;
    // Below the yield strain the compressed steel is elastic.
    double ssc = esc >= el ? fsu : STEEL_MODULUS * esc / 1000.0;
    double lever = h - 2.0 * c;
    if (!single && !(ssc > 0.0 && lever > 0.0)) sound = false;
    double compressed = single || !sound ? 0.0 : (mu - ml) * 0.001 / (lever * ssc);
    double amin = sound ? 0.23 * b * d * BeamConcreteTensileStrength() / g_fe : 0.0;
    double area = 0.0;
    if (sound)
        area = single ? mu * 0.001 / (fsu * d * beta) : ml * 0.001 / (fsu * d * betal) + compressed * ssc / fsu;
    if (amin > area) area = amin;
    if (!std::isfinite(area)) sound = false;

    const double values[BEAM_DESIGN_VALUES] = {fbu, fsu,  mur, mul, alpha,      alphal, beta, betal,
                                               ml,  ratio, esc, el,  ssc, compressed, amin,   area};
    for (int32_t i = 0; i < BEAM_DESIGN_VALUES; i++) beam->design[i] = values[i];

    beam->reinforcement[0] = '\0';
    double width = b - 2.0 * c;
    for (int32_t i = 0; sound && i < BEAM_BAR_DIAMETER_COUNT; i++) {
        double phi = g_beamBarDiameters[i], a1 = PI * phi * phi / 4.0;
        if (phi < g_barDiameter || a1 > area) continue;
        // A bar count that could never fit in one layer is not worth counting.
        if (area / a1 > 1e6) continue;
        int32_t m = static_cast<int32_t>(area / a1) + 1;
        while (m > 1 && (m - 1) * a1 > area) m--;
        while (m * a1 <= area) m++;
        bool fits = m == 1 ? width - phi > 0.0 : (width - m * phi) / (m - 1) >= phi &&
                                                     (width - m * phi) / (m - 1) >= 1.5 * g_aggregateSize;
        if (fits) {
            std::snprintf(beam->reinforcement, sizeof beam->reinforcement, "%d T%d\n", m,
                          static_cast<int32_t>(std::lround(1000.0 * phi)));
            return;
        }
    }
    std::snprintf(beam->reinforcement, sizeof beam->reinforcement, "%d T%d*\n", 2,
                  static_cast<int32_t>(std::lround(1000.0 * g_barDiameter)));
}

// The page and the section design read this one value, so what the user sees is what sizes the bars.
double BeamConcreteDesignStress()
{
    double divisor = g_theta * g_gammaB;
    return divisor > 0.0 ? 0.85 * g_fcj / divisor : 0.0;
}

double BeamSteelDesignStress() { return g_gammaS > 0.0 ? g_fe / g_gammaS : 0.0; }

double BeamConcreteTensileStrength() { return 0.6 + 0.06 * g_fcj; }
