#include "tools/interface_seams.h"

namespace {

void NoBrowserRefresh(int32_t, int32_t) {}
void NoViewRefresh() {}

}  // namespace

void (*g_refreshBrowserBranches)(int32_t kindMask, int32_t rebuild) = NoBrowserRefresh;
void (*g_refreshActiveView)() = NoViewRefresh;
