#pragma once
// What the tools ask of the windows beyond the kernel services, gathered in one record:
// the application fills it at start-up (the report page its own port while it lives);
// the defaults do nothing so the tools run headless and tests install recording fakes.
#include <cstdint>

struct ToolPorts {
    // Sends a script text to the collaboration server.
    void (*sendRemoteCommand)(const wchar_t* text);
    // The project browser's branches of the kinds in kindMask (4 cameras, 64 elevations,
    // 128 floors): listed again (rebuild 1) or only the current mark moved (0).
    void (*refreshBrowserBranches)(int32_t kindMask, int32_t rebuild);
    // Repaints the view that dispatched the last pointer event.
    void (*refreshActiveView)();
    // Posts a form body (UTF-8) to the web plug-in server and shows the reply on the
    // report page.
    void (*postPluginForm)(const char* body);
};

extern ToolPorts g_toolPorts;
