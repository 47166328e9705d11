#pragma once
// The interface's texts: entries of the message catalogue as toolkit strings. Every window
// reads its labels here, so that none needs the application object for them.
#include <cstdint>

#include <wx/string.h>

// Message `index` of the catalogue in the current interface language, copied; the empty
// string for a missing entry or an unknown language.
wxString MessageText(int32_t index);
