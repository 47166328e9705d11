/*
 * Drives the composite page with synthetic grid and mouse events and checks what reaches the
 * document. Edit writes a cell and sends the change event; the page's handler then alters the
 * catalogue or raises a prompt. RefreshingServices supplies what the main window would: it refills
 * the grids after a change and collects prompt numbers for the tests to read. PhysicsPageFrame has
 * to be constructed first, because it makes the document and the page the other helpers work on,
 * and so it is destroyed last.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "base/list.h"
#include "model/composite.h"
#include "model/material.h"
#include "pages/physics/composite_section.h"
#include "pages/physics/composite_tables.h"
#include "pages/physics/phase_shift_chart.h"
#include "pages/physics/qoCompositePage.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"

namespace {

// The page refreshed as the main window refreshes it after every catalogue step.
struct RefreshingServices {
    // Copied before the constructor body replaces two entries, so the destructor can put the whole
    // table back.
    KernelServices saved = g_services;
    // The service lambdas capture nothing and reach the page through this static, so only one
    // RefreshingServices may live at a time.
    static qoCompositePage*& Page()
    {
        static qoCompositePage* page = nullptr;
        return page;
    }
    std::vector<int32_t> prompts;
    static RefreshingServices*& Current()
    {
        static RefreshingServices* current = nullptr;
        return current;
    }
    explicit RefreshingServices(qoCompositePage* page)
    {
        Page() = page;
        Current() = this;
        g_services.UpdateViews = [](int32_t mask, int32_t) {
            if ((mask & VIEW_COMPOSITE) && Page()->IsShown()) Page()->FillComposites();
        };
        g_services.ShowPrompt = [](int32_t message, const char*) { Current()->prompts.push_back(message); };
    }
    ~RefreshingServices()
    {
        // The table goes back before the pointers are cleared, since the installed lambdas use
        // both without a null check.
        g_services = saved;
        Page() = nullptr;
        Current() = nullptr;
    }
};

void Edit(wxGrid* grid, int row, int column, const wxString& text)
{
    // SetCellValue sends no event of its own, so one is built by hand. As in wxWidgets, the
    // changed event carries the old text while the grid already holds the new.
    const wxString before = grid->GetCellValue(row, column);
    grid->SetCellValue(row, column, text);
    wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, column);
    event.SetString(before);
    grid->GetEventHandler()->ProcessEvent(event);
    // Work the handler posted for later runs here, before the caller checks the result.
    wxTheApp->ProcessPendingEvents();
}

int CompositeCount() { return g_document->composites->count; }

}  // namespace

TEST(CompositePage, GridsFollowTheCatalogueThroughItsTools)
{
    PhysicsPageFrame f(VIEW_COMPOSITE);
    auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
    ASSERT_TRUE(page->IsShown());
    RefreshingServices services(page);
    const int n = CompositeCount();
    wxGrid* composites = page->GetCompositeGrid();
    // Row 0 is the header, rows 1 to n hold list items 0 to n - 1, and row n + 1 takes a new
    // record.
    EXPECT_EQ(composites->GetNumberRows(), n + 2);
    EXPECT_EQ(composites->GetCellValue(0, 0), wxString::Format("Composite [%d]", n));
    EXPECT_EQ(composites->GetCellValue(n + 1, 0), "...");
    EXPECT_TRUE(composites->IsReadOnly(1, 1));
    EXPECT_EQ(composites->GetCellValue(0, 6).AfterLast('\n'), " (%)");

    // The blanks around the name are trimmed when the refill writes it back; the new-record row
    // moves down to n + 2.
    Edit(composites, n + 1, 0, "  Cavity wall ");
    ASSERT_EQ(CompositeCount(), n + 1);
    EXPECT_EQ(composites->GetNumberRows(), n + 3);
    EXPECT_EQ(composites->GetCellValue(n + 1, 0), "Cavity wall");
    // The composite's own name again, after a blank: refused.
    Edit(composites, n + 1, 0, "Cavity wall ");
    EXPECT_EQ(services.prompts.back(), 1008);

    // The air layer cannot go, nor can a density of 0 be set.
    wxGrid* materials = page->GetMaterialGrid();
    const int m = g_document->materials->count;
    Edit(materials, 1, 0, "");
    EXPECT_EQ(services.prompts.back(), 1042);
    EXPECT_EQ(g_document->materials->count, m);
    // The refused deletion left m materials, so row m + 1 still adds. Afterwards that same row
    // holds Brick, at list index m.
    Edit(materials, m + 1, 0, "Brick");
    ASSERT_EQ(g_document->materials->count, m + 1);
    // Text without a leading number reads as 0, which a density may not be; "1200kg" below keeps
    // its leading 1200.
    Edit(materials, m + 1, 1, "abc");
    EXPECT_EQ(services.prompts.back(), 1039);
    Edit(materials, m + 1, 1, "1200kg");
    EXPECT_EQ(static_cast<MaterialRecord*>(ListItemAt(g_document->materials, m))->density, 1200.0);
    EXPECT_EQ(materials->GetCellValue(m + 1, 1), "1200.00");
}

TEST(CompositePage, SelectingACompositeRowMakesItCurrent)
{
    PhysicsPageFrame f(VIEW_COMPOSITE);
    auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
    RefreshingServices services(page);
    Edit(page->GetCompositeGrid(), CompositeCount() + 1, 0, "Roof");
    const int n = CompositeCount();
    CompositeRecord* last = static_cast<CompositeRecord*>(ListItemAt(g_document->composites, n - 1));
    wxGrid* grid = page->GetCompositeGrid();
    // Only the event is sent and the grid's cursor stays put, so any change comes from the page's
    // handler.
    auto select = [grid](int row) {
        wxGridEvent event(grid->GetId(), wxEVT_GRID_SELECT_CELL, grid, row, 0);
        grid->GetEventHandler()->ProcessEvent(event);
    };
    // Starting from the first composite means that select(n) has to move the current one to pass.
    select(1);
    CompositeRecord* first = g_document->currentComposite;
    EXPECT_EQ(first, ListItemAt(g_document->composites, 0));
    select(n);
    EXPECT_EQ(g_document->currentComposite, last);
    EXPECT_EQ(page->GetLayerGrid()->GetCellValue(0, 0), wxString::Format("Layer [%d]", last->layers->count));
    // The header and the new-record row change nothing.
    select(0);
    select(n + 1);
    EXPECT_EQ(g_document->currentComposite, last);
}

TEST(CompositePage, HidingKeepsTheSelectionsThroughAPendingEdit)
{
    PhysicsPageFrame f(VIEW_COMPOSITE);
    auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
    RefreshingServices services(page);
    Edit(page->GetCompositeGrid(), CompositeCount() + 1, 0, "Second");
    Edit(page->GetCompositeGrid(), CompositeCount() + 1, 0, "Third");
    ASSERT_GE(CompositeCount(), 3);
    // Refreshes caused by the two additions must finish before rows are selected, or a late one
    // could rebuild the grids underneath.
    ASSERT_TRUE(RunEventsUntilSettled());

    wxGrid* composites = page->GetCompositeGrid();
    composites->SelectBlock(1, 0, 1, 0);
    // The last argument adds to the selection instead of replacing it, leaving row 2 unselected
    // between the two.
    composites->SelectBlock(3, 0, 3, 0, true);
    // An edit left open in the layers grid: hiding commits it, and its refresh rebuilds
    // every grid.
    wxGrid* layers = page->GetLayerGrid();
    // EnableCellEditControl opens the editor at the cursor, so the cursor goes to the thickness of
    // the first layer first.
    layers->SetGridCursor(1, 1);
    layers->EnableCellEditControl();
    ASSERT_TRUE(layers->IsCellEditControlEnabled());
    wxGridCellEditor* editor = layers->GetCellEditor(1, 1);
    auto* text = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    // GetCellEditor returns a counted reference that the caller must release; the grid's own
    // reference keeps the text control alive.
    editor->DecRef();
    ASSERT_NE(text, nullptr);
    text->SetValue("0.3");
    f.host->ShowPage(3900);
    ASSERT_TRUE(RunEventsUntilSettled());

    const LayerRecord* layer = static_cast<LayerRecord*>(ListItemAt(g_document->currentComposite->layers, 0));
    EXPECT_EQ(layer->thickness, 0.3);
    EXPECT_EQ(g_catalogueSelection.composites.size(), 2u);
    EXPECT_TRUE(g_catalogueSelection.composites.count(static_cast<CompositeRecord*>(ListItemAt(g_document->composites, 0))));
    EXPECT_TRUE(g_catalogueSelection.composites.count(static_cast<CompositeRecord*>(ListItemAt(g_document->composites, 2))));
    // The selection is global and holds record pointers, which must not outlast the document that
    // the frame destroys.
    g_catalogueSelection = {};
}

TEST(CompositeSectionDrawing, ClicksTurnTheDirectionAndTheBandsAreHatched)
{
    PhysicsPageFrame f(VIEW_COMPOSITE);
    auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
    qoCompositeDetail* detail = page->GetDetail();
    // From 0 the left button steps through 1 and 2 and back to 0; the right button, pressed at 0,
    // must leave it there.
    for (int expected : {1, 2, 0}) {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        detail->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(detail->GetDirection(), expected);
    }
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    detail->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ(detail->GetDirection(), 0);

    // A wall of one brick layer: hatched band from W/8 over three quarters of the width.
    CompositeRecord* composite = g_document->currentComposite;
    ASSERT_NE(composite, nullptr);
    LayerRecord* layer = static_cast<LayerRecord*>(ListItemAt(composite->layers, 0));
    ASSERT_NE(layer->material, nullptr);
    layer->material->hatch = 5;  // horizontal lines every other row
    wxBitmap bitmap(400, 300);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DrawCompositeSection(dc, composite, 0);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    int dark = 0;
    // Column 200 lies inside the band, which runs from 50 to 350. Lines on every other of 40 rows
    // give about 20 dark pixels, so the bounds rule out both a blank and a solid band.
    for (int y = 100; y < 140; y++) dark += image.GetRed(200, y) < 100 ? 1 : 0;
    EXPECT_GT(dark, 10);  // the hatch shows inside the band
    EXPECT_LT(dark, 30);
    EXPECT_EQ(image.GetRed(30, 150), 255);  // left of the section: nothing
}
