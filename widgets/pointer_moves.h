#pragma once
// The toolkit tells a window of the pointer's moves by a hint (the first move, then none until
// the window has handled it): moves that arrive meanwhile are dropped, the last one among them,
// so a quick hand leaves the window believing the pointer where it first went. A window that
// follows the pointer (a read-out, a tip, a tool's marker) takes the pointer's events here,
// which has every move told to it.
#include <functional>
#include <initializer_list>

#include <wx/event.h>
#include <wx/window.h>

using PointerEventTypes = std::initializer_list<wxEventTypeTag<wxMouseEvent>>;

// Hands `handler` the pointer's events over `window`: those of `types`, or with none named
// every one (buttons, moves, wheel, entering and leaving). Every move reaches the window, in
// order, the last included, for the window's life.
void FollowPointer(wxWindow* window, const std::function<void(wxMouseEvent&)>& handler, PointerEventTypes types = {});

template <class Window>
void FollowPointer(Window* window, void (Window::*handler)(wxMouseEvent&), PointerEventTypes types = {})
{
    FollowPointer(window, [window, handler](wxMouseEvent& event) { (window->*handler)(event); }, types);
}
