#pragma once
// What the tests of runaway texts from outside measure: the resident set of this process
// (from /proc/self/statm) and the note such a text stops with.
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "model/messages.h"
#include "script/script_account.h"
#include "script/script_eval.h"

inline size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The peak of the resident set since the last reset: memory taken and given back before
// the peak is read counts as much as memory kept.
inline void ResidentPeakReset() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline size_t ResidentPeakBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// A text from outside grows the process by this much at most: its share of memory.
constexpr size_t OUTSIDE_TEXT_GROWTH_LIMIT = size_t{512} << 20;

// The growth since `before`, 0 when the process shrank.
inline size_t ResidentGrowth(size_t before)
{
    const size_t now = ResidentBytes();
    return now > before ? now - before : 0;
}

// A runaway stops when its share of time or of memory is used up, whichever comes first.
inline bool IsOutsideBudgetNote(const std::wstring& line)
{
    return line == MessageString(SCRIPT_STEP_BUDGET_NOTE) || line == MessageString(SCRIPT_MEMORY_BUDGET_NOTE);
}
