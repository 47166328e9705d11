#include "model/optimiser.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/element.h"
#include "model/settings.h"
#include "model/space.h"

int32_t g_optimiserGeneRange = 9;
OptimiserLayoutGrid g_optimiserGrid = {0.0, 0, 0, {{0, 0, 0, 1}, {0, 0, 0, 1}, 0}};

namespace {

// "Alert! Unable to update optimal data: ...", naming what each kind of run needs.
constexpr int32_t MESSAGE_OPTIMISER_REFUSED = 1293;

// What the layout fitness reads of the document, gathered once per run so that scoring a
// chromosome allocates nothing and looks nothing up in lists.
struct LayoutContext {
    std::vector<double> areas;
    std::vector<int32_t> relations;  // spaces × spaces
    std::vector<BoundingBox> boxes;  // one per space, rewritten by every evaluation
    PathRecord* outline = nullptr;   // the site slab's contour moved to the grid's origin
    PathRecord* rectangle = nullptr;  // four points, moved onto each space in turn
    size_t spaces = 0;
};

LayoutContext* s_layout = nullptr;  // set for the length of a layout run

void LayoutRelease(LayoutContext* c)
{
    PathDestroy(&c->outline);
    PathDestroy(&c->rectangle);
}

// 0 when memory runs out.
int32_t LayoutPrepare(LayoutContext* c)
{
    const List* spaces = g_document->spaces;
    c->spaces = spaces->count;
    c->areas.clear();
    for (const SpaceRecord* s : ListItems<const SpaceRecord>(spaces)) c->areas.push_back(s->area);
    c->relations.assign(c->spaces * c->spaces, 0);
    size_t i = 0;
    for (const SpaceRecord* a : ListItems<const SpaceRecord>(spaces)) {
        size_t j = 0;
        for (const SpaceRecord* b : ListItems<const SpaceRecord>(spaces)) {
            if (j > i) c->relations[i * c->spaces + j] = SpaceRelation(a, b);
            j++;
        }
        i++;
    }
    c->boxes.assign(c->spaces, BoundingBox{});

    c->rectangle = PathCreate();
    if (!c->rectangle) return 0;
    c->rectangle->open = 0;
    for (int32_t k = 0; k < 4; k++) {
        PointNode* n = PointNodeCreate();
        if (!n || !ListAppend(c->rectangle->points, n)) {
            PointNodeDestroy(&n);
            return 0;
        }
    }
    if (const PathRecord* site = SpaceLayoutSite(g_optimiserGrid.totalArea)) {
        c->outline = PathCopy(site);
        if (!c->outline) return 0;
        for (PointNode* n : ListItems<PointNode>(c->outline->points)) {
            n->position.x -= g_optimiserGrid.site.min.x;
            n->position.y -= g_optimiserGrid.site.min.y;
        }
    }
    return 1;
}

BoundingBox Box(double x0, double y0, double x1, double y1)
{
    BoundingBox b;
    b.min = Vec4Make(x0, y0, 0);
    b.max = Vec4Make(x1, y1, 1);
    b.mark = 0;
    return b;
}

double LayoutFitness(LayoutContext* c, const Chromosome* chromosome)
{
    double cell = g_layoutCellSize, fitness = 50.0;
    BoundingBox site = Box(0, 0, g_optimiserGrid.columns * cell, g_optimiserGrid.rows * cell);
    size_t n = c->spaces;
    if (static_cast<size_t>(chromosome->count) < 4 * n || n == 0) return 0.0;
    const int32_t* g = chromosome->genes;
    for (size_t i = 0; i < n; i++) {
        int32_t x = g[4 * i], y = g[4 * i + 1], w = g[4 * i + 2], d = g[4 * i + 3];
        double x0 = x * cell, y0 = y * cell, x1 = (x + w) * cell, y1 = (y + d) * cell;
        c->boxes[i] = Box(x0, y0, x1, y1);
        if (w == 0 || d == 0) fitness *= 0.0;
        if (BoundingBoxContainsLoosely(&site, &c->boxes[i]) != 1) fitness *= 0.25;
        if (c->outline) {
            const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            int32_t k = 0;
            for (PointNode* p : ListItems<PointNode>(c->rectangle->points)) {
                p->position = Vec4Make(corners[k][0], corners[k][1], 0);
                k++;
            }
            int32_t overlap = PathOverlap(c->outline, c->rectangle);
            if (overlap == 1) fitness *= 0.25;
            else if (overlap == 0) fitness *= 0.0;
        }
    }
    int32_t adjacencies = 0, overlaps = 0;
    for (size_t i = 0; i < n; i++)
        for (size_t j = i + 1; j < n; j++) {
            if (BoundingBoxOverlapsStrictly(&c->boxes[i], &c->boxes[j])) overlaps++;
            else if (BoundingBoxTouchingFace(&c->boxes[i], &c->boxes[j]) != 0 && c->relations[i * n + j] == 2)
                adjacencies++;
        }
    fitness += 50.0 * adjacencies / static_cast<double>(n) - 50.0 * overlaps / static_cast<double>(n);
    return fitness > 100.0 ? 100.0 : fitness;
}

int32_t CellsOf(double v) { return static_cast<int32_t>(std::ceil(v)); }

// A chromosome of count zeroed genes; null when memory runs out.
Chromosome* Allocate(int32_t count)
{
    Chromosome* c = static_cast<Chromosome*>(std::calloc(1, sizeof(Chromosome)));
    if (!c) return nullptr;
    c->count = count;
    c->genes = static_cast<int32_t*>(std::calloc(count ? count : 1, sizeof(int32_t)));
    if (!c->genes) {
        std::free(c);
        return nullptr;
    }
    return c;
}

Chromosome* At(const Generation* g, uint32_t i) { return static_cast<Chromosome*>(ListItemAt(g->chromosomes, i)); }

}  // namespace

Chromosome* ChromosomeCreate()
{
    Chromosome* c = Allocate(g_optimiserGeneCount > 0 ? g_optimiserGeneCount : 0);
    if (c) ChromosomeRandomise(c);
    return c;
}

void ChromosomeDestroy(Chromosome** chromosome)
{
    if (!*chromosome) return;
    std::free((*chromosome)->genes);
    std::free(*chromosome);
    *chromosome = nullptr;
}

void ChromosomeRandomise(Chromosome* c)
{
    if (g_optimiserMode == 1) {
        double cell = g_layoutCellSize;
        int32_t k = 0;
        for (const SpaceRecord* s : ListItems<const SpaceRecord>(g_document->spaces)) {
            if (k + 4 > c->count) break;
            int32_t w = RandomInt(2, CellsOf(std::sqrt(s->area) / cell));
            c->genes[k] = RandomInt(0, g_optimiserGrid.columns - 1);
            c->genes[k + 1] = RandomInt(0, g_optimiserGrid.rows - 1);
            c->genes[k + 2] = w;
            // A rectangle without width has no depth either (and no 0 / 0).
            c->genes[k + 3] = w > 0 ? CellsOf(s->area / (w * cell) / cell) : 0;
            k += 4;
        }
    } else {
        for (int32_t i = 0; i < c->count; i++) c->genes[i] = RandomInt(0, g_optimiserGeneRange);
    }
    c->fitness = 0.0;
    c->tie = 0;
}

Chromosome* ChromosomeCopy(const Chromosome* chromosome)
{
    Chromosome* c = Allocate(chromosome->count);
    if (!c) return nullptr;
    if (c->count) std::memcpy(c->genes, chromosome->genes, sizeof(int32_t) * c->count);
    c->fitness = chromosome->fitness;
    return c;
}

void ChromosomeEvaluate(Chromosome* chromosome)
{
    g_document->currentChromosome = chromosome;
    if (g_optimiserMode != 1) {
        RunFitnessProcedure();
        return;
    }
    if (s_layout) {
        chromosome->fitness = LayoutFitness(s_layout, chromosome);
        return;
    }
    // Outside a run: the document as it is now.
    LayoutContext context;
    if (LayoutPrepare(&context)) chromosome->fitness = LayoutFitness(&context, chromosome);
    LayoutRelease(&context);
}

Generation* GenerationCreate()
{
    Generation* g = static_cast<Generation*>(std::calloc(1, sizeof(Generation)));
    if (!g) return nullptr;
    g->chromosomes = ListCreate(ListComparePointer, ListFreeAs<Chromosome, ChromosomeDestroy>);
    if (!g->chromosomes) {
        std::free(g);
        return nullptr;
    }
    return g;
}

void OptimiserGenerationDestroy(Generation** generation)
{
    if (!*generation) return;
    ListDestroy(&(*generation)->chromosomes);
    std::free(*generation);
    *generation = nullptr;
}

void GenerationSort(Generation* generation)
{
    List* from = generation->chromosomes;
    List* sorted = ListCreate(ListComparePointer, from->free);
    if (!sorted) return;
    double previous = DBL_MIN;
    while (from->count) {
        // The greatest fitness left, a later equal one winning; a fitness that is not a
        // number ranks last.
        ListNode* best = from->head;
        double top = -DBL_MAX;
        for (ListNode* n = from->head; n; n = n->next) {
            double f = static_cast<Chromosome*>(n->item)->fitness;
            if (f >= top) {
                top = f;
                best = n;
            }
        }
        Chromosome* c = static_cast<Chromosome*>(best->item);
        c->tie = c->fitness == previous ? 1 : 0;
        previous = c->fitness;
        ListRemoveNode(from, best);
        ListAppend(sorted, c);
    }
    from->free = nullptr;
    ListDestroy(&generation->chromosomes);
    generation->chromosomes = sorted;
}

Generation* GenerationBreed(Generation* previous)
{
    Generation* next = GenerationCreate();
    if (!next) return nullptr;
    uint32_t n = previous->chromosomes->count;
    for (uint32_t i = 0; i < n; i++) {
        Chromosome* copy = ChromosomeCopy(At(previous, static_cast<uint32_t>(RandomInt(0, static_cast<int32_t>(n / 2)))));
        if (copy) ListAppend(next->chromosomes, copy);
    }
    int32_t genes = g_optimiserGeneCount;
    int32_t mutate = RandomInt(0, 1);
    int32_t cut = RandomInt(0, genes - 1);
    int32_t pivot = RandomInt(0, static_cast<int32_t>(n) - 1);
    ListNode* partner = previous->chromosomes->tail;
    int32_t k = 0;
    for (Chromosome* child : ListItems<Chromosome>(next->chromosomes)) {
        const Chromosome* p = static_cast<const Chromosome*>(partner->item);
        int32_t from = k < pivot ? 0 : cut, to = k < pivot ? cut : genes;
        for (int32_t i = from; i < to && i < child->count && i < p->count; i++) child->genes[i] = p->genes[i];
        if (k == pivot && mutate == 1 && cut < child->count) child->genes[cut] = RandomInt(0, g_optimiserGeneRange);
        ChromosomeEvaluate(child);
        partner = partner->prev;
        k++;
    }
    return next;
}

int32_t OptimiserRun()
{
    DocumentState* d = g_document;
    int32_t geneCount = g_optimiserGeneCount, geneRange = g_optimiserGeneRange;
    int32_t spaces = static_cast<int32_t>(d->spaces->count);
    LayoutContext layout;
    if (g_optimiserMode == 1) {
        SpaceLayoutGrid(&g_optimiserGrid.totalArea, &g_optimiserGrid.columns, &g_optimiserGrid.rows,
                        &g_optimiserGrid.site);
        // Without spaces or area there is nothing to place and the fitness would divide by 0.
        if (spaces == 0 || !(g_optimiserGrid.totalArea > 0.0) || g_optimiserGrid.columns < 1 ||
            g_optimiserGrid.rows < 1) {
            ShowPrompt(MESSAGE_OPTIMISER_REFUSED, "");
            return 0;
        }
        g_optimiserGeneRange = spaces;
        g_optimiserGeneCount = 4 * spaces;
    }
    List* generations = ListCreate(ListComparePointer, ListFreeAs<Generation, OptimiserGenerationDestroy>);
    Generation* first = GenerationCreate();
    bool ok = generations && first && g_optimiserPopulation > 0 && g_optimiserGeneCount > 0;
    if (ok && g_optimiserMode == 1) {
        ok = LayoutPrepare(&layout) == 1;
        s_layout = &layout;
    }
    if (!ok) {
        LayoutRelease(&layout);
        s_layout = nullptr;
        OptimiserGenerationDestroy(&first);
        ListDestroy(&generations);
        g_optimiserGeneCount = geneCount;
        g_optimiserGeneRange = geneRange;
        ShowPrompt(MESSAGE_OPTIMISER_REFUSED, "");
        return 0;
    }

    // A seed with another number of genes (spaces added or removed, the gene count changed)
    // cannot be copied gene for gene: the run starts afresh instead.
    const Chromosome* seed = d->currentChromosome;
    if (seed && seed->count != g_optimiserGeneCount) seed = nullptr;
    for (int32_t i = 0; i < g_optimiserPopulation; i++) {
        Chromosome* c = seed ? ChromosomeCopy(seed) : ChromosomeCreate();
        if (!c) continue;
        ChromosomeEvaluate(c);
        ListAppend(first->chromosomes, c);
    }
    d->generations = generations;
    GenerationSort(first);
    ListAppend(generations, first);

    double step = 100.0 / g_optimiserGenerations, progress = 0.0;
    Generation* last = first;
    for (int32_t i = 1; i < g_optimiserGenerations; i++) {
        Generation* next = GenerationBreed(last);
        if (!next) break;
        GenerationSort(next);
        ListAppend(generations, next);
        last = next;
        progress += step;
        ShowProgress(static_cast<int32_t>(std::floor(progress)));
    }
    ShowProgress(0);
    d->currentChromosome = last->chromosomes->head ? static_cast<Chromosome*>(last->chromosomes->head->item) : nullptr;
    s_layout = nullptr;
    LayoutRelease(&layout);
    g_optimiserGeneCount = geneCount;
    g_optimiserGeneRange = geneRange;
    return 1;
}
