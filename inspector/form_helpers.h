#pragma once
// What the inspector's form builders share to read and show a row: a typed text without its surrounding blanks, a number in the document's
// decimals. Texts between wide and UTF-8 go through model/text.h.
#include <cstdint>
#include <string>

// The text without the white space at either end.
std::wstring FormStrip(const std::wstring& s);

// The value with the document's decimals (0 to 20) in the "C" numeric form. NaN, the mark
// of "no value", is the empty text; so are infinities when blankInfinite is set, else they
// read as the C library writes them.
std::wstring FormDecimal(double v, bool blankInfinite = false);
