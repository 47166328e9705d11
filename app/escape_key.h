#pragma once
// Escape as the user's long work reads it. An Escape that puts away a menu, a dialog or a
// popup of ours is meant for that window alone: it stops no procedure, and neither does the
// same press held on after the window went, until the key is released.
#include <cstdint>

// What the reading carries from one look at the key to the next.
struct EscapeKeyState {
    bool swallowed = false;  // the press now held went to a window that Escape puts away
};

// Whether Escape reads as down, given whether the key is held and whether a window that
// Escape puts away is up; updates `state`. Free of the toolkit.
bool EscapeKeyStep(EscapeKeyState* state, bool held, bool windowUp);

// Escape as the interface reads it, `held` being the key itself: through EscapeKeyStep, the
// windows being the menus, modal dialogs and popups of ours that are up.
bool EscapeReadsDown(bool held);
// Starts watching the menus, dialogs and popups; once is enough, more is harmless.
void EscapeKeyWatch();
// Whether a window that Escape puts away is up now.
bool EscapeClosableWindowUp();
