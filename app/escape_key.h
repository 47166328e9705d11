#pragma once
// Escape as the user's long work reads it. An Escape that puts away a menu, a dialog or a
// popup of ours is meant for that window alone: it stops no procedure, and neither does the
// same press held on after the window went, until the key is released.
#include <cstdint>

// What the reading carries from one look at the key to the next.
struct EscapeKeyState {
    bool swallowed = false;  // the press now held went to a window that Escape puts away
    bool pressed = false;    // a press of the work's was seen since the last look
};

// Whether Escape reads as down, given whether the key is held and whether a window that
// Escape puts away is up, or a press was seen since the last look (EscapeKeyEvent); updates
// `state`. Free of the toolkit.
bool EscapeKeyStep(EscapeKeyState* state, bool held, bool windowUp);
// A press (`down`) or a release of Escape seen in the display's queue between two looks: a
// tap between them leaves nothing held, and counts all the same. A press while a window
// that Escape puts away is up is that window's; so are the repeats of a press that was.
void EscapeKeyEvent(EscapeKeyState* state, bool down, bool windowUp);
// Work of the user's begins: an Escape already held was pressed for something else (a
// tool's end, a box put away), and stops nothing until released and pressed again. A press
// still queued is the user's for the work: it came after the command that began it.
void EscapeKeyWorkBegins(EscapeKeyState* state, bool held);

// Escape as the interface reads it, `held` being the key itself: through EscapeKeyStep, the
// windows being the menus, modal dialogs and popups of ours that are up. The presses and
// releases that came since the last look are read first where they wait, each once: no event
// is taken out of the toolkit's queue or moved in it, and nothing of the window's runs
// meanwhile. So it reads down while the key is held, and once for a press released since.
bool EscapeReadsDown(bool held);
// EscapeKeyWorkBegins for the interface's reading.
void EscapeWorkBegins(bool held);
// Work that reads Escape ends: every press that came so far, waiting in the queues or seen
// in a paint alone, was that work's, read or not, and stops nothing later; a press held
// now is released before it counts again. The events stay where they are.
void EscapeWorkEnds(bool held);
// Whether the press of Escape of the display server's `time` came before the last end of
// work that read Escape (EscapeWorkEnds): one of the presses that were that work's.
bool EscapePressWasWorks(unsigned long time);
// Starts watching the menus, dialogs and popups; once is enough, more is harmless.
void EscapeKeyWatch();
// Whether a window that Escape puts away is up now.
bool EscapeClosableWindowUp();
// Whether a menu is open now.
bool EscapeMenuUp();

// While the user's build gives the window passes of its loop (app/build_passes.h): a press of
// Escape queued behind a press of a mouse button is not read before the pass that hands that
// press on (it may open a menu, whose Escape it then is).
void EscapeReadsWaitBehindPresses(bool wait);
// A pass of the window's loop begins or ends: the presses and releases of Escape it takes
// from the display server are told by the pass as it hands each on (EscapeKeyHandled), not
// as they move into the toolkit's queue.
void EscapePassBegins();
void EscapePassEnds();
// The pass hands Escape's press (`down`) or release of the display server's `time` on: to
// an open menu (`toMenu`), or back to the queue for the window once the build is over. Told
// once, whatever the pass does with it later.
void EscapeKeyHandled(bool down, unsigned long time, bool toMenu);
