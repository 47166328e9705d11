#pragma once
// The interface's texts: entries of the message catalogue as toolkit strings. Every window
// reads its labels here, so that none needs the application object for them.
#include <cstdint>
#include <string>

#include <wx/string.h>

// Message `index` of the catalogue in the current interface language, copied; the empty
// string for a missing entry or an unknown language.
wxString MessageText(int32_t index);

// Model text (UTF-8) as a toolkit string: a null or malformed text is the empty string.
wxString TextFromUtf8(const char* utf8);
inline wxString TextFromUtf8(const std::string& utf8) { return TextFromUtf8(utf8.c_str()); }
// A toolkit string as model text (UTF-8).
std::string TextToUtf8(const wxString& text);
