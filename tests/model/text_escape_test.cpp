#include <gtest/gtest.h>

#include <string>

#include "model/text_escape.h"

namespace {

struct EscapeCase {
    EscapeContext context;
    std::string text;
    std::string escaped;
};

}  // namespace

// Each place text is sent to gets hostile text: markup and field separators, quotes,
// non-ASCII, control characters and bytes that are not UTF-8.
TEST(TextEscape, EachContextKeepsHostileTextInItsPlace)
{
    const EscapeCase cases[] = {
        {ESCAPE_HTML, "", ""},
        {ESCAPE_HTML, "a<b>", "&#97;&#60;&#98;&#62;"},
        {ESCAPE_HTML, "\"'&;", "&#34;&#39;&#38;&#59;"},
        {ESCAPE_HTML, "caf\xC3\xA9", "&#99;&#97;&#102;&#233;"},
        {ESCAPE_HTML, "\xF0\x9F\x98\x80", "&#55357;&#56832;"},  // beyond the BMP: its surrogate pair
        {ESCAPE_HTML, "\t\x01\r\n", "&#9;&#1;&#13;&#10;"},
        {ESCAPE_HTML, "a\xFF" "b", "&#97;&#65533;&#98;"},        // a byte that starts nothing
        {ESCAPE_HTML, "\xC0\xAF", "&#65533;&#65533;"},           // overlong '/'
        {ESCAPE_HTML, "\xED\xA0\x80", "&#65533;&#65533;&#65533;"},  // a surrogate
        {ESCAPE_HTML, "\xE2\x82", "&#65533;&#65533;"},           // cut short
        {ESCAPE_FORM, "", ""},
        {ESCAPE_FORM, "-_.~AZaz09", "-_.~AZaz09"},
        {ESCAPE_FORM, "a b&c=d", "a%20b%26c%3Dd"},
        {ESCAPE_FORM, "\"'<>+%/?#", "%22%27%3C%3E%2B%25%2F%3F%23"},
        {ESCAPE_FORM, "\xD8\xA7\xC3\xA9", "%D8%A7%C3%A9"},
        {ESCAPE_FORM, "\t\x01\r\n\x7F", "%09%01%0D%0A%7F"},
        {ESCAPE_FORM, "a\xFF\xC0\xAF", "a%FF%C0%AF"},
        {ESCAPE_PATH, "", ""},
        {ESCAPE_PATH, "/plugin/index.php?a=1&b=%41", "/plugin/index.php?a=1&b=%41"},
        {ESCAPE_PATH, "/\"'<>&", "/\"'<>&"},
        {ESCAPE_PATH, "/a b", "/a%20b"},
        {ESCAPE_PATH, "/\xD8\xA7", "/%D8%A7"},
        {ESCAPE_PATH, "/\xFF\xC0\xAF", "/%FF%C0%AF"},
        {ESCAPE_PATH, "/a\r\nX: 1", ""},  // a line end would split the request
        {ESCAPE_PATH, "/a\tb", ""},
        {ESCAPE_PATH, "/a\x01", ""},
        {ESCAPE_PATH, "/a\x7F", ""},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(TextEscape(c.text, c.context), c.escaped) << c.context << " " << c.text;
}

TEST(TextEscape, WideHtmlCountsSixteenBitUnits)
{
    EXPECT_EQ(TextEscapeHtml(L"<\u00E9\U0001F600"), L"&#60;&#233;&#55357;&#56832;");
    EXPECT_EQ(TextEscapeHtml(std::wstring{wchar_t(0x110000)}), L"&#65533;");
    EXPECT_EQ(TextEscapeHtml(std::wstring()), L"");
    // The same text, wide or UTF-8, gives the same references.
    const std::wstring wide = TextEscapeHtml(L"a\"<&\u0627\U0001F600");
    EXPECT_EQ(std::string(wide.begin(), wide.end()), TextEscape("a\"<&\xD8\xA7\xF0\x9F\x98\x80", ESCAPE_HTML));
}

TEST(TextEscape, FormHeadEncodesEachValue)
{
    EXPECT_EQ(TextEscapeFormHead("a b", 1, "k&__5=9", "v=\xC3\xA9", 2),
              "__0=1a%20b&__1=0&__2=1&__3=k%26__5%3D9&__4=v%3D%C3%A9&__5=2");
}
