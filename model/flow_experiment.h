#pragma once
// The facade flow experiment as the facade view runs it: the faces of the document's solids
// that lie in the current elevation's plane drawn black on white, then the flow solved on a
// grid of the view's size. Its four files go into a folder the caller names: "test1.png"
// (the drawn faces), "test2.png" (the pressure picture), "UVP.plt" and "Central_U.plt".
#include <cstdint>

#include "geometry/flow_solver.h"

// The faces in the current elevation's plane, seen through the facade view transform,
// filled black on a white w x h picture (3 bytes a pixel, rows from the top); malloc'ed
// for the caller, null for a size below 1.
uint8_t* FlowRasteriseFacade(int32_t w, int32_t h);
// The whole run for a facade view of w x h pixels, writing its files into `folder`.
// Returns 1 when both pictures were saved, 0 otherwise.
int32_t FlowExperimentRun(int32_t w, int32_t h, const char* folder, int32_t maxIterations = FLOW_MAX_ITERATIONS);

// What a run that the user watches ended in.
struct FlowRunOutcome {
    int32_t saved;        // both pictures written
    int32_t interrupted;  // Escape ended it before convergence
};
// The run as the facade view starts it. The status line says that Escape stops it; every
// poll of the key state and every change of the progress gauge lets `keepPainting` (may be
// null) repaint the windows, so the gauge and the views stay drawn through a long run.
// Afterwards the status line names the folder and files written (or that the user
// interrupted the run, with the same), the gauge is empty, and an interrupted run asks the
// facade to be drawn again.
FlowRunOutcome FlowExperimentRunShown(int32_t w, int32_t h, const char* folder, void (*keepPainting)(),
                                      int32_t maxIterations = FLOW_MAX_ITERATIONS);
