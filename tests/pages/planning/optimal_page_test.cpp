// The optimisation page: where results are charted, which one the pointer picks, and the
// page's clicks through the toolkit.
#include <cstdlib>
#include <cstring>

#include <wx/frame.h>

#include "base/tool_ids.h"
#include "model/optimiser.h"
#include "pages/planning/optimal_page.h"
#include "tests/gui_support/screen.h"
#include "tests/pages/planning/planning_page_fixture.h"

namespace {

TEST(OptimalChart, SlotsNeverDivideByZero)
{
    const struct {
        int32_t width, population, generations;
        double slot;
    } cases[] = {{660, 12, 5, 10}, {660, 0, 5, 0}, {660, 12, 0, 0}, {60, 12, 5, 0}, {40, 12, 5, 0}, {660, -3, 5, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(OptimalSlot(c.width, c.population, c.generations), c.slot) << c.width << " " << c.population;
    double x = 0, y = 0;
    OptimalMarker(3, 50, 660, 260, 10, &x, &y);
    EXPECT_DOUBLE_EQ(x, 65);
    EXPECT_DOUBLE_EQ(y, 130);
}

class OptimalPageTest : public PlanningPageTest {
protected:
    Chromosome* results[4] = {};
    void SetUp() override
    {
        PlanningPageTest::SetUp();
        g_optimiserPopulation = 2;
        g_optimiserGenerations = 2;
        // Two generations of two: 80 and 80 (a repeat), then 60 and 40.
        const double fitness[4] = {80, 80, 60, 40};
        for (int g = 0; g < 2; ++g) {
            Generation* generation = GenerationCreate();
            for (int i = 0; i < 2; ++i) {
                Chromosome* c = ChromosomeCreate();
                c->fitness = fitness[2 * g + i];
                c->tie = g == 0 && i == 1;
                ListAppend(generation->chromosomes, c);
                results[2 * g + i] = c;
            }
            ListAppend(g_document->generations, generation);
        }
    }
};

// 460 x 260 pixels: slots of 100 pixels; result n at x = 80 + 100 n.
TEST_F(OptimalPageTest, PointerPicksTheResultUnderIt)
{
    const struct {
        int32_t x, y;
        int32_t result;  // -1 for none
    } cases[] = {
        {80, 70, 0},    // 80 %: y = 230 - 0.8 * 200
        {181, 70, -1},  // the repeat of the first result is never picked
        {280, 111, 2},  // within 3 pixels
        {280, 115, -1}, // not within
        {380, 150, 3},
        {20, 70, -1},   // in the margin
    };
    for (const auto& c : cases) {
        Chromosome* hit = OptimalHit(g_document, 460, 260, 2, 2, c.x, c.y);
        EXPECT_EQ(hit, c.result < 0 ? nullptr : results[c.result]) << c.x << "," << c.y;
    }
    EXPECT_EQ(OptimalHit(g_document, 460, 260, 0, 2, 80, 70), nullptr);
    g_decimals = 2;
    EXPECT_EQ(OptimalTooltip(62.5), "Evaluation62.50 (%)");
}

TEST_F(OptimalPageTest, ClicksChooseAndADoubleClickKeepsTheUsersTool)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "optimal");
    auto* page = new qoOptimalPage(frame);
    frame->SetClientSize(460, 260);
    frame->Show();
    ASSERT_TRUE(RunEventsUntilSettled());
    ASSERT_EQ(page->GetClientSize(), wxSize(460, 260));
    g_document->currentTool = TOOL_SELECTION;
    auto send = [&](wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(event);
    };
    send(wxEVT_MOTION, 280, 110);
    ASSERT_NE(page->GetToolTip(), nullptr);
    EXPECT_EQ(g_document->currentChromosome, nullptr) << "resting only shows the evaluation";
    send(wxEVT_MOTION, 10, 10);
    EXPECT_EQ(page->GetToolTip(), nullptr);
    send(wxEVT_LEFT_DOWN, 280, 110);
    EXPECT_EQ(g_document->currentChromosome, results[2]);
    const uint32_t before = Steps();
    send(wxEVT_LEFT_DCLICK, 380, 150);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
    EXPECT_EQ(Steps(), before + 1) << "the run from the chosen result is one step";
    frame->Destroy();
    RunEventsUntilSettled();
}

// The best result in words beside the chart: the highest evaluation of the run, the
// generation it first appears in and its genes; a note when there is no run yet.
TEST_F(OptimalPageTest, BestResultInWords)
{
    g_decimals = 2;
    results[2]->fitness = 92.5;  // the best, in the second generation
    const int32_t genes[] = {4, 17, 9, 2};
    std::free(results[2]->genes);
    results[2]->genes = static_cast<int32_t*>(std::malloc(sizeof genes));
    std::memcpy(results[2]->genes, genes, sizeof genes);
    results[2]->count = 4;
    EXPECT_EQ(OptimalBestWords(g_document), "Best result: evaluation 92.50 (%), generation 2, genes: 4, 17, 9, 2");

    // Of equal evaluations the first in the run; a long chromosome is cut after a dozen.
    results[2]->fitness = 80;
    const int32_t many = 15;
    std::free(results[0]->genes);
    results[0]->genes = static_cast<int32_t*>(std::calloc(many, sizeof(int32_t)));
    results[0]->count = many;
    EXPECT_EQ(OptimalBestWords(g_document),
              "Best result: evaluation 80.00 (%), generation 1, genes: 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ...");

    ListClear(g_document->generations);
    EXPECT_EQ(OptimalBestWords(g_document).rfind("No results yet", 0), 0u) << OptimalBestWords(g_document);
}

}  // namespace

// A run of two generations of six with its best result told under the chart.
TEST(ScreenshotOptimalPage, BestResultInEnglishAndArabic)
{
    PictureInBothScripts(
        "optimal", wxSize(660, 300),
        [] {
            g_optimiserPopulation = 6;
            g_optimiserGenerations = 2;
            const double fitness[2][6] = {{71.5, 64, 58, 40, 33, 12}, {88.25, 80, 71.5, 66, 50, 47}};
            for (const auto& row : fitness) {
                Generation* generation = GenerationCreate();
                int32_t k = 0;
                for (double f : row) {
                    Chromosome* c = ChromosomeCreate();
                    c->fitness = f;
                    for (int32_t i = 0; i < c->count; ++i) c->genes[i] = (k * 7 + i * 3) % 20;
                    ++k;
                    ListAppend(generation->chromosomes, c);
                }
                ListAppend(g_document->generations, generation);
            }
        },
        [](wxWindow* frame) -> wxWindow* { return new qoOptimalPage(frame); },
        [](wxWindow*) { EXPECT_NE(OptimalBestWords(g_document).find("88.25"), std::string::npos); });
    SettingsReset();
}
