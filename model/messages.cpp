#include "model/messages.h"

// The tables themselves (g_messageTables) are generated at build time from
// model/messages/*.txt.

int32_t g_language = 1;

const wchar_t* GetMessageRaw(int32_t k)
{
    if (g_language < 1 || g_language > LANGUAGE_COUNT) return nullptr;
    if (k < 0 || k >= MESSAGE_COUNT) return nullptr;
    return g_messageTables[g_language - 1][k];
}

std::wstring MessageString(int32_t k)
{
    const wchar_t* m = GetMessageRaw(k);
    return m ? std::wstring(m) : std::wstring();
}
