#pragma once
// The application as a user meets it: started by its own start-up sequence from a
// folder of its own (in Arabic, the language a first start has), driven through the
// display server with real clicks and key presses (the modifiers held on the server,
// where the program reads them), switched to another language through the Help menu,
// pictured on screen and closed the way its window closes.
//
// Key presses and clicks reach every window of the display: the suites that use them
// are RealInput* (or Screenshot* when they only read the screen), alone on a private
// server started by xvfb-run.
#include <cstdint>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "tests/app/app_test_support.h"

class qoDesk;
class wxMenuItem;
class wxWindow;

class UserSession {
public:
    UserSession();
    ~UserSession();
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    // Runs the application's start-up as the program does, from the session's folder
    // (empty unless the test wrote files into it first), and waits until the splash has
    // closed and the main window is on screen and settled. Null (with a test failure)
    // when it never shows.
    qoDesk* Start();

    // The folder the program starts from: the test may put a start-up project or parts
    // there before Start().
    const ScratchFolder& Folder() const { return folder_; }

    // The main window, or null before Start() and after Close().
    qoDesk* Desk() const;

    // Opens the Help menu by a click on its title in the menu bar and clicks the item of
    // `language` (1 Arabic ... 4 Spanish) in it, then waits until the interface rebuilt
    // in that language is on screen. False (with a test failure) when the menu or its
    // item cannot be reached or the interface does not come back.
    bool SwitchLanguageThroughHelpMenu(int32_t language);
    bool SwitchToEnglishThroughHelpMenu() { return SwitchLanguageThroughHelpMenu(2); }
    // The main window in `language`, switched to it through the Help menu unless it is in it
    // already; null (with a test failure) when the switch failed.
    qoDesk* DeskInLanguage(int32_t language);

    // Opens the menu that holds `id` by a click on its title and clicks the item. False
    // (with a test failure) when there is no such item or it does not open.
    bool ChooseMenuItem(int id);

    // Presses `key` (a character or a WXK_ code) with `modifiers` (wxMOD_...) held on
    // the display server until the press has been handled, with the keyboard focus in
    // `target` (the pointer over it).
    void PressKey(wxWindow* target, int key, int modifiers = 0);

    // Types `text` (ASCII) into `target` key by key, as PressKey does.
    void Type(wxWindow* target, const wxString& text);

    // Pastes `line` into the script console's input line and presses Enter on the display
    // server; what the console printed for it.
    wxString ConsoleLine(const wxString& line);

    // Clicks (or double-clicks) at `at`, a point of `target` in its own coordinates,
    // and waits until the display has settled.
    void Click(wxWindow* target, wxPoint at, bool twice = false);

    // Saves what the screen shows of the main window as `name`.png in the build's
    // screenshot folder; the file's path, "" (with a test failure) when that failed.
    wxString Screenshot(const wxString& name);

    // Closes the main window as its close box does and ends the application's run (its
    // exit sequence); nothing when it is already closed.
    void Close();

private:
    ScratchFolder folder_;
    int32_t savedLanguage_;
    uint32_t savedViewMode_;
    bool started_ = false;
};

// A test that starts the application as the user does; closed after the test.
class UserSessionTest : public ::testing::Test {
protected:
    UserSession session_;
};

// Where `widget` (a GtkWidget of the toolkit, such as a menu's title or item) is on
// screen now; empty when it is not mapped.
wxRect ToolkitWidgetScreenRect(void* widget);
