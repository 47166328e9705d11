#pragma once
// What the chart renderers and chart pages share (the physics pages and the optimiser's
// page): the context's state kept and given back, the title, the frame and the horizontal
// axis caption, the mapping stored in the document, palette colours, the paint of a
// chart page and the status-bar read-out under a view kind.
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/dc.h>
#include <wx/image.h>

#include "geometry/vector.h"
#include "widgets/chart_text.h"
#include "widgets/drawing.h"

struct ChartMapping;

// The context's pen, brush and text colour come back and no clipping region stays
// behind, whichever way the renderer returns.
class ChartStateKeeper {
public:
    explicit ChartStateKeeper(wxDC& dc)
        : m_dc(dc), m_pen(dc.GetPen()), m_brush(dc.GetBrush()), m_text(dc.GetTextForeground())
    {
    }
    ~ChartStateKeeper()
    {
        m_dc.DestroyClippingRegion();
        m_dc.SetPen(m_pen);
        m_dc.SetBrush(m_brush);
        m_dc.SetTextForeground(m_text);
    }
    ChartStateKeeper(const ChartStateKeeper&) = delete;
    ChartStateKeeper& operator=(const ChartStateKeeper&) = delete;

    const wxBrush& SavedBrush() const { return m_brush; }

private:
    wxDC& m_dc;
    wxPen m_pen;
    wxBrush m_brush;
    wxColour m_text;
};

// The title centred at the top, with the Arabic full stop when `stop` and the
// interface is Arabic.
void DrawChartTitle(wxDC& dc, const wxString& title, bool stop = false);
// The frame in a solid black pen 2 pixels wide.
void DrawChartFrame(wxDC& dc, int left, int top, int right, int bottom);
// The caption under the right end of the horizontal axis; none for an unknown language.
void DrawAxisCaption(wxDC& dc, const wxString& caption, int right, int bottom);
// Stores the mapping and its inverse as view transform `index` of the document.
void StoreChartTransform(int index, const Matrix4& view, const Matrix4& inverse);
// The colour of each month, January first, on the charts that show months.
extern const uint32_t g_monthColours[12];
// The paint of a chart page: cleared to its background, the 10-point fixed-pitch font.
void PaintChartPage(wxWindow* page, void (*draw)(wxDC&));
// The same drawing made afresh into a picture of the page's client size, for the PNG
// export; an invalid image for a page without area.
wxImage ChartPageSnapshot(wxWindow* page, void (*draw)(wxDC&));
// The status bar's read-out of a point, shown with the active view kind of the page.
void ShowChartReadout(uint32_t viewKind, const Vec4& point);

// Texts measured in the context's current font.
TextMeasurer ContextMeasurer(wxDC& dc);
// The charts whose texts are laid out by their extent, and what each drew last.
enum ChartTextsOf {
    CHART_TEXTS_COMPOSITE,
    CHART_TEXTS_PSYCHROMETRIC,
    CHART_TEXTS_MASK,
    CHART_TEXTS_STRESS,
    CHART_TEXTS_OPTIMISATION,
    CHART_TEXTS_COUNT
};
struct DrawnChartTexts {
    std::vector<ChartText> texts;
    TextRect frame;
};
const DrawnChartTexts& LastChartTexts(ChartTextsOf chart);
// Draws the texts, each in the colour `colourOf` gives its tag, and keeps them as the
// chart's last texts (for the tooltips of shortened texts and for tests).
void DrawChartTexts(wxDC& dc, ChartTextsOf chart, const std::vector<ChartText>& texts,
                    const std::function<wxColour(int32_t)>& colourOf);
