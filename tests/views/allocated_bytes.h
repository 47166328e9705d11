#pragma once
// The interface tests' operator new counts the bytes it gives: a test that checks how much a
// preparation copies reads the count before and after, whatever the machine's load. Under
// AddressSanitizer the allocator stays its own and the count stays 0.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define OKF_COUNTED_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OKF_COUNTED_NEW 0
#endif
#endif
#ifndef OKF_COUNTED_NEW
#define OKF_COUNTED_NEW 1
#endif

// How many bytes operator new has given, ever.
size_t AllocatedBytes();
