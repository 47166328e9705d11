#include "widgets/optimisation_tables.h"

#include <cmath>

OptimisationSlots OptimisationSlotsOf(int32_t population, int32_t generations)
{
    OptimisationSlots s{};
    s.count = population > 0 && generations > 0 ? population * generations : 0;
    for (int32_t i = 1; i < s.count; i++) {
        if (i % population == population / 2) s.labels.emplace_back(i, i / population + 1);
        else if (i % population == 0) s.lines.push_back(i);
    }
    return s;
}

uint32_t OptimisationDotColour(double evaluation)
{
    static const uint32_t kRamp[12] = {14, 34, 44, 54, 64, 84, 124, 134, 144, 154, 164, 174};
    const double entry = std::trunc(evaluation / 12.0);
    if (!(entry >= 0.0)) return kRamp[0];
    return kRamp[entry > 11.0 ? 11 : static_cast<int32_t>(entry)];
}
