// Every text of the inspector's forms and of the composite page's grids, in English and
// Arabic, measured with its cell's font: it lies inside its cell, or the cell ends it in an
// ellipsis and the pointer over the cell shows the whole text as the tooltip. Column
// headers (a name over its unit) and the values of the catalogue are always shown whole.
#include <cstring>
#include <set>

#include "base/list.h"
#include "base/view_bits.h"
#include "inspector/settings_forms.h"
#include "model/material.h"
#include "pages/physics/qoCompositePage.h"
#include "tests/gui_support/screen.h"
#include "tests/inspector/grid_text_check.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/pages/physics/physics_page_support.h"
#include "widgets/grid_text_fit.h"
#include "widgets/texts.h"

namespace {

class TextFitWalk : public InspectorWindow<InspectorTest>, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        InspectorWindow::SetUp();
        language = GetParam();
        OpenInspector(wxSize(340, 700));
        ShowFrame();
    }
    std::string Language() const { return GetParam() == 1 ? "Arabic" : "English"; }
};

TEST_P(TextFitWalk, EveryElementFormShowsItsTexts)
{
    for (const auto& kind : one) {
        Pick(kind.second);
        page->RefreshParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
        wxGrid* grid = page->GetGrid();
        ASSERT_GT(grid->GetNumberRows(), 1) << kind.first;
        CheckGrid(grid, Language() + " form of kind " + std::to_string(kind.first) + " (" +
                            grid->GetCellValue(0, 0).utf8_string() + ")");
    }
}

TEST_P(TextFitWalk, EverySettingsFormShowsItsTexts)
{
    const int32_t forms[] = {TOOL_COMPASS, TOOL_CLIMATE, TOOL_STRUCTURE, TOOL_FLIGHT,          TOOL_ORIGIN,
                             TOOL_LAYOUT,  TOOL_RENDER,  TOOL_OPTION,    CONTENT_DISTRIBUTION, TOOL_LEGEND,
                             TOOL_SELECTION, TOOL_ENLARGEMENT, TOOL_OPTIMAL};
    for (int32_t form : forms) {
        SelectionClear();
        g_document->pointed = nullptr;
        g_document->currentTool = form;
        page->RefreshParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
        CheckGrid(page->GetGrid(), Language() + " settings form " + std::to_string(form));
    }
}

// The labels users found cut: each gets its room at the inspector's usual width.
TEST_P(TextFitWalk, CompositeAndTransmittanceLabelsShowWhole)
{
    for (uint32_t kind : {KIND_OPENING, KIND_WALL, KIND_SLAB}) {
        Pick(one.at(kind));
        page->RefreshParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
        wxGrid* grid = page->GetGrid();
        int checked = 0;
        for (int r = 1; r < grid->GetNumberRows(); r++) {
            const wxString label = grid->GetCellValue(r, 0);
            if (!label.Contains(MessageText(1196)) && !label.Contains(MessageText(622))) continue;
            checked++;
            EXPECT_TRUE(GridCellTextFits(grid, r, 0)) << Language() << " " << label.utf8_string() << " in "
                                                      << grid->GetColSize(0);
        }
        EXPECT_GT(checked, 0) << kind;
    }
}

class CompositeTextFit : public ::testing::TestWithParam<int32_t> {
protected:
    std::string Language() const { return GetParam() == 1 ? "Arabic" : "English"; }
};

TEST_P(CompositeTextFit, HeadersAndValuesShowWholeAndLongNamesCarryATip)
{
    PhysicsPageFrame f(VIEW_COMPOSITE, GetParam());
    auto* compositePage = static_cast<qoCompositePage*>(f.host->GetPage(2300));
    // A material of extreme values and a name near the longest a record holds.
    MaterialRecord* m = static_cast<MaterialRecord*>(ListItemAt(g_document->materials, 0));
    m->density = 500000000;
    m->modulus = 210000000000.0;
    std::string name;
    while (name.size() < 200) name += "Lightweight aggregate concrete ";
    std::strncpy(m->name, name.c_str(), 200);
    compositePage->FillComposites();
    ASSERT_TRUE(RunEventsUntilSettled());
    for (wxGrid* grid : {compositePage->GetCompositeGrid(), compositePage->GetLayerGrid(),
                         compositePage->GetMaterialGrid()}) {
        // Header and every value whole; only names may end in an ellipsis.
        std::set<int> whole;
        whole.insert(0);
        CheckGrid(grid, Language() + " grid " + std::to_string(grid->GetId()), whole);
        for (int r = 1; r < grid->GetNumberRows(); r++)
            for (int c = 1; c < grid->GetNumberCols(); c++)
                EXPECT_TRUE(GridCellTextFits(grid, r, c)) << Language() << " grid " << grid->GetId() << " value ("
                                                          << r << ", " << c << ") "
                                                          << grid->GetCellValue(r, c).utf8_string();
    }
    // The long name is cut and carries its whole text.
    wxGrid* materials = compositePage->GetMaterialGrid();
    EXPECT_FALSE(GridCellTextFits(materials, 1, 0));
    EXPECT_EQ(TipAt(materials, 1, 0), wxString::FromUTF8(m->name));
    EXPECT_EQ(materials->GetCellValue(1, 1), "500000000.00");
}

std::string LanguageName(const ::testing::TestParamInfo<int32_t>& info)
{
    return info.param == 1 ? "Arabic" : "English";
}
INSTANTIATE_TEST_SUITE_P(Languages, TextFitWalk, ::testing::Values(2, 1), LanguageName);
INSTANTIATE_TEST_SUITE_P(Languages, CompositeTextFit, ::testing::Values(2, 1), LanguageName);

}  // namespace
