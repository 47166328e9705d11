#pragma once
// The numeric half of the optimisation chart: where its generation labels and lines
// stand, and the colour of a dot. No toolkit here.
#include <cstdint>
#include <vector>

// For P chromosomes a generation and G generations: the slots (0 < slot < N) that carry a
// generation's number and those that carry a line between generations. N = G × P; when N
// is 0 there is no slot.
struct OptimisationSlots {
    int32_t count;
    std::vector<std::pair<int32_t, int32_t>> labels;  // slot, generation number from 1
    std::vector<int32_t> lines;
};
OptimisationSlots OptimisationSlotsOf(int32_t population, int32_t generations);

// The colour ramp's palette index for an evaluation in per cent; evaluations outside the
// ramp take its nearest end.
uint32_t OptimisationDotColour(double evaluation);
