#include "app/build_passes.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "app/application.h"
#include "app/escape_key.h"
#include "base/services.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "widgets/toolkit_functions.h"

int32_t BuildGaugeStep(BuildGauge* gauge, int32_t told)
{
    if (told <= 0) {
        gauge->open = false;
        return gauge->shown;
    }
    told = std::min(told, 99);
    // A stretch that tells less than it told before is another one, begun without its 0.
    if (!gauge->open || told < gauge->told) {
        gauge->base = gauge->shown;
        gauge->open = true;
    }
    gauge->told = told;
    const int32_t room = 99 - gauge->base;
    const int32_t at = gauge->base + room * 3 * told / (4 * 99);
    gauge->shown = std::clamp(std::max(at, gauge->shown), 1, 99);
    return gauge->shown;
}

namespace {

using Clock = std::chrono::steady_clock;

// GDK's and GTK's, reached at run time as the Escape reading reaches them: the interface links
// the toolkit, not its headers.
struct Toolkit {
    using Handler = void (*)(void* event, void* data);
    void (*setHandler)(Handler, void*, void (*)(void*)) = nullptr;
    void (*mainDoEvent)(void*) = nullptr;
    int (*iterate)(int blocking) = nullptr;
    void* (*copy)(const void*) = nullptr;
    void (*free)(void*) = nullptr;
    void* (*display)() = nullptr;
    void (*putEvent)(void*, const void*) = nullptr;
    void* (*getEvent)(void*) = nullptr;
    void (*userData)(void*, void**) = nullptr;
    void* (*parent)(void*) = nullptr;
    unsigned long (*menuShellType)() = nullptr;
    unsigned long (*menuType)() = nullptr;
    unsigned long (*binType)() = nullptr;
    void* (*binChild)(void*) = nullptr;
    int (*isA)(void*, unsigned long) = nullptr;
    void* (*grab)() = nullptr;
    void (*paintNow)() = nullptr;
    bool ready = false;

    Toolkit()
    {
        ToolkitFunction(setHandler, "gdk_event_handler_set");
        ToolkitFunction(mainDoEvent, "gtk_main_do_event");
        ToolkitFunction(iterate, "gtk_main_iteration_do");
        ToolkitFunction(copy, "gdk_event_copy");
        ToolkitFunction(free, "gdk_event_free");
        ToolkitFunction(display, "gdk_display_get_default");
        ToolkitFunction(putEvent, "gdk_display_put_event");
        ToolkitFunction(getEvent, "gdk_display_get_event");
        ToolkitFunction(userData, "gdk_window_get_user_data");
        ToolkitFunction(parent, "gtk_widget_get_parent");
        ToolkitFunction(menuShellType, "gtk_menu_shell_get_type");
        ToolkitFunction(menuType, "gtk_menu_get_type");
        ToolkitFunction(binType, "gtk_bin_get_type");
        ToolkitFunction(binChild, "gtk_bin_get_child");
        ToolkitFunction(isA, "g_type_check_instance_is_a");
        ToolkitFunction(grab, "gtk_grab_get_current");
        ToolkitFunction(paintNow, "gdk_window_process_all_updates");
        ready = setHandler && mainDoEvent && iterate && copy && free && display && putEvent && getEvent && userData && parent &&
                menuShellType && menuType && binType && binChild && isA && grab;
    }
    // Whether `widget` is a menu, a menu bar, within one, or the window a menu pops up in.
    bool Menu(void* widget) const
    {
        const unsigned long shell = menuShellType();
        for (void* w = widget; w; w = parent(w)) {
            if (isA(w, shell)) return true;
            if (isA(w, binType())) {
                void* child = binChild(w);
                if (child && isA(child, shell)) return true;
            }
        }
        return false;
    }
};

Toolkit& Gtk()
{
    static Toolkit toolkit;
    return toolkit;
}

// GDK's handler of the display's events outside a pass, as GTK sets it: the toolkit's own.
void ToolkitHandles(void* event, void*) { Gtk().mainDoEvent(event); }

// GDK's event types, as its headers number them.
enum : int {
    GDK_NOTHING = -1,
    GDK_EXPOSE = 2,
    GDK_MOTION_NOTIFY = 3,
    GDK_BUTTON_PRESS = 4,
    GDK_BUTTON_RELEASE = 7,
    GDK_KEY_PRESS = 8,
    GDK_KEY_RELEASE = 9,
    GDK_ENTER_NOTIFY = 10,
    GDK_LEAVE_NOTIFY = 11,
    GDK_PROXIMITY_IN = 20,
    GDK_PROXIMITY_OUT = 21,
    GDK_SCROLL = 31,
    GDK_DAMAGE = 36,
    GDK_TOUCH_BEGIN = 37,
    GDK_TOUCHPAD_PINCH = 42,
    GDK_PAD_BUTTON_PRESS = 43,
    GDK_PAD_GROUP_MODE = 47,
};
constexpr unsigned GDK_KEY_ESCAPE = 0xff1b;

// The heads of GDK's events, as its headers lay them out.
struct EventHead {
    int type;
    void* window;
    signed char sendEvent;
};
struct KeyHead {
    int type;
    void* window;
    signed char sendEvent;
    uint32_t time;
    unsigned state;
    unsigned keyval;
};

bool Input(int type)
{
    return (type >= GDK_MOTION_NOTIFY && type <= GDK_LEAVE_NOTIFY) || type == GDK_PROXIMITY_IN || type == GDK_PROXIMITY_OUT ||
           type == GDK_SCROLL || (type >= GDK_TOUCH_BEGIN && type <= GDK_TOUCHPAD_PINCH) ||
           (type >= GDK_PAD_BUTTON_PRESS && type <= GDK_PAD_GROUP_MODE);
}

int s_depth = 0;
int s_every = BUILD_PASS_MS;
bool s_inPass = false;
uint64_t s_passes = 0;
Clock::time_point s_lastPass;
BuildGauge s_gauge;
// What waits for the build's end: the display server's events (copies, in their order), the
// windows to draw and lay out again, the timers to tell.
std::vector<void*> s_held;
std::vector<wxWeakRef<wxWindow>> s_paintLater, s_sizeLater;
std::vector<wxWeakRef<wxTimer>> s_ticksLater;

bool MenuUp()
{
    if (EscapeMenuUp()) return true;
    void* grab = Gtk().grab();
    return grab && Gtk().Menu(grab);
}

// Whether the keys go to an open menu: it holds the keyboard once its window is up; until
// then they go to the window's focus.
bool KeysToMenu()
{
    void* grab = Gtk().grab();
    return grab && Gtk().isA(grab, Gtk().menuType());
}

void Hold(void* event)
{
    const auto* head = static_cast<const EventHead*>(event);
    // The pointer's moves over one window: its last one tells all the window follows.
    if (head->type == GDK_MOTION_NOTIFY && !s_held.empty()) {
        auto* last = static_cast<EventHead*>(s_held.back());
        if (last->type == GDK_MOTION_NOTIFY && last->window == head->window) {
            Gtk().free(s_held.back());
            s_held.back() = Gtk().copy(event);
            return;
        }
    }
    s_held.push_back(Gtk().copy(event));
}

// GDK's handler of every event it takes from the display server during a pass.
void PassEvent(void* event, void*)
{
    const auto* head = static_cast<const EventHead*>(event);
    if (head->type == GDK_NOTHING) {
        Gtk().mainDoEvent(event);
        return;
    }
    void* widget = nullptr;
    if (head->window) Gtk().userData(head->window, &widget);
    const bool menu = widget && Gtk().Menu(widget);
    bool handOn = menu;
    if (head->type == GDK_EXPOSE || head->type == GDK_DAMAGE) handOn = true;
    // An open menu holds the pointer and the keyboard: the toolkit hands their events to it.
    else if (head->type == GDK_KEY_PRESS || head->type == GDK_KEY_RELEASE) handOn = KeysToMenu();
    else if (Input(head->type) && !menu) handOn = MenuUp();
    if (head->type == GDK_KEY_PRESS || head->type == GDK_KEY_RELEASE) {
        const auto* key = static_cast<const KeyHead*>(event);
        if (key->keyval == GDK_KEY_ESCAPE) EscapeKeyHandled(head->type == GDK_KEY_PRESS, key->time, handOn);
    }
    if (handOn) Gtk().mainDoEvent(event);
    else Hold(event);
}

// The windows drawn while the build goes on: the status bar (the prompt line and the gauge)
// and the popups of ours over it. The others draw the document being built.
bool DrawnDuringBuild(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (dynamic_cast<qoStatusBar*>(w) || dynamic_cast<wxPopupWindow*>(w)) return true;
    return false;
}

template <typename T>
void Later(std::vector<wxWeakRef<T>>* list, T* item)
{
    if (std::none_of(list->begin(), list->end(), [item](const wxWeakRef<T>& w) { return w.get() == item; }))
        list->emplace_back(item);
}

void Refuse(wxCommandEvent& event)
{
    // A check item the click ticked shows what stands again.
    if (auto* menu = wxDynamicCast(event.GetEventObject(), wxMenu)) {
        wxMenuItem* item = menu->FindItem(event.GetId());
        if (item && item->GetKind() == wxITEM_CHECK) item->Check(!event.IsChecked());
    }
    ShowPrompt(MSG_BUILD_TAKES_NO_COMMAND, "");
}

// The window's events during a pass: those of the menus go on; the rest wait, or are refused.
class PassFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (!s_inPass) return Event_Skip;
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU_OPEN || type == wxEVT_MENU_CLOSE || type == wxEVT_MENU_HIGHLIGHT || type == wxEVT_SHOW ||
            type == wxEVT_CREATE || type == wxEVT_DESTROY)
            return Event_Skip;
        if (type == wxEVT_MENU) {
            Refuse(static_cast<wxCommandEvent&>(event));
            return Event_Processed;
        }
        if (type == wxEVT_TIMER) {
            Later(&s_ticksLater, &static_cast<wxTimerEvent&>(event).GetTimer());
            return Event_Processed;
        }
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND || type == wxEVT_NC_PAINT || type == wxEVT_SIZE) {
            if (window && DrawnDuringBuild(window)) return Event_Skip;
            if (window) Later(type == wxEVT_SIZE ? &s_sizeLater : &s_paintLater, window);
        }
        // Whatever else reaches the window (the toolkit's own crossings and focus as a menu
        // takes the pointer, a key on its way to the open menu, idle time) is nothing the
        // document's windows must see now; left unhandled, the toolkit does with it what it
        // does with any (a menu's key closes the menu or moves in it).
        return Event_Ignore;
    }
};

void Pass()
{
    Toolkit& gtk = Gtk();
    s_inPass = true;
    ++s_passes;
    EscapePassBegins();
    wxTheApp->SuspendProcessingOfPendingEvents();
    // A bound only a flood of events reaches: the build goes on after it, the rest waits.
    constexpr int kEventsAPass = 4096;
    int handled = 0;
    for (;;) {
        gtk.setHandler(PassEvent, nullptr, nullptr);
        // Asking drops the toolkit's idle source, so that no idle work of the window runs.
        if (wxTheApp->EventsPending() && handled++ < kEventsAPass) {
            gtk.iterate(0);
            continue;
        }
        if (!MenuUp()) break;
        // The open menu is drawn as it changes: the toolkit's frame clock does not draw a popup
        // shown within a handler before the handler returns. The document's windows keep their
        // paints for the build's end (PassFilter).
        if (gtk.paintNow) gtk.paintNow();
        // The build waits while a menu is open: the loop sleeps until the display server or a
        // timer wakes it.
        handled = 0;
        wxTheApp->EventsPending();
        gtk.setHandler(PassEvent, nullptr, nullptr);
        gtk.iterate(1);
    }
    gtk.setHandler(ToolkitHandles, nullptr, nullptr);
    wxTheApp->ResumeProcessingOfPendingEvents();
    EscapePassEnds();
    s_inPass = false;
}

// The build is over: what waited is handed on, in its order.
void HandBack()
{
    Toolkit& gtk = Gtk();
    void* display = gtk.ready ? gtk.display() : nullptr;
    // What came since the last pass goes after what waited: the toolkit puts events back at
    // the end of its queue.
    if (display && !s_held.empty())
        while (void* event = gtk.getEvent(display)) s_held.push_back(event);
    for (void* event : s_held) {
        if (display) gtk.putEvent(display, event);
        gtk.free(event);
    }
    s_held.clear();
    for (const wxWeakRef<wxWindow>& window : s_sizeLater)
        if (window) window->SendSizeEvent(wxSEND_EVENT_POST);
    for (const wxWeakRef<wxWindow>& window : s_paintLater)
        if (window) window->Refresh(false);
    for (const wxWeakRef<wxTimer>& timer : s_ticksLater)
        if (timer && timer->GetOwner()) timer->GetOwner()->QueueEvent(new wxTimerEvent(*timer.get()));
    s_sizeLater.clear();
    s_paintLater.clear();
    s_ticksLater.clear();
}

}  // namespace

void BuildPassesBegin()
{
    if (s_depth++) return;
    static PassFilter* filter = nullptr;
    if (!filter) {
        filter = new PassFilter;
        wxEvtHandler::AddFilter(filter);
    }
    s_lastPass = Clock::now();
    s_gauge = BuildGauge{};
    EscapeReadsWaitBehindPresses(true);
}

void BuildPassesEnd()
{
    if (!s_depth || --s_depth) return;
    EscapeReadsWaitBehindPresses(false);
    HandBack();
    if (s_gauge.shown) {
        s_gauge = BuildGauge{};
        if (qoDesk* desk = CurrentDesk()) desk->SetProgress(0);
    }
}

bool BuildPassesUnderWay() { return s_depth > 0; }

void BuildPassIfDue()
{
    if (!s_depth || s_inPass || !wxTheApp || !wxIsMainThread() || !Gtk().ready) return;
    // Within the toolkit's own yield for some events alone (a paint of the animation's), its
    // handler of the display's events stands.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        if (loop->IsYielding() && !loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_USER_INPUT)) return;
    if (Clock::now() - s_lastPass < std::chrono::milliseconds(s_every)) return;
    Pass();
    s_lastPass = Clock::now();
}

void BuildPassesEvery(int milliseconds) { s_every = std::max(0, milliseconds); }

uint64_t BuildPassesTaken() { return s_passes; }

int32_t BuildGaugeShown(int32_t told) { return s_depth ? BuildGaugeStep(&s_gauge, told) : told; }
