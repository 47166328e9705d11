/*
 * Draws the parts that charts share on a wxDC the caller hands in. Screen painting and the
 * snapshot go through one helper that prepares the context and then runs the page's draw function,
 * so both start from the same background and font. Two results outlive a drawing: the transforms
 * stored in the document and the texts last drawn for each chart.
 */
#include "widgets/chart_drawing.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "base/services.h"
#include "model/document.h"
#include "model/messages.h"

void DrawChartTitle(wxDC& dc, const wxString& title, bool stop)
{
    // The stop joins the text before it is measured, so the centring counts it.
    const wxString text = stop && g_language == 1 ? title + wxString::FromUTF8("\xDB\x94") : title;
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(text, &tw, &th);
    dc.DrawText(text, dc.GetSize().x / 2 - tw / 2, 10);
}

void DrawChartFrame(wxDC& dc, int left, int top, int right, int bottom)
{
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    dc.DrawLine(left, bottom, right, bottom);
    dc.DrawLine(right, bottom, right, top);
    dc.DrawLine(left, bottom, left, top);
    dc.DrawLine(left, top, right, top);
}

void DrawAxisCaption(wxDC& dc, const wxString& caption, int right, int bottom)
{
    if (g_language < 1 || g_language > 4) return;
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(caption, &tw, &th);
    // With right = 770 and a caption 100 wide, languages 1 and 2 start it at 695, so it ends 25
    // pixels past the frame.
    dc.DrawText(caption, right - tw + (g_language <= 2 ? 25 : 35), bottom + th / 2);
}

void StoreChartTransform(int index, const Matrix4& view, const Matrix4& inverse)
{
    if (!g_document) return;
    g_document->transforms[index].view = view;
    g_document->transforms[index].inverse = inverse;
}

const uint32_t g_monthColours[12] = {154, 214, 93, 44, 53, 204, 133, 14, 164, 175, 54, 5};

namespace {

void DrawChartPageOn(wxDC& dc, wxWindow* page, void (*draw)(wxDC&))
{
    dc.SetBackground(wxBrush(page->GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    draw(dc);
}

}  // namespace

void PaintChartPage(wxWindow* page, void (*draw)(wxDC&))
{
    wxPaintDC dc(page);
    DrawChartPageOn(dc, page, draw);
}

wxImage ChartPageSnapshot(wxWindow* page, void (*draw)(wxDC&))
{
    const wxSize size = page ? page->GetClientSize() : wxSize();
    if (size.x <= 0 || size.y <= 0) return wxImage();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The block ends the memory context before the conversion, since a bitmap should not be
        // read while still selected into one.
        wxMemoryDC dc(bitmap);
        DrawChartPageOn(dc, page, draw);
    }
    return bitmap.ConvertToImage();
}

void ShowChartReadout(uint32_t viewKind, const Vec4& point)
{
    if (!g_document) return;
    const int32_t kind = g_document->activeViewKind;
    // ShowPointerReadout is given no kind, so the document carries the wanted one during the call
    // and gets its own back afterwards.
    g_document->activeViewKind = static_cast<int32_t>(viewKind);
    ShowPointerReadout(&point);
    g_document->activeViewKind = kind;
}

TextMeasurer ContextMeasurer(wxDC& dc)
{
    // The measurer holds a reference: dc must outlive it, and a font set later changes its
    // results.
    return [&dc](const std::string& text) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(wxString::FromUTF8(text), &w, &h);
        return TextExtent{static_cast<int32_t>(w), static_cast<int32_t>(h)};
    };
}

namespace {

DrawnChartTexts g_drawnTexts[CHART_TEXTS_COUNT];

}  // namespace

const DrawnChartTexts& LastChartTexts(ChartTextsOf chart) { return g_drawnTexts[chart]; }

void DrawChartTexts(wxDC& dc, ChartTextsOf chart, const std::vector<ChartText>& texts,
                    const std::function<wxColour(int32_t)>& colourOf)
{
    const wxColour saved = dc.GetTextForeground();
    for (const ChartText& t : texts) {
        dc.SetTextForeground(colourOf(t.colour));
        const wxString text = wxString::FromUTF8(t.text);
        if (t.angle == 0.0) dc.DrawText(text, t.x, t.y);
        else dc.DrawRotatedText(text, t.x, t.y, t.angle);
    }
    dc.SetTextForeground(saved);
    const wxSize size = dc.GetSize();
    // Replaces the chart's entry whole, so a reference from LastChartTexts shows the new texts
    // from here on.
    g_drawnTexts[chart] = {texts, TextRect{0, 0, size.x, size.y}};
}
