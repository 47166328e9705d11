/*
 * Steps a 32-bit state that wraps around and returns its bits 16 to 30; from state 1 the first
 * number is 16838.
 */
#include "base/random.h"

static uint32_t s_state = 1;

int32_t RandomNext()
{
    s_state = s_state * 1103515245u + 12345u;
    return static_cast<int32_t>((s_state / 65536u) % 32768u);
}

void RandomSeed(uint32_t seed) { s_state = seed; }

int32_t RandomStreamNext(RandomStream* stream)
{
    stream->state = stream->state * 1103515245u + 12345u;
    return static_cast<int32_t>((stream->state / 65536u) % 32768u);
}
