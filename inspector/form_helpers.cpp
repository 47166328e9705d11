/*
 * Trims typed text and turns numbers into shown text, with g_decimals as the one setting it reads.
 */
#include "inspector/form_helpers.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "model/messages.h"
#include "base/services.h"

std::wstring FormStrip(const std::wstring& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::iswspace(static_cast<wint_t>(s[a]))) a++;
    while (b > a && std::iswspace(static_cast<wint_t>(s[b - 1]))) b--;
    return s.substr(a, b - a);
}

std::wstring FormDecimal(double v, bool blankInfinite)
{
    if (std::isnan(v) || (blankInfinite && std::isinf(v))) return std::wstring();
    const int32_t decimals = g_decimals < 0 ? 0 : (g_decimals > 20 ? 20 : g_decimals);
    // The largest double has 309 digits before the point, so sign, point and 20 decimals make 331
    // characters.
    wchar_t text[400];
    std::swprintf(text, 400, L"%.*f", decimals, v);
    return text;
}
