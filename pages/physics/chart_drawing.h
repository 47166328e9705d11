#pragma once
// What every chart renderer of the physics pages leaves as it found it: the context's
// pen, brush and text colour come back and no clipping region stays behind, whichever
// way the renderer returns.
#include <wx/dc.h>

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

private:
    wxDC& m_dc;
    wxPen m_pen;
    wxBrush m_brush;
    wxColour m_text;
};
