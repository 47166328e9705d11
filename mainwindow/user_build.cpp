#include "mainwindow/user_build.h"

#include "base/services.h"
#include "base/work.h"
#include "widgets/ports.h"

namespace {

uint64_t s_units = 0;
bool s_stopped = false;

bool EscapeStopsUserBuild(uint64_t units)
{
    if (s_stopped) return true;
    s_units += units;
    if (s_units < USER_BUILD_READ_UNITS) return false;
    s_units = 0;
    s_stopped = IsKeyDown(1) != 0;
    return s_stopped;
}

}  // namespace

UserBuildStops::UserBuildStops(bool user) : m_outer(g_workShouldStop)
{
    if (!user || m_outer) return;
    m_installed = true;
    s_stopped = false;
    // The first charge reads the key.
    s_units = USER_BUILD_READ_UNITS;
    if (g_ports.escapeWorkBegins) g_ports.escapeWorkBegins();
    g_workShouldStop = g_workUsersEscape = EscapeStopsUserBuild;
}

UserBuildStops::~UserBuildStops()
{
    if (!m_installed) return;
    g_workShouldStop = m_outer;
    s_stopped = false;
}
