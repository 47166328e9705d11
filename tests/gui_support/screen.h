#pragma once
// The display as the interface tests see it: waiting until it shows what the program
// asked for, and pictures of it read from the display server in-process (under Xvfb),
// so that no outside program is needed.
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/uiaction.h>

class wxWindow;

// Dispatches the toolkit's events until the display server has carried out every
// request sent to it, every window on screen has drawn a frame asked for after the
// events, and no event waits: windows shown are mapped, laid out and painted, and input
// sent through the display server has been handled. False (with a test failure for a
// missing toolkit) when that state was not reached within `milliseconds`, a bound that
// only a hang meets.
bool RunEventsUntilSettled(int milliseconds = 20000);

// The folder that receives the tests' pictures: `screenshots/` in the build tree,
// created on first use.
wxString ScreenshotFolder();

// What the display shows in `rect` (screen coordinates) now, cut to the screen.
wxImage CaptureScreen(const wxRect& rect);

// Once `window` is on screen and the display has settled, saves what the display
// shows in the window's screen rectangle (with any menu open over it) as `name`.png in
// the screenshot folder. Returns the file's path; a window that never shows or a
// picture that cannot be saved fails the running test and returns "".
wxString SaveScreenshot(wxWindow* window, const wxString& name);

// A left press and release at (x, y) of the window, handed to its handler as the mouse
// gives them, without the display server.
void SendLeftClick(wxWindow* window, int x, int y);

// Clicks at a point of the screen until `done` holds; the display server may swallow the
// first click on a window it has just mapped.
template <typename Done>
bool ClickUntil(wxUIActionSimulator& sim, wxPoint at, Done done)
{
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        sim.MouseMove(at);
        sim.MouseClick();
        RunEventsUntilSettled();
    }
    return done();
}
