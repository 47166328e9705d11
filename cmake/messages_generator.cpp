// Build-time tool: turns the message text files (one per language) into the source of the
// constant message tables. It stops the build, naming the file and line, on anything that
// would put a wrong text behind a message number.
//
//   messages_generator <output.cpp> <arabic.txt> <english.txt> <french.txt> <spanish.txt>
//
// File format (the same header is repeated at the top of every text file):
//   <number> "<text>"    number 0-1399, once per file; \t \n \" \\ are the only escapes;
//   # comment            lines starting with # and blank lines are skipped.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/text.h"

namespace {

// The generated arrays are sized by MESSAGE_COUNT, so the two counts must agree: a smaller
// MESSAGE_COUNT makes the generated source fail to compile, a larger one leaves null entries at
// the end. The refusal texts in ParseLine spell out 0-1399 and have to follow a change here.
constexpr int kMessageCount = 1400;
constexpr int kLanguageCount = 4;
// Same order as the text files on the command line: main pairs table name and argument by index,
// so swapping two names would put one language's texts under another's name.
const char* const kTableNames[kLanguageCount] = {"kArabic", "kEnglish", "kFrench", "kSpanish"};

// One slot of a language's table, indexed by message number. The present flag tells a message
// given as "" (written as an empty literal) from one that was not given (written as nullptr).
struct Entry {
    bool present = false;
    int line = 0;
    std::u32string text;
};

// Problems are collected rather than reported at once, so one run shows the bad lines of all the
// languages.
struct Failure {
    std::string where;
    std::string what;
};

// Length of the printf conversion that starts at text[at] (a '%'), or 0 when the
// percent sign is a plain character, as in " (%)" or "40-80%".
size_t ConversionLength(const std::u32string& text, size_t at)
{
    // Walks the parts of a conversion in their fixed order: position, flags, width, precision,
    // length, letter. For "%-08.3lf" it passes '-' and '0' as flags, 8, ".3" and 'l', then accepts
    // 'f' and returns 8. A blank is not taken as a flag, so "50% of" stays plain text.
    size_t i = at + 1;
    auto digits = [&]() {
        size_t start = i;
        while (i < text.size() && text[i] >= U'0' && text[i] <= U'9') ++i;
        return i > start;
    };
    // Digits here are a position only when '$' follows, as in "%1$s". In "%5d" they are a width,
    // so the scan goes back to read them again below.
    size_t mark = i;
    if (digits() && i < text.size() && text[i] == U'$') {
        ++i;
    } else {
        i = mark;
    }
    while (i < text.size() && std::u32string(U"-+#0").find(text[i]) != std::u32string::npos) ++i;
    if (i < text.size() && text[i] == U'*') {
        ++i;
    } else {
        digits();
    }
    if (i < text.size() && text[i] == U'.') {
        ++i;
        if (i < text.size() && text[i] == U'*') {
            ++i;
        } else {
            digits();
        }
    }
    // The two-letter lengths come before their one-letter forms because the first match wins: with
    // "h" tried first, "%hhd" would stop at the second 'h' and pass as plain text.
    static const char32_t* const lengths[] = {U"hh", U"ll", U"h", U"l", U"L", U"q", U"j", U"z", U"t"};
    for (const char32_t* length : lengths) {
        std::u32string l(length);
        if (text.compare(i, l.size(), l) == 0) {
            i += l.size();
            break;
        }
    }
    if (i >= text.size()) return 0;
    // The '%' in this set makes "%%" count as a conversion of length 2, so it is refused in a text
    // too.
    if (std::u32string(U"diouxXeEfFgGaAcsSpnm%").find(text[i]) == std::u32string::npos) return 0;
    return i + 1 - at;
}

std::string ToUtf8(const std::u32string& text)
{
    // Copies one element to one wchar_t. The only caller passes a matched conversion, which is all
    // ASCII, so nothing is lost even where wchar_t has 16 bits.
    return Utf8FromWide(std::wstring(text.begin(), text.end()));
}

// Parses one "<number> "<text>"" line; returns an empty string or the reason it is refused.
std::string ParseLine(const std::string& line, int* number, std::u32string* text)
{
    // The outputs may already be partly filled when a reason is returned; the caller uses them
    // only after an empty result.
    size_t i = 0;
    size_t start = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == start) return "a line must start with the message number";
    // Capping the digits first keeps std::stoi within the range of int, where a longer run of
    // digits could make it throw.
    if (i - start > 4) return "message number " + line.substr(start, i - start) + " is outside 0-1399";
    *number = std::stoi(line.substr(start, i - start));
    if (*number >= kMessageCount) return "message number " + std::to_string(*number) + " is outside 0-1399";
    if (i >= line.size() || (line[i] != ' ' && line[i] != '\t')) return "the number must be followed by a blank";
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '"') return "the text must start with a double quote";
    ++i;
    std::string raw;
    bool closed = false;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c != '\\') {
            raw += c;
            continue;
        }
        // A backslash at the very end of the line leaves closed false, so it is reported as a
        // missing closing quote.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
        case 't': raw += '\t'; break;
        case 'n': raw += '\n'; break;
        case '"': raw += '"'; break;
        case '\\': raw += '\\'; break;
        default: return std::string("unknown escape \\") + e + " (only \\t \\n \\\" \\\\ are allowed)";
        }
    }
    if (!closed) return "the text has no closing double quote";
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Only blanks may follow the text, so a # comment at the end of a message line is refused as
    // well.
    if (i < line.size()) return "unexpected characters after the closing double quote";

    // The escapes put the only tabs and line breaks there may be; anything else below a
    // blank was typed by accident and would be invisible.
    text->clear();
    const char* p = raw.c_str();
    size_t rawIndex = 0;
    while (rawIndex < raw.size()) {
        uint32_t c = 0;
        // Tested before decoding, since the decoder gets a bare pointer without a length and a NUL
        // inside the text would look like the end of the string.
        if (raw[rawIndex] == '\0') return "the text holds a NUL byte";
        int32_t n = Utf8DecodeOne(p + rawIndex, &c);
        if (n == 0) return "the text is not valid UTF-8";
        rawIndex += static_cast<size_t>(n);
        // WideLiteral relies on this range check: with 0x7F to 0x9F refused, its \U escapes are
        // written only for characters from 0xA0 up.
        if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c < 0xA0))
            return "the text holds a control character; write tabs and line breaks as \\t and \\n";
        text->push_back(static_cast<char32_t>(c));
    }
    // The search goes on one character after each plain percent sign, so "40% to %d" is still
    // refused for its second one.
    for (size_t at = text->find(U'%'); at != std::u32string::npos; at = text->find(U'%', at + 1)) {
        size_t length = ConversionLength(*text, at);
        if (length > 0)
            return "the text holds the printf conversion \"" + ToUtf8(text->substr(at, length)) +
                   "\"; texts must not carry format placeholders";
    }
    return std::string();
}

bool ReadLanguage(const char* path, std::vector<Entry>* entries, std::vector<Failure>* failures)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The entries stay unsized here. main ignores the result and relies on this failure to
        // stop before it indexes the table.
        failures->push_back({path, "cannot open the file"});
        return false;
    }
    entries->assign(kMessageCount, Entry());
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The file is opened in binary mode, so a CRLF line still ends in '\r', which ParseLine
        // would refuse as a character after the closing quote.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Removed before the first character is looked at; otherwise a byte order mark would hide
        // the '#' of an opening comment line.
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string where = std::string(path) + ":" + std::to_string(lineNumber);
        int number = -1;
        std::u32string text;
        std::string error = ParseLine(line.substr(first), &number, &text);
        if (!error.empty()) {
            failures->push_back({where, error});
            continue;
        }
        // The index is in range because ParseLine accepts only 0 to kMessageCount - 1.
        Entry& entry = (*entries)[number];
        // The first text is kept, and its line number goes into the message so that both places
        // can be found.
        if (entry.present) {
            failures->push_back({where, "duplicate message number " + std::to_string(number) +
                                            " (first given on line " + std::to_string(entry.line) + ")"});
            continue;
        }
        entry.present = true;
        entry.line = lineNumber;
        entry.text = text;
    }
    return true;
}

std::string WideLiteral(const std::u32string& text)
{
    std::ostringstream out;
    out << "L\"";
    for (char32_t c : text) {
        if (c == U'\\') {
            out << "\\\\";
        } else if (c == U'"') {
            out << "\\\"";
        } else if (c == U'\t') {
            out << "\\t";
        } else if (c == U'\n') {
            out << "\\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out << static_cast<char>(c);
        } else {
            char buffer[16];
            // Always eight hex digits, so a following letter or digit cannot be read as part of
            // the escape: U+00E9 becomes \U000000E9. With the terminator that is 11 characters,
            // within the buffer.
            std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
            out << buffer;
        }
    }
    out << "\"";
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 + kLanguageCount) {
        std::fprintf(stderr, "usage: %s <output.cpp> <arabic.txt> <english.txt> <french.txt> <spanish.txt>\n",
                     argv[0]);
        return 2;
    }
    std::vector<Failure> failures;
    std::vector<std::vector<Entry>> tables(kLanguageCount);
    for (int language = 0; language < kLanguageCount; ++language)
        ReadLanguage(argv[2 + language], &tables[language], &failures);
    if (!failures.empty()) {
        for (const Failure& failure : failures)
            std::fprintf(stderr, "%s: error: %s\n", failure.where.c_str(), failure.what.c_str());
        std::fprintf(stderr, "message tables not generated: %zu error(s)\n", failures.size());
        return 1;
    }

    std::ostringstream out;
    out << "// Generated at build time from model/messages/*.txt; edit those files, not this one.\n"
        << "#include \"model/messages.h\"\n\nnamespace {\n";
    for (int language = 0; language < kLanguageCount; ++language) {
        out << "\nconst wchar_t* const " << kTableNames[language] << "[MESSAGE_COUNT] = {\n";
        for (int number = 0; number < kMessageCount; ++number) {
            const Entry& entry = tables[language][number];
            // A number missing from a language is no error; it becomes nullptr in that table.
            out << "    /* " << number << " */ " << (entry.present ? WideLiteral(entry.text) : "nullptr")
                << ",\n";
        }
        out << "};\n";
    }
    out << "\n}  // namespace\n\nconst wchar_t* const* const g_messageTables[LANGUAGE_COUNT] = {";
    for (int language = 0; language < kLanguageCount; ++language)
        out << (language ? ", " : "") << kTableNames[language];
    out << "};\n";

    // Written beside the target and renamed, so that a failed run leaves no half file
    // that the build would take as up to date.
    std::string target = argv[1];
    std::string temporary = target + ".tmp";
    {
        // The inner block closes the stream before the rename, which on Windows would fail on a
        // file that is still open.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        // A failed open or write also shows up here, because the stream keeps its error state
        // until it is tested.
        if (!file.flush()) {
            std::fprintf(stderr, "%s: error: cannot write the generated tables\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "%s: error: cannot replace the generated tables\n", target.c_str());
        return 1;
    }
    return 0;
}
