#pragma once
#include <wx/bitmap.h>
#include <wx/splash.h>

// The splash screen: a borderless picture centred on the screen for one second, above
// the minimised main window. Its closing shows the main window and opens the first
// document.
class qoSplashPage : public wxSplashScreen {
public:
    // Shows `bitmap` when it holds a picture, else the built-in picture of the interface
    // language; shows itself at once.
    qoSplashPage(wxWindow* parent, wxWindowID id, wxBitmap bitmap);

    void OnCloseWindow(wxCloseEvent& event);

    // How long the splash stays up, in milliseconds (1000); tests shorten it. With
    // kUntilClosed no timer runs: the splash stays until it is closed (a click, or a
    // test that has looked at what the splash hides and closes it itself).
    static constexpr int kUntilClosed = 0;
    static int Timeout();
    static void SetTimeout(int milliseconds);

private:
    bool m_closed = false;

    wxDECLARE_EVENT_TABLE();
};
