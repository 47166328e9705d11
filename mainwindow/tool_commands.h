#pragma once
// What the tool commands decide apart from the windows: the analysis page some of them
// bring up before choosing their tool, and the optimiser's mode that Optimal takes from
// the page shown.
#include <cstdint>

// The page (1800 schedule, 3800 layout, 4100 criteria, 4200 solver) shown before the
// tool is chosen; 0 for a tool used where it is.
int32_t ToolCommandPage(int32_t tool);

// Optimal arranges the spaces (mode 1) from the criteria page and evolves the fitness
// procedure's arguments (0) from the script page; from its results page it runs again in
// the mode in force (true, mode untouched); from any other page it has nothing to
// optimise: false, mode untouched.
bool OptimalModeForPage(int32_t page, int32_t* mode);
