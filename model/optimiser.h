#pragma once
// The genetic optimiser: generations of integer chromosomes bred towards the highest
// fitness, scored by the project's fitness procedure (generic mode) or by the built-in
// space-layout fitness (layout mode: four genes x, y, w, d per space, a rectangle of whole
// grid cells of g_layoutCellSize on the site).
#include <cstdint>

#include "geometry/bounding_box.h"
#include "base/list.h"

struct Chromosome {
    int32_t* genes;  // owned
    double fitness;
    int32_t tie;     // 1 when its fitness equals the one ranked just before it
    int32_t count;   // genes held: the gene count when it was made
};

struct Generation {
    List* chromosomes;  // owning, best first once sorted
};

// The largest gene value of generic mode and of mutations; not saved. (The mode, the
// variants, the gene count and the maturation are g_optimiserMode, g_optimiserPopulation,
// g_optimiserGeneCount and g_optimiserGenerations of settings.h.)
extern int32_t g_optimiserGeneRange;

// The planning grid of the last layout run, from SpaceLayoutGrid.
struct OptimiserLayoutGrid {
    double totalArea;
    int32_t columns;
    int32_t rows;
    BoundingBox site;
};
extern OptimiserLayoutGrid g_optimiserGrid;

// Runs maturation generations of variants chromosomes, seeded with copies of the current
// chromosome when it has the run's gene count, else random; installs a new generation list
// in the document (owning its generations) and makes the best of the last generation
// current. The previous list is neither freed nor changed: the caller keeps it (the
// optimiser tool's transaction swaps the two lists and frees the one not installed).
// Returns 1; 0 without running, after an alert on the prompt line, when there is nothing
// to breed: no variants or no genes, or in layout mode no spaces or no area to place.
int32_t OptimiserRun();

Generation* GenerationCreate();
// Frees the generation with its chromosomes and nulls the pointer; the item free function
// of the document's generation list.
void OptimiserGenerationDestroy(Generation** generation);
// Selection from the better half of a sorted generation, one-point crossover with the
// previous generation walked from its worst, an occasional mutation, and evaluation.
Generation* GenerationBreed(Generation* previous);
// Orders the chromosomes by descending fitness (among equals the later one first) and sets
// the tie flags.
void GenerationSort(Generation* generation);

// g_optimiserGeneCount genes, randomised; null when memory runs out.
Chromosome* ChromosomeCreate();
void ChromosomeDestroy(Chromosome** chromosome);
void ChromosomeRandomise(Chromosome* chromosome);
Chromosome* ChromosomeCopy(const Chromosome* chromosome);
// Makes the chromosome current and scores it by the mode.
void ChromosomeEvaluate(Chromosome* chromosome);
