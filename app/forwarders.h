#pragma once
// The forwarders: requests of the kernel, the tools and the interpreter passed on to one
// window of the main window. Each finds the main window anew; before it exists they do
// nothing.
#include <cstdint>
#include <string>

#include <wx/string.h>

// The browser branches of the kinds in kindMask: listed again (rebuild 1) or only the
// current mark moved.
void RefreshBrowserBranches(int32_t kindMask, int32_t rebuild);
// The inspector's grid for its current content; what UpdateParameterPage reaches.
void RefreshParameterPage();
// Sends a script text to the collaboration server as one frame.
void SendRemoteCommand(const wchar_t* text);
// A topic and a subtopic under the browser's topics branch.
void AddBrowserTopic(const char* topic, const char* subtopic);
// Runs a command id as if it had been chosen from the menu.
void RunMenuCommand(int32_t id);
// Selects one character of the project script in the script page.
void HighlightScriptPosition(int32_t position);
// One line of the interpreter (notes and printed values) at the end of the console.
void AppendConsoleLine(const wchar_t* line);

// The collaboration frame of a script text: 0xBF, the payload length (NUL included) as
// 32 bits little endian, the trimmed text in UTF-8 and a NUL.
std::string RemoteCommandFrame(const wchar_t* text);
