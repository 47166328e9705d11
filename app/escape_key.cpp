#include "app/escape_key.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/popupwin.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "mainwindow/prompt_box.h"

bool EscapeKeyStep(EscapeKeyState* state, bool held, bool windowUp)
{
    const bool pressed = state->pressed;
    state->pressed = false;
    if (!held) {
        state->swallowed = false;
        return pressed;
    }
    if (windowUp) state->swallowed = true;
    return pressed || !state->swallowed;
}

void EscapeKeyEvent(EscapeKeyState* state, bool down, bool windowUp)
{
    if (!down) {
        state->swallowed = false;
        return;
    }
    if (windowUp) state->swallowed = true;
    else if (!state->swallowed) state->pressed = true;
}

void EscapeKeyWorkBegins(EscapeKeyState* state, bool held)
{
    state->pressed = false;
    if (held) state->swallowed = true;
}

namespace {

EscapeKeyState s_state;

// The prompt box only shows what the prompt line cannot hold, often the very "press Escape
// to stop it" of the work under way: it goes at any key, and the Escape that put it away is
// still the user's for that work.
bool EscapePutsAway(wxPopupWindow* popup) { return popup && !dynamic_cast<qoPromptBox*>(popup); }

// Menus open, modal dialogs up and the popups of ours seen so far. Weak references: a
// window destroyed while up (its frame closed) does not hold Escape off for good.
class ClosableWindows : public wxEventFilter, public wxModalDialogHook {
public:
    bool Up()
    {
        Prune();
        if (!m_menus.empty() || m_modal > 0) return true;
        return std::any_of(m_popups.begin(), m_popups.end(), [](const wxWeakRef<wxPopupWindow>& p) {
            return p && p->IsShown() && EscapePutsAway(p.get());
        });
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU_OPEN) {
            wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
            if (menu && std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) m_menus.emplace_back(menu);
        } else if (type == wxEVT_MENU_CLOSE) {
            // The press that closes it is still the window's.
            Closing();
            wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
            if (!menu) m_menus.clear();
            m_menus.erase(std::remove_if(m_menus.begin(), m_menus.end(),
                                         [menu](const wxWeakRef<wxMenu>& m) { return m.get() == menu; }),
                          m_menus.end());
        } else if (type == wxEVT_SHOW || type == wxEVT_CREATE) {
            wxPopupWindow* popup = dynamic_cast<wxPopupWindow*>(event.GetEventObject());
            if (EscapePutsAway(popup)) {
                if (type == wxEVT_SHOW && !static_cast<wxShowEvent&>(event).IsShown()) Closing();
                Prune();
                const auto same = [popup](const wxWeakRef<wxPopupWindow>& p) { return p.get() == popup; };
                if (std::none_of(m_popups.begin(), m_popups.end(), same)) m_popups.emplace_back(popup);
            }
        }
        return Event_Skip;
    }

    int Enter(wxDialog*) override
    {
        ++m_modal;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        Closing();
        if (m_modal > 0) --m_modal;
    }

private:
    // A press of the work's already seen stays the work's.
    void Closing()
    {
        const bool pressed = s_state.pressed;
        EscapeKeyStep(&s_state, wxGetKeyState(WXK_ESCAPE), true);
        s_state.pressed = pressed;
    }
    void Prune()
    {
        m_menus.erase(std::remove_if(m_menus.begin(), m_menus.end(), [](const wxWeakRef<wxMenu>& m) { return !m; }),
                      m_menus.end());
        m_popups.erase(
            std::remove_if(m_popups.begin(), m_popups.end(), [](const wxWeakRef<wxPopupWindow>& p) { return !p; }),
            m_popups.end());
    }

    std::vector<wxWeakRef<wxMenu>> m_menus;
    std::vector<wxWeakRef<wxPopupWindow>> m_popups;
    int m_modal = 0;
};

ClosableWindows* s_windows = nullptr;

// The toolkit's queue of the display's events (GDK's, reached at run time: no header of it
// is needed to build). Every event waiting is taken out, Escape's presses and releases
// noted, and all of them put back in their order, for the event loop to handle when the
// work returns to it.
class DisplayQueue {
public:
    DisplayQueue()
    {
        Load(m_display, "gdk_display_get_default");
        Load(m_get, "gdk_display_get_event");
        Load(m_put, "gdk_display_put_event");
        Load(m_free, "gdk_event_free");
        Load(m_type, "gdk_event_get_event_type");
        Load(m_keyval, "gdk_event_get_keyval");
    }
    template <typename Seen>
    void Read(Seen seen)
    {
        if (!m_display || !m_get || !m_put || !m_free || !m_type || !m_keyval) return;
        void* display = m_display();
        if (!display) return;
        std::vector<void*> events;
        while (void* event = m_get(display)) {
            events.push_back(event);
            const int type = m_type(event);
            unsigned keyval = 0;
            if ((type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE) && m_keyval(event, &keyval) && keyval == GDK_KEY_ESCAPE)
                seen(type == GDK_KEY_PRESS);
        }
        for (void* event : events) {
            m_put(display, event);
            m_free(event);
        }
    }

private:
    static constexpr int GDK_KEY_PRESS = 8, GDK_KEY_RELEASE = 9;
    static constexpr unsigned GDK_KEY_ESCAPE = 0xff1b;
    template <typename F>
    static void Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    void* (*m_display)() = nullptr;
    void* (*m_get)(void*) = nullptr;
    void (*m_put)(void*, const void*) = nullptr;
    void (*m_free)(void*) = nullptr;
    int (*m_type)(const void*) = nullptr;
    int (*m_keyval)(const void*, unsigned*) = nullptr;
};

void ReadQueuedPresses()
{
    static DisplayQueue queue;
    bool windowUp = false, asked = false;
    queue.Read([&](bool down) {
        if (!asked) windowUp = EscapeClosableWindowUp();
        asked = true;
        EscapeKeyEvent(&s_state, down, windowUp);
    });
}

}  // namespace

void EscapeKeyWatch()
{
    if (s_windows) return;
    s_windows = new ClosableWindows;
    wxEvtHandler::AddFilter(s_windows);
    s_windows->Register();
}

bool EscapeClosableWindowUp() { return s_windows && s_windows->Up(); }

bool EscapeReadsDown(bool held)
{
    ReadQueuedPresses();
    return EscapeKeyStep(&s_state, held, EscapeClosableWindowUp());
}

void EscapeWorkBegins(bool held) { EscapeKeyWorkBegins(&s_state, held); }
