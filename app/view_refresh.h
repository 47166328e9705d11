#pragma once
// The view refresh: the model work that a change asks for, then a repaint of the views
// and pages that show it.
#include <cstddef>
#include <cstdint>
#include <vector>

class wxWindow;

// What UpdateViews reaches: `viewMask` is a set of ViewBit, `what` a set of RefreshWork.
void RefreshViews(int32_t viewMask, int32_t what);
// Whether the refresh of `what` asked for now builds the user's model (no text from outside
// running): work that the user's Escape stops.
bool RefreshIsUsersBuild(int32_t what);
// Told by the interpreter as its outermost evaluation begins (1) and ends (0): the model
// work asked for while a script runs is done once, when that evaluation ends.
void RefreshOutermostEvaluation(int32_t begins);
// Does the model work that waits for the end of the script now.
void RefreshDeferredWorkNow();
// What the texts from outside asked of the views runs after them, as the user's, paced to
// each source's share: the sources whose requests have not run yet, and whether a pass over
// them is posted to run at the next turn of the event loop.
size_t RefreshRequestsWaiting();
bool RefreshRequestsPosted();
// The windows that RefreshViews(viewMask, ...) acts on, in its order: the desk's
// refreshable views and shown pages named in the mask.
std::vector<wxWindow*> RefreshedWindows(int32_t viewMask);
// Repaints the window of the active view kind.
void RefreshActiveView();
// The client size of the window of the active view kind; nothing written for a kind
// without a window.
void GetActiveViewSize(int32_t* width, int32_t* height);
