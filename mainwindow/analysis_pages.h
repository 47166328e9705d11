#pragma once
// The ids of the analysis host's pages that the commands bring up or look at.
#include <cstdint>

enum AnalysisPage : int32_t {
    PAGE_SCHEDULE = 1800,
    PAGE_SCRIPT = 2000,
    PAGE_GROUP = 2200,
    PAGE_REPORT = 3100,
    PAGE_PSYCHROMETRIC = 3200,
    PAGE_STRESS = 3400,
    PAGE_MASK = 3600,
    PAGE_OPTIMAL = 3700,
    PAGE_LAYOUT = 3800,
    PAGE_PHASE_SHIFT = 3900,
    PAGE_CRITERIA = 4100,
    PAGE_SOLVER = 4200,
};
