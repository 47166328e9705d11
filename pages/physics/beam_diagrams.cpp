#include "pages/physics/beam_diagrams.h"

#include <wx/dcclient.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/palette.h"
#include "pages/physics/beam_tables.h"
#include "pages/physics/chart_layouts.h"
#include "widgets/chart_drawing.h"
#include "widgets/chart_mapping.h"
#include "widgets/drawing.h"
#include "widgets/pointer_moves.h"
#include "widgets/texts.h"

wxBEGIN_EVENT_TABLE(qoStressPage, wxPanel)
    EVT_PAINT(qoStressPage::OnPaint)
wxEND_EVENT_TABLE()

namespace {

// "The Stress page draws the diagrams of one beam: select exactly one beam, ..."
constexpr int32_t MSG_ONE_BEAM = 1273;

// Shear force, bending moment, rotation, deflection.
struct Quantity {
    int32_t name, unit;
    uint32_t colour;
};
const Quantity kQuantities[4] = {{813, 610, 31}, {748, 611, 13}, {805, 614, 72}, {668, 601, 153}};

// The one colour of a quantity: its curve and its legend swatch both take it here.
wxColour QuantityColour(int quantity) { return PaletteColour(kQuantities[quantity].colour); }

// The Arabic interface writes the exponent letter as a space and alef with hamza.
wxString Exponents(wxString text)
{
    if (g_language == 1) text.Replace("e", wxString::FromUTF8(" \xD8\xA3"));
    return text;
}

Vec4 Through(const Matrix4& m, double x, double a, double b)
{
    Vec4 p = Vec4Make(x, a, b);
    Vec4Transform(&p, &m);
    return p;
}

}  // namespace

void DrawBeamDiagrams(wxDC& dc)
{
    ChartStateKeeper keep(dc);
    dc.SetPen(*wxBLACK_PEN);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);
    // The title ends with the Arabic full stop in the Arabic interface.
    const std::string title =
        (MessageText(832) + (g_language == 1 ? wxString::FromUTF8("\xDB\x94") : wxString())).utf8_str().data();

    BeamChain chain;
    const bool oneBeam = BeamChainOfSelection(&chain);
    if (!oneBeam || w <= 60 || h <= 60) {
        BeamTextInput texts;
        texts.width = w, texts.height = h, texts.title = title;
        // A blank sheet would not say what the page waits for.
        if (!oneBeam) texts.note = TextToUtf8(MessageText(MSG_ONE_BEAM));
        DrawChartTexts(dc, CHART_TEXTS_STRESS, BeamDiagramTexts(texts, ContextMeasurer(dc)),
                       [](int32_t) { return *wxBLACK; });
        return;
    }
    const BeamDiagramMapping m = BeamDiagramMappingOf(chain, w, h);
    StoreChartTransform(BEAM_FORCE_TRANSFORM, m.force, m.forceInverse);
    StoreChartTransform(BEAM_TURN_TRANSFORM, m.turn, m.turnInverse);
    const int axis = h / 2;
    DrawChartFrame(dc, 30, 30, w - 30, h - 30);
    dc.DrawLine(30, axis, w - 30, axis);

    BeamTextInput texts;
    texts.width = w, texts.height = h, texts.arabic = g_language == 1;
    texts.title = title;
    if (g_language >= 1 && g_language <= 4) {
        texts.lengthCaption = (MessageText(732) + MessageText(601)).utf8_str().data();
        texts.captionShift = g_language <= 2 ? 25 : 35;
    }
    const wxPen dotted(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT);
    for (int i = 10; i < chain.length; i += 10) {
        const int x = Trunc(Through(m.force, i, 0, 0).x);
        if (i % 100 == 0) {
            dc.SetPen(dotted);
            dc.DrawLine(x, h - 30, x, 30);
            texts.lengthTicks.push_back({x, wxString::Format("%.0f", i * 0.01).utf8_str().data()});
        } else {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(x, h - 30, x, h - 25);
        }
    }

    // Rotation, deflection, shear force, bending moment: titles and grids.
    struct Scale {
        int quantity;
        const ScaleExtent* extent;
        bool below;
    } scales[] = {{2, &chain.rotation, false}, {3, &chain.deflection, true}, {0, &chain.shear, false}, {1, &chain.moment, true}};
    for (int n = 0; n < 4; n++) {
        const Scale& s = scales[n];
        const Quantity& q = kQuantities[s.quantity];
        texts.scaleTitles[n] =
            Exponents(MessageText(q.name) + wxString(ScaleUnitText(s.extent->unit)) + MessageText(q.unit)).utf8_str().data();
        dc.SetPen(s.quantity == 1 ? wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID) : dotted);
        const Matrix4& matrix = s.quantity >= 2 ? m.turn : m.force;
        for (double v : ScaleGridValues(*s.extent)) {
            const Vec4 p = s.below ? Through(matrix, 0, 0, v) : Through(matrix, 0, v, 0);
            const int y = Trunc(s.below ? p.z : p.y);
            dc.DrawLine(30, y, w - 30, y);
            if (v < 0) continue;
            texts.scaleLabels[n].push_back({y, wxString::Format("%.0f", v / s.extent->unit).utf8_str().data()});
        }
    }
    for (int k = 0; k < 4; k++) texts.legend[k] = MessageText(kQuantities[k].name).utf8_str().data();

    const wxPen supportPen(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID);
    dc.SetPen(supportPen);
    dc.SetBrush(keep.SavedBrush());
    const wxPoint start[3] = {{30, axis}, {35, axis + 10}, {25, axis + 10}};
    dc.DrawPolygon(3, start, 0, 0, wxODDEVEN_RULE);
    wxPoint lastShear(30, axis);
    for (const BeamChainPart& part : chain.parts) {
        const int n = static_cast<int>(part.shear.size()) - 1;
        if (n < 0) continue;
        std::vector<Vec4> P, Q;
        for (int j = 0; j <= n; j++) {
            P.push_back(Through(m.force, part.offset + j, part.shear[j], part.moment[j]));
            Q.push_back(Through(m.turn, part.offset + j, part.rotation[j], part.deflection[j]));
        }
        dc.SetPen(wxPen(QuantityColour(0), 2, wxPENSTYLE_SOLID));
        dc.DrawLine(Trunc(P[0].x), Trunc(P[0].y), lastShear.x, lastShear.y);
        for (int j = 1; j <= n; j++) {
            const Vec4 *a = &Q[j - 1], *b = &Q[j], *c = &P[j - 1], *d = &P[j];
            dc.SetPen(wxPen(QuantityColour(2), 2, wxPENSTYLE_SOLID));
            dc.DrawLine(Trunc(a->x), Trunc(a->y), Trunc(b->x), Trunc(b->y));
            dc.SetPen(wxPen(QuantityColour(3), 2, wxPENSTYLE_SOLID));
            dc.DrawLine(Trunc(a->x), Trunc(a->z), Trunc(b->x), Trunc(b->z));
            dc.SetPen(wxPen(QuantityColour(0), 2, wxPENSTYLE_SOLID));
            dc.DrawLine(Trunc(c->x), Trunc(c->y), Trunc(d->x), Trunc(d->y));
            dc.SetPen(wxPen(QuantityColour(1), 2, wxPENSTYLE_SOLID));
            dc.DrawLine(Trunc(c->x), Trunc(c->z), Trunc(d->x), Trunc(d->z));
        }
        lastShear = wxPoint(Trunc(P[n].x), Trunc(P[n].y));
        dc.SetPen(supportPen);
        const int x0 = Trunc(Through(m.force, part.offset, 0, 0).x);
        const int x1 = Trunc(Through(m.force, part.offset + n, 0, 0).x);
        const wxPoint end[3] = {{x1, axis}, {x1 + 5, axis + 10}, {x1 - 5, axis + 10}};
        dc.DrawPolygon(3, end, 0, 0, wxODDEVEN_RULE);
        dc.SetBrush(wxBrush(part.selected ? *wxBLACK : *wxLIGHT_GREY, wxBRUSHSTYLE_VERTICAL_HATCH));
        dc.DrawRectangle(x0, axis - 25, x1 - x0, 25);
    }

    // The legend's swatches in the very colours of the curves, beside their names.
    const TextMeasurer measure = ContextMeasurer(dc);
    for (int k = 0; k < 4; k++) {
        const int y = BeamLegendTop(texts, measure, k);
        dc.SetPen(wxPen(QuantityColour(k), 3, wxPENSTYLE_SOLID));
        if (g_language == 1) dc.DrawLine(w - 100, y, w - 110, y + 10);
        else dc.DrawLine(100, y, 110, y + 10);
    }
    DrawChartTexts(dc, CHART_TEXTS_STRESS, BeamDiagramTexts(texts, measure), [](int32_t) { return *wxBLACK; });
}

qoStressPage::qoStressPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundColour(*wxWHITE);
    if (g_language == 1) SetLayoutDirection(wxLayout_LeftToRight);
    // The read-out follows the pointer to where it stops.
    FollowPointer(this, &qoStressPage::OnMouse);
}

void qoStressPage::OnPaint(wxPaintEvent&) { PaintChartPage(this, DrawBeamDiagrams); }

wxImage qoStressPage::Snapshot() { return ChartPageSnapshot(this, DrawBeamDiagrams); }

void qoStressPage::OnMouse(wxMouseEvent& event)
{
    const wxSize size = GetClientSize();
    BeamChain chain;
    if (!ChartInFrame(size.x, size.y, event.GetX(), event.GetY()) || !BeamChainOfSelection(&chain)) {
        // A scale title shortened to its half of the side shows itself whole.
        const std::string full = ChartTextTooltipAt(LastChartTexts(CHART_TEXTS_STRESS).texts, event.GetX(), event.GetY());
        if (!full.empty()) SetToolTip(wxString::FromUTF8(full));
        else UnsetToolTip();
        return;
    }
    // The mapping of this page's size, whatever was drawn last.
    const BeamDiagramMapping m = BeamDiagramMappingOf(chain, size.x, size.y);
    const Vec4 p = Through(m.forceInverse, event.GetX(), event.GetY(), event.GetY());
    const Vec4 q = Through(m.turnInverse, event.GetX(), event.GetY(), event.GetY());
    ShowChartReadout(VIEW_STRESS, p);
    const int decimals = static_cast<int>(g_decimals);
    auto fixed = [decimals](double v) { return wxString::Format(": %.*f", decimals, v); };
    auto exponent = [decimals](double v) { return wxString::Format(": %.*e", decimals, v); };
    const wxString text = MessageText(732) + fixed(p.x / 100.0) + MessageText(601) + "\n" + MessageText(813) +
                          exponent(p.y) + MessageText(610) + "\n" + MessageText(748) + exponent(p.z) +
                          MessageText(611) + "\n" + MessageText(805) + exponent(q.y) + MessageText(614) + "\n" +
                          MessageText(668) + exponent(q.z) + MessageText(601);
    SetToolTip(Exponents(text));
}
