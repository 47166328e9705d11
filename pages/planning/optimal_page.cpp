#include "pages/planning/optimal_page.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <wx/dcclient.h>

#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/optimiser.h"
#include "model/settings.h"
#include "pages/planning/grid_model.h"
#include "tools/tool_dispatcher.h"
#include "widgets/optimisation_chart.h"
#include "widgets/pointer_moves.h"
#include "widgets/text_lines.h"

namespace {

constexpr int32_t MARGIN = 30;
// "Best result: evaluation ", " (%), generation ", ", genes: ".
constexpr int32_t MSG_BEST = 1354, MSG_GENERATION = 1355, MSG_GENES = 1356;
// "No results yet: choose Optimal on the script page ... or on the criteria page ..."
constexpr int32_t MSG_NO_RESULTS = 1357;
// "Generation", the chart's caption under its right end.
constexpr int32_t MSG_GENERATION_CAPTION = 696;
// Genes named in the words; a layout run has four per space.
constexpr int32_t GENES_SHOWN = 12;

template <typename F>
void ForEachResult(const DocumentState* d, F f)
{
    int32_t n = 0;
    for (ListNode* g = d->generations ? d->generations->head : nullptr; g; g = g->next) {
        const auto* generation = static_cast<const Generation*>(g->item);
        for (ListNode* c = generation->chromosomes ? generation->chromosomes->head : nullptr; c; c = c->next, ++n)
            f(n, static_cast<Chromosome*>(c->item));
    }
}

}  // namespace

double OptimalSlot(int32_t width, int32_t population, int32_t generations)
{
    const double results = static_cast<double>(population) * generations;
    if (results <= 0 || width <= 2 * MARGIN) return 0;
    return (width - 2.0 * MARGIN) / results;
}

void OptimalMarker(int32_t n, double evaluation, int32_t width, int32_t height, double slot, double* x, double* y)
{
    (void)width;
    *x = MARGIN + (n + 0.5) * slot;
    *y = height - MARGIN - evaluation * (height - 2.0 * MARGIN) / 100.0;
}

Chromosome* OptimalHit(const DocumentState* d, int32_t width, int32_t height, int32_t population,
                       int32_t generations, int32_t x, int32_t y)
{
    if (x < MARGIN || x > width - MARGIN || y < MARGIN || y > height - MARGIN) return nullptr;
    const double slot = OptimalSlot(width, population, generations);
    if (slot <= 0) return nullptr;
    Chromosome* hit = nullptr;
    ForEachResult(d, [&](int32_t n, Chromosome* c) {
        if (c->tie) return;
        double mx = 0, my = 0;
        OptimalMarker(n, c->fitness, width, height, slot, &mx, &my);
        if (std::hypot(mx - x, my - y) < 3) hit = c;
    });
    return hit;
}

std::string OptimalTooltip(double evaluation)
{
    char format[16], number[64];
    std::snprintf(format, sizeof format, "%%.%df", g_decimals);
    std::snprintf(number, sizeof number, format, evaluation);
    return GridMessage(688) + number + GridMessage(589);
}

std::string OptimalBestWords(const DocumentState* d)
{
    const Chromosome* best = nullptr;
    int32_t bestGeneration = 0, generation = 0;
    for (ListNode* g = d && d->generations ? d->generations->head : nullptr; g; g = g->next) {
        ++generation;
        const auto* chromosomes = static_cast<const Generation*>(g->item)->chromosomes;
        for (ListNode* n = chromosomes ? chromosomes->head : nullptr; n; n = n->next) {
            const auto* c = static_cast<const Chromosome*>(n->item);
            if (std::isfinite(c->fitness) && (!best || c->fitness > best->fitness)) {
                best = c;
                bestGeneration = generation;
            }
        }
    }
    if (!best) return GridMessage(MSG_NO_RESULTS);
    char format[16], number[64];
    std::snprintf(format, sizeof format, "%%.%df", g_decimals);
    std::snprintf(number, sizeof number, format, best->fitness);
    std::string words = GridMessage(MSG_BEST) + number + GridMessage(MSG_GENERATION) +
                        std::to_string(bestGeneration);
    if (best->count > 0 && best->genes) {
        words += GridMessage(MSG_GENES);
        for (int32_t i = 0; i < best->count && i < GENES_SHOWN; ++i)
            words += (i ? ", " : "") + std::to_string(best->genes[i]);
        if (best->count > GENES_SHOWN) words += ", ...";
    }
    return words;
}

qoOptimalPage::qoOptimalPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundColour(*wxWHITE);
    // A chart reads left to right in every language.
    SetLayoutDirection(wxLayout_LeftToRight);
    Bind(wxEVT_PAINT, &qoOptimalPage::OnPaint, this);
    Bind(wxEVT_SIZE, &qoOptimalPage::OnSize, this);
    // The chart's tools follow the pointer to where it stops.
    FollowPointer(this, &qoOptimalPage::OnMouse);
}

void qoOptimalPage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    Refresh(true);
}

void qoOptimalPage::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetLayoutDirection(wxLayout_LeftToRight);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!g_document) return;
    dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    DrawOptimisationChart(dc);
    // The best result in words, in the band under the generation numbers, short of the
    // axis caption at the right.
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString(GetMessageRaw(MSG_GENERATION_CAPTION)), &tw, &th);
    const wxSize size = GetClientSize();
    const int right = size.x - MARGIN - tw - 10;
    if (right <= MARGIN) return;
    dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    dc.SetTextForeground(*wxBLACK);
    const std::string words = OptimalBestWords(g_document);
    dc.GetTextExtent(wxString::FromUTF8(words), &tw, &th);
    if (tw <= right - MARGIN) {
        dc.DrawText(wxString::FromUTF8(words), MARGIN, size.y - th - 1);
        return;
    }
    // Cut, the words would say something else. A result's words that do not fit are left
    // out (its dot's tooltip gives its evaluation); without results the empty frame holds
    // the note on where they come from, wrapped, or nothing where even that is too small.
    if (g_document->generations && g_document->generations->count) return;
    const auto width = [&dc](const std::string& s) { return static_cast<int32_t>(dc.GetTextExtent(wxString::FromUTF8(s)).x); };
    const int room = size.x - 2 * MARGIN - 20;
    const std::vector<std::string> lines = TextLines(words, room, width);
    const int height = static_cast<int>(lines.size()) * th;
    for (const std::string& line : lines)
        if (width(line) > room) return;
    if (height > size.y - 2 * MARGIN - 4) return;
    int y = size.y / 2 - height / 2;
    for (const std::string& line : lines) {
        dc.DrawText(wxString::FromUTF8(line), size.x / 2 - width(line) / 2, y);
        y += th;
    }
}

void qoOptimalPage::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!g_document) return;
    const wxSize size = GetClientSize();
    Chromosome* hit = OptimalHit(g_document, size.x, size.y, g_optimiserPopulation, g_optimiserGenerations,
                                 event.GetX(), event.GetY());
    // The tooltip is this page's own: other windows keep theirs.
    if (!hit) {
        UnsetToolTip();
        return;
    }
    SetToolTip(wxString::FromUTF8(OptimalTooltip(hit->fitness)));
    if (event.LeftDown() || event.LeftDClick()) {
        g_document->currentChromosome = hit;
        UpdateViews(7, 6);
        Refresh();
    }
    if (event.LeftDClick()) {
        // The run is one step of the journal; the tool the user had chosen stays chosen.
        const int32_t saved = g_document->currentTool;
        g_document->currentTool = TOOL_OPTIMAL;
        ToolDispatcher(0, 0, 2);
        if (g_document) g_document->currentTool = saved;
    }
}
