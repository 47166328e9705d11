#pragma once
// The elevation's section under a stop seam that says stop once a given number of units has
// been charged, and what the section was charged: the tests of where a cut stops.
#include <cstdint>
#include <vector>

#include "bench/work_units.h"
#include "model/maquette.h"

struct SectionCharges {
    uint64_t charged = 0;    // all the units charged
    uint64_t largest = 0;    // the largest single charge
    uint64_t largestAt = 0;  // the units charged before it

    // Where to stop a section charged as this one was, to try it all along: just past its
    // largest charge, and at `n` points spread over its work.
    std::vector<uint64_t> Stops(int n) const
    {
        std::vector<uint64_t> stops = {largestAt + 1};
        for (int k = 0; k < n; k++) stops.push_back(1 + charged * k / n);
        return stops;
    }
};

// MaquetteClipAtElevation under a seam that says stop once `stopAt` units are charged.
inline SectionCharges SectionStoppedAt(uint64_t stopAt)
{
    StoppingWork work(stopAt);
    MaquetteClipAtElevation();
    return {StoppingWork::Units(), StoppingWork::Largest(), StoppingWork::LargestAt()};
}
