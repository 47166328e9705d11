/*
 * Checks the conversions between UTF-8, wide and UTF-16 text, and the bounded UTF-8 copy. Four
 * helpers give the buffer copies a destination large enough for the worst case and return the
 * result as a string, so the tests can compare whole values. Tables of well-formed and malformed
 * bytes then pin down what each function does with bad input: give an empty text, put a
 * replacement character, or stop at the last good character. The wide cases store one code point
 * per element, which needs a 32-bit wchar_t.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/text.h"

namespace {

// A UTF-8 byte yields at most one wide character, so the byte count plus one for the zero is
// enough; a null source still gets room for the zero. The '?' filling means the end of the text
// must come from the copy's own zero.
std::wstring ToWide(const char* src)
{
    std::vector<wchar_t> buffer((src ? std::char_traits<char>::length(src) : 0) + 1, L'?');
    CopyUtf8ToWide(buffer.data(), src);
    return buffer.data();
}

// The same size holds for UTF-16: a 4-byte sequence becomes two units, and shorter ones become
// one.
std::u16string ToUtf16(const char* src)
{
    std::vector<char16_t> buffer((src ? std::char_traits<char>::length(src) : 0) + 1, u'?');
    CopyUtf8ToUtf16(buffer.data(), src);
    return buffer.data();
}

// Four bytes is the longest UTF-8 form of one character. The source is passed as a pointer, so it
// is read only up to its first zero.
std::string FromWide(const std::wstring& src)
{
    std::vector<char> buffer(src.size() * 4 + 1, '?');
    CopyWideToUtf8(buffer.data(), src.c_str());
    return buffer.data();
}

std::string FromUtf16(const std::u16string& src)
{
    // Three bytes per unit suffice: a surrogate pair is two units but only four bytes, and a lone
    // surrogate becomes the 3-byte U+FFFD.
    std::vector<char> buffer(src.size() * 3 + 1, '?');
    CopyUtf16ToUtf8(buffer.data(), src.c_str());
    return buffer.data();
}

}  // namespace

TEST(Text, StrictDecodingAcceptsOnlyWellFormedUtf8)
{
    struct Case {
        const char* bytes;
        const wchar_t* wide;  // empty when the text is malformed
    };
    // Limits are tested from both sides. E0 A0 80 decodes to 0x20 << 6 = 0x800 and is accepted,
    // while E0 9F BF would give 0x7FF, which fits in two bytes, and is refused.
    const Case cases[] = {
        {"cafe", L"cafe"},
        {"caf\xC3\xA9", L"caf\u00E9"},
        {"\xC2\x80", L"\u0080"},                   // smallest 2-byte value
        {"\xDF\xBF", L"\u07FF"},
        {"\xE0\xA0\x80", L"\u0800"},                // smallest 3-byte value
        {"\xED\x9F\xBF", L"\uD7FF"},                // last value before the surrogates
        {"\xEE\x80\x80", L"\uE000"},                // first value after them
        {"\xEF\xBF\xBF", L"\uFFFF"},
        {"\xF0\x90\x80\x80", L"\U00010000"},        // smallest 4-byte value
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},        // largest value
        {"abc\xFF", L""},                           // byte that starts nothing: no prefix survives
        {"\x80", L""},                              // continuation byte alone
        {"\xC0\xAF", L""},                          // overlong '/'
        {"\xC1\xBF", L""},                          // overlong
        {"\xE0\x9F\xBF", L""},                      // overlong 3-byte form
        {"\xF0\x8F\xBF\xBF", L""},                  // overlong 4-byte form
        {"\xED\xA0\x80", L""},                      // surrogate U+D800
        {"\xED\xBF\xBF", L""},                      // surrogate U+DFFF
        {"\xF4\x90\x80\x80", L""},                  // above U+10FFFF
        {"\xF5\x80\x80\x80", L""},
        {"\xC3", L""},                              // truncated at the end
        {"\xE2\x82", L""},
        {"\xE2\x82x", L""},                         // missing continuation byte
        {"\xF0\x9F\x98", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(c.bytes), std::wstring(c.wide)) << c.bytes;
        // An empty expected text doubles as the mark for malformed bytes, so a valid empty string
        // cannot be put in this table.
        EXPECT_EQ(Utf8IsValid(c.bytes), c.wide[0] ? 1 : 0) << c.bytes;
    }
}

TEST(Text, DecodeOneReportsLengthAndValue)
{
    uint32_t c = 7;
    // The payload bits are 2, 2 and 0x2C, giving 0x2000 + 0x80 + 0x2C = 0x20AC. The '!' after them
    // is not consumed.
    EXPECT_EQ(Utf8DecodeOne("\xE2\x82\xAC!", &c), 3);
    EXPECT_EQ(c, 0x20ACu);
    c = 7;
    EXPECT_EQ(Utf8DecodeOne("", &c), 0);
    // Zero stands for both the end of the text and a malformed sequence, and in either case the
    // output keeps its preset 7.
    EXPECT_EQ(Utf8DecodeOne("\xC0\xAF", &c), 0);
    EXPECT_EQ(c, 7u);
}

TEST(Text, NullSourcesGiveAnEmptyText)
{
    // Buffers start with non-zero characters, so the checks pass only if the call itself writes
    // the closing zero.
    wchar_t wide[2] = {L'x', L'x'};
    CopyUtf8ToWide(wide, nullptr);
    EXPECT_EQ(wide[0], L'\0');
    char narrow[2] = {'x', 'x'};
    CopyWideToUtf8(narrow, nullptr);
    EXPECT_EQ(narrow[0], '\0');
    char16_t units[2] = {u'x', u'x'};
    CopyUtf8ToUtf16(units, nullptr);
    EXPECT_EQ(units[0], u'\0');
    // The earlier call left a zero here, which would let the next check pass without any write.
    narrow[0] = 'x';
    CopyUtf16ToUtf8(narrow, nullptr);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(Utf8IsValid(nullptr), 1);
}

TEST(Text, WideToUtf8)
{
    EXPECT_EQ(FromWide(L"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(FromWide(L"\U0001F600"), "\xF0\x9F\x98\x80");
    // A surrogate pair that came through UTF-16 is one character.
    EXPECT_EQ(FromWide(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    // Values that are not characters never reach a model text as ill-formed bytes.
    EXPECT_EQ(FromWide(std::wstring{wchar_t(0xD800)}), "\xEF\xBF\xBD");
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xBD escape.
    EXPECT_EQ(FromWide(std::wstring{L'a', wchar_t(0xDC00), L'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(FromWide(std::wstring{wchar_t(0x110000)}), "\xEF\xBF\xBD");
}

TEST(Text, Utf16CountsSixteenBitUnits)
{
    EXPECT_EQ(ToUtf16("caf\xC3\xA9"), u"caf\u00E9");
    EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
    // Decoding to UTF-16 is strict too: one bad byte empties the whole text, including the good
    // "abc".
    EXPECT_EQ(ToUtf16("abc\xFF"), u"");
    EXPECT_EQ(FromUtf16(std::u16string{char16_t(0xD83D), char16_t(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf16(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(FromUtf16(std::u16string{char16_t(0xD800)}), "\xEF\xBF\xBD");
    // A low surrogate with no high one before it is replaced alone, and the character after it
    // survives.
    EXPECT_EQ(FromUtf16(std::u16string{char16_t(0xDE00), u'x'}), "\xEF\xBF\xBD" "x");
}

TEST(Text, RoundTripsKeepEveryByte)
{
    const char* texts[] = {"", "plain", "caf\xC3\xA9", "\xD8\xAC\xD8\xB2\xD8\xA1 \xE2\x82\xAC \xF0\x9F\x98\x80",
                           "\xF4\x8F\xBF\xBF\xEF\xBF\xBF\x7F"};
    // The texts cover sequences of one to four bytes up to the largest code point, so the length
    // must be preserved as well as the values.
    for (const char* text : texts) {
        EXPECT_EQ(FromWide(ToWide(text)), text);
        EXPECT_EQ(FromUtf16(ToUtf16(text)), text);
    }
}

TEST(Text, Utf8ToWideKeepsEachCallersRuleForMalformedText)
{
    // Under the replacing rule each malformed byte gives its own U+FFFD, so a cut sequence of two
    // bytes gives two. Well-formed text is the same under both rules.
    struct Case {
        const char* bytes;
        const wchar_t* empty;    // UTF8_MALFORMED_EMPTY
        const wchar_t* replace;  // UTF8_MALFORMED_REPLACE
    };
    const Case cases[] = {
        {nullptr, L"", L""},
        {"", L"", L""},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", L"caf\u00E9 \U0001F600", L"caf\u00E9 \U0001F600"},
        {"a\xFF" "b", L"", L"a\uFFFD" L"b"},
        {"\xC0\xAF", L"", L"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", L"", L"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", L"", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"x\xE2\x82", L"", L"x\uFFFD\uFFFD"},                    // cut short
    };
    for (const Case& c : cases) {
        const char* shown = c.bytes ? c.bytes : "(null)";
        // Called without a rule, the function uses the one that empties malformed text.
        EXPECT_EQ(Utf8ToWide(c.bytes), std::wstring(c.empty)) << shown;
        EXPECT_EQ(Utf8ToWide(c.bytes, UTF8_MALFORMED_REPLACE), std::wstring(c.replace)) << shown;
    }
    // Bytes from outside are read to their end: a NUL inside is one more malformed byte.
    const std::string withNul("\xD8\xA7\0b", 4);
    // The string's length of 4 carries the reading past the zero. D8 A7 is U+0627, the zero counts
    // as malformed, and so the default rule discards everything.
    EXPECT_EQ(Utf8ToWide(withNul), L"");
    EXPECT_EQ(Utf8ToWide(withNul, UTF8_MALFORMED_REPLACE), L"\u0627\uFFFD" L"b");
    EXPECT_EQ(Utf8ToWide(std::string("\xD8\xA7")), L"\u0627");
}

TEST(Text, Utf8FromWideMatchesTheBufferCopy)
{
    EXPECT_EQ(Utf8FromWide(static_cast<const wchar_t*>(nullptr)), "");
    // The last text is 300 of the largest code point, 1200 bytes of UTF-8, which tests growth to
    // four times the character count.
    for (const std::wstring& w : {std::wstring(L""), std::wstring(L"caf\u00E9 \u0627 \U0001F600"),
                                  std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, std::wstring{L'a', wchar_t(0xDC00)},
                                  std::wstring{wchar_t(0x110000)}, std::wstring(300, wchar_t(0x10FFFF))})
        EXPECT_EQ(Utf8FromWide(w), FromWide(w));
}

TEST(Text, BoundedCopyNeverCutsACharacter)
{
    // The size counts the closing zero, while the returned length does not: a size of 5 holds at
    // most 4 bytes of text.
    struct Case {
        size_t size;
        const char* src;
        const char* copied;
        size_t length;
    };
    const Case cases[] = {
        {4, "a\xE2\x82\xAC", "a", 1},  // the euro needs 3 more bytes and the zero
        {5, "a\xE2\x82\xAC", "a\xE2\x82\xAC", 4},
        {1, "abc", "", 0},
        {4, "\xF0\x9F\x98\x80", "", 0},
        {5, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 4},
        {8, "ab\xFF" "cd", "ab", 2},  // a malformed byte ends the copy
        {8, "ab\xC0\xAF", "ab", 2},
        {8, "ab\xE2\x82", "ab", 2},
        {8, nullptr, "", 0},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The '?' filling makes writes beyond the given size visible. For a size of 5, the
        // remaining 11 bytes must still be '?' afterwards.
        std::memset(buffer, '?', sizeof buffer);
        EXPECT_EQ(Utf8CopyBounded(buffer, c.size, c.src), c.length) << c.size << " " << (c.src ? c.src : "(null)");
        EXPECT_STREQ(buffer, c.copied);
        EXPECT_EQ(std::string(buffer + c.size, sizeof buffer - c.size), std::string(sizeof buffer - c.size, '?'))
            << "written past the field of " << c.size;
    }
    char untouched[2] = {'x', 'y'};
    // With a size of 0 there is no room even for the zero, so nothing may be written.
    EXPECT_EQ(Utf8CopyBounded(untouched, 0, "abc"), 0u);
    EXPECT_EQ(untouched[0], 'x');
}
