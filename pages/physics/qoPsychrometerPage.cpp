#include "pages/physics/qoPsychrometerPage.h"

#include <wx/dcclient.h>
#include <wx/font.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/solar.h"
#include "model/document.h"
#include "model/messages.h"
#include "pages/physics/psychrometric_chart.h"
#include "pages/physics/psychrometrics.h"
#include "widgets/chart_drawing.h"
#include "widgets/pointer_moves.h"
#include "widgets/texts.h"

wxBEGIN_EVENT_TABLE(qoPsychrometerPage, wxPanel)
    EVT_PAINT(qoPsychrometerPage::OnPaint)
    EVT_SIZE(qoPsychrometerPage::OnSize)
wxEND_EVENT_TABLE()

qoPsychrometerPage::qoPsychrometerPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundColour(*wxWHITE);
    // Charts keep a left-to-right layout in every language.
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    // The read-out follows the pointer to where it stops.
    FollowPointer(this, &qoPsychrometerPage::OnMouse);
}

namespace {

// "Above the saturation curve: air cannot hold this humidity at this temperature."
constexpr int32_t MSG_ABOVE_SATURATION = 1292;

}  // namespace

wxString qoPsychrometerPage::ReadoutText(const PsychroReadout& r)
{
    struct Line {
        int32_t name;
        double value;
        int32_t unit;
    } lines[] = {{629, r.t, 593}, {623, r.x, 594}, {794, r.phi, 589}, {686, r.h, 599}, {828, r.v, 607}, {674, r.td, 593}};
    // Beyond the curve only the pointer's own coordinates, temperature and humidity, mean
    // something; the message takes the place of the others.
    const size_t shown = r.exists ? 6 : 2;
    wxString text = r.exists ? wxString() : MessageText(MSG_ABOVE_SATURATION);
    for (size_t k = 0; k < shown; ++k) {
        if (!text.empty()) text += "\n";
        text += MessageText(lines[k].name) + ": " + wxString::FromUTF8(PsychroFormat(lines[k].value)) +
                MessageText(lines[k].unit);
    }
    return text;
}

void qoPsychrometerPage::OnPaint(wxPaintEvent&) { PaintChartPage(this, DrawPsychrometricChart); }

wxImage qoPsychrometerPage::Snapshot() { return ChartPageSnapshot(this, DrawPsychrometricChart); }

void qoPsychrometerPage::OnSize(wxSizeEvent&) { Refresh(true); }

void qoPsychrometerPage::OnMouse(wxMouseEvent& event)
{
    // A text shortened to fit the chart shows itself whole under the pointer.
    const std::string full =
        ChartTextTooltipAt(LastChartTexts(CHART_TEXTS_PSYCHROMETRIC).texts, event.GetX(), event.GetY());
    if (!full.empty()) {
        SetToolTip(wxString::FromUTF8(full));
        return;
    }
    const wxSize size = GetClientSize();
    PsychroReadout r;
    if (!PsychroReadAt(size.x, size.y, event.GetX(), event.GetY(), g_siteAltitude, &r)) {
        // Only this page's tooltip goes; other windows keep theirs.
        UnsetToolTip();
        return;
    }
    if (!r.exists) {
        // Numbers computed above the saturation curve describe no air: say so instead.
        ShowPrompt(MSG_ABOVE_SATURATION, "");
        SetToolTip(ReadoutText(r));
        return;
    }
    ShowChartReadout(VIEW_PSYCHROMETRIC, Vec4Make(r.t, r.x, r.phi));
    SetToolTip(ReadoutText(r));
}
