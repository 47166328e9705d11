#include "mainwindow/user_build.h"

#include <string>

#include <wx/app.h>

#include "base/memory.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "base/work.h"
#include "geometry/solid.h"
#include "mainwindow/prompt_box.h"
#include "model/maquette.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// The vertices and faces of dropped solids freed at one turn of the window's idle time: a few
// milliseconds, so that what the user does meanwhile waits no longer than that.
constexpr uint64_t kDropsFreedATurn = uint64_t{1} << 16;

// Whether the heap is given back once the dropped solids are freed (a Run stopped).
bool s_giveBack = false;
bool s_idleBound = false;

void GiveBackIfAsked()
{
    if (!s_giveBack) return;
    s_giveBack = false;
    MemoryGiveBack();
}

// The memory goes back a slice at a turn as the solids are freed, then the pools' chunks a
// slice at a turn: given back in one turn, a stopped Run's hundreds of megabytes held the
// window a tenth of a second or more.
void LetGoInIdle(wxIdleEvent& event)
{
    event.Skip();
    if (SolidDropsFree(kDropsFreedATurn) > 0) {
        if (s_giveBack) MemoryTrimHeap();
        event.RequestMore();
        return;
    }
    if (s_giveBack && MemoryGiveBackSlice()) {
        event.RequestMore();
        return;
    }
    s_giveBack = false;
    if (wxTheApp) wxTheApp->Unbind(wxEVT_IDLE, LetGoInIdle);
    s_idleBound = false;
}

}  // namespace

// After the line is drawn and the input that waited is handled: the idle time of the window
// comes after its paints and its input.
void UserBuildDropsWait()
{
    if (!wxTheApp) {
        SolidDropsFree(UINT64_MAX);
        GiveBackIfAsked();
        return;
    }
    if (!s_idleBound) wxTheApp->Bind(wxEVT_IDLE, LetGoInIdle);
    s_idleBound = true;
    wxWakeUpIdle();
}

UserBuildStops::UserBuildStops(bool user)
{
    if (!user || g_workShouldStop) return;
    // What the last build dropped would hold its memory through this one.
    SolidDropsFree(UINT64_MAX);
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
        // once the window has drawn the line and taken what input waits, and the solids it
        // dropped are freed, since the heap's walk takes a tenth of a second or more after a
        // large build. Stopped once every element is built (in the section or the views),
        // nothing of it was dropped that a whole Run keeps less of.
        if (MaquetteGivenUpCount() > 0) {
            s_giveBack = true;
            UserBuildDropsWait();
        }
        ShowPrompt(MSG_RUN_STOPPED, std::to_string(MaquetteGivenUpCount()).c_str());
    } else if (bar && bar->GetStatusText(1).StartsWith(MessageText(MSG_RUN_STOPPED))) {
        bar->WritePrompt(wxString(), wxString(), false, false);
    }
}
