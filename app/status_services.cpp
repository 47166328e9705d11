#include "app/status_services.h"

#include <cmath>
#include <cstdint>

#include <wx/datetime.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "app/application.h"
#include "app/forwarders.h"
#include "app/pending_kernel.h"
#include "app/view_refresh.h"
#include "geometry/vector.h"
#include "mainwindow/desk.h"
#include "base/services.h"

namespace {

// Before the main window exists (start-up reads files and runs a script) and while it
// has no status bar, writes are dropped.
void WriteField(int field, const wxString& text)
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    wxStatusBar* bar = desk->GetStatusBar();
    if (!bar || field >= bar->GetFieldsCount()) return;
    desk->SetStatusText(text, field);
}

// A catalogue text that becomes part of a format: a stray percent sign must not be read
// as a conversion.
wxString Label(int message)
{
    wxString text = qoApplication::GetMessage(message);
    text.Replace("%", "%%");
    return text;
}

// A precision out of range would make a malformed or enormous format: held to 0..340 as the
// script printer does.
wxString Decimals(const char* piece)
{
    const int decimals = g_decimals < 0 ? 0 : (g_decimals > 340 ? 340 : static_cast<int>(g_decimals));
    return wxString::Format(piece, decimals);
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

}  // namespace

wxString CoordinatesReadout(double x, double y, double z)
{
    const wxString f = Decimals("%%.%df");
    const wxString format = Label(1094) + f + Label(1128) + Label(1095) + f + Label(1128) + Label(1096) + f;
    return wxString::Format(format, x, y, z);
}

wxString DistanceReadout(double distance)
{
    return wxString::Format(Label(678) + Decimals(": %%.%df"), distance);
}

void DeskShowPrompt(int32_t message, const char* text)
{
    if (!CurrentDesk()) return;
    WriteField(1, qoApplication::GetMessage(message) + " " + wxString::FromUTF8(text ? text : ""));
}

void DeskShowPointerReadout(const Vec4* point)
{
    if (!point || !g_document || !CurrentDesk()) return;
    const wxString f = Decimals("%%.%df");
    const wxString cf = Decimals(": %%.%df");
    const wxString ce = Decimals(": %%.%de");
    switch (g_document->activeViewKind) {
    case 0x1:
    case 0x2:
    case 0x1000000:
        WriteCoordinates(point, true);
        ShowZoomScale();
        break;
    case 0x4:
        WriteCoordinates(point, true);
        WriteField(4, wxString());
        break;
    case 0x200:
        WriteCoordinates(point, false);
        ShowZoomScale();
        break;
    case 0x10:
        WriteField(2, Label(667) + " " + ScheduleDate(point->x));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case 0x40:
        WriteField(2, wxString::Format(Label(736) + ": %.0f" + Label(1128) + Label(1172) + ": %.0f", point->x, point->y));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case 0x80:
        WriteField(2, wxString::Format(f + Label(593) + Label(1128) + f + Label(594) + Label(1128) + f, point->x,
                                       point->y, point->z) +
                          qoApplication::GetMessage(589));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case 0x100:
        WriteField(2, wxString::Format(Label(636) + cf + Label(592) + Label(1128) + Label(878) + cf + Label(592),
                                       point->x, point->y));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case 0x800: {
        wxString time = PhaseShiftTime(point->y);
        time.Replace("%", "%%");
        WriteField(2, wxString::Format(Label(854) + cf + Label(608) + Label(1128) + Label(855) + time + Label(595),
                                       point->x));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    }
    case 0x20000:
        WriteField(2, wxString::Format(Label(732) + cf + Label(601) + Label(1128) + Label(813) + ce + Label(610) +
                                           Label(1128) + Label(748) + ce + Label(611),
                                       point->x / 100.0, point->y, point->z));
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    case 0x800000:
        WriteField(2, wxString());
        WriteField(3, wxString());
        WriteField(4, wxString());
        break;
    default:
        break;
    }
}

void ShowZoomScale()
{
    if (!CurrentDesk()) return;
    Matrix4 matrix;
    Mat4Identity(&matrix);
    const int32_t kind = g_document ? g_document->activeViewKind : 0;
    if (kind == 1) matrix = g_document->transforms[0].view;
    if (kind == 2) matrix = g_document->transforms[1].view;
    double scale[3];
    Mat4GetScale(scale, &matrix);
    double s = scale[0];
    double q = 13.7 / s;
    wxString text;
    if (q < 1.0) {
        text = wxString::Format("x%0.2f", s / 13.7);
    } else {
        // A view shrunk beyond the 32-bit range (or degenerate) reads the largest denominator.
        int32_t denominator = q < 2147483647.0 ? static_cast<int32_t>(q) : INT32_MAX;
        text = wxString::Format("1/%d", static_cast<int>(denominator));
    }
    WriteField(4, qoApplication::GetMessage(807) + " " + text);
}

void DeskShowProgress(int32_t percent)
{
    qoDesk* desk = CurrentDesk();
    if (desk) desk->SetProgress(percent);
}

int32_t KeyboardIsKeyDown(int32_t which)
{
    switch (which) {
    case 0: return wxGetKeyState(WXK_CONTROL) ? 1 : 0;
    case 1: return wxGetKeyState(WXK_ESCAPE) ? 1 : 0;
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
    g_services.UpdateViews = RefreshViews;
    g_services.UpdateParameterPage = RefreshParameterPage;
}
