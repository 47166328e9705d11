#pragma once
// Entry points of modules that are not part of the kernel yet. Each has a stand-in in
// pending.cpp with the smallest sensible body; the module that owns it replaces the
// stand-in (and removes it from here) when it arrives.
#include <cstdint>

struct BeamRecord;

// Beam analysis: diagrams, largest moments and section design of one beam.
void BeamAnalyse(BeamRecord* beam);
// Beam analysis: simple-span shear force at x metres from the start, newtons.
double BeamShearForce(const BeamRecord* beam, double x);
