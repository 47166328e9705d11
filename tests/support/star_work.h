#pragma once
// The work a walk over a solid charges on the slabs of peers' stars of n and 2 n holes (see
// SceneStarSlab): whether it grows with the faces, as it should, rather than with the square
// of the faces that share the middle point.
#include <gtest/gtest.h>

#include <functional>

#include "bench/work_units.h"
#include "tests/support/scene_builders.h"

// Success when the work on 2 n holes is within 1.1 times twice the work on n, once the
// faces' own growth is allowed for, and the work is at least a unit a face.
inline ::testing::AssertionResult StarWorkGrowsWithTheFaces(int32_t holes, const std::function<void(SolidRecord*)>& walk)
{
    uint64_t units[2] = {};
    size_t faces[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        SolidRecord* star = SceneStarSlab(holes << pass);
        if (!star) return ::testing::AssertionFailure() << "no solid for " << (holes << pass) << " holes";
        if (SceneFacesAt(star, Vec4Make(20, 20, 0)) < static_cast<size_t>(holes << pass)) {
            SolidDestroy(&star);
            return ::testing::AssertionFailure() << "not a star: few faces at the middle";
        }
        faces[pass] = star->faces->count;
        {
            CountedWork counted;
            walk(star);
            units[pass] = CountedWork::Units();
        }
        SolidDestroy(&star);
    }
    const double ratio = static_cast<double>(units[1]) / static_cast<double>(units[0]),
                 bound = 2.2 * static_cast<double>(faces[1]) / (2.0 * static_cast<double>(faces[0]));
    ::testing::AssertionResult result =
        units[0] >= faces[0] && ratio < bound ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << units[0] << " units for " << faces[0] << " faces, " << units[1] << " for " << faces[1]
                  << ": " << ratio << " times, bound " << bound;
}
