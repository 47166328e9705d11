#include "model/text_escape.h"

#include "model/text.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

template <typename String>
void AppendReference(String& out, uint32_t unit)
{
    out.push_back('&');
    out.push_back('#');
    for (char c : std::to_string(unit)) out.push_back(static_cast<typename String::value_type>(c));
    out.push_back(';');
}

// wchar_t and the decoder give whole code points: those beyond the BMP are split into the
// surrogate pair a 16-bit reader would see.
template <typename String>
void AppendCharacter(String& out, uint32_t v)
{
    if (v > 0xFFFF && v <= 0x10FFFF) {
        v -= 0x10000;
        AppendReference(out, 0xD800 + (v >> 10));
        AppendReference(out, 0xDC00 + (v & 0x3FF));
    } else if (v > 0x10FFFF) {
        AppendReference(out, 0xFFFD);
    } else {
        AppendReference(out, v);
    }
}

void AppendPercent(std::string& out, unsigned char c)
{
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 7);
    uint32_t c = 0;
    for (const char* p = text.c_str(); *p;) {
        const int32_t length = Utf8DecodeOne(p, &c);
        if (length <= 0) {
            AppendReference(out, 0xFFFD);
            ++p;
        } else {
            AppendCharacter(out, c);
            p += length;
        }
    }
    return out;
}

std::string EscapeForm(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

std::string EscapePath(const std::string& path)
{
    std::string out;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) return std::string();
        if (c > 0x20 && c < 0x7F) out += static_cast<char>(c);
        else AppendPercent(out, c);
    }
    return out;
}

}  // namespace

std::string TextEscape(const std::string& text, EscapeContext context)
{
    switch (context) {
    case ESCAPE_HTML: return EscapeHtml(text);
    case ESCAPE_FORM: return EscapeForm(text);
    case ESCAPE_PATH: return EscapePath(text);
    }
    return std::string();
}

std::wstring TextEscapeHtml(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() * 7);
    for (wchar_t c : text) AppendCharacter(out, static_cast<uint32_t>(c));
    return out;
}

std::string TextEscapeFormHead(const std::string& user, int32_t kind, const std::string& key,
                               const std::string& value, int32_t language)
{
    return "__0=1" + EscapeForm(user) + "&__1=0&__2=" + std::to_string(kind) + "&__3=" + EscapeForm(key) +
           "&__4=" + EscapeForm(value) + "&__5=" + std::to_string(language);
}
