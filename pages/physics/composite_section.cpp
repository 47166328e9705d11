#include "pages/physics/composite_section.h"

#include <cmath>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include "base/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/settings.h"
#include "pages/physics/chart_layouts.h"
#include "pages/physics/composite_tables.h"
#include "widgets/chart_drawing.h"
#include "widgets/hatch_patterns.h"
#include "widgets/pointer_moves.h"
#include "widgets/texts.h"

wxBEGIN_EVENT_TABLE(qoCompositeDetail, wxPanel)
    EVT_PAINT(qoCompositeDetail::OnPaint)
wxEND_EVENT_TABLE()

namespace {

const wxColour kSectionBackground(250, 250, 250);

// A brush of the hatch pattern: black on the section's background.
wxBrush HatchBrush(double hatch)
{
    const uint16_t* rows = HatchPattern(hatch);
    wxImage image(16, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const bool black = rows[y] & (0x8000 >> x);
            const unsigned char v = black ? 0 : 250;
            image.SetRGB(x, y, v, v, v);
        }
    return wxBrush(wxBitmap(image));
}

wxString Degrees(double t) { return wxString::Format("%.1f", t) + MessageText(592); }

}  // namespace

void DrawCompositeSection(wxDC& dc, const CompositeRecord* composite, int32_t direction)
{
    if (!composite) return;
    ChartStateKeeper keep(dc);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    const int d = direction < 0 || direction > 2 ? 0 : direction;
    const double ti = g_insideTemp, te = g_outsideTemp;
    const SectionProfile profile = CompositeSectionProfile(composite, d, ti, te);
    std::vector<const LayerRecord*> layers;
    for (LayerRecord* layer : ListItems<LayerRecord>(composite->layers)) layers.push_back(layer);

    const double t = CompositeThickness(composite);
    const int along = d == 0 ? w : h;
    const double length = 3 * along / 4;
    const double scale = t > 0.0 ? length / t : length;
    const int start = t > 0.0 ? along / 8 : along / 2;

    const bool profileShown = !profile.temperatures.empty();
    // Every boundary's pixel along the layer axis, the inside face first.
    std::vector<int32_t> boundaries{start};
    for (int32_t index : profile.layerOrder)
        boundaries.push_back(boundaries.back() + static_cast<int>(scale * layers[index]->thickness));

    SectionTextInput texts;
    texts.width = w, texts.height = h, texts.direction = d;
    texts.title = (MessageText(711) + wxString::Format(" %.2f", profile.q) + MessageText(621)).utf8_str().data();
    texts.inside = MessageText(534).utf8_str().data();
    texts.outside = MessageText(535).utf8_str().data();
    texts.insideValue = Degrees(ti).utf8_str().data();
    texts.outsideValue = Degrees(te).utf8_str().data();
    texts.boundaries = boundaries;
    for (double temperature : profile.temperatures) texts.temperatures.push_back(Degrees(temperature).utf8_str().data());

    const wxPen black(*wxBLACK, 2, wxPENSTYLE_SOLID);
    // The profile spans a third of the panel across the layer axis, from the face drawn
    // first to the other; k is signed so that it runs the same way whichever side is warmer.
    const double k = profileShown ? (d == 0 ? h / 3 : w / 3) / (profile.insideFirst ? ti - te : te - ti) : 0.0;

    auto boundary = [&](int at) {
        dc.SetPen(black);
        if (d == 0) dc.DrawLine(at, 20, at, h - 20);
        else dc.DrawLine(10, at, w - 10, at);
    };
    // The profile's position across the layer axis: it starts a third (or two thirds)
    // into the panel and moves with the temperature.
    const double origin = d == 0 ? h / 3 : 2 * w / 3;
    auto across = [&](double temperature) {
        const double drop = (profile.temperatures.front() - temperature) * k;
        return d == 0 ? origin + drop : origin - drop;
    };
    auto mark = [&](int at, double temperature) {
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const int c = static_cast<int>(across(temperature));
        if (d == 0) dc.DrawEllipse(at - 3, c - 3, 6, 6);
        else dc.DrawEllipse(c - 3, at - 3, 6, 6);
    };

    int at = start;
    boundary(at);
    if (profileShown) mark(at, profile.temperatures[0]);
    for (size_t i = 0; i < profile.layerOrder.size(); i++) {
        const LayerRecord* layer = layers[profile.layerOrder[i]];
        const int next = boundaries[i + 1];
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(HatchBrush(layer->material ? layer->material->hatch : 0.0));
        if (d == 0) dc.DrawRectangle(at + 1, 20, next - at - 1, h - 40);
        else dc.DrawRectangle(20, at + 1, w - 70, next - at - 1);
        boundary(next);
        if (profileShown) {
            const double before = profile.temperatures[i], after = profile.temperatures[i + 1];
            mark(next, after);
            dc.SetPen(*wxRED_PEN);
            const int c0 = static_cast<int>(across(before)), c1 = static_cast<int>(across(after));
            if (d == 0) dc.DrawLine(at, c0, next, c1);
            else dc.DrawLine(c0, at, c1, next);
        }
        at = next;
    }
    // The texts last, laid out by their measured extent so that none is cut or covered.
    DrawChartTexts(dc, CHART_TEXTS_COMPOSITE, CompositeSectionTexts(texts, ContextMeasurer(dc)),
                   [](int32_t colour) { return colour == TEXT_RED ? *wxRED : *wxBLACK; });
}

qoCompositeDetail::qoCompositeDetail(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    SetBackgroundColour(kSectionBackground);
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    // A shortened text's tip follows the pointer to where it stops.
    FollowPointer(this, &qoCompositeDetail::OnMouse);
}

void qoCompositeDetail::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!g_document || !g_document->currentComposite) return;
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawCompositeSection(dc, g_document->currentComposite, m_direction);
}

void qoCompositeDetail::OnMouse(wxMouseEvent& event)
{
    if (event.Moving()) {
        // A text shortened to fit the panel shows itself whole under the pointer.
        const std::string full =
            ChartTextTooltipAt(LastChartTexts(CHART_TEXTS_COMPOSITE).texts, event.GetX(), event.GetY());
        if (full.empty()) UnsetToolTip();
        else SetToolTip(wxString::FromUTF8(full));
    }
    if (!event.LeftDown()) return;
    m_direction = m_direction == 0 ? 1 : (m_direction == 1 ? 2 : 0);
    Refresh(true);
}
