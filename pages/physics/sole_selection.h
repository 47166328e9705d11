#pragma once
// The one selected element of a kind, which several physics pages draw for.
#include <cstdint>

// The element when exactly one element of the kind (one ElementKind bit) is selected,
// else null.
void* SoleSelected(uint32_t kind);
