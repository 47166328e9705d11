#include "base/work.h"

bool (*g_workShouldStop)(uint64_t units) = nullptr;
uint64_t g_workStops = 0;
bool (*g_workUsersEscape)(uint64_t units) = nullptr;
