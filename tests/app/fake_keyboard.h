#pragma once
// Presses keys and clicks on the X server itself (XTest), the way a person would, so that
// the key state is read without any event having been processed. Loaded at run time: the
// tests need no X11 link of their own. Only a private server started by xvfb-run is used:
// nobody's desktop receives the key presses.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

// True on a private X server started by xvfb-run. Tests that press keys or click
// through the display server (the RealInput suites) run only there, and fail elsewhere.
inline bool OnPrivateDisplay()
{
    const char* authority = std::getenv("XAUTHORITY");
    return std::getenv("DISPLAY") && authority && std::strstr(authority, "xvfb-run");
}

class FakeKeyboard {
public:
    FakeKeyboard()
    {
        if (!OnPrivateDisplay()) return;
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        openDisplay_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        closeDisplay_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        keysymToKeycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
        sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
        fakeKey_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
        fakeMotion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
        fakeButton_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
        if (openDisplay_ && closeDisplay_ && keysymToKeycode_ && sync_ && fakeKey_ && fakeMotion_ && fakeButton_)
            display_ = openDisplay_(nullptr);
    }
    ~FakeKeyboard()
    {
        if (display_) closeDisplay_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;
    bool Ready() const { return display_ != nullptr; }
    void Press(unsigned long keysym, bool down)
    {
        fakeKey_(display_, keysymToKeycode_(display_, keysym), down ? 1 : 0, 0);
        sync_(display_, 0);
    }
    // Moves the pointer to (x, y) of the screen.
    void MoveTo(int x, int y)
    {
        fakeMotion_(display_, -1, x, y, 0);
        sync_(display_, 0);
    }
    // Moves the pointer to (x, y) of the screen and clicks the first button there, sent to
    // the server in one go: the press follows the motion with nothing of the program's
    // handled between them, as a quick hand or `xdotool mousemove X Y click 1` does.
    void ClickAtOnce(int x, int y)
    {
        fakeMotion_(display_, -1, x, y, 0);
        fakeButton_(display_, 1, 1, 0);
        fakeButton_(display_, 1, 0, 0);
        sync_(display_, 0);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    void* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(void*) = nullptr;
    unsigned char (*keysymToKeycode_)(void*, unsigned long) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    int (*fakeKey_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*fakeMotion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton_)(void*, unsigned, int, unsigned long) = nullptr;
};

// A round trip on the toolkit's own connection to the display server: the events the server
// made before it (a tap's) are in the toolkit's hands after it, whatever the order in which
// the server wrote to its clients.
inline bool SyncToolkitDisplay()
{
    static void* (*display)() = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static void (*sync)(void*) = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (!display || !sync || !display()) return false;
    sync(display());
    return true;
}

// X key symbols.
constexpr unsigned long kControlLeft = 0xFFE3, kControlRight = 0xFFE4;
constexpr unsigned long kShiftLeft = 0xFFE1, kShiftRight = 0xFFE2;
constexpr unsigned long kEscape = 0xFF1B;
