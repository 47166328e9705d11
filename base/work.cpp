#include "base/work.h"

bool (*g_workShouldStop)(uint64_t units) = nullptr;
