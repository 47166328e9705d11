#include "inspector/qoPalettePage.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "base/tool_ids.h"
#include "inspector/palette_picker.h"
#include "model/document.h"
#include "model/palette.h"
#include "widgets/pointer_moves.h"

qoPalettePage::qoPalettePage(wxWindow* parent, wxWindowID id, int32_t contentKind)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_contentKind(contentKind)
{
    // A picture, like the charts: it reads left to right in every language, so that the
    // frame, the swatches and the hit test agree.
    SetLayoutDirection(wxLayout_LeftToRight);
    m_palette.Create(PALETTE_PICKER_WIDTH, PALETTE_PICKER_HEIGHT);
    {
        wxMemoryDC dc(m_palette);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        const int w = PALETTE_PICKER_PITCH_X - 1, h = PALETTE_PICKER_PITCH_Y - 1;
        for (int32_t i = 1; i < PALETTE_PICKER_CELLS; i++) {
            uint8_t r = 0, g = 0, b = 0;
            PaletteGetRgb(static_cast<uint32_t>(i), &r, &g, &b);
            dc.SetBrush(wxBrush(wxColour(r, g, b)));
            dc.DrawRectangle(PALETTE_PICKER_PITCH_X * (i % PALETTE_PICKER_COLUMNS),
                             PALETTE_PICKER_PITCH_Y * (i / PALETTE_PICKER_COLUMNS), w, h);
        }
        // Index 0 is no colour: a white swatch crossed out.
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(0, 0, w, h);
        dc.DrawLine(0, h, w, 0);
    }
    m_chosen = PalettePickerChosen(g_document, m_contentKind);
    Bind(wxEVT_PAINT, &qoPalettePage::OnPaint, this);
    // The tip is the swatch's where the pointer stops.
    FollowPointer(this, &qoPalettePage::OnMouse, {wxEVT_LEFT_DOWN, wxEVT_MOTION});
}

bool qoPalettePage::Show(bool show)
{
    m_chosen = PalettePickerChosen(g_document, m_contentKind);
    return wxPanel::Show(show);
}

void qoPalettePage::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    dc.DrawBitmap(m_palette, 0, 0);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(PALETTE_PICKER_PITCH_X * (m_chosen % PALETTE_PICKER_COLUMNS) - 1,
                     PALETTE_PICKER_PITCH_Y * (m_chosen / PALETTE_PICKER_COLUMNS) - 1, PALETTE_PICKER_PITCH_X + 1,
                     PALETTE_PICKER_PITCH_Y + 1);
}

void qoPalettePage::OnMouse(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    const int32_t index = PalettePickerCellAt(p.x, p.y);
    if (index < 0) {
        if (m_contentKind != TOOL_COLOUR) SetToolTip(wxString());
        return;
    }
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        m_chosen = index;
        Refresh();
        PalettePickerApply(g_document, m_contentKind, index);
    }
    SetToolTip(wxString(PalettePickerTip(index)));
}

qoBrushPage::qoBrushPage(wxWindow* parent, wxWindowID id) : qoPalettePage(parent, id, TOOL_COLOUR) {}

qoFillPage::qoFillPage(wxWindow* parent, wxWindowID id) : qoPalettePage(parent, id, TOOL_FLOODING) {}
