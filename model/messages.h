#pragma once
// The message catalogue: every text the user sees is a message number, looked up in
// the table of the interface language.
#include <cstdint>
#include <string>

constexpr int32_t MESSAGE_COUNT = 1400;
constexpr int32_t LANGUAGE_COUNT = 4;

// The interface language: 1 Arabic, 2 English, 3 French, 4 Spanish.
extern int32_t g_language;

// Four tables (Arabic, English, French, Spanish) of MESSAGE_COUNT entries; a null entry is a missing message.
extern const wchar_t* const* const g_messageTables[LANGUAGE_COUNT];

// Entry k of the current language's table, not copied; null for a missing entry, for a
// language value other than 1-4 and for a number outside 0-1399.
const wchar_t* GetMessageRaw(int32_t k);
// The same entry copied, empty where GetMessageRaw gives null.
std::wstring MessageString(int32_t k);

// Messages that several modules show, each by one name.
constexpr int32_t MSG_ALERT = 3;             // "Alert!": the caption of every message box
constexpr int32_t MSG_OPEN_TITLE = 16;       // "Open a file"
constexpr int32_t MSG_UNREADABLE = 17;       // "Alert! Unable to read the given file with version 4.7.2"
constexpr int32_t MSG_SAVE_CHANGES = 25;     // "This document was updated, would you like to save it?"
constexpr int32_t MSG_UNWRITABLE = 26;       // "Alert! Unable to save to the given file"
constexpr int32_t MSG_RASTER_REFUSED = 403;  // "Alert! Unable to insert the raster"
constexpr int32_t MSG_INTERRUPTED = 1237;    // "[Note 1024] Interrupted by the user!"
