#pragma once
// The numeric half of the optimisation chart: where its generation labels and lines
// stand, the colour of a dot and where its texts go. No toolkit here.
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/chart_text.h"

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

// The optimisation chart: its title, the generation caption and numbers under the frame,
// the evaluation numbers right of it and the two captions that run down its sides. A
// text that does not fit whole where it may stand is left out whole.
struct OptimisationTextInput {
    int32_t width = 0, height = 0;
    std::string title;
    std::string generationCaption;  // empty: none (unknown language)
    int32_t captionShift = 25;
    std::string evaluationCaption, elementCaption;
    struct Tick {
        int32_t at;  // x of a generation's number (its centre), y of an evaluation's (its middle)
        std::string text;
    };
    std::vector<Tick> generations, evaluations;
};
std::vector<ChartText> OptimisationChartTexts(const OptimisationTextInput& in, const TextMeasurer& measure);
