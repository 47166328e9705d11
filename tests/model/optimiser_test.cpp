#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/random.h"
#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/optimiser.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "tests/support/fake_services.h"

namespace {

class OptimiserTest : public ::testing::Test {
protected:
    FakeServices services;

    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        RandomSeed(12345);
        // A fitness procedure of our own: the sum of the genes.
        g_services.RunFitnessProcedure = [] {
            Chromosome* c = g_document->currentChromosome;
            c->fitness = 0;
            for (int32_t i = 0; i < c->count; i++) c->fitness += c->genes[i];
            FakeServices::current->fitnessRuns++;
        };
    }

    void TearDown() override
    {
        g_optimiserMode = 0;
        DocumentDestroy();
    }

    // The space of a new document, and a second one related to it by relation.
    static void TwoSpaces(double area, int32_t relation)
    {
        static_cast<SpaceRecord*>(g_document->spaces->head->item)->area = area;
        SpaceRecord* s = SpaceCopy(g_document->spaceTemplate);
        s->area = area;
        int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        *cell = relation;
        ListAppend(s->relations, cell);
        SpaceLink(s);
    }

    static double LayoutScore(std::vector<int32_t> genes)
    {
        g_optimiserMode = 1;
        SpaceLayoutGrid(&g_optimiserGrid.totalArea, &g_optimiserGrid.columns, &g_optimiserGrid.rows,
                        &g_optimiserGrid.site);
        int32_t saved = g_optimiserGeneCount;
        g_optimiserGeneCount = static_cast<int32_t>(genes.size());
        Chromosome* c = ChromosomeCreate();
        g_optimiserGeneCount = saved;
        for (size_t i = 0; i < genes.size(); i++) c->genes[i] = genes[i];
        ChromosomeEvaluate(c);
        double f = c->fitness;
        g_document->currentChromosome = nullptr;
        ChromosomeDestroy(&c);
        return f;
    }

    static Generation* Last() { return static_cast<Generation*>(g_document->generations->tail->item); }
};

TEST_F(OptimiserTest, RunBreedsSortedGenerationsAndReportsProgress)
{
    List* before = g_document->generations;
    ASSERT_EQ(OptimiserRun(), 1);
    EXPECT_EQ(services.progress, (std::vector<int>{20, 40, 60, 80, 0}));
    EXPECT_EQ(services.fitnessRuns, 60);
    ASSERT_NE(g_document->generations, before);  // the caller keeps the previous list
    ASSERT_EQ(g_document->generations->count, 5u);
    for (Generation* g : ListItems<Generation>(g_document->generations)) {
        ASSERT_EQ(g->chromosomes->count, 12u);
        double previous = std::numeric_limits<double>::infinity();
        for (Chromosome* c : ListItems<Chromosome>(g->chromosomes)) {
            EXPECT_EQ(c->count, 8);
            for (int32_t i = 0; i < c->count; i++) EXPECT_TRUE(c->genes[i] >= 0 && c->genes[i] <= 9);
            EXPECT_LE(c->fitness, previous);
            previous = c->fitness;
        }
    }
    EXPECT_EQ(g_document->currentChromosome, Last()->chromosomes->head->item);
    ListDestroy(&before);

    // One generation only: sorted, nothing bred.
    g_optimiserGenerations = 1;
    List* second = g_document->generations;
    services.progress.clear();
    ASSERT_EQ(OptimiserRun(), 1);
    EXPECT_EQ(services.progress, (std::vector<int>{0}));
    EXPECT_EQ(g_document->generations->count, 1u);
    ListDestroy(&second);
}

TEST_F(OptimiserTest, SortIsDescendingWhateverTheSign)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> fitness;
        std::vector<int32_t> order;  // indexes into fitness, best first
        std::vector<int32_t> ties;
    } cases[] = {
        {{40, 40}, {1, 0}, {0, 1}},
        {{-3, -1, -2}, {1, 2, 0}, {0, 0, 0}},
        {{0, 5, 0}, {1, 2, 0}, {0, 0, 1}},
        {{-1, 2, -1, 3}, {3, 1, 2, 0}, {0, 0, 0, 1}},
        {{nan, 1}, {1, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Generation* g = GenerationCreate();
        for (size_t i = 0; i < c.fitness.size(); i++) {
            Chromosome* x = ChromosomeCreate();
            x->genes[0] = static_cast<int32_t>(i);
            x->fitness = c.fitness[i];
            ListAppend(g->chromosomes, x);
        }
        GenerationSort(g);
        std::vector<int32_t> order, ties;
        for (Chromosome* x : ListItems<Chromosome>(g->chromosomes)) {
            order.push_back(x->genes[0]);
            ties.push_back(x->tie);
        }
        EXPECT_EQ(order, c.order) << c.fitness[0];
        EXPECT_EQ(ties, c.ties) << c.fitness[0];
        OptimiserGenerationDestroy(&g);
        EXPECT_EQ(g, nullptr);
    }
}

TEST_F(OptimiserTest, ASeedOfAnotherLengthIsReplacedByRandomChromosomes)
{
    struct Case {
        int32_t seedGenes;
        bool copied;
    } cases[] = {{8, true}, {3, false}, {20, false}};
    for (const Case& c : cases) {
        int32_t saved = g_optimiserGeneCount;
        g_optimiserGeneCount = c.seedGenes;
        Chromosome* seed = ChromosomeCreate();
        g_optimiserGeneCount = saved;
        for (int32_t i = 0; i < seed->count; i++) seed->genes[i] = 7;
        g_document->currentChromosome = seed;
        g_optimiserGenerations = 1;
        List* before = g_document->generations;
        ASSERT_EQ(OptimiserRun(), 1);
        int32_t copies = 0;
        for (Chromosome* x : ListItems<Chromosome>(Last()->chromosomes)) {
            EXPECT_EQ(x->count, 8);
            bool same = true;
            for (int32_t i = 0; i < x->count; i++) same = same && x->genes[i] == 7;
            copies += same ? 1 : 0;
        }
        EXPECT_EQ(copies, c.copied ? 12 : 0) << c.seedGenes;
        ListDestroy(&before);
        ChromosomeDestroy(&seed);
    }
}

TEST_F(OptimiserTest, LayoutFitnessRewardsAdjacencyAndPunishesOverlap)
{
    TwoSpaces(6.0, 2);  // 12 m²: a grid of 9 x 5 cells
    struct Case {
        std::vector<int32_t> genes;  // x, y, w, d of each space
        double fitness;
    } cases[] = {
        {{0, 0, 2, 3, 2, 0, 2, 3}, 75.0},   // sides shared
        {{0, 0, 2, 3, 1, 0, 2, 3}, 25.0},   // overlapping
        {{0, 0, 2, 3, 4, 0, 2, 3}, 50.0},   // apart
        {{0, 0, 2, 3, 8, 0, 2, 3}, 12.5},   // the second runs off the site
        {{0, 0, 0, 3, 4, 0, 2, 3}, 0.0},    // a space without width
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LayoutScore(c.genes), c.fitness) << c.genes[4];

    // Unrelated spaces earn nothing for touching.
    ListClear(static_cast<SpaceRecord*>(g_document->spaces->tail->item)->relations);
    int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    *cell = 1;
    ListAppend(static_cast<SpaceRecord*>(g_document->spaces->tail->item)->relations, cell);
    EXPECT_DOUBLE_EQ(LayoutScore({0, 0, 2, 3, 2, 0, 2, 3}), 50.0);
}

TEST_F(OptimiserTest, LayoutFitnessKeepsSpacesOnTheSiteSlab)
{
    TwoSpaces(6.0, 2);
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    PathRecord* outline = PathCreate();
    outline->open = 0;
    for (auto p : {std::pair<double, double>{100, 50}, {110, 50}, {110, 56}, {100, 56}}) {
        PointNode* n = PointNodeCreate();
        n->position = Vec4Make(p.first, p.second, 0);
        ListAppend(outline->points, n);
    }
    ListAppend(slab->contours->contours, outline);
    slab->selected = 1;
    SlabLink(slab);
    // The slab's 10 x 6 m make the grid: the outline is moved onto it.
    struct Case {
        std::vector<int32_t> genes;
        double fitness;
    } cases[] = {
        {{0, 0, 2, 3, 2, 0, 2, 3}, 75.0},
        {{5, 5, 1, 1, 0, 1, 12, 2}, 50.0 * 0.25 * 0.25},  // across the edge: off the grid, on the outline
        {{5, 5, 1, 1, 11, 1, 1, 1}, 0.0},                 // wholly beside the slab
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LayoutScore(c.genes), c.fitness) << c.genes[4];
    EXPECT_EQ(g_optimiserGrid.columns, 10);
    EXPECT_EQ(g_optimiserGrid.rows, 6);
}

TEST_F(OptimiserTest, LayoutRunPlacesEverySpace)
{
    TwoSpaces(6.0, 2);
    g_optimiserMode = 1;
    List* before = g_document->generations;
    ASSERT_EQ(OptimiserRun(), 1);
    EXPECT_EQ(services.progress, (std::vector<int>{20, 40, 60, 80, 0}));
    EXPECT_EQ(services.fitnessRuns, 0);
    EXPECT_EQ(g_optimiserGeneCount, 8);
    EXPECT_EQ(g_optimiserGeneRange, 9);
    for (Generation* g : ListItems<Generation>(g_document->generations))
        for (Chromosome* c : ListItems<Chromosome>(g->chromosomes)) {
            EXPECT_EQ(c->count, 8);
            EXPECT_TRUE(c->fitness >= -50.0 && c->fitness <= 100.0);
        }
    ListDestroy(&before);
}

TEST_F(OptimiserTest, RunWithNothingToPlaceOrBreedIsRefused)
{
    g_optimiserMode = 1;
    struct Case {
        bool keepSpace;  // the new document's one space, of area 0
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        if (!c.keepSpace) {
            SpaceRecord* only = static_cast<SpaceRecord*>(g_document->spaces->head->item);
            SpaceUnlink(only);
            SpaceDestroy(&only);
        }
        List* before = g_document->generations;
        services.prompts.clear();
        EXPECT_EQ(OptimiserRun(), 0);
        ASSERT_EQ(services.prompts.size(), 1u);
        EXPECT_EQ(services.prompts[0].message, 1293) << "the refusal names what a layout run needs";
        EXPECT_EQ(g_document->generations, before);
        EXPECT_EQ(g_optimiserGeneCount, 8);
        EXPECT_EQ(g_optimiserGeneRange, 9);
        EXPECT_TRUE(services.progress.empty());
    }

    // Nothing to breed in generic mode either: no genes.
    g_optimiserMode = 0;
    g_optimiserGeneCount = 0;
    List* before = g_document->generations;
    EXPECT_EQ(OptimiserRun(), 0);
    EXPECT_EQ(g_document->generations, before);
    EXPECT_EQ(services.fitnessRuns, 0);
}

}  // namespace
