#include "app/status_services.h"

#include <cmath>
#include <cstdint>

#include <wx/datetime.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "app/application.h"
#include "app/build_passes.h"
#include "app/escape_key.h"
#include "app/forwarders.h"
#include "app/port_answers.h"
#include "app/ports.h"
#include "app/raster_pictures.h"
#include "app/thumbnail.h"
#include "app/view_refresh.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "widgets/gl/point_markers.h"
#include "widgets/texts.h"

namespace {

// Before the main window exists (start-up reads files and runs a script) and while it
// has no status bar, writes are dropped.
void WriteField(int field, const wxString& text)
{
    if (qoDesk* desk = CurrentDesk()) desk->WriteStatusField(field, text);
}

wxString ScheduleDate(double x)
{
    const Vec4& date = g_document->startDate;
    if (!std::isfinite(date.x) || !std::isfinite(date.y) || !std::isfinite(date.z)) return wxString();
    int year = static_cast<int>(date.x), month = static_cast<int>(date.y), day = static_cast<int>(date.z);
    if (month < 1 || month > 12 || year < 1 || year > 9999) return wxString();
    wxDateTime::Month m = static_cast<wxDateTime::Month>(month - 1);
    if (day < 1 || day > wxDateTime::GetNumberOfDays(m, year)) return wxString();
    double offset = x * g_document->grid.w;
    if (!std::isfinite(offset) || std::fabs(offset) > 3.0e6) return wxString();
    wxDateTime when(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
    when += wxDateSpan::Days(static_cast<int>(offset));
    return when.Format("%Y-%m-%d");
}

// ": h:mm", hours by floor and minutes rounded; 60 minutes carry into the hour.
wxString PhaseShiftTime(double hours)
{
    double whole = std::floor(hours);
    double minutes = std::round((hours - whole) * 60.0);
    if (minutes >= 60.0) {
        whole += 1.0;
        minutes = 0.0;
    }
    return wxString::Format(": %.0f:%02.0f", whole, minutes);
}

void WriteCoordinates(const Vec4* point, bool distance)
{
    const Vec4 origin = g_document->currentUser ? g_document->currentUser->origin : Vec4{0, 0, 0, 1};
    WriteField(2, CoordinatesReadout(point->x - origin.x, point->y - origin.y, point->z - origin.z));
    if (distance) {
        WriteField(3, DistanceReadout(Vec4Distance(&origin, point)));
    } else {
        WriteField(3, wxString());
    }
}

// The view refresh as the user's actions ask for it: the model work it does reads Escape.
void UserRefreshViews(int32_t viewMask, int32_t what)
{
    UserBuildStops stops(RefreshIsUsersBuild(what));
    RefreshViews(viewMask, what);
}

}  // namespace

bool PromptFromPeer()
{
    const ScriptState* source = ScriptOutsideSource();
    return source && (source->source == SCRIPT_SOURCE_PEER || source->source == SCRIPT_SOURCE_ONCE);
}

void DeskShowPrompt(int32_t message, const char* text)
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    const wxString detail = wxString::FromUTF8(text ? text : "");
    if (auto* bar = dynamic_cast<qoStatusBar*>(desk->GetStatusBar())) {
        const bool later = PortAnswerWaits(WINDOW_PORT_SHOW_PROMPT);
        if (!later) WindowPortAnswered(WINDOW_PORT_SHOW_PROMPT);
        bar->WritePrompt(MessageText(message), detail, PromptFromPeer(), later);
        return;
    }
    WriteField(1, MessageText(message) + " " + detail);
}

namespace {

// The point whose read-outs were asked last, for the loop's pass.
Vec4 s_readoutPoint;
// The gauge's value asked last, for the loop's pass.
int32_t s_progressShown = 0;

void WritePointerReadout(const Vec4* point)
{
    if (!g_document || !CurrentDesk()) return;
    const wxString f = ReadoutPrecision("%%.%df");
    const wxString cf = ReadoutPrecision(": %%.%df");
    const wxString ce = ReadoutPrecision(": %%.%de");
    switch (g_document->activeViewKind) {
    case VIEW_PLAN:
    case VIEW_FACADE:
    case VIEW_SOLVER:
        WriteCoordinates(point, true);
        ShowZoomScale();
        break;
    case VIEW_3D:
        WriteCoordinates(point, true);
        WriteField(4, wxString());
        break;
    case VIEW_LAYOUT:
        WriteCoordinates(point, false);
        ShowZoomScale();
        break;
    case VIEW_SCHEDULE:
        WriteField(2, ReadoutLabel(667) + " " + ScheduleDate(point->x));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case VIEW_SCRIPT:
        WriteField(2, wxString::Format(ReadoutLabel(736) + ": %.0f" + ReadoutLabel(1128) + ReadoutLabel(1172) + ": %.0f", point->x, point->y));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case VIEW_PSYCHROMETRIC:
        WriteField(2, wxString::Format(f + ReadoutLabel(593) + ReadoutLabel(1128) + f + ReadoutLabel(594) + ReadoutLabel(1128) + f, point->x,
                                       point->y, point->z) +
                          MessageText(589));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case VIEW_SHADING_MASK:
        WriteField(2, wxString::Format(ReadoutLabel(636) + cf + ReadoutLabel(592) + ReadoutLabel(1128) + ReadoutLabel(878) + cf + ReadoutLabel(592),
                                       point->x, point->y));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case VIEW_PHASE_SHIFT: {
        wxString time = PhaseShiftTime(point->y);
        time.Replace("%", "%%");
        WriteField(2, wxString::Format(ReadoutLabel(854) + cf + ReadoutLabel(608) + ReadoutLabel(1128) + ReadoutLabel(855) + time + ReadoutLabel(595),
                                       point->x));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    }
    case VIEW_STRESS:
        WriteField(2, wxString::Format(ReadoutLabel(732) + cf + ReadoutLabel(601) + ReadoutLabel(1128) + ReadoutLabel(813) + ce + ReadoutLabel(610) +
                                           ReadoutLabel(1128) + ReadoutLabel(748) + ce + ReadoutLabel(611),
                                       point->x / 100.0, point->y, point->z));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case VIEW_CRITERIA:
        WriteField(2, wxString());
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    default:
        break;
    }
}

}  // namespace

void DeskShowPointerReadout(const Vec4* point)
{
    if (!point) return;
    s_readoutPoint = *point;
    AnswerPort(WINDOW_PORT_SHOW_POINTER_READOUT, [] { WritePointerReadout(&s_readoutPoint); });
}

void ShowZoomScale()
{
    WriteField(4, ZoomScaleReadout());
}

void DeskShowProgress(int32_t percent)
{
    s_progressShown = BuildGaugeShown(percent);
    AnswerPort(WINDOW_PORT_SHOW_PROGRESS, [] {
        if (qoDesk* desk = CurrentDesk()) desk->SetProgress(s_progressShown);
    });
}

int32_t KeyboardIsKeyDown(int32_t which)
{
    switch (which) {
    case 0: return wxGetKeyState(WXK_CONTROL) ? 1 : 0;
    case 1:
        // The user's build answers the window's menus as it reads the key.
        BuildPassIfDue();
        return EscapeReadsDown(wxGetKeyState(WXK_ESCAPE)) ? 1 : 0;
    case 2: return wxGetKeyState(WXK_SHIFT) ? 1 : 0;
    default: return 0;
    }
}

void InstallInterfaceServices()
{
    g_services.ShowPrompt = DeskShowPrompt;
    g_services.ShowPointerReadout = DeskShowPointerReadout;
    g_services.ShowProgress = DeskShowProgress;
    g_services.IsKeyDown = KeyboardIsKeyDown;
    EscapeKeyWatch();
    g_services.UpdateViews = UserRefreshViews;
    g_solidDropsWait = UserBuildDropsWait;
    g_services.UpdateParameterPage = RefreshParameterPage;
    PointMarkersInstall();
    InstallServicePorts();
    g_services.MakeThumbnail = MakeProjectThumbnail;
    g_services.LoadRasterImage = RasterPictureLoad;
    g_services.RotateRasterImage = RasterPictureRotate;
}
