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
