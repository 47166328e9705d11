// Every chart page in English and Arabic, small and large, drawn by the toolkit: each
// text's measured extent stays inside its page and clear of every other text.
#include <gtest/gtest.h>

#include "model/beam.h"
#include "pages/physics/composite_section.h"
#include "pages/physics/mask_chart.h"
#include "pages/physics/qoCompositePage.h"
#include "physics_page_support.h"
#include "tests/gui_support/screen.h"
#include "tests/support/scene_builders.h"
#include "widgets/chart_drawing.h"

namespace {

// The faults of the chart's last drawing, each named by its texts.
std::string Faults(ChartTextsOf chart, const wxSize& size)
{
    // An empty result means a clean drawing. Returning the faults as text lets a failed comparison
    // with "" print every one of them.
    const DrawnChartTexts& drawn = LastChartTexts(chart);
    std::string report;
    // The recorded frame must match the window's present client size. A mismatch shows that the
    // record comes from a drawing at another size, whose texts would prove nothing about this one.
    if (drawn.frame.right != size.x || drawn.frame.bottom != size.y)
        report += "drawn at " + std::to_string(drawn.frame.right) + "x" + std::to_string(drawn.frame.bottom) + "\n";
    if (drawn.texts.empty()) report += "no text drawn\n";
    for (const ChartTextFault& f : ChartTextFaults(drawn.texts, drawn.frame)) {
        report += "'" + drawn.texts[f.first].text + "'";
        // A negative second index marks a text that crosses the page's edge; otherwise it is the
        // index of the text being covered.
        report += f.second < 0 ? " leaves the page" : " covers '" + drawn.texts[f.second].text + "'";
        report += "\n";
    }
    return report;
}

}  // namespace

TEST(ChartTextPages, NoTextLeavesItsPageOrCoversAnother)
{
    for (int language : {2, 1})
        for (const wxSize& size : {wxSize(760, 560), wxSize(1260, 980)}) {
            const std::string where = (language == 1 ? "Arabic " : "English ") + std::to_string(size.x) + "x" +
                                      std::to_string(size.y) + ": ";
            // Each language and size gets a frame of its own, and the scene is filled only after
            // it is built.
            PhysicsPageFrame f(VIEW_COMPOSITE, language, size);
            ListAppend(g_document->solids, SceneBox(-6, 4, 0, 6, 7, 5));
            ListAppend(g_document->solids, SceneBox(5, -8, 0, 8, -4, 9));
            SelectThreeBeams();
            ASSERT_TRUE(RunEventsUntilSettled());

            auto* composite = static_cast<qoCompositePage*>(f.host->GetPage(2300));
            qoCompositeDetail* detail = composite->GetDetail();
            for (int direction = 0; direction < 3; direction++) {
                // Refresh only asks for a repaint. The events must run before Faults reads the
                // record, or it would judge the previous drawing.
                detail->Refresh();
                ASSERT_TRUE(RunEventsUntilSettled());
                EXPECT_EQ(Faults(CHART_TEXTS_COMPOSITE, detail->GetClientSize()), "")
                    << where << "composite, direction " << detail->GetDirection();
                // The click at the end of each pass is what takes the pane to its next direction.
                // It is sent straight to the handler, so no real pointer is needed, and the
                // failure message asks the pane which direction it shows.
                wxMouseEvent click(wxEVT_LEFT_DOWN);
                detail->GetEventHandler()->ProcessEvent(click);
            }
            struct Page {
                int id;
                bool polar;
                ChartTextsOf chart;
                const char* name;
            } pages[] = {{3200, false, CHART_TEXTS_PSYCHROMETRIC, "psychrometric"},
                         {3600, false, CHART_TEXTS_MASK, "rectangular mask"},
                         {3600, true, CHART_TEXTS_MASK, "polar mask"},
                         {3400, false, CHART_TEXTS_STRESS, "stress"}};
            for (const Page& page : pages) {
                // The mask page is visited twice, once in each form. The flag has to be set before
                // DrawMask and the repaint, so that both work with the form under test.
                g_maskPolar = page.polar;
                f.host->ShowPage(page.id);
                wxWindow* window = f.host->GetPage(page.id);
                // The cast holds only for page 3600, hence the check on the id.
                if (page.id == 3600) static_cast<qoMaskPage*>(window)->DrawMask();
                window->Refresh();
                ASSERT_TRUE(RunEventsUntilSettled());
                EXPECT_EQ(Faults(page.chart, window->GetClientSize()), "") << where << page.name;
            }
            // The flag is a global that outlives the frame, so the next round and later tests
            // start from the rectangular form.
            g_maskPolar = false;
        }
}

// The pages of the four-pane layout at the size a 1600 × 1000 screen gives them, in
// English and Arabic: the psychrometric chart, the optimisation chart and the stress page
// without its beam show every text whole, none cut, none over another or off the page.
TEST(ChartTextPages, FourPaneSizeShowsTextsWholeAndApart)
{
    for (int language : {2, 1})
        for (const wxSize& size : {wxSize(640, 380), wxSize(520, 300)}) {
            const std::string where = (language == 1 ? "Arabic " : "English ") + std::to_string(size.x) + "x" +
                                      std::to_string(size.y) + ": ";
            // No beam is selected in this test, so the stress page has its note to fit in as well
            // as its title. At 520 × 300 that is the tightest case here.
            PhysicsPageFrame f(VIEW_PSYCHROMETRIC, language, size);
            ASSERT_TRUE(RunEventsUntilSettled());
            const struct {
                int id;
                ChartTextsOf chart;
                const char* name;
            } pages[] = {{3200, CHART_TEXTS_PSYCHROMETRIC, "psychrometric"},
                         {3700, CHART_TEXTS_OPTIMISATION, "optimisation"},
                         {3400, CHART_TEXTS_STRESS, "stress"}};
            for (const auto& page : pages) {
                f.host->ShowPage(page.id);
                wxWindow* window = f.host->GetPage(page.id);
                // A missing page ends the test here, before the pointer is used.
                ASSERT_NE(window, nullptr) << page.name;
                window->Refresh();
                ASSERT_TRUE(RunEventsUntilSettled());
                EXPECT_EQ(Faults(page.chart, window->GetClientSize()), "") << where << page.name;
                // Faults cannot see a shortened text, since one that ends in an ellipsis fits its
                // place and covers nothing. Comparing the drawn text with its full wording catches
                // it: "Winter…" would differ from "Winter solstice".
                for (const ChartText& t : LastChartTexts(page.chart).texts)
                    EXPECT_EQ(t.text, t.full) << where << page.name << ": cut";
            }
        }
}
