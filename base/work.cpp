#include "base/work.h"

#include "base/services.h"

bool (*g_workShouldStop)(uint64_t units) = nullptr;
uint64_t g_workStops = 0;
bool (*g_workUsersEscape)(uint64_t units) = nullptr;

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
    if (s_escapeUnits < s_readUnits) return false;
    s_escapeUnits = 0;
    const bool held = IsKeyDown(1) != 0;
    if (s_latched) s_escaped = held;
    return held;
}

// The user's seam is told from the others by its address alone.
bool UsersEscapeRead(uint64_t units)
{
    return EscapeRead(units);
}

}  // namespace

WorkEscapeStops::WorkEscapeStops(uint64_t readUnits, bool latched, bool users) : m_outer(g_workShouldStop)
{
    if (m_outer) return;
    m_installed = true;
    s_readUnits = readUnits;
    s_latched = latched;
    s_escapeUnits = readUnits;
    s_escaped = false;
    if (users)
        g_workShouldStop = g_workUsersEscape = UsersEscapeRead;
    else
        g_workShouldStop = EscapeRead;
}

WorkEscapeStops::~WorkEscapeStops()
{
    if (!m_installed) return;
    g_workShouldStop = m_outer;
    s_escaped = false;
}
