#pragma once
// The facade flow experiment's solver: incompressible two-dimensional flow around a fixed
// square obstacle, by artificial compressibility on a staggered grid of one cell per pixel.
#include <cstdint>

// Grid step, time step, viscosity, pressure relaxation and the divergence at which the
// field counts as converged.
constexpr double FLOW_GRID_STEP = 1.0 / 127;
constexpr double FLOW_TIME_STEP = 0.001;
constexpr double FLOW_VISCOSITY = 0.01;
constexpr double FLOW_RELAXATION = 0.0045;
constexpr double FLOW_THRESHOLD = 1e-8;
// Iterations a run takes at most when it does not converge sooner.
constexpr int32_t FLOW_MAX_ITERATIONS = 100000;

struct FlowSolver {
    // Solves the flow on a w x h grid (rows y, columns x) for at most maxIterations steps
    // (fewer when converged or Escape is held), showing progress as it goes, and writes the
    // Tecplot point files "UVP.plt" and "Central_U.plt" into `folder` (no files without a
    // folder). Returns the pressure picture, w x h pixels of 3 bytes from red (lowest) to
    // blue (highest), malloc'ed for the caller; null for a size below 1.
    static uint8_t* Solve(int32_t w, int32_t h, const char* folder, int32_t maxIterations = FLOW_MAX_ITERATIONS);
};
