#include "app/splash_page.h"

#include "app/application.h"
#include "mainwindow/builtin_images.h"
#include "mainwindow/desk.h"
#include "model/messages.h"

namespace {

int s_timeout = 1000;

wxBitmap ChoosePicture(const wxBitmap& given)
{
    if (given.IsOk()) return given;
    return SplashPicture(g_language == 1 ? SPLASH_ARABIC : SPLASH_LATIN);
}

}  // namespace

wxBEGIN_EVENT_TABLE(qoSplashPage, wxSplashScreen)
    EVT_CLOSE(qoSplashPage::OnCloseWindow)
wxEND_EVENT_TABLE()

qoSplashPage::qoSplashPage(wxWindow* parent, wxWindowID id, wxBitmap bitmap)
    : wxSplashScreen(ChoosePicture(bitmap),
                     wxSPLASH_CENTRE_ON_SCREEN | (s_timeout == kUntilClosed ? wxSPLASH_NO_TIMEOUT : wxSPLASH_TIMEOUT),
                     s_timeout, parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxSTAY_ON_TOP)
{
}

int qoSplashPage::Timeout() { return s_timeout; }
void qoSplashPage::SetTimeout(int milliseconds) { s_timeout = milliseconds > 0 ? milliseconds : kUntilClosed; }

void qoSplashPage::OnCloseWindow(wxCloseEvent& event)
{
    wxSplashScreen::OnCloseWindow(event);
    Show(false);
    Destroy();
    // A click can arrive again before the deletion; the main window opens only once.
    if (m_closed) return;
    m_closed = true;
    // The user may have closed the main window from the task bar while the splash was up.
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    desk->Show(true);
    // Without a window manager a maximise request is not honoured: the window is given
    // the screen's work area beforehand, which a maximise then keeps.
    desk->SetSize(wxGetClientDisplayRect());
    desk->Maximize(true);
    desk->OpenStartupDocument();
}
