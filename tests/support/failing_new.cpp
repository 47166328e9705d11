#include "tests/support/failing_new.h"

#include <cstdlib>
#include <new>

#if OKF_ADDRESS_SPACE_TESTS
volatile bool g_newFails = false;
volatile size_t g_newFailsFrom = 0;
volatile size_t g_newBlocks = 0;
volatile size_t g_newBytes = 0;

namespace {

bool Fails(std::size_t size) { return g_newFails || (g_newFailsFrom && size >= g_newFailsFrom); }

}  // namespace

void* operator new(std::size_t size)
{
    void* p = Fails(size) ? nullptr : std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_newBlocks = g_newBlocks + 1;
    g_newBytes = g_newBytes + size;
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    void* p = Fails(size) ? nullptr : std::malloc(size ? size : 1);
    if (p) {
        g_newBlocks = g_newBlocks + 1;
        g_newBytes = g_newBytes + size;
    }
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// The pair of the operator new above: its blocks come from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
