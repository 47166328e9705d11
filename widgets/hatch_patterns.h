#pragma once
// The fill patterns of composite layers, drawn by the composite page and shown as
// pictures in the inspector.
#include <cstdint>

// The 34 hatch patterns: 16 rows of 16 pixels, most significant bit leftmost, set = black.
constexpr int32_t HATCH_PATTERN_COUNT = 34;
extern const uint16_t g_hatchPatterns[HATCH_PATTERN_COUNT][16];
// The pattern for a stored hatch index (its integer part); out-of-range indexes are blank.
const uint16_t* HatchPattern(double index);
