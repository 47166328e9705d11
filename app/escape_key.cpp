#include "app/escape_key.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/popupwin.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "mainwindow/prompt_box.h"
#include "widgets/toolkit_functions.h"

// Last: their macros (None, Bool, KeyPress...) would clash with the toolkit's names.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>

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
    bool MenuUp()
    {
        Prune();
        return !m_menus.empty();
    }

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

// The head of XInput 2's device event (XIDeviceEvent), as its protocol library lays it out:
// GTK takes the keyboard's events through XInput 2, so a key press waits in Xlib's queue as
// a generic event whose cookie data is this.
struct XiDeviceEventHead {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    int extension;
    int evtype;
    Time time;
    int deviceid;
    int sourceid;
    int detail;
};

// Escape's presses and releases on the toolkit's connection to the X server, read where they
// wait and never taken out: nothing of the toolkit's queue moves, so the window later handles
// every event in the order it came. Each is told once. One that waits in Xlib's queue is
// known by the queue's own running number; one the toolkit has already moved into its own
// queue is seen by a filter as it moves, and told then only when the event loop is yielding
// for painting alone (input held back in the toolkit's queue, the work still under way).
class DisplayQueue {
public:
    DisplayQueue()
    {
        const wxDisplayInfo info = wxGetDisplayInfo();
        if (info.type != wxDisplayX11 || !info.dpy) return;
        m_display = static_cast<Display*>(info.dpy);
        m_escape = XKeysymToKeycode(m_display, XK_Escape);
        int event = 0, error = 0;
        if (!XQueryExtension(m_display, "XInputExtension", &m_xinput, &event, &error)) m_xinput = -1;
        void (*addFilter)(void*, int (*)(void*, void*, void*), void*) = nullptr;
        if (ToolkitFunction(addFilter, "gdk_window_add_filter")) addFilter(nullptr, Moved, this);
    }

    template <typename Seen>
    void Read(Seen seen)
    {
        if (!m_display) return;
        m_new.clear();
        m_behindPress = false;
        XEvent unused;
        XCheckIfEvent(m_display, &unused, Note, reinterpret_cast<XPointer>(this));
        for (const Key& key : m_new) {
            if (m_noted.size() >= kNotedLimit) m_noted.pop_front();
            m_noted.push_back(key);
            NotePress(key);
            seen(key.down);
        }
    }

    // The newest press seen so far, by its server time (0: none).
    unsigned long NewestPress() const { return m_newestPress; }

private:
    struct Key {
        bool down;
        Time time;
    };
    static constexpr size_t kNotedLimit = 256;
    static constexpr int XI_KEY_PRESS = 2, XI_KEY_RELEASE = 3, XI_BUTTON_PRESS = 4;
    static constexpr int GDK_FILTER_CONTINUE = 0;

    // Escape's press or release in `event`, as Xlib or XInput 2 gives it.
    bool Escape(const XEvent* event, Key* key) const
    {
        if (event->type == KeyPress || event->type == KeyRelease) {
            *key = Key{event->type == KeyPress, event->xkey.time};
            return event->xkey.keycode == m_escape;
        }
        if (event->type != GenericEvent || event->xcookie.extension != m_xinput || !event->xcookie.data) return false;
        const int type = event->xcookie.evtype;
        if (type != XI_KEY_PRESS && type != XI_KEY_RELEASE) return false;
        const auto* device = static_cast<const XiDeviceEventHead*>(event->xcookie.data);
        *key = Key{type == XI_KEY_PRESS, device->time};
        return static_cast<unsigned>(device->detail) == m_escape;
    }

    // Xlib's predicate: it may call nothing of Xlib. Notes what no earlier read saw, and
    // matches nothing, so that every event stays where it is.
    static Bool Note(Display*, XEvent* event, XPointer self)
    {
        auto* queue = reinterpret_cast<DisplayQueue*>(self);
        const auto* element = reinterpret_cast<const _XQEvent*>(reinterpret_cast<const char*>(event) - offsetof(_XQEvent, event));
        if (element->qserial_num <= queue->m_lastRead || queue->m_behindPress) return False;
        // What comes after a press is read once a pass has handed the press on.
        if (queue->waitBehindPresses && queue->IsButtonPress(event)) {
            queue->m_behindPress = true;
            return False;
        }
        queue->m_lastRead = element->qserial_num;
        Key key{};
        if (queue->Escape(event, &key)) queue->m_new.push_back(key);
        return False;
    }

    // GDK's filter of every event it takes from Xlib's queue, in their order.
    static int Moved(void* xevent, void*, void* self)
    {
        auto* queue = static_cast<DisplayQueue*>(self);
        Key key{};
        if (!queue->Escape(static_cast<const XEvent*>(xevent), &key)) return GDK_FILTER_CONTINUE;
        // Those noted before it left Xlib's queue ahead of it.
        std::deque<Key>& noted = queue->m_noted;
        while (!noted.empty() && noted.front().time < key.time) noted.pop_front();
        if (!noted.empty() && noted.front().time == key.time && noted.front().down == key.down) {
            noted.pop_front();
            return GDK_FILTER_CONTINUE;
        }
        queue->NotePress(key);
        if (queue->inPass) {
            if (queue->m_untold.size() >= kNotedLimit) queue->m_untold.pop_front();
            queue->m_untold.push_back(key);
            return GDK_FILTER_CONTINUE;
        }
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop && loop->IsYielding() && !loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_USER_INPUT))
            EscapeKeyEvent(&s_state, key.down, EscapeClosableWindowUp());
        return GDK_FILTER_CONTINUE;
    }

public:
    // A press of a mouse button stops the reading of the queue behind it.
    bool waitBehindPresses = false;
    // A pass of the window's loop is under way: it tells what moves.
    bool inPass = false;

    void Handled(bool down, unsigned long time, bool toMenu)
    {
        const auto it = std::find_if(m_untold.begin(), m_untold.end(),
                                     [&](const Key& k) { return k.down == down && k.time == time; });
        if (it == m_untold.end()) return;
        m_untold.erase(it);
        EscapeKeyEvent(&s_state, down, toMenu);
    }

private:
    void NotePress(const Key& key)
    {
        if (key.down && key.time > m_newestPress) m_newestPress = key.time;
    }

    // Whether `event` is a press of a mouse button, as Xlib or XInput 2 gives it.
    bool IsButtonPress(const XEvent* event) const
    {
        if (event->type == ButtonPress) return true;
        return event->type == GenericEvent && event->xcookie.extension == m_xinput && event->xcookie.evtype == XI_BUTTON_PRESS;
    }

    Display* m_display = nullptr;
    unsigned m_escape = 0;
    int m_xinput = -1;
    unsigned long m_lastRead = 0;
    unsigned long m_newestPress = 0;
    bool m_behindPress = false;
    std::vector<Key> m_new;
    std::deque<Key> m_noted;
    std::deque<Key> m_untold;
};

DisplayQueue* s_queue = nullptr;
// The newest press of Escape seen when work that read it last ended.
unsigned long s_worksPressesUpTo = 0;

void ReadQueuedPresses()
{
    if (!s_queue) return;
    bool windowUp = false, asked = false;
    s_queue->Read([&](bool down) {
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
    s_queue = new DisplayQueue;
}

bool EscapeClosableWindowUp() { return s_windows && s_windows->Up(); }

bool EscapeMenuUp() { return s_windows && s_windows->MenuUp(); }

void EscapeReadsWaitBehindPresses(bool wait)
{
    if (s_queue) s_queue->waitBehindPresses = wait;
}

void EscapePassBegins()
{
    if (s_queue) s_queue->inPass = true;
}

void EscapePassEnds()
{
    if (s_queue) s_queue->inPass = false;
}

void EscapeKeyHandled(bool down, unsigned long time, bool toMenu)
{
    if (s_queue) s_queue->Handled(down, time, toMenu);
}

bool EscapeReadsDown(bool held)
{
    ReadQueuedPresses();
    return EscapeKeyStep(&s_state, held, EscapeClosableWindowUp());
}

void EscapeWorkBegins(bool held) { EscapeKeyWorkBegins(&s_state, held); }

void EscapeWorkEnds(bool held)
{
    ReadQueuedPresses();
    EscapeKeyWorkBegins(&s_state, held);
    if (s_queue) s_worksPressesUpTo = s_queue->NewestPress();
}

bool EscapePressWasWorks(unsigned long time) { return time != 0 && time <= s_worksPressesUpTo; }
