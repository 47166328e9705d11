#include "widgets/ports.h"

#include <chrono>

#include <wx/evtloop.h>
#include <wx/msgdlg.h>

#include "model/io/project_file.h"
#include "model/maquette.h"
#include "widgets/document_reader.h"

namespace {

void MessageBoxAlert(const wxString& text, const wxString& caption)
{
    wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Paints what waits to be painted, the gauge among it, and nothing else: input stays
// queued, so no command runs in the middle of the animation.
void PaintPending()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace

InterfacePorts g_ports = {
    [](int32_t) { return 0; },
    MaquetteBuild,
    MessageBoxAlert,
    SteadyMilliseconds,
    PdfReaderLaunch,
    PdfReaderLaunch,
    nullptr,
    ProjectFileRead,
    PaintPending,
    [](ElementHeader*) {},
    nullptr,
    nullptr,
    nullptr,
    [] { return static_cast<wxDC*>(nullptr); },
    nullptr,
    nullptr,
    nullptr,
};
