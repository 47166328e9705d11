#pragma once
// Beam analysis: simple-span diagrams in closed form, the support moments of a run of
// collinear beams (three-moment equations), the sampled diagrams and the design of the
// rectangular reinforced-concrete section (limit-state rules: fcj, fe, theta, gamma b,
// gamma s, mu l, alpha l, 3.5 per mille).
//
// Units: N, N·m, radians, metres (deflection upwards positive); stresses in MPa; the
// largest moments stored in the beam in kN·m and the steel areas in m².
#include <cstdint>

#include "base/list.h"

struct BeamRecord;

// Structure parameters besides g_gravity and g_limitState (material.h): edited in the
// inspector only, neither saved nor reset by a new document.
extern double g_fcj;            // MPa, concrete strength at 28 days
extern double g_fe;             // MPa, steel yield strength
extern double g_theta;          // load duration coefficient
extern double g_gammaB;         // concrete safety factor
extern double g_gammaS;         // steel safety factor
extern double g_cover;          // m
extern double g_barDiameter;    // m, the smallest bar to use
extern double g_aggregateSize;  // m

// The bar diameters (m) in the order the bar choice tries them.
constexpr int32_t BEAM_BAR_DIAMETER_COUNT = 14;
extern const double g_beamBarDiameters[BEAM_BAR_DIAMETER_COUNT];

// Posts, slab edges and neighbouring beams are found on a beam's axis within this
// distance (and collinear beams within this angle): coordinates come back from the
// project file in single precision, far coarser than the geometric epsilon.
constexpr double BEAM_AXIS_TOLERANCE = 1e-6;

double BeamInertia(const BeamRecord* beam);  // b·h³/12, m⁴
double BeamWeight(const BeamRecord* beam);   // own weight, N, under g_limitState

// Simple-span values at x metres from the start, from the own weight, the posts standing
// on the axis and half the weight of each rectangular slab with an edge on the axis;
// 0 outside [0, L], for a beam without length, and (rotation, deflection) without E·I.
double BeamShearForce(const BeamRecord* beam, double x);
double BeamBendingMoment(const BeamRecord* beam, double x);
double BeamRotation(const BeamRecord* beam, double x);
double BeamDeflection(const BeamRecord* beam, double x);

// The run of collinear beams joined end to end through beam: fills the caller's empty
// lists with the beams in order (not owned), their support points (pointers to the
// beams' start or end, not owned) and one support moment per support (owned doubles,
// positive hogging; 0 at both ends of the run). Returns 1, or 0 when the equations are
// singular: then the moments list stays empty.
int32_t BeamContinuousMoments(BeamRecord* beam, List* beams, List* supports, List* moments);

// Samples the four diagrams every centimetre (the last sample at the end of the span)
// under the state of g_limitState, finds the largest moment under both limit states and
// designs the section for the ultimate one. Returns 1; 0 when the beam is shorter than
// epsilon, its run's equations are singular or memory runs out: the beam then keeps its
// previous results. g_limitState is the same on return.
int32_t BeamAnalyse(BeamRecord* beam);

// The section design for the ultimate moment mu (kN·m): the sixteen design values and the
// reinforcement text ("%d T%d\n", or "2 T<minimum bar>*\n" when no single layer of bars of
// the table fits or the section cannot carry the moment).
void BeamDesignSection(BeamRecord* beam, double mu);

double BeamConcreteDesignStress();     // fbu = 0.85 fcj / (theta gamma b), MPa; 0 unless theta gamma b > 0
double BeamSteelDesignStress();       // fe / gamma s, MPa
double BeamConcreteTensileStrength();  // ftj = 0.6 + 0.06 fcj, MPa
