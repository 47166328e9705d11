/*
 * Keeps the one stop seam that loops charge, the counters of stops, and a seam of its own that
 * reads Escape. WorkEscapeStops sets the shared reading state, installs EscapeRead and restores
 * what it found, so nested seams must end in reverse order.
 */
#include "base/work.h"

#include "base/services.h"

bool (*g_workShouldStop)(uint64_t units) = nullptr;
uint64_t g_workStops = 0;
uint64_t g_workOutOfMemory = 0;
bool g_workUsersEscape = false;

namespace {

// Only one Escape seam is ever installed (none goes over another), so its state is one.
uint64_t s_readUnits = 0;
bool s_latched = false;
uint64_t s_escapeUnits = 0;
bool s_escaped = false;

bool EscapeRead(uint64_t units)
{
    if (s_escaped) return true;
    s_escapeUnits += units;
    // With s_readUnits at 5000, two charges of 3000 make 6000: the key is read and the count
    // restarts at 0, the extra 1000 dropped.
    if (s_escapeUnits < s_readUnits) return false;
    s_escapeUnits = 0;
    const bool held = IsKeyDown(1) != 0;
    if (s_latched) s_escaped = held;
    return held;
}

}  // namespace

WorkSeam WorkSeamInstall(bool (*shouldStop)(uint64_t units))
{
    const WorkSeam outer{g_workShouldStop, g_workUsersEscape};
    g_workShouldStop = shouldStop;
    g_workUsersEscape = false;
    return outer;
}

void WorkSeamRestore(const WorkSeam& outer)
{
    g_workShouldStop = outer.shouldStop;
    g_workUsersEscape = outer.users;
}

WorkEscapeStops::WorkEscapeStops(uint64_t readUnits, bool latched, bool users) : m_outer{g_workShouldStop, g_workUsersEscape}
{
    if (m_outer.shouldStop) return;
    m_installed = true;
    s_readUnits = readUnits;
    s_latched = latched;
    // Starts full, so that the first charge already reads the key.
    s_escapeUnits = readUnits;
    s_escaped = false;
    WorkSeamInstall(EscapeRead);
    // Set after the install, which clears it.
    g_workUsersEscape = users;
}

WorkEscapeStops::~WorkEscapeStops()
{
    if (!m_installed) return;
    WorkSeamRestore(m_outer);
    s_escaped = false;
}
