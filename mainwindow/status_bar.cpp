#include "mainwindow/status_bar.h"

#include <cstdint>

#include <wx/gauge.h>
#include <wx/statusbr.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/vector.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "mainwindow/prompt_box.h"
#include "model/document.h"
#include "widgets/texts.h"

wxString ReadoutLabel(int message)
{
    wxString text = MessageText(message);
    text.Replace("%", "%%");
    return text;
}

wxString ReadoutPrecision(const char* piece)
{
    const int decimals = g_decimals < 0 ? 0 : (g_decimals > 340 ? 340 : static_cast<int>(g_decimals));
    return wxString::Format(piece, decimals);
}

wxString CoordinatesReadout(double x, double y, double z)
{
    const wxString f = ReadoutPrecision("%%.%df");
    const wxString format = ReadoutLabel(1094) + f + ReadoutLabel(1128) + ReadoutLabel(1095) + f +
                            ReadoutLabel(1128) + ReadoutLabel(1096) + f;
    return wxString::Format(format, x, y, z);
}

wxString DistanceReadout(double distance)
{
    return wxString::Format(ReadoutLabel(678) + ReadoutPrecision(": %%.%df"), distance);
}

wxString ScaleReadout(const Matrix4& view)
{
    double scale[3];
    Mat4GetScale(scale, &view);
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
    return MessageText(807) + " " + text;
}

wxString ZoomScaleReadout()
{
    Matrix4 matrix;
    Mat4Identity(&matrix);
    const int32_t kind = g_document ? g_document->activeViewKind : 0;
    if (kind == static_cast<int32_t>(VIEW_PLAN)) matrix = g_document->transforms[0].view;
    if (kind == static_cast<int32_t>(VIEW_FACADE)) matrix = g_document->transforms[1].view;
    return ScaleReadout(matrix);
}

// Five fields: the progress gauge, the prompt line, the pointer read-out, the distance and
// the scale. The status services write fields 1 to 4 by these numbers; the placeholders
// stand until their first write.
void qoDesk::BuildStatusBar()
{
    const int gaugeWidth = ToolButtonWidth();
    const int widths[5] = {gaugeWidth, -1, 320, 230, 230};
    qoStatusBar* bar = new qoStatusBar(this, wxST_SIZEGRIP, "statusBar");
    bar->SetFieldsCount(5);
    bar->SetStatusWidths(5, widths);
    SetStatusBar(bar);
    SetStatusText(MessageText(1), 1);
    SetStatusText(CoordinatesReadout(0.0, 0.0, 0.0), 2);
    SetStatusText(DistanceReadout(0.0), 3);
    SetStatusText(MessageText(807) + " 1/100", 4);
    ShowDocumentScale();
    // Placed by fixed numbers, not by field 0's rectangle; nothing moves it afterwards.
    m_progressGauge = new wxGauge(GetStatusBar(), wxID_ANY, 100, wxPoint(2, 2), wxSize(gaugeWidth, 20),
                                  wxGA_HORIZONTAL | wxNO_BORDER, wxDefaultValidator, wxGaugeNameStr);
    // The bar draws the progress readably in field 0; the gauge keeps the value.
    m_progressGauge->Show(false);
    // A text writes many prompts between two passes of the loop (a peer's, one at each step):
    // the box is measured and placed once, for the last, when the loop comes round.
    bar->OnPromptChange([this] { m_promptFollow.Ask(this, [this] { FollowPromptBox(); }); });
    FollowPromptBox();
}

// The scale field gives the scale of the view the user draws in from the start, not the
// fixed "1/100" (or, after New or Open, the scale of no view, while the schedule is the
// document's active view) until the pointer first moves over the plan: a read-out that
// changes under the user's first drag reads as the plan zooming when nothing moved.
void qoDesk::ShowDocumentScale()
{
    if (!g_document) return;
    const int32_t kind = g_document->activeViewKind;
    const bool scaled = kind == static_cast<int32_t>(VIEW_PLAN) || kind == static_cast<int32_t>(VIEW_FACADE);
    WriteStatusField(4, scaled ? ZoomScaleReadout() : ScaleReadout(g_document->transforms[0].view));
}

void qoDesk::FollowPromptBox()
{
    auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar());
    if (!m_promptBox) {
        if (!bar || bar->FieldTextFits(1)) return;
        m_promptBox = new qoPromptBox(this);
        // The box stands on the field: it goes where the window goes, and stands aside
        // while another window (a dialog) is the active one.
        Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
            event.Skip();
            FollowPromptBox();
        });
        // A window that changes its height moves the bar without resizing it: the box
        // follows once the window has laid the bar out again.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            CallAfter([this] { FollowPromptBox(); });
        });
        Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
            event.Skip();
            if (!event.GetActive() && m_promptBox) m_promptBox->StandAside();
            else FollowPromptBox();
        });
    }
    m_promptBox->Follow(IsShown() ? bar : nullptr, 1);
}
