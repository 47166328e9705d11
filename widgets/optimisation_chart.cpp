/*
 * Draws the optimiser's chart in layers: frame, grid lines and ticks, texts, then one dot per
 * chromosome that is not a tie. The slot layout, the dot colours and the text placement come from
 * the optimisation tables, and one ChartMapping turns slots and per cent into pixels for all
 * layers. Its transform is stored before any drawing, so it is there even when no document is
 * loaded.
 */
#include "widgets/optimisation_chart.h"

#include <wx/dc.h>

#include <string>

#include "base/list.h"
#include "base/services.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/optimiser.h"
#include "model/palette.h"
#include "model/settings.h"
#include "widgets/chart_drawing.h"
#include "widgets/chart_mapping.h"
#include "widgets/optimisation_tables.h"
#include "widgets/texts.h"

void DrawOptimisationChart(wxDC& dc)
{
    ChartStateKeeper keep(dc);
    dc.SetPen(*wxBLACK_PEN);
    int w = 0, h = 0;
    dc.GetSize(&w, &h);

    const OptimisationSlots slots = OptimisationSlotsOf(g_optimiserPopulation, g_optimiserGenerations);
    // Without a slot there is no horizontal scale: the chart keeps one empty slot.
    ChartMapping m;
    ChartMappingMake(&m, w, h, 0.0, slots.count > 0 ? slots.count : 1, 0.0, 100.0);
    StoreChartTransform(OPTIMISATION_TRANSFORM, m.view, m.inverse);
    DrawChartFrame(dc, 30, 30, w - 30, h - 30);

    OptimisationTextInput texts;
    texts.width = w, texts.height = h;
    texts.title = TextToUtf8(MessageText(688) + (g_language == 1 ? wxString::FromUTF8("\xDB\x94") : wxString()));
    // For other languages the caption stays empty, and OptimisationChartTexts then places none.
    if (g_language >= 1 && g_language <= 4) {
        texts.generationCaption = TextToUtf8(MessageText(696));
        texts.captionShift = g_language <= 2 ? 25 : 35;
    }
    texts.evaluationCaption = TextToUtf8(MessageText(688) + MessageText(589));
    texts.elementCaption = TextToUtf8(MessageText(682));

    const wxPen dotted(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT);
    dc.SetPen(dotted);
    for (const auto& label : slots.labels)
        texts.generations.push_back({ChartPixel(&m, label.first, 0).x, std::to_string(label.second)});
    for (int32_t slot : slots.lines) {
        const int x = ChartPixel(&m, slot, 0).x;
        dc.DrawLine(x, h - 30, x, 30);
    }
    for (int j = 1; j < 100; j++) {
        const int y = ChartPixel(&m, 0, j).y;
        // Values off the fives get a short tick to the right of the frame; 5, 10 and so on up to
        // 95 get a dotted line and a number. 0 and 100 get neither.
        if (j % 5) {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(w - 30, y, w - 25, y);
            continue;
        }
        dc.SetPen(dotted);
        dc.DrawLine(30, y, w - 28, y);
        texts.evaluations.push_back({y, std::to_string(j)});
    }
    DrawChartTexts(dc, CHART_TEXTS_OPTIMISATION, OptimisationChartTexts(texts, ContextMeasurer(dc)),
                   [](int32_t) { return *wxBLACK; });

    // Without results the chart still shows its frame, scale and texts.
    if (!g_document || !g_document->generations) return;
    // The region includes both frame lines: at w = 400 it is 341 pixels wide, from 30 to 370.
    dc.SetClippingRegion(wxRect(30, 30, w - 59, h - 59));
    dc.SetPen(*wxBLACK_PEN);
    const int half = static_cast<int>(m.sx / 2);
    int32_t k = 0;
    for (Generation* generation : ListItems<Generation>(g_document->generations)) {
        for (Chromosome* c : ListItems<Chromosome>(generation->chromosomes)) {
            // The slot is counted before the tie test, so a skipped tie still uses up its place
            // and later dots stay in step with the generation lines.
            const int32_t slot = k++;
            if (c->tie) continue;
            wxColour colour(0, 204, 204);  // the selection colour marks the current result
            if (c != g_document->currentChromosome) {
                colour = PaletteColour(OptimisationDotColour(c->fitness));
            }
            dc.SetBrush(wxBrush(colour));
            const PixelPoint p = ChartPixel(&m, slot, c->fitness);
            // The 6 x 6 box starts 3 pixels up and left, which centres the dot on its value.
            dc.DrawEllipse(p.x + half - 3, p.y - 3, 6, 6);
        }
    }
}
