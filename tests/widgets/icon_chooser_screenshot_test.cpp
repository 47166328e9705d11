// Pictures of the icon chooser open on the inspector's style rows and of the materials
// grid's hatch and texture cells, in English and Arabic; looked at, not compared.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/list.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/symbol.h"
#include "pages/physics/qoCompositePage.h"
#include "tests/gui_support/screen.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/pages/physics/physics_page_support.h"

namespace {

// Adds nothing to the inspector fixture but a suite name of its own.
class ScreenshotIconChooser : public InspectorWindow<InspectorTest> {};

TEST_F(ScreenshotIconChooser, StyleRowsOpenInEnglishAndArabic)
{
    // Language 2 is English and 1 Arabic. Each pass sets it before opening its own window.
    for (int32_t l : {2, 1}) {
        language = l;
        OpenInspector(wxSize(340, 420));
        // A fatal assertion inside a called function ends only that function, so this wrapper is
        // needed to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(ShowFrame());
        Get<OpeningRecord>(KIND_OPENING)->style = 2;
        Get<SymbolRecord>(KIND_SYMBOL)->style = 11;
        const std::pair<ElementHeader*, const char*> shots[] = {{one.at(KIND_OPENING), "opening"},
                                                                {one.at(KIND_SYMBOL), "symbol"}};
        for (const auto& shot : shots) {
            Pick(shot.first);
            page->RefreshParameterPage();
            ASSERT_TRUE(RunEventsUntilSettled());
            const wxString suffix = language == 1 ? "_arabic" : "_english";
            EXPECT_FALSE(SaveScreenshot(frame, wxString("icon_rows_") + shot.second + suffix).empty());
            wxGrid* grid = page->GetGrid();
            const InspectorForm& form = page->GetForm();
            // Row k of the form is grid row k + 1, and column 1 holds the value. With several icon
            // rows the cursor would end on the last.
            for (size_t k = 0; k < form.rows.size(); k++)
                if (form.rows[k].editor == EDITOR_ICON) grid->SetGridCursor(static_cast<int>(k) + 1, 1);
            grid->EnableCellEditControl();
            ASSERT_TRUE(grid->IsCellEditControlShown());
            EXPECT_FALSE(SaveScreenshot(frame, wxString("icon_chooser_") + shot.second + suffix).empty());
            // The edit ends before the next element is picked, so no open list carries over into
            // its pictures.
            grid->DisableCellEditControl();
        }
        CloseFrame();
    }
}

TEST(ScreenshotMaterialPictures, MaterialsGridInEnglishAndArabic)
{
    for (int32_t language : {2, 1}) {
        PhysicsPageFrame f(VIEW_COMPOSITE, language, wxSize(1240, 620));
        auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
        const char* names[] = {"Brick", "Concrete", "Timber", "Glass wool", "Stone", "Plaster"};
        for (const char* name : names) {
            MaterialRecord* m = MaterialCreate();
            // A name longer than the record's fixed array would be cut and still end in a null.
            std::snprintf(m->name, sizeof m->name, "%s", name);
            ListAppend(g_document->materials, m);
        }
        int k = 0;
        for (MaterialRecord* m : ListItems<MaterialRecord>(g_document->materials)) {
            // This covers every material in the document, not just the six added. Steps of 7 share
            // no factor with 34, so hatches run 3, 10, 17, 24, 31, 4 and repeat only after 34
            // materials; textures repeat after eight.
            m->hatch = (k * 7 + 3) % 34;
            m->texture = k % 8;
            k++;
        }
        // The grid is filled only now, once the records hold their hatches and textures.
        page->FillComposites();
        ASSERT_TRUE(RunEventsUntilSettled());
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        EXPECT_FALSE(SaveScreenshot(f.frame, "materials_pictures" + suffix).empty());
        wxGrid* materials = page->GetMaterialGrid();
        // Row 2 is the second material and column 6 its hatch, so the list opens on (1 * 7 + 3) %
        // 34 = 10.
        materials->SetGridCursor(2, 6);
        materials->EnableCellEditControl();
        ASSERT_TRUE(materials->IsCellEditControlShown());
        EXPECT_FALSE(SaveScreenshot(f.frame, "materials_hatch_chooser" + suffix).empty());
        materials->DisableCellEditControl();
    }
}

}  // namespace
