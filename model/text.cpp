#include "model/text.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

bool IsSurrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

char* EncodeOne(char* dst, uint32_t c)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(dst);
    if (IsSurrogate(c) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        *out++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return reinterpret_cast<char*>(out);
}

// Wide text may carry surrogate pairs when it came through UTF-16; each pair is one
// character.
template <typename Unit>
void EncodeUnits(char* dst, const Unit* src)
{
    for (; src && *src; ++src) {
        uint32_t c = static_cast<uint32_t>(src[0]);
        uint32_t next = static_cast<uint32_t>(src[1]);
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++src;
        }
        dst = EncodeOne(dst, c);
    }
    *dst = 0;
}

}  // namespace

int32_t Utf8DecodeOne(const char* s, uint32_t* codePoint)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    unsigned char b0 = p[0];
    if (b0 == 0) return 0;
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    }
    // The second byte's range excludes overlong forms (after 0xE0, 0xF0), surrogates
    // (after 0xED) and values above U+10FFFF (after 0xF4).
    int32_t length;
    unsigned char low = 0x80, high = 0xBF;
    uint32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (p[1] < low || p[1] > high) return 0;
    c = (c << 6) | (p[1] & 0x3F);
    // A NUL is not a continuation byte, so the scan never passes the end of the text.
    for (int32_t i = 2; i < length; ++i) {
        if (!IsContinuation(p[i])) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    *codePoint = c;
    return length;
}

int32_t Utf8IsValid(const char* s)
{
    if (!s) return 1;
    uint32_t c;
    while (*s) {
        int32_t n = Utf8DecodeOne(s, &c);
        if (n == 0) return 0;
        s += n;
    }
    return 1;
}

void CopyUtf8ToWide(wchar_t* dst, const char* src)
{
    if (!Utf8IsValid(src)) src = nullptr;
    uint32_t c;
    for (; src && *src; ++dst) {
        src += Utf8DecodeOne(src, &c);
        *dst = static_cast<wchar_t>(c);
    }
    *dst = 0;
}

void CopyWideToUtf8(char* dst, const wchar_t* src)
{
    EncodeUnits(dst, src);
}

void CopyUtf8ToUtf16(char16_t* dst, const char* src)
{
    if (!Utf8IsValid(src)) src = nullptr;
    uint32_t c;
    while (src && *src) {
        src += Utf8DecodeOne(src, &c);
        if (c >= 0x10000) {
            c -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *dst++ = static_cast<char16_t>(c);
        }
    }
    *dst = 0;
}

void CopyUtf16ToUtf8(char* dst, const char16_t* src)
{
    EncodeUnits(dst, src);
}

namespace {

// s[size] is a NUL, so that the decoder never reads past the end of a cut sequence.
std::wstring DecodeBytes(const char* s, size_t size, Utf8Malformed malformed)
{
    std::wstring out;
    out.reserve(size);
    uint32_t c = 0;
    for (size_t at = 0; at < size;) {
        const int32_t length = s[at] ? Utf8DecodeOne(s + at, &c) : 0;
        if (length <= 0) {
            if (malformed == UTF8_MALFORMED_EMPTY) return std::wstring();
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++at;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            at += static_cast<size_t>(length);
        }
    }
    return out;
}

}  // namespace

std::wstring Utf8ToWide(const char* utf8, Utf8Malformed malformed)
{
    return utf8 ? DecodeBytes(utf8, std::strlen(utf8), malformed) : std::wstring();
}

std::wstring Utf8ToWide(const std::string& bytes, Utf8Malformed malformed)
{
    return DecodeBytes(bytes.c_str(), bytes.size(), malformed);
}

std::string Utf8FromWide(const wchar_t* text)
{
    if (!text) return std::string();
    std::vector<char> buffer(std::wcslen(text) * 4 + 1);
    CopyWideToUtf8(buffer.data(), text);
    return std::string(buffer.data());
}

size_t Utf8CopyBounded(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0) return 0;
    size_t n = 0;
    uint32_t c = 0;
    while (src && src[n]) {
        const int32_t length = Utf8DecodeOne(src + n, &c);
        if (length <= 0 || n + static_cast<size_t>(length) > size - 1) break;
        n += static_cast<size_t>(length);
    }
    if (n) std::memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}
