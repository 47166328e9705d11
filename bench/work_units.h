#pragma once
// The work units what runs in its scope charges the stop seam, which it never stops: a count
// that the load of the machine does not blur. StoppingWork counts them too, and says stop
// once a given count is reached: a stop put at the same point of the work on every run.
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

class StoppingWork {
public:
    explicit StoppingWork(uint64_t stopAt) : outer_(g_workShouldStop)
    {
        units_ = largest_ = largestAt_ = 0;
        stopAt_ = stopAt;
        g_workShouldStop = Count;
    }
    ~StoppingWork() { g_workShouldStop = outer_; }
    StoppingWork(const StoppingWork&) = delete;
    StoppingWork& operator=(const StoppingWork&) = delete;
    // All the units charged, the largest single charge, and the units charged before it.
    static uint64_t Units() { return units_; }
    static uint64_t Largest() { return largest_; }
    static uint64_t LargestAt() { return largestAt_; }

private:
    static bool Count(uint64_t units)
    {
        if (units > largest_) largest_ = units, largestAt_ = units_;
        return (units_ += units) >= stopAt_;
    }
    inline static uint64_t units_ = 0, largest_ = 0, largestAt_ = 0, stopAt_ = 0;
    bool (*outer_)(uint64_t);
};
