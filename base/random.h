#pragma once
// The one pseudo-random generator of the system: a classic 15-bit linear congruential
// generator (0..32767), so that "random / 32767" means the same everywhere and runs
// can be replayed from a seed in tests.
#include <cstdint>

constexpr int32_t RANDOM_MAX = 32767;

int32_t RandomNext();
void RandomSeed(uint32_t seed);

// A generator of its own: the same algorithm with a state apart from the one above. The
// texts every copy of a shared document applies draw from one of these, seeded alike on
// every copy, so that what they draw never depends on what the user of a copy drew.
struct RandomStream {
    uint32_t state = 1;
};
int32_t RandomStreamNext(RandomStream* stream);
