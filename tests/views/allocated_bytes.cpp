/*
 * Keeps a running total of the bytes requested through operator new. With OKF_COUNTED_NEW set, the
 * replaced operators add each successful request to one atomic; the deletes subtract nothing, so
 * the difference between two readings is what was requested in between.
 */
#include "tests/views/allocated_bytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> s_bytes{0};

}  // namespace

size_t AllocatedBytes() { return s_bytes.load(std::memory_order_relaxed); }

#if OKF_COUNTED_NEW
void* operator new(std::size_t size)
{
    // malloc(0) may return null without having failed, so one byte is requested instead; the count
    // still grows by 0.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    s_bytes.fetch_add(size, std::memory_order_relaxed);
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(size ? size : 1);
    if (p) s_bytes.fetch_add(size, std::memory_order_relaxed);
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
