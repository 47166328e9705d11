#include "script/script_reader.h"

#include <algorithm>
#include <cstdlib>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

#include "script/script_account.h"
#include "script/script_eval.h"
#include "script/script_runner.h"

namespace {

// Character classes follow a UTF-8 locale whatever the process locale is, so that
// Arabic letters are letters.
locale_t Utf8Locale()
{
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    return locale;
}

locale_t NumericLocale()
{
    static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

const wchar_t* Pos() { return g_scriptState->readPos ? g_scriptState->readPos : L""; }
wchar_t Current() { return g_scriptState->readPos ? *g_scriptState->readPos : 0; }
void Advance()
{
    const wchar_t*& place = g_scriptState->readPos;
    if (place && *place) ++place;
}
int32_t Offset()
{
    const ScriptState& state = *g_scriptState;
    return (state.text && state.readPos) ? static_cast<int32_t>(state.readPos - state.text) : 0;
}

void Note(int32_t message) { ReportInterpreterMessage(message, nullptr); }

// The single-byte form of a digit: ASCII as itself, Arabic-Indic digits by value;
// any other digit ends the number's value.
char DigitByte(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return static_cast<char>(c);
    if (c >= 0x0660 && c <= 0x0669) return static_cast<char>('0' + (c - 0x0660));
    if (c >= 0x06F0 && c <= 0x06F9) return static_cast<char>('0' + (c - 0x06F0));
    if (c == L'.') return '.';
    return '?';
}

ScriptCell* ReadNumber()
{
    double sign = 1.0;
    if (Current() == L'-') {
        sign = -1.0;
        Advance();
    }
    // No fixed buffer: every digit is kept, however long the number.
    std::string digits;
    while (ScriptIsDigit(Current()) || Current() == L'.') {
        digits.push_back(DigitByte(Current()));
        Advance();
    }
    if (!ScriptIsDelimiter(Current())) {
        Note(1111);
        return nullptr;
    }
    return ScriptMakeNumber(sign * ScriptParseDecimal(digits.c_str()));
}

ScriptCell* ReadSymbol()
{
    std::wstring name;
    name.push_back(Current());
    Advance();
    while (ScriptIsSubsequent(Current())) {
        if (static_cast<int32_t>(name.size()) >= SCRIPT_TOKEN_SIZE - 1) {
            Note(1110);
            return g_scriptEmptyList;
        }
        name.push_back(Current());
        Advance();
    }
    if (!ScriptIsDelimiter(Current())) {
        Note(1105);
        return g_scriptEmptyList;
    }
    return ScriptInternCharged(name.c_str());
}

ScriptCell* ReadString()
{
    Advance();
    std::wstring text;
    for (;;) {
        wchar_t c = Current();
        if (c == 0) {
            Note(1109);
            return g_scriptEmptyList;
        }
        if (c == L'"') break;
        if (c == L'\\') {
            Advance();
            c = Current();
            if (c == 0) {
                Note(1109);
                return g_scriptEmptyList;
            }
            if (c == L'n') c = L'\n';
        }
        if (static_cast<int32_t>(text.size()) >= SCRIPT_TOKEN_SIZE - 1) {
            Note(1106);
            return g_scriptEmptyList;
        }
        text.push_back(c);
        Advance();
    }
    Advance();
    return ScriptMakeString(text.c_str());
}

// One level of the reader's explicit stack: a list being read, or a quote waiting for its datum.
struct Level {
    enum Kind { LIST, DOTTED, QUOTE } kind;
    std::vector<ScriptCell*> items;
};

// What one read costs the text's account: the characters it reads, as work, and the
// memory of the lists it holds open (its stack of levels and each level's items), charged
// as they grow. That memory is given back to the account when the read is over, since it
// is freed then, unlike what the text goes on to keep.
class ReadCharge {
public:
    ReadCharge() : account_(g_scriptAccount), charged_(g_scriptState->readPos), outer_(s_current) { s_current = this; }
    ~ReadCharge()
    {
        s_current = outer_;
        Characters();
        if (account_ && account_ == g_scriptAccount) account_->bytes -= std::min(held_, account_->bytes);
    }
    // The charge of the innermost read under way; null between reads.
    static ReadCharge* Current() { return s_current; }
    ReadCharge(const ReadCharge&) = delete;
    ReadCharge& operator=(const ReadCharge&) = delete;

    // The characters read since the last charge; false: the text stops.
    bool Characters()
    {
        const wchar_t* place = g_scriptState->readPos;
        if (!place || !charged_ || place <= charged_) return true;
        const uint64_t count = static_cast<uint64_t>(place - charged_);
        // The text the account was opened for earns its length's allowance as it is read.
        if (account_ && account_->workPerByte && account_->lengthText == g_scriptState->text) {
            uint64_t bytes = 0;
            for (const wchar_t* c = charged_; c < place; ++c)
                bytes += *c < 0x80 ? 1 : *c < 0x800 ? 2 : *c < 0x10000 ? 3 : 4;
            ScriptGrantLength(bytes);
        }
        charged_ = place;
        return ScriptWork(count * SCRIPT_READ_WORK_PER_CHARACTER);
    }

    // Makes room for one more element of `v`, the new block charged before it is taken and
    // the old one given back once it is freed; false: the text stops.
    template <typename T>
    bool Room(std::vector<T>& v)
    {
        if (v.size() < v.capacity()) return true;
        const size_t old = v.capacity();
        const size_t grown = old < 4 ? 4 : 2 * old;
        const uint64_t bytes = grown * sizeof(T);
        if (!ScriptCharge(1 + bytes / SCRIPT_STRING_BYTES_PER_UNIT, bytes)) return false;
        held_ += bytes;
        v.reserve(grown);
        Release(old * sizeof(T));
        return true;
    }

    // A level's items, freed when the level is closed.
    template <typename T>
    void Freed(const std::vector<T>& v)
    {
        Release(v.capacity() * sizeof(T));
    }

private:
    void Release(uint64_t bytes)
    {
        bytes = std::min(bytes, held_);
        held_ -= bytes;
        if (account_ && account_ == g_scriptAccount) account_->bytes -= std::min(bytes, account_->bytes);
    }

    ScriptAccount* account_;
    const wchar_t* charged_;
    uint64_t held_ = 0;
    ReadCharge* outer_;
    static inline ReadCharge* s_current = nullptr;
};

// Builds (items[0] ... items[n-1] . tail) after the list's end has been consumed.
ScriptCell* BuildList(const std::vector<ScriptCell*>& items, size_t n, ScriptCell* tail)
{
    ScriptCell* list = tail;
    for (size_t i = n; i-- > 0;) list = ScriptCons(items[i], list);
    return list;
}

// The reader proper. Nesting is kept on a heap stack so that deeply nested or very
// long lists cannot exhaust the native stack.
ScriptCell* ReadExpression(bool insideList)
{
    ReadCharge charge;
    std::vector<Level> stack;
    // Opens a level, charged first; false: the text stops.
    auto open = [&](Level::Kind kind) {
        if (!charge.Characters() || !charge.Room(stack)) return false;
        stack.push_back(Level{kind, {}});
        return true;
    };
    // Closes the innermost level, giving back what its items held.
    auto close = [&]() {
        charge.Freed(stack.back().items);
        stack.pop_back();
    };
    ScriptCell* datum = nullptr;
    if (insideList) {
        ScriptSkipBlanks();
        if (Current() == L')') {
            Advance();
            return g_scriptEmptyList;
        }
        if (!open(Level::LIST)) return nullptr;
    }
    bool needDatum = true;

    for (;;) {
        if (needDatum) {
            needDatum = false;
            ScriptSkipBlanks();
            if (ScriptInterrupted()) return nullptr;
            wchar_t c = Current();
            if (c == L'#') {
                wchar_t next = ScriptPeek();
                if (next == 0x0635) {
                    Advance(), Advance();
                    datum = g_scriptTrue;
                } else if (next == 0x062E) {
                    Advance(), Advance();
                    datum = g_scriptFalse;
                } else if (next == L'\\') {
                    Advance(), Advance();
                    datum = ScriptReadCharacter();
                } else {
                    Advance();
                    Note(1112);
                    datum = g_scriptEmptyList;
                }
            } else if (ScriptIsDigit(c) || (c == L'-' && ScriptIsDigit(ScriptPeek()))) {
                datum = ReadNumber();
                if (!datum) return nullptr;
            } else if (ScriptIsInitial(c)) {
                datum = ReadSymbol();
            } else if ((c == L'+' || c == L'-') && ScriptIsDelimiter(ScriptPeek())) {
                wchar_t name[2] = {c, 0};
                Advance();
                datum = ScriptIntern(name);
            } else if (c == L'"') {
                datum = ReadString();
            } else if (c == L'(') {
                Advance();
                ScriptSkipBlanks();
                if (Current() == L')') {
                    Advance();
                    datum = g_scriptEmptyList;
                } else {
                    if (!open(Level::LIST)) return nullptr;
                    needDatum = true;
                    continue;
                }
            } else if (c == L'\'') {
                Advance();
                if (!open(Level::QUOTE)) return nullptr;
                needDatum = true;
                continue;
            } else if (c == 0) {
                Note(1115);
                ShowScriptPosition(Offset());
                return nullptr;
            } else {
                Note(1108);
                ShowScriptPosition(Offset());
                return nullptr;
            }
        }

        // A datum is complete: hand it to the level that waits for it. A text whose
        // expression outgrew its state's pool stops here (the note is written).
        if (!charge.Characters() || ScriptInterrupted()) return nullptr;
        if (stack.empty()) return datum;
        Level& level = stack.back();
        if (level.kind == Level::QUOTE) {
            datum = ScriptCons(g_scriptKeywords[SCRIPT_FORM_QUOTE - 1][0], ScriptCons(datum, g_scriptEmptyList));
            close();
            continue;
        }
        if (level.kind == Level::DOTTED) {
            ScriptSkipBlanks();
            if (Current() == L')') {
                Advance();
                datum = BuildList(level.items, level.items.size(), datum);
            } else {
                Note(1113);
                // Only the pair that held the point fails: the elements before it stay.
                datum = BuildList(level.items, level.items.size() - 1, g_scriptEmptyList);
            }
            close();
            continue;
        }
        if (!charge.Room(level.items)) return nullptr;
        level.items.push_back(datum);
        ScriptSkipBlanks();
        if (Current() == L'.') {
            if (!ScriptIsDelimiter(ScriptPeek())) {
                Note(1114);
                datum = BuildList(level.items, level.items.size() - 1, g_scriptEmptyList);
                close();
                continue;
            }
            Advance();
            level.kind = Level::DOTTED;
            needDatum = true;
            continue;
        }
        if (Current() == L')') {
            Advance();
            datum = BuildList(level.items, level.items.size(), g_scriptEmptyList);
            close();
            continue;
        }
        needDatum = true;
    }
}

}  // namespace

double ScriptParseDecimal(const char* text)
{
    // Numbers read the same whatever the interface's locale; the text is already
    // restricted to a decimal number, so strtod's other syntaxes cannot occur.
    return strtod_l(text, nullptr, NumericLocale());
}

bool ScriptIsDirectionMark(wchar_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool ScriptIsBlank(wchar_t c)
{
    return c != 0 && (iswspace_l(static_cast<wint_t>(c), Utf8Locale()) || ScriptIsDirectionMark(c));
}
bool ScriptIsDigit(wchar_t c) { return c != 0 && iswdigit_l(static_cast<wint_t>(c), Utf8Locale()); }
bool ScriptIsAlpha(wchar_t c) { return c != 0 && iswalpha_l(static_cast<wint_t>(c), Utf8Locale()); }

bool ScriptIsDelimiter(wchar_t c)
{
    return c == 0 || ScriptIsBlank(c) || c == L'(' || c == L')' || c == L'"' || c == L';' || c == 0x061B;
}

bool ScriptIsInitial(wchar_t c)
{
    if (c == 0) return false;
    switch (c) {
    case L'*': case L'/': case L'%': case L'>': case L'<': case L'=': case L'?': case L'!': case L'_': case 0x061F:
        return true;
    default:
        return ScriptIsAlpha(c);
    }
}

bool ScriptIsSubsequent(wchar_t c) { return ScriptIsInitial(c) || ScriptIsDigit(c) || c == L'+' || c == L'-'; }

wchar_t ScriptPeek()
{
    const wchar_t* p = Pos();
    return *p ? p[1] : 0;
}

namespace {

// A run of blanks and comments is charged every this many characters, so that a text of
// megabytes of blank lines stops when the user asks (or its account is spent), not at its end.
constexpr uint32_t kBlanksBetweenPolls = 65536;

// Counts a character skipped; true when the skip is to stop because the text is. What was
// skipped is charged as it goes, which reads Escape when it is due.
bool SkipStops(uint32_t* skipped)
{
    if (++*skipped < kBlanksBetweenPolls) return false;
    *skipped = 0;
    ReadCharge* charge = ReadCharge::Current();
    return (charge && !charge->Characters()) || ScriptInterrupted();
}

}  // namespace

void ScriptSkipBlanks()
{
    uint32_t skipped = 0;
    for (;;) {
        wchar_t c = Current();
        if (ScriptIsBlank(c)) {
            Advance();
            if (SkipStops(&skipped)) return;
        } else if (c == L';' || c == 0x061B) {
            while (Current() && Current() != L'\n') {
                Advance();
                if (SkipStops(&skipped)) return;
            }
        } else {
            return;
        }
    }
}

void ScriptEatExpected(const wchar_t* text)
{
    for (; *text; ++text) {
        if (Current() == 0) return;
        if (Current() != *text) Note(1116);
        Advance();
    }
}

void ScriptExpectDelimiter()
{
    if (!ScriptIsDelimiter(Current())) Note(1117);
}

ScriptCell* ScriptReadCharacter()
{
    wchar_t c = Current();
    if (c == 0) {
        Note(1118);
        return g_scriptEmptyList;
    }
    if (c == L'n' && ScriptPeek() == L'e') {
        Advance();
        ScriptEatExpected(L"ewline");
        ScriptExpectDelimiter();
        return ScriptMakeCharacter(L'\n');
    }
    if (c == L's' && ScriptPeek() == L'p') {
        Advance();
        ScriptEatExpected(L"pace");
        ScriptExpectDelimiter();
        return ScriptMakeCharacter(L' ');
    }
    Advance();
    ScriptExpectDelimiter();
    return ScriptMakeCharacter(c);
}

ScriptCell* ScriptReadPair() { return ReadExpression(true); }

ScriptCell* ScriptRead() { return ReadExpression(false); }
