#pragma once
// A small window of ours on screen with the pointer over it: without a window manager the
// display server sends the keys to the window under the pointer.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "tests/app/app_test_support.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/screen.h"

// Null, with a failure of the running test, when the window never shows or the keyboard
// has no private display to press on.
inline wxFrame* ShowKeysWindow(FakeKeyboard& keyboard, const char* title)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, title);
    frame->SetSize(40, 40, 300, 200);
    frame->Show();
    frame->Raise();
    bool ready = RunEventsUntil([frame] { return frame->IsShownOnScreen(); });
    if (!ready) ADD_FAILURE() << "the window never showed";
    if (ready && !keyboard.Ready()) {
        ADD_FAILURE() << "needs a private X server with the XTest extension (xvfb-run)";
        ready = false;
    }
    if (ready) {
        const wxRect rect = frame->GetScreenRect();
        keyboard.MoveTo(rect.x + rect.width / 2, rect.y + rect.height / 2);
        ready = SyncToolkitDisplay() && RunEventsUntilSettled();
        if (!ready) ADD_FAILURE() << "the display did not settle";
    }
    if (!ready) frame->Destroy();
    return ready ? frame : nullptr;
}
