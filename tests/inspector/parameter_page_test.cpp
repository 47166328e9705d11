// The inspector's grid on screen: it shows the rows of the form, forwards a typed value to
// the form's edit and fills again once the edit is over.
#include "tests/inspector/inspector_fixture.h"

#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "model/maquette.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "tools/journal.h"

namespace {

class InspectorGrid : public InspectorWindow<InspectorTest> {
protected:
    void SetUp() override
    {
        InspectorWindow::SetUp();
        OpenInspector(wxSize(340, 700));
        ShowFrame();
    }
};

TEST_F(InspectorGrid, RefillsKeepTheRowsOfTheForm)
{
    Pick(host);
    for (int k = 0; k < 3; k++) page->RefreshParameterPage();
    const int rows = page->GetGrid()->GetNumberRows();
    EXPECT_EQ(rows, 1 + static_cast<int>(page->GetForm().rows.size()));
    EXPECT_EQ(page->GetGrid()->GetCellValue(0, 0), "Wall");
    EXPECT_EQ(page->GetGrid()->GetCellValue(4, 1), "3.00");
    g_document->currentTool = TOOL_PANORAMIC;
    page->RefreshParameterPage();
    EXPECT_EQ(page->GetGrid()->GetNumberRows(), 1) << "the title row alone";
}

// A height typed through the cell's own editor changes both selected walls, in one step
// that one undo takes back.
TEST_F(InspectorGrid, TypedHeightAppliesToTheSelectionAndUndoes)
{
    WallRecord* other = AddWall(0, 3, 6, 3);
    Pick(host);
    other->selected = 1;
    page->RefreshParameterPage();
    wxGrid* grid = page->GetGrid();
    grid->SetGridCursor(4, 1);
    ASSERT_TRUE(grid->CanEnableCellControl());
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(4, 1);
    ASSERT_NE(editor->GetControl(), nullptr);
    static_cast<wxTextCtrl*>(editor->GetControl())->SetValue("2.5");
    editor->DecRef();
    grid->SaveEditControlValue();
    grid->DisableCellEditControl();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(host->height, 2.5);
    EXPECT_EQ(other->height, 2.5);
    EXPECT_EQ(grid->GetCellValue(4, 1), "2.50") << "filled again after the edit";
    UndoTransaction();
    page->RefreshParameterPage();
    EXPECT_EQ(host->height, 3.0);
    EXPECT_EQ(other->height, 3.0);
    EXPECT_EQ(grid->GetCellValue(4, 1), "3.00");
}

TEST_F(InspectorGrid, RefusedAndReadOnlyCellsKeepTheirValues)
{
    Pick(host);
    page->RefreshParameterPage();
    wxGrid* grid = page->GetGrid();
    Type(4, "abc");
    EXPECT_EQ(host->height, 3.0);
    EXPECT_EQ(grid->GetCellValue(4, 1), "3.00");
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, INSPECTOR_REFUSED);
    EXPECT_EQ(fake.prompts.back().text, "Height (m)");

    EXPECT_TRUE(grid->IsReadOnly(6, 1));
    EXPECT_TRUE(grid->IsReadOnly(1, 0)) << "labels are never edited";
    const wxString length = grid->GetCellValue(6, 1);
    Type(6, "99");
    EXPECT_EQ(grid->GetCellValue(6, 1), length);
}

// Pictures of the wall, slab and task forms with their attribute rows, in English and in Arabic; looked at,
// not compared.
class ScreenshotInspector : public InspectorGrid {};

TEST_F(ScreenshotInspector, WallSlabAndTaskFormsInEnglishAndArabic)
{
    InEnglishAndArabic([this] {
        const std::pair<ElementHeader*, const char*> shots[] = {
            {host, "wall"}, {one.at(KIND_SLAB), "slab"}, {child, "task"}};
        for (const auto& shot : shots) {
            Pick(shot.first);
            page->RefreshParameterPage();
            EXPECT_EQ(page->GetForm().shownId, shot.first->id);
            const wxString name = wxString("inspector_") + shot.second + (language == 1 ? "_arabic" : "_english");
            EXPECT_FALSE(SaveScreenshot(frame, name).empty());
        }
    });
}

// A slab its source gave up, cut by 500 slits each way (250,000 crossings, seconds of work), is
// selected: the inspector fills at once, cutting nothing of it, its Area, volume and weight
// left blank, never a negative figure.
TEST_F(ScreenshotInspector, AGivenUpSlabOfManyCrossingSlitsShowsItsAreaBlankAtOnce)
{
    InEnglishAndArabic([this] {
        SlabRecord* slab = Get<SlabRecord>(KIND_SLAB);
        ListClear(slab->contours->contours);
        const auto box = [](double x0, double y0, double x1, double y1) {
            const Vec4 corners[] = {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0),
                                    Vec4Make(x0, y1, 0)};
            return PathCreateClosed(corners, 4);
        };
        ListAppend(slab->contours->contours, box(0, 0, 40, 40));
        for (int i = 0; i < 500; ++i) {
            const double a = 0.5 + 0.078 * i;
            ListAppend(slab->contours->contours, box(0.5, a, 39.5, a + 0.05));
            ListAppend(slab->contours->contours, box(a, 0.5, a + 0.05, 39.5));
        }
        slab->smooth = 1;
        const int owner = 0;
        bool (*outer)(uint64_t) = g_workShouldStop;
        g_workShouldStop = [](uint64_t) { return true; };
        MaquetteRebuildOutside(&owner);
        g_workShouldStop = outer;
        MaquetteAbandonDeferred(&owner);
        ASSERT_TRUE(SlabCapsWait(slab));

        Pick(slab);
        uint64_t charged = 0;
        {
            CountedWork counted;
            page->RefreshParameterPage();
            charged = CountedWork::Units();
        }
        EXPECT_EQ(charged, 0u);
        EXPECT_EQ(page->GetForm().shownId, slab->id);
        wxGrid* grid = page->GetGrid();
        for (int row : {9, 11, 12}) EXPECT_EQ(grid->GetCellValue(row, 1), "") << row;
        EXPECT_NE(grid->GetCellValue(10, 1), "") << "its edge, the contours' sum";
        EXPECT_EQ(SlabCapsFind(slab), nullptr) << "the caps stay the user's choice to cut";
        const wxString name = wxString("inspector_given_up_slab") + (language == 1 ? "_arabic" : "_english");
        EXPECT_FALSE(SaveScreenshot(frame, name).empty());
        MaquetteElementFreed(slab);
    });
}

// A tag typed on the Selection form selects by it and is handed on to be found elsewhere.
TEST_F(InspectorGrid, TypedTagSelectsAndIsHandedOn)
{
    // The wall is named "North wall".
    wxString found;
    page->SetTagFinder([&found](const wxString& tag) { found = tag; });
    g_document->pointed = nullptr;
    g_document->currentTool = TOOL_SELECTION;
    page->RefreshParameterPage();
    Type(1, " wa ");
    EXPECT_EQ(found, "wa");
    EXPECT_EQ(host->selected, 1);
    EXPECT_EQ(page->GetGrid()->GetCellValue(0, 0), "Selection");
}

}  // namespace
