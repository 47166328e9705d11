/*
 * Computes the numbers behind the optimisation chart: slots from population and generations, a
 * palette index from an evaluation, and the list of placed texts. Texts go into one
 * ChartTextLayout in order of importance, so the order of the calls decides which text gets the
 * room.
 */
#include "widgets/optimisation_tables.h"

#include <algorithm>
#include <cmath>

OptimisationSlots OptimisationSlotsOf(int32_t population, int32_t generations)
{
    OptimisationSlots s{};
    // Zero or negative input gives no slots, and the loop below then never divides by the
    // population.
    s.count = population > 0 && generations > 0 ? population * generations : 0;
    for (int32_t i = 1; i < s.count; i++) {
        // Population 10 with 3 generations gives 30 slots: numbers 1, 2 and 3 at slots 5, 15 and
        // 25, lines at 10 and 20.
        if (i % population == population / 2) s.labels.emplace_back(i, i / population + 1);
        else if (i % population == 0) s.lines.push_back(i);
    }
    return s;
}

uint32_t OptimisationDotColour(double evaluation)
{
    static const uint32_t kRamp[12] = {14, 34, 44, 54, 64, 84, 124, 134, 144, 154, 164, 174};
    const double entry = std::trunc(evaluation / 12.0);
    // Written as a negation so that NaN also takes the first colour, along with negative values.
    if (!(entry >= 0.0)) return kRamp[0];
    // Each entry covers 12 per cent: 100 / 12 truncates to 8, which is colour 144. The bound is
    // applied before the cast, so huge values cannot overflow it.
    return kRamp[entry > 11.0 ? 11 : static_cast<int32_t>(entry)];
}

std::vector<ChartText> OptimisationChartTexts(const OptimisationTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height;
    ChartTextLayout layout({0, 0, w, h}, measure);
    // Placed whole or not at all: the first of the candidates that fits.
    auto place = [&layout](const std::vector<ChartText>& candidates) { layout.PlaceFirst(candidates); };
    ChartText title = layout.Make(in.title, 0, 10);
    title.x = w / 2 - title.extent.w / 2;
    place({title});
    if (!in.generationCaption.empty()) {
        ChartText t = layout.Make(in.generationCaption, 0, 0);
        // The right end aims at w - 30 plus the shift but stays within the chart: w = 400, a text
        // 80 wide and shift 25 give x = 315.
        t.x = std::max(0, std::min(w - 30 - t.extent.w + in.captionShift, w - t.extent.w));
        t.y = std::max(h - 30 + t.extent.h / 2, 0);
        ChartText low = t;
        low.y = h - t.extent.h;
        place({t, low});
    }
    // The numbers before the captions: a caption then finds the room they leave.
    for (const OptimisationTextInput::Tick& tick : in.generations) {
        const TextExtent e = measure(tick.text);
        place({layout.Make(tick.text, tick.at - e.w / 2, h - 30)});
    }
    int32_t labelRight = w - 30;
    for (const OptimisationTextInput::Tick& tick : in.evaluations) {
        const TextExtent e = measure(tick.text);
        const ChartText t = layout.Make(tick.text, w - 25, tick.at - e.h / 2);
        // Only numbers really placed push the edge outward, so the second candidate for the
        // evaluation caption starts beyond what is drawn.
        if (layout.PlaceFirst({t})) labelRight = std::max(labelRight, w - 25 + e.w);
    }
    // Down the right side beyond the numbers, else just inside the frame; down the left
    // side in the margin, else just inside the frame.
    ChartText evaluation = layout.Make(in.evaluationCaption, 0, 30, -90.0);
    const int32_t eh = evaluation.extent.h;
    std::vector<ChartText> right;
    for (int32_t x : {w, labelRight + 2 + eh, w - 32}) {
        evaluation.x = x;
        right.push_back(evaluation);
    }
    place(right);
    ChartText element = layout.Make(in.elementCaption, 0, 30, -90.0);
    std::vector<ChartText> left;
    for (int32_t x : {15, element.extent.h, 32 + element.extent.h}) {
        element.x = x;
        left.push_back(element);
    }
    place(left);
    return layout.Texts();
}
