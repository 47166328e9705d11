#pragma once
// The one pseudo-random generator of the system: a classic 15-bit linear congruential
// generator (0..32767), so that "random / 32767" means the same everywhere and runs
// can be replayed from a seed in tests.
#include <cstdint>

constexpr int32_t RANDOM_MAX = 32767;

int32_t RandomNext();
void RandomSeed(uint32_t seed);
