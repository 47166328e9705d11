#pragma once
// The progress the status bar is told, for tests: recorded on the way to whatever shows it.
#include <cstdint>
#include <vector>

#include "base/services.h"

// Records each percentage told while it lives, and passes it on.
struct ProgressSeen {
    static inline void (*shown)(int32_t) = nullptr;
    static inline std::vector<int32_t> told;
    ProgressSeen()
    {
        told.clear();
        shown = g_services.ShowProgress;
        g_services.ShowProgress = [](int32_t percent) {
            told.push_back(percent);
            if (shown) shown(percent);
        };
    }
    ~ProgressSeen() { g_services.ShowProgress = shown; }
    ProgressSeen(const ProgressSeen&) = delete;
    ProgressSeen& operator=(const ProgressSeen&) = delete;
};
