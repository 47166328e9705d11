#pragma once
// The numeric half of the beam diagrams: scale extents, the selected beam's continuous
// chain in drawing order, and the two mappings of the diagrams. No toolkit here.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/vector.h"

struct BeamRecord;

constexpr int BEAM_FORCE_TRANSFORM = 10;  // (cm, shear force, moment) to (x, y, y)
constexpr int BEAM_TURN_TRANSFORM = 11;   // (cm, rotation, plotted deflection) to (x, y, y)

// The rounded extent of a quantity and its tick unit: small quantities (rotation,
// deflection) scale up to a first digit, large ones (shear force, moment) down. A
// quantity that is 0 everywhere gets the extent 1 and the unit 1, so its scale is finite.
struct ScaleExtent {
    double extent, unit;
};
ScaleExtent SmallQuantityExtent(double minimum, double maximum);
ScaleExtent LargeQuantityExtent(double minimum, double maximum);
// The grid values strictly between -extent and extent, one per unit, counted by an
// integer index so that no sum drifts past the last line.
std::vector<double> ScaleGridValues(const ScaleExtent& s);
// " [1e-02]" for a unit of 0.01.
std::string ScaleUnitText(double unit);

// The chain's samples in drawing order, one per centimetre of each beam, with the
// signs turned for beams that point against the chain.
struct BeamChainPart {
    const BeamRecord* beam;
    bool selected;
    int32_t offset;  // centimetres from the chain's start
    std::vector<double> shear, moment, rotation, deflection;  // plotted values, n + 1 each
};
struct BeamChain {
    std::vector<BeamChainPart> parts;
    int32_t length = 0;  // the sum of the sample counts, centimetres
    ScaleExtent shear{1, 1}, moment{1, 1}, rotation{1, 1}, deflection{1, 1};
};
// The chain of the one selected beam, analysed; false when not exactly one beam is selected.
bool BeamChainOfSelection(BeamChain* chain);
// The same from a beam and its chain lists as BeamContinuousMoments fills them.
void BeamChainFrom(const BeamRecord* selected, const std::vector<BeamRecord*>& beams,
                   const std::vector<const Vec4*>& supports, BeamChain* chain);

// The two mappings for a context of w × h pixels; the length has at least 1 cm so that
// the horizontal scale stays finite.
struct BeamDiagramMapping {
    Matrix4 force, forceInverse, turn, turnInverse;
    double sx;
};
BeamDiagramMapping BeamDiagramMappingOf(const BeamChain& chain, int32_t width, int32_t height);

