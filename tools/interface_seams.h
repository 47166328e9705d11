#pragma once
// Windows that the tools reach beyond the kernel services: installed by the interface,
// the defaults do nothing so the tools run headless.
#include <cstdint>

// The project browser's branches of the kinds in kindMask (4 cameras, 64 elevations,
// 128 floors): listed again (rebuild 1) or only the current mark moved (0).
extern void (*g_refreshBrowserBranches)(int32_t kindMask, int32_t rebuild);
// Repaints the view that dispatched the last pointer event.
extern void (*g_refreshActiveView)();
