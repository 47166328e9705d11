#include "inspector/qoStipplePage.h"

#include <cstring>

#include <wx/dcclient.h>
#include <wx/image.h>

#include "inspector/stipple_picker.h"
#include "model/document.h"
#include "model/messages.h"

qoStipplePage::qoStipplePage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // The picture is mirrored by hand in Arabic; a mirrored layout on top would turn it
    // back and part the hit test from what is drawn.
    SetLayoutDirection(wxLayout_LeftToRight);
    const std::vector<uint8_t> rgb = StipplePickerPicture(g_language == 1);
    wxImage image(STIPPLE_PICKER_WIDTH, STIPPLE_PICKER_HEIGHT, false);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    m_samples = wxBitmap(image);
    m_chosen = StipplePickerChosen(g_document);
    Bind(wxEVT_PAINT, &qoStipplePage::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &qoStipplePage::OnMouse, this);
}

bool qoStipplePage::Show(bool show)
{
    if (show) m_chosen = StipplePickerChosen(g_document);
    return wxPanel::Show(show);
}

void qoStipplePage::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    dc.DrawBitmap(m_samples, 0, 0);
    // The chosen pattern's band is framed like the palette pickers' swatch; a stored value
    // outside the six patterns frames nothing.
    if (m_chosen < 0 || m_chosen >= STIPPLE_PICKER_PATTERNS) return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(1, STIPPLE_PICKER_BAND * m_chosen + 1, STIPPLE_PICKER_WIDTH - 2, STIPPLE_PICKER_BAND - 2);
}

void qoStipplePage::OnMouse(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    const int32_t pattern = StipplePickerPatternAt(p.x, p.y);
    if (pattern < 0) return;
    m_chosen = pattern;
    Refresh();
    StipplePickerApply(g_document, pattern);
}
