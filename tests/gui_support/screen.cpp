#include "tests/gui_support/screen.h"
#include "tests/gui_support/question_box.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tests/app/app_test_support.h"

// Last: Xlib's macros (None, Status, Bool...) would clash with the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The frame-clock and window calls of the toolkit and its drawing library (and those that
// find and answer the toolkit's own question box), taken from the process: the toolkit has
// loaded them, and their development headers are not needed for a few calls.
struct FrameClocks {
    struct List {
        void* data;
        List* next;
        List* previous;
    };
    void* (*defaultScreen)() = nullptr;
    List* (*toplevelWindows)(void* screen) = nullptr;
    int (*isViewable)(void* window) = nullptr;
    void* (*frameClock)(void* window) = nullptr;
    void (*userData)(void* window, void** data) = nullptr;
    const char* (*typeName)(void* instance) = nullptr;
    void (*frameExtents)(void* window, int* rect) = nullptr;
    void (*respond)(void* dialog, int response) = nullptr;
    void (*present)(void* window) = nullptr;
    unsigned long (*connect)(void* instance, const char* signal, void (*handler)(), void* data, void* destroy,
                             int flags) = nullptr;
    void (*disconnect)(void* instance, unsigned long handler) = nullptr;
    void (*requestPhase)(void* clock, int phase) = nullptr;
    long long (*frameCounter)(void* clock) = nullptr;
    void (*freeList)(List* list) = nullptr;
    void* (*ref)(void* object) = nullptr;
    void (*unref)(void* object) = nullptr;
    bool ok = false;

    FrameClocks()
    {
        Load(defaultScreen, "gdk_screen_get_default");
        Load(toplevelWindows, "gdk_screen_get_toplevel_windows");
        Load(isViewable, "gdk_window_is_viewable");
        Load(frameClock, "gdk_window_get_frame_clock");
        Load(requestPhase, "gdk_frame_clock_request_phase");
        Load(frameCounter, "gdk_frame_clock_get_frame_counter");
        Load(freeList, "g_list_free");
        Load(ref, "g_object_ref");
        Load(unref, "g_object_unref");
        Load(userData, "gdk_window_get_user_data");
        Load(typeName, "g_type_name_from_instance");
        Load(frameExtents, "gdk_window_get_frame_extents");
        Load(respond, "gtk_dialog_response");
        Load(present, "gtk_window_present");
        Load(connect, "g_signal_connect_data");
        Load(disconnect, "g_signal_handler_disconnect");
        ok = defaultScreen && toplevelWindows && isViewable && frameClock && requestPhase && frameCounter && freeList &&
             ref && unref && userData && typeName && frameExtents && respond && present && connect && disconnect;
    }
    template <typename F>
    static void Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

const FrameClocks& GetFrameClocks()
{
    static const FrameClocks clocks;
    return clocks;
}

Display* GetXDisplay() { return static_cast<Display*>(wxGetDisplay()); }

// Waits until the display server has carried out every request and its answers (map,
// configure and expose notices, input it generated) are queued, then tells whether an
// event waits.
bool EventWaits()
{
    if (Display* display = GetXDisplay()) XSync(display, False);
    return wxTheApp->Pending();
}

// Each window on screen, held until the wait is over, with its frame clock and the number
// of its last frame, after asking each for one more frame.
class RequestedFrames {
public:
    RequestedFrames()
    {
        const FrameClocks& f = GetFrameClocks();
        constexpr int kAfterPaint = 1 << 6;  // GDK_FRAME_CLOCK_PHASE_AFTER_PAINT
        FrameClocks::List* windows = f.toplevelWindows(f.defaultScreen());
        for (FrameClocks::List* item = windows; item; item = item->next) {
            void* clock = f.isViewable(item->data) ? f.frameClock(item->data) : nullptr;
            if (!clock) continue;
            frames_.push_back({f.ref(item->data), clock, f.frameCounter(clock)});
            f.requestPhase(clock, kAfterPaint);
        }
        f.freeList(windows);
    }
    ~RequestedFrames()
    {
        for (const Frame& frame : frames_) GetFrameClocks().unref(frame.window);
    }
    RequestedFrames(const RequestedFrames&) = delete;
    RequestedFrames& operator=(const RequestedFrames&) = delete;

    // True once every window still on screen has drawn the frame asked for. A window
    // taken off the screen meanwhile (a popup put away by an event) draws no more frames
    // and is not waited for; its clock is not read, since it may have gone with it.
    bool Drawn() const
    {
        const FrameClocks& f = GetFrameClocks();
        for (const Frame& frame : frames_) {
            if (f.isViewable(frame.window) && f.frameCounter(frame.clock) <= frame.counter) return false;
        }
        return true;
    }

private:
    struct Frame {
        void* window;
        void* clock;
        long long counter;
    };
    std::vector<Frame> frames_;
};

// One colour channel of an X pixel, scaled to eight bits.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const unsigned long full = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / full);
}

}  // namespace

bool RunEventsUntilSettled(int milliseconds)
{
    if (!GetFrameClocks().ok) {
        ADD_FAILURE() << "the toolkit's frame clock functions are not loaded";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto left = [end] {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return std::max(0, static_cast<int>(rest.count()));
    };
    // A window lays itself out and paints in frames that its clock runs when they are
    // due, not when an event arrives: the display has settled once a frame asked for
    // after the events have run has been drawn, and no event waits. What the first
    // frame led to (a size the display server answered, say) gets a second one.
    for (int round = 0; round < 2; ++round) {
        if (!RunEventsUntil([] { return !EventWaits(); }, left())) return false;
        const RequestedFrames frames;
        auto drawn = [&frames] { return frames.Drawn() && !EventWaits(); };
        if (!RunEventsUntil(drawn, left())) return false;
    }
    return true;
}

wxString ScreenshotFolder()
{
    const wxString folder = OKF_SCREENSHOT_DIR;
    if (!wxFileName::DirExists(folder)) wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

wxImage CaptureScreen(const wxRect& rect)
{
    // Read from the server itself: the toolkit's screen device context keeps a copy of
    // the screen that it does not know to refresh, and would give the first picture again.
    Display* display = GetXDisplay();
    if (!display) return wxImage();
    const wxRect visible = rect.Intersect(wxRect(wxGetDisplaySize()));
    if (visible.IsEmpty()) return wxImage();
    XImage* image = XGetImage(display, DefaultRootWindow(display), visible.x, visible.y, visible.width,
                              visible.height, AllPlanes, ZPixmap);
    if (!image) return wxImage();
    wxImage picture(visible.width, visible.height, false);
    for (int y = 0; y < visible.height; ++y) {
        for (int x = 0; x < visible.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.SetRGB(x, y, Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                           Channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return picture;
}

void* ShownQuestionBox(wxRect* where)
{
    const FrameClocks& f = GetFrameClocks();
    if (!f.ok) return nullptr;
    void* found = nullptr;
    FrameClocks::List* windows = f.toplevelWindows(f.defaultScreen());
    for (FrameClocks::List* item = windows; item && !found; item = item->next) {
        void* widget = nullptr;
        if (!f.isViewable(item->data)) continue;
        f.userData(item->data, &widget);
        if (!widget || wxString(f.typeName(widget)) != "GtkMessageDialog") continue;
        int rect[4] = {};  // x, y, width, height
        f.frameExtents(item->data, rect);
        *where = wxRect(rect[0], rect[1], rect[2], rect[3]);
        found = widget;
    }
    f.freeList(windows);
    return found;
}

void AnswerQuestionBox(void* box, bool yes)
{
    constexpr int kYes = -8, kNo = -9;  // GTK_RESPONSE_YES, GTK_RESPONSE_NO
    if (box && GetFrameClocks().ok) GetFrameClocks().respond(box, yes ? kYes : kNo);
}

void* AwaitQuestionBox(wxRect* where)
{
    void* box = nullptr;
    EXPECT_TRUE(RunEventsUntil([&] { return (box = ShownQuestionBox(where)) != nullptr; }, 20000)) << "no question";
    if (box) EXPECT_TRUE(RunEventsUntilSettled());
    return box;
}

void FocusQuestionBox(void* box)
{
    if (box && GetFrameClocks().ok) GetFrameClocks().present(box);
}

int AwaitQuestionAnswer(void* box, int milliseconds)
{
    constexpr int kYes = -8, kNo = -9, kNone = 0;  // GTK_RESPONSE_YES, GTK_RESPONSE_NO
    static int response;
    response = kNone;
    const FrameClocks& f = GetFrameClocks();
    if (!box || !f.ok) return -1;
    // The box stays on screen until its loop, which runs the caller, has ended: the answer
    // is read from its response.
    void (*record)(void*, int, void*) = [](void*, int answer, void*) { response = answer; };
    const unsigned long handler = f.connect(box, "response", reinterpret_cast<void (*)()>(record), nullptr, nullptr, 0);
    RunEventsUntil([] { return response != kNone; }, milliseconds);
    f.disconnect(box, handler);
    return response == kYes ? 1 : response == kNo ? 0 : -1;
}

wxString SaveScreenRect(const wxRect& rect, const wxString& name)
{
    const wxImage picture = CaptureScreen(rect);
    const wxString path = ScreenshotFolder() + wxFileName::GetPathSeparator() + name + ".png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!picture.IsOk() || !picture.SaveFile(path, wxBITMAP_TYPE_PNG)) {
        ADD_FAILURE() << "cannot save " << path.utf8_string();
        return wxString();
    }
    printf("screenshot: %s\n", path.utf8_str().data());
    return path;
}

wxString SaveScreenshot(wxWindow* window, const wxString& name)
{
    if (!RunEventsUntil([window] { return window->IsShownOnScreen(); }, 20000)) {
        ADD_FAILURE() << "window never shown on screen for " << name.utf8_string();
        return wxString();
    }
    EXPECT_TRUE(RunEventsUntilSettled()) << "the display never settled for " << name.utf8_string();
    wxRect rect = window->GetScreenRect();
    if (!window->IsTopLevel() && window->GetLayoutDirection() == wxLayout_RightToLeft) {
        // A right-to-left child maps its client origin to its right edge: take the
        // rectangle its two client corners span instead.
        const wxPoint a = window->ClientToScreen(wxPoint(0, 0));
        const wxSize size = window->GetClientSize();
        const wxPoint b = window->ClientToScreen(wxPoint(size.x - 1, size.y - 1));
        rect = wxRect(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)), wxPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
    }
    return SaveScreenRect(rect, name);
}

void SendLeftClick(wxWindow* window, int x, int y)
{
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
}
