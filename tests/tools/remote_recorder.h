#pragma once
// Keeps the script texts the tools send to the collaboration server for as long as it
// lives, then puts the sender back to sending nothing.
#include <string>
#include <vector>

#include "tools/interface_seams.h"
#include "tools/tool_dispatcher.h"

struct RemoteRecorder {
    std::vector<std::wstring> sent;

    RemoteRecorder()
    {
        current() = this;
        g_toolPorts.sendRemoteCommand = [](const wchar_t* text) { current()->sent.push_back(text); };
    }
    ~RemoteRecorder()
    {
        g_toolPorts.sendRemoteCommand = [](const wchar_t*) {};
        current() = nullptr;
    }
    RemoteRecorder(const RemoteRecorder&) = delete;
    RemoteRecorder& operator=(const RemoteRecorder&) = delete;

    static RemoteRecorder*& current()
    {
        static RemoteRecorder* recorder = nullptr;
        return recorder;
    }
};
