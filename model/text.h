#pragma once
// Text conversion between the interface's wide strings and the model's UTF-8.
//
// wchar_t holds one Unicode code point per unit here. Where 16-bit units are counted
// (character codes, entities of characters beyond the BMP), the UTF-16 forms below
// are used explicitly.
//
// Decoding is strict: a byte that cannot start a sequence, a missing continuation
// byte, an overlong form, a surrogate value or a value above U+10FFFF makes the whole
// text malformed, and a malformed text converts to the empty text, never to a prefix.
#include <cstddef>
#include <cstdint>
#include <string>

// Decodes the character that starts at s. Returns its length in bytes (1 to 4) and
// stores its value in *codePoint, or returns 0 at the terminating NUL and for a
// malformed sequence (then *codePoint is left alone).
int32_t Utf8DecodeOne(const char* s, uint32_t* codePoint);

// 1 when s is well-formed UTF-8 up to its NUL (a null or empty text is), else 0.
int32_t Utf8IsValid(const char* s);

// Converts UTF-8 to wide text with its terminating zero, one unit per character.
// A null or malformed source gives the empty text. (byte length of src + 1) units
// always suffice.
void CopyUtf8ToWide(wchar_t* dst, const char* src);

// Converts a wide text to UTF-8 with its terminating zero; the caller sizes dst
// (4 bytes per character and one more is always enough). A null source is an empty
// text. A surrogate pair (from text that came through UTF-16) becomes its one
// character; any other value that is not a Unicode scalar value becomes U+FFFD, so
// that the result always decodes again.
void CopyWideToUtf8(char* dst, const wchar_t* src);

// Converts UTF-8 to UTF-16 with its terminating zero; a character above U+FFFF
// becomes a surrogate pair. A null or malformed source gives the empty text.
// (byte length of src + 1) units always suffice.
void CopyUtf8ToUtf16(char16_t* dst, const char* src);

// Converts UTF-16 to UTF-8 with its terminating zero; a surrogate pair becomes one
// 4-byte sequence and a surrogate unit outside a pair becomes U+FFFD. A null source
// is an empty text. 3 bytes per unit and one more always suffice.
void CopyUtf16ToUtf8(char* dst, const char16_t* src);

// What Utf8ToWide makes of a malformed text: the empty text (the rule above), or the valid
// rest with one U+FFFD for every byte that does not decode.
enum Utf8Malformed : int32_t { UTF8_MALFORMED_EMPTY, UTF8_MALFORMED_REPLACE };

// UTF-8 as wide text up to its NUL; a null text is empty.
std::wstring Utf8ToWide(const char* utf8, Utf8Malformed malformed = UTF8_MALFORMED_EMPTY);
// Every byte of the string (bytes from outside, such as a server's reply): a NUL inside
// counts as a malformed byte, so that none cuts the text short.
std::wstring Utf8ToWide(const std::string& bytes, Utf8Malformed malformed = UTF8_MALFORMED_EMPTY);

// Wide text as UTF-8, as CopyWideToUtf8 writes it; a null text is empty.
std::string Utf8FromWide(const wchar_t* text);
inline std::string Utf8FromWide(const std::wstring& text) { return Utf8FromWide(text.c_str()); }

// Copies the longest well-formed prefix of src that fits a field of size bytes with its
// terminating zero: it stops before a character that does not fit and before a malformed
// byte, so that no sequence is ever cut. A null src copies the empty text; size 0 writes
// nothing. Returns the bytes copied, the zero not counted.
size_t Utf8CopyBounded(char* dst, size_t size, const char* src);
