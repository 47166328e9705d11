#pragma once
// The work units what runs in its scope charges the stop seam, which it never stops: a count
// that the load of the machine does not blur.
#include <cstdint>

#include "base/work.h"

class CountedWork {
public:
    CountedWork() : outer_(g_workShouldStop)
    {
        units_ = 0;
        g_workShouldStop = Count;
    }
    ~CountedWork() { g_workShouldStop = outer_; }
    CountedWork(const CountedWork&) = delete;
    CountedWork& operator=(const CountedWork&) = delete;
    static uint64_t Units() { return units_; }

private:
    static bool Count(uint64_t units)
    {
        units_ += units;
        return false;
    }
    inline static uint64_t units_ = 0;
    bool (*outer_)(uint64_t);
};
