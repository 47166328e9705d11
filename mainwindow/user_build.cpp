#include "mainwindow/user_build.h"

#include "base/work.h"
#include "widgets/ports.h"

UserBuildStops::UserBuildStops(bool user)
{
    if (!user || g_workShouldStop) return;
    if (g_ports.escapeWorkBegins) g_ports.escapeWorkBegins();
    m_escape.emplace(USER_BUILD_READ_UNITS, true, true);
}

UserBuildStops::~UserBuildStops()
{
    if (!m_escape) return;
    m_escape.reset();
    if (g_ports.escapeWorkEnds) g_ports.escapeWorkEnds();
}
