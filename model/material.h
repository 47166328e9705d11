#pragma once
// Materials: the physical values of one substance and how it is drawn and rendered.
#include <cstdint>

#include "base/list.h"

// Structure parameters read by the layer weights and the beam analysis.
extern double g_gravity;       // N/kg
extern int32_t g_limitState;   // 0 service, 1 ultimate (weights times 1.35)
// Wind exposure index 0..10: chooses the outer surface resistance of composites.
extern int32_t g_windVelocity;

struct MaterialRecord {
    char name[256];
    double density;       // kg/m³
    double conductivity;  // W/(m·K)
    double specificHeat;  // J/(kg·K)
    double vapour;
    double modulus;       // N/m²
    double hatch;
    double texture;
    double textureScale;
    double fillColour;    // palette index
    double alpha, delta, xi;  // renderer shading coefficients
    double zeta;          // opacity
    List* layers;         // not owning
};

MaterialRecord* MaterialCreate();
void MaterialDestroy(MaterialRecord** material);
void MaterialInit(MaterialRecord* material);
double MaterialDiffusivity(const MaterialRecord* material);
double MaterialPhaseShift(const MaterialRecord* material, double thickness);
// d: 0 horizontal, 1 upward, 2 downward heat flow.
double MaterialResistance(const MaterialRecord* material, double thickness, int32_t d);
