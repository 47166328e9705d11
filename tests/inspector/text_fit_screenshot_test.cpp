// Pictures of the grids sized to their texts, in English and Arabic: the composite page
// with a long name and a large value, and the inspector's opening and wall forms.
#include <cstring>

#include "base/list.h"
#include "base/view_bits.h"
#include "model/material.h"
#include "pages/physics/qoCompositePage.h"
#include "tests/gui_support/screen.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/pages/physics/physics_page_support.h"

namespace {

TEST(ScreenshotTextFit, CompositeGrids)
{
    // 2 is English and 1 Arabic; the frame is local to the loop body, so each language gets a
    // fresh page.
    for (int language : {2, 1}) {
        PhysicsPageFrame f(VIEW_COMPOSITE, language, wxSize(1000, 700));
        auto* page = static_cast<qoCompositePage*>(f.host->GetPage(2300));
        MaterialRecord* m = static_cast<MaterialRecord*>(ListItemAt(g_document->materials, 0));
        // Both fields are written straight into the first material, so they must be set before
        // FillComposites refills the grids.
        m->density = 500000000;
        // The copy is unbounded: 63 characters and the terminator need 64 bytes in the name field.
        std::strcpy(m->name, "Lightweight aggregate concrete with expanded clay, load bearing");
        page->FillComposites();
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(SaveScreenshot(f.frame, language == 1 ? "text_fit_composite_arabic" : "text_fit_composite_english")
                         .empty());
    }
}

class ScreenshotTextFitInspector : public InspectorWindow<InspectorTest> {};

TEST_F(ScreenshotTextFitInspector, OpeningAndWallForms)
{
    for (int32_t l : {2, 1}) {
        language = l;
        OpenInspector(wxSize(340, 700));
        // A fatal failure inside a helper only leaves that helper; the wrapper ends this test as
        // well.
        ASSERT_NO_FATAL_FAILURE(ShowFrame());
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        for (uint32_t kind : {KIND_OPENING, KIND_WALL}) {
            Pick(one.at(kind));
            // Picking comes first, then the refresh, then the wait for events, so the picture
            // shows the form of this kind.
            page->RefreshParameterPage();
            ASSERT_TRUE(RunEventsUntilSettled());
            EXPECT_FALSE(SaveScreenshot(frame, wxString(kind == KIND_WALL ? "text_fit_wall" : "text_fit_opening") + suffix)
                             .empty());
        }
        // Closed here so that the next language opens its own window.
        CloseFrame();
    }
}

}  // namespace
