#pragma once
// Escaping of text for the places it is sent to: a report page (HTML), a form body or query
// of the web plug-in (percent-encoded values), and a request path. Pure and wx-free.
#include <cstdint>
#include <string>

enum EscapeContext : int32_t {
    // Every UTF-16 unit of the UTF-8 text as a decimal character reference ("&#65;"); a
    // character beyond the BMP gives its two surrogate references, high first, and a byte
    // that does not decode gives "&#65533;". Nothing passes unchanged, so model text can
    // never open markup.
    ESCAPE_HTML,
    // Everything but letters, digits and "-_.~" percent-encoded, so that blanks, "&", "=",
    // non-ASCII bytes and line ends stay inside their field.
    ESCAPE_FORM,
    // A path (and query) as a request line carries it: visible ASCII passes, blanks and
    // bytes above 0x7E are percent-encoded, as a browser sends a link; a control character
    // (a line end, a NUL) makes the whole path unusable: the result is then empty.
    ESCAPE_PATH,
};

std::string TextEscape(const std::string& text, EscapeContext context);

// ESCAPE_HTML of wide text, for the report pages, which are built wide. A value above
// U+10FFFF gives "&#65533;".
std::wstring TextEscapeHtml(const std::wstring& text);

// The head every form body of the web plug-in starts with: "__0=1" + user + "&__1=0&__2="
// + kind (0 related information, 1 record) + "&__3=" + key + "&__4=" + value + "&__5=" +
// language, the texts form-encoded.
std::string TextEscapeFormHead(const std::string& user, int32_t kind, const std::string& key,
                               const std::string& value, int32_t language);
