// A value by a pair of point numbers, in one block made a batch at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "base/random.h"
#include "bench/work_units.h"
#include "geometry/pair_table.h"
#include "tests/geometry/planar_outlines.h"

namespace {

// Counts by pairs as a map keeps them, whether the room asked for was enough or far too little
// (the table grows), pairs of point 0 with itself and either way round included: every count
// found, none where no pair went, and a walk over the slots meets each pair once.
TEST(PairTable, CountsAsAMapDoesWhateverRoomWasAsked)
{
    const int rounds = RandomRounds(20, 4);
    RandomSeed(8300);
    for (const double room : {1.0, 0.25, 0.0})
        for (int r = 0; r < rounds; r++) {
            SCOPED_TRACE(testing::Message() << "room " << room << ", round " << r);
            const int count = 1 + static_cast<int>(RandomNext() % 3000);
            // Few points, so that pairs come back.
            const uint32_t points = 1 + RandomNext() % 60;
            PairTable<int> table;
            ASSERT_TRUE(table.Make(static_cast<std::size_t>(room * count), nullptr));
            std::map<uint64_t, int> want;
            for (int i = 0; i < count; i++) {
                const uint64_t key = static_cast<uint64_t>(RandomNext() % points) << 32 | (RandomNext() % points);
                const int add = 1 + static_cast<int>(RandomNext() % 3);
                table[key] += add;
                want[key] += add;
            }
            std::map<uint64_t, int> walked;
            for (std::size_t s = 0; s < table.Slots(); s++) {
                const auto* pair = table.At(s);
                if (pair) {
                    EXPECT_TRUE(walked.emplace(pair->first, pair->second).second);
                }
            }
            EXPECT_EQ(walked, want);
            for (uint32_t a = 0; a < points; a++)
                for (uint32_t b = 0; b < points; b++) {
                    const uint64_t key = static_cast<uint64_t>(a) << 32 | b;
                    const int* found = table.Find(key);
                    const auto it = want.find(key);
                    if (it == want.end()) {
                        EXPECT_EQ(found, nullptr);
                    } else {
                        ASSERT_NE(found, nullptr);
                        EXPECT_EQ(*found, it->second);
                    }
                }
        }
}

// Room for many pairs is cleared a batch at a time, charged: a stop told anywhere in it is
// heard within a batch, and no one charge is large.
TEST(PairTable, MakingRoomIsChargedAndStopsWhereTold)
{
    const std::size_t count = std::size_t{1} << 18;
    uint64_t charged = 0;
    {
        StoppingWork work(UINT64_MAX);
        WorkMeter meter;
        PairTable<int> table;
        ASSERT_TRUE(table.Make(count, &meter));
        meter.Flush();
        charged = StoppingWork::Units();
        EXPECT_GE(charged * 4, count);
        EXPECT_LE(StoppingWork::Largest(), 2 * kWorkMeterBatch);
    }
    for (int k = 1; k < 8; k++) {
        const uint64_t at = charged * k / 8;
        SCOPED_TRACE(at);
        StoppingWork work(at);
        WorkMeter meter;
        PairTable<int> table;
        EXPECT_FALSE(table.Make(count, &meter));
        EXPECT_LT(StoppingWork::Units(), at + 2 * kWorkMeterBatch);
    }
}

}  // namespace
