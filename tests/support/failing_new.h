#pragma once
// The tests' operator new, which a test can make fail as it does once the system
// refuses memory. Under AddressSanitizer the allocator must stay its own (and the address
// space can not be limited, its shadow takes terabytes): there the tests that need it are
// left out, and OKF_ADDRESS_SPACE_TESTS is 0.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define OKF_ADDRESS_SPACE_TESTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OKF_ADDRESS_SPACE_TESTS 0
#endif
#endif
#ifndef OKF_ADDRESS_SPACE_TESTS
#define OKF_ADDRESS_SPACE_TESTS 1
#endif

#if OKF_ADDRESS_SPACE_TESTS
// While set, every operator new fails.
extern volatile bool g_newFails;
// While not 0, every operator new of at least this many bytes fails.
extern volatile size_t g_newFailsFrom;
// How many blocks operator new has given, ever, and how many bytes.
extern volatile size_t g_newBlocks;
extern volatile size_t g_newBytes;
#endif
