#include "base/memory.h"

#include "base/list.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// glibc's own bounds: blocks above this always get a mapping of their own.
constexpr int MMAP_THRESHOLD_MAX = 32 * 1024 * 1024;
constexpr size_t LARGE_PAGE = 2 * 1024 * 1024;
// Below a few large pages a plain allocation faults about as little.
constexpr size_t LARGE_BLOCK = 4 * LARGE_PAGE;

constexpr int TOP_PAD = 64 * 1024 * 1024;

// The pools' empty chunks of 64 KiB freed at a slice of the give-back: 4 MiB, whose pages the
// trim after them hands back to the system in a few milliseconds.
constexpr size_t GIVE_BACK_CHUNKS = 64;

uintptr_t s_advisedEnd = 0;  // the heap below this was advised

size_t Rounded(size_t size) { return (size + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE; }

}  // namespace

void MemoryKeepFreed()
{
    // Fixed values also stop glibc from moving the thresholds as blocks come and go.
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD_MAX);
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);
    mallopt(M_TOP_PAD, TOP_PAD);
    MemoryAdviseHeap();
}

void MemoryAdviseHeap()
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (end == static_cast<uintptr_t>(-1) || end <= s_advisedEnd) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The main heap is one run of memory that ends at the break.
    uintptr_t start = s_advisedEnd ? s_advisedEnd : end - mallinfo2().arena;
    start &= ~(page - 1);
    if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    s_advisedEnd = end;
}

void MemoryGiveBack()
{
    ListGiveBackFree();
    malloc_trim(0);
}

bool MemoryGiveBackSlice()
{
    const size_t left = ListGiveBackFreeSome(GIVE_BACK_CHUNKS);
    malloc_trim(0);
    return left > 0;
}

void MemoryTrimHeap() { malloc_trim(0); }

void* MemoryTakeLarge(size_t size)
{
    if (size < LARGE_BLOCK) return std::malloc(size ? size : 1);
    void* block = mmap(nullptr, Rounded(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    // Only advice: without large pages the block still works, a page at a time.
    madvise(block, Rounded(size), MADV_HUGEPAGE);
    return block;
}

void MemoryGiveLarge(void* block, size_t size)
{
    if (!block) return;
    if (size < LARGE_BLOCK) std::free(block);
    else munmap(block, Rounded(size));
}
