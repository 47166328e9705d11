#include "tests/gui_support/user_session.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "app/application.h"
#include "app/splash_page.h"
#include "base/services.h"
#include "model/messages.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "widgets/prompts.h"

namespace {

constexpr unsigned long kAltLeft = 0xFFE9;

// The few widget calls of the toolkit that place a menu's title and items on screen,
// taken from the process (the toolkit has loaded them) so that its headers are not
// needed here.
struct WidgetCalls {
    struct Allocation {
        int x, y, width, height;
    };
    int (*mapped)(void* widget) = nullptr;
    void* (*toplevel)(void* widget) = nullptr;
    void* (*window)(void* widget) = nullptr;
    int (*translate)(void* from, void* to, int x, int y, int* outX, int* outY) = nullptr;
    void (*allocation)(void* widget, Allocation* out) = nullptr;
    int (*origin)(void* gdkWindow, int* x, int* y) = nullptr;
    bool ok = false;

    WidgetCalls()
    {
        Load(mapped, "gtk_widget_get_mapped");
        Load(toplevel, "gtk_widget_get_toplevel");
        Load(window, "gtk_widget_get_window");
        Load(translate, "gtk_widget_translate_coordinates");
        Load(allocation, "gtk_widget_get_allocation");
        Load(origin, "gdk_window_get_origin");
        ok = mapped && toplevel && window && translate && allocation && origin;
    }
    template <typename F>
    static void Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

const WidgetCalls& Widgets()
{
    static const WidgetCalls calls;
    return calls;
}

bool WidgetMapped(void* widget) { return widget && Widgets().ok && Widgets().mapped(widget); }

qoSplashPage* OpenSplash()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* splash = dynamic_cast<qoSplashPage*>(window)) return splash;
    }
    return nullptr;
}

bool InputReachesOnlyThisDisplay()
{
    if (OnPrivateDisplay()) return true;
    ADD_FAILURE() << "real clicks and key presses need a display of their own (xvfb-run)";
    return false;
}

}  // namespace

wxRect ToolkitWidgetScreenRect(void* widget)
{
    if (!WidgetMapped(widget)) return wxRect();
    const WidgetCalls& gtk = Widgets();
    void* top = gtk.toplevel(widget);
    void* topWindow = top ? gtk.window(top) : nullptr;
    int x = 0, y = 0, left = 0, upper = 0;
    if (!topWindow || !gtk.translate(widget, top, 0, 0, &x, &y)) return wxRect();
    gtk.origin(topWindow, &left, &upper);
    WidgetCalls::Allocation size{};
    gtk.allocation(widget, &size);
    return wxRect(left + x, upper + y, size.width, size.height);
}

UserSession::UserSession() : savedLanguage_(g_language), savedViewMode_(g_viewMode) {}

UserSession::~UserSession()
{
    Close();
    qoApplication::SetStartupFolder(wxString());
    qoSplashPage::SetTimeout(1000);
    g_language = savedLanguage_;
    g_viewMode = savedViewMode_;
}

qoDesk* UserSession::Desk() const { return started_ ? CurrentDesk() : nullptr; }

qoDesk* UserSession::Start()
{
    // What a first start has: no project named on the command line, the first build's
    // language and panes, a short splash.
    wxTheApp->argc = 1;
    g_language = 1;
    g_viewMode = VIEW_MODE_INITIAL;
    qoSplashPage::SetTimeout(30);
    qoApplication::SetStartupFolder(folder_.Path());
    started_ = true;
    CurrentApplication()->qoApplication::OnInit();
    const bool shown =
        RunEventsUntil([] { return CurrentDesk() && CurrentDesk()->IsShown() && !OpenSplash(); }, 30000);
    EXPECT_TRUE(shown) << "the main window never showed";
    if (!shown) return nullptr;
    // The start-up opens the document once the window has its first layout.
    EXPECT_TRUE(RunEventsUntilSettled());
    return CurrentDesk();
}

bool UserSession::ChooseMenuItem(int id)
{
    qoDesk* desk = Desk();
    wxMenuBar* bar = desk ? desk->GetMenuBar() : nullptr;
    if (!bar || !InputReachesOnlyThisDisplay()) {
        ADD_FAILURE() << "no menu bar";
        return false;
    }
    wxMenu* holder = nullptr;
    wxMenuItem* item = bar->FindItem(id, &holder);
    if (!item || !holder) {
        ADD_FAILURE() << "no menu item " << id;
        return false;
    }
    // The menus to open, from the menu bar's title down to the item's own menu.
    std::vector<wxMenu*> chain;
    for (wxMenu* menu = holder; menu; menu = menu->GetParent()) chain.insert(chain.begin(), menu);
    desk->Raise();
    RunEventsUntilSettled();
    wxUIActionSimulator sim;
    for (wxMenu* menu : chain) {
        const wxRect title = ToolkitWidgetScreenRect(menu->m_owner);
        if (title.IsEmpty()) {
            ADD_FAILURE() << "the title of the menu of item " << id << " is not on screen";
            return false;
        }
        if (!ClickUntil(sim, title.GetPosition() + title.GetSize() / 2, [menu] { return WidgetMapped(menu->m_menu); })) {
            ADD_FAILURE() << "the menu of item " << id << " did not open";
            return false;
        }
    }
    const wxRect place = ToolkitWidgetScreenRect(item->GetMenuItem());
    if (place.IsEmpty()) {
        ADD_FAILURE() << "menu item " << id << " is not on screen";
        return false;
    }
    sim.MouseMove(place.GetPosition() + place.GetSize() / 2);
    RunEventsUntilSettled();
    sim.MouseClick();
    // The menu closes once its item has been chosen.
    const bool closed = RunEventsUntil([&chain] { return !WidgetMapped(chain.front()->m_menu); }, 30000);
    EXPECT_TRUE(closed) << "menu item " << id << " left its menu open";
    RunEventsUntilSettled();
    return closed;
}

qoDesk* UserSession::DeskInLanguage(int32_t language)
{
    return g_language == language || SwitchLanguageThroughHelpMenu(language) ? Desk() : nullptr;
}

bool UserSession::SwitchLanguageThroughHelpMenu(int32_t language)
{
    if (!ChooseMenuItem(LanguageCommand(language))) return false;
    const bool rebuilt = RunEventsUntil(
        [language] {
            qoDesk* desk = CurrentDesk();
            return g_language == language && desk && desk->IsShown() && !desk->IsIconized() && desk->GetMenuBar();
        },
        30000);
    EXPECT_TRUE(rebuilt) << "the interface did not come back in language " << language;
    EXPECT_TRUE(RunEventsUntilSettled());
    return rebuilt;
}

wxString UserSession::ConsoleLine(const wxString& line)
{
    qoPromptPage* console = Desk()->GetPromptPage();
    const size_t before = console->GetTranscript().length();
    console->GetInputLine()->SetValue(wxString());
    console->GetInputLine()->WriteText(line);
    PressKey(console->GetInputLine(), WXK_RETURN);
    return console->GetTranscript().Mid(before).Trim();
}

void UserSession::PressKey(wxWindow* target, int key, int modifiers)
{
    qoDesk* desk = Desk();
    if (!desk || !target || !InputReachesOnlyThisDisplay()) return;
    // Without a window manager the keys go to the window under the pointer. A window
    // that holds the focus already (a cell's editor in the grid) keeps it.
    desk->Raise();
    bool focused = false;
    for (wxWindow* w = wxWindow::FindFocus(); w && !focused; w = w->GetParent()) focused = w == target;
    if (!focused) target->SetFocus();
    wxUIActionSimulator sim;
    // Where the toolkit placed the window: in a right-to-left layout its screen rectangle
    // as the window reports it is mirrored.
    wxRect rect = ToolkitWidgetScreenRect(target->GetHandle());
    if (rect.IsEmpty()) rect = target->GetScreenRect();
    sim.MouseMove(rect.GetPosition() + wxPoint(std::min(rect.width / 2, 40), std::min(rect.height / 2, 10)));
    RunEventsUntilSettled();
    // The modifiers stay held until the key has been handled, as a person's fingers do:
    // the program may read them on the server while it acts on the key.
    FakeKeyboard keyboard;
    const unsigned long held[] = {modifiers & wxMOD_CONTROL ? kControlLeft : 0, modifiers & wxMOD_SHIFT ? kShiftLeft : 0,
                                  modifiers & wxMOD_ALT ? kAltLeft : 0};
    if (modifiers && !keyboard.Ready()) ADD_FAILURE() << "the display server's keyboard cannot be reached";
    for (unsigned long keysym : held)
        if (keysym && keyboard.Ready()) keyboard.Press(keysym, true);
    sim.Char(key);
    RunEventsUntilSettled();
    for (unsigned long keysym : held)
        if (keysym && keyboard.Ready()) keyboard.Press(keysym, false);
    RunEventsUntilSettled();
}

void UserSession::Type(wxWindow* target, const wxString& text)
{
    for (wxUniChar c : text) PressKey(target, int(c.GetValue()));
}

void UserSession::Click(wxWindow* target, wxPoint at, bool twice)
{
    qoDesk* desk = Desk();
    if (!desk || !target || !InputReachesOnlyThisDisplay()) return;
    desk->Raise();
    RunEventsUntilSettled();
    wxUIActionSimulator sim;
    sim.MouseMove(target->ClientToScreen(at));
    RunEventsUntilSettled();
    if (twice) {
        sim.MouseDblClick();
    } else {
        sim.MouseClick();
    }
    RunEventsUntilSettled();
}

wxString UserSession::Screenshot(const wxString& name)
{
    qoDesk* desk = Desk();
    if (!desk) {
        ADD_FAILURE() << "no main window to picture";
        return wxString();
    }
    return SaveScreenshot(desk, name);
}

void UserSession::Close()
{
    if (!started_) return;
    started_ = false;
    if (qoDesk* desk = CurrentDesk()) {
        // The user leaves without saving what the test did.
        const auto ask = g_deskPrompts.ask;
        g_deskPrompts.ask = [](const wxString&, const wxString&, bool, SaveAnswer) { return ANSWER_NO; };
        desk->Close(true);
        g_deskPrompts.ask = ask;
        RunEventsUntil([] { return CurrentDesk() == nullptr; }, 5000);
    }
    RunEventsUntilSettled();
    CurrentApplication()->qoApplication::OnExit();
}
