#include "mainwindow/user_build.h"

#include <string>

#include <wx/app.h>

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
        // What the stopped build made and dropped goes back to the system, as a peer's does:
        // once the window has drawn the line and taken what input waits, since the heap's
        // walk takes a tenth of a second or more after a large build. Stopped once every
        // element is built (in the section or the views), nothing of it was dropped that a
        // whole Run keeps less of.
        if (MaquetteGivenUpCount() > 0 && wxTheApp) {
            static bool s_posted = false;
            if (!s_posted) wxTheApp->CallAfter([] {
                    s_posted = false;
                    MemoryGiveBack();
                });
            s_posted = true;
        }
        ShowPrompt(MSG_RUN_STOPPED, std::to_string(MaquetteGivenUpCount()).c_str());
    } else if (bar && bar->GetStatusText(1).StartsWith(MessageText(MSG_RUN_STOPPED))) {
        bar->WritePrompt(wxString(), wxString(), false);
    }
}
