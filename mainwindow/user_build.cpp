#include "mainwindow/user_build.h"

#include <string>

#include "base/memory.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "base/work.h"
#include "mainwindow/prompt_box.h"
#include "model/maquette.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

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

void UserRunBuild(qoStatusBar* bar)
{
    const uint64_t stops = g_workStops;
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE | REFRESH_GIVEN_UP);
    if (g_workStops != stops) {
        // What the stopped build made and dropped goes back to the system, as a peer's does.
        // Stopped once every element is built (in the section or the views), nothing of it
        // was dropped that a whole Run keeps less of: the heap's walk, a quarter of a second
        // after a large build, would only hold the window longer.
        if (MaquetteGivenUpCount() > 0) MemoryGiveBack();
        ShowPrompt(MSG_RUN_STOPPED, std::to_string(MaquetteGivenUpCount()).c_str());
    } else if (bar && bar->GetStatusText(1).StartsWith(MessageText(MSG_RUN_STOPPED))) {
        bar->WritePrompt(wxString(), wxString(), false);
    }
}
