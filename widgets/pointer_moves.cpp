/*
 * Binds one handler to a window's mouse events and, under GTK, clears the motion hint flag so that
 * moves are reported without being asked for. FollowPointer does the binding and then calls
 * PointerMovesAllTold, which reaches the toolkit through functions looked up by name.
 */
#include "widgets/pointer_moves.h"

#include "widgets/toolkit_functions.h"

namespace {

constexpr int kMotionHintMask = 1 << 3;  // GDK_POINTER_MOTION_HINT_MASK

// The toolkit's, by their names.
struct Toolkit {
    int (*widgetEvents)(void*) = nullptr;
    void (*setWidgetEvents)(void*, int) = nullptr;
    int (*widgetRealized)(void*) = nullptr;
    int (*windowEvents)(void*) = nullptr;
    void (*setWindowEvents)(void*, int) = nullptr;
    bool ok = false;

    Toolkit()
    {
        ToolkitFunction(widgetEvents, "gtk_widget_get_events");
        ToolkitFunction(setWidgetEvents, "gtk_widget_set_events");
        ToolkitFunction(widgetRealized, "gtk_widget_get_realized");
        ToolkitFunction(windowEvents, "gdk_window_get_events");
        ToolkitFunction(setWindowEvents, "gdk_window_set_events");
        // All five or none: if one is missing, the event mask stays untouched and the handler is
        // still bound.
        ok = widgetEvents && setWidgetEvents && widgetRealized && windowEvents && setWindowEvents;
    }
};

const Toolkit& GetToolkit()
{
    // Built on the first call and kept, so the names are looked up once.
    static const Toolkit toolkit;
    return toolkit;
}

// Has every move of the pointer over `window` told to it, in order.
void PointerMovesAllTold(wxWindow* window)
{
#ifdef __WXGTK__
    const Toolkit& t = GetToolkit();
    void* widget = window ? window->m_wxwindow : nullptr;
    if (!t.ok || !widget) return;
    // A window made from the widget takes the widget's events; one already made keeps its own.
    if (!t.widgetRealized(widget)) {
        // With the hint flag set, GDK may send one motion event and then wait until the position
        // is queried. Only that bit is cleared; the widget's other events stay.
        t.setWidgetEvents(widget, t.widgetEvents(widget) & ~kMotionHintMask);
    } else if (void* drawing = window->GTKGetDrawingWindow()) {
        t.setWindowEvents(drawing, t.windowEvents(drawing) & ~kMotionHintMask);
    }
#else
    (void)window;
#endif
}

}  // namespace

void FollowPointer(wxWindow* window, const std::function<void(wxMouseEvent&)>& handler, PointerEventTypes types)
{
    static const PointerEventTypes kEvery = {
        wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,    wxEVT_LEFT_DCLICK,   wxEVT_MIDDLE_DOWN,    wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,    wxEVT_RIGHT_DCLICK,   wxEVT_MOTION,
        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL};
    // An empty list of types stands for the whole set above.
    for (const auto& type : types.size() ? types : kEvery) window->Bind(type, handler);
    PointerMovesAllTold(window);
}
