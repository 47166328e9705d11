#pragma once
// The toolkit tells a window of the pointer's moves by a hint (the first move, then none until
// the window has handled it): moves that arrive meanwhile are dropped, the last one among them,
// so a quick hand leaves the window believing the pointer where it first went.
#include <wx/window.h>

// Has every move of the pointer over `window` told to it, in order. Call it once the window
// is made; it holds for the window's life.
void PointerMovesAllTold(wxWindow* window);
