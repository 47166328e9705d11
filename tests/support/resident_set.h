#pragma once
// The resident set of this process, from /proc/self/statm: what a runaway's growth is
// measured by.
#include <unistd.h>

#include <cstddef>
#include <fstream>

inline size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A text from outside grows the process by this much at most: its share of memory.
constexpr size_t OUTSIDE_TEXT_GROWTH_LIMIT = size_t{512} << 20;
