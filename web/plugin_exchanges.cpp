#include "web/plugin_exchanges.h"

#include <cwchar>
#include <vector>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "model/text_escape.h"
#include "script/script_runner.h"
#include "widgets/code_direction.h"
#include "widgets/ports.h"
#include "widgets/prompts.h"
#include "widgets/report_html.h"

namespace {

// The script does not fit in the question, with the limit (lines × characters).
constexpr int32_t kScriptTooLong = 1211;

void Show(const std::wstring& page)
{
    if (g_ports.showReportPage) g_ports.showReportPage(page);
}

// A server that answered with a status was reached: "Can't connect" would send the user
// looking at the network. The status is named as what it is.
constexpr int32_t kCannotConnect = 29;
constexpr int32_t kNotServed = 1345;
int32_t FailureMessage(int32_t status) { return status > 0 ? kNotServed : kCannotConnect; }
std::wstring StatusText(int32_t status) { return status > 0 ? L" " + std::to_wstring(status) : L""; }

// Characters that show nothing or turn the order of what follows, and the sign that the
// question puts where it cuts a word: they are shown by their code instead, so that the
// user approves what really runs. Besides the controls and the marks of direction, that is
// every code point Unicode lets a font draw as nothing (a filler such as U+3164 is read as a
// name: a call of it would look like an empty list) and every space but the tab and the
// ASCII blank (a no-break space is part of a name, yet looks like a blank).
struct CodeRange {
    uint32_t first, last;
};
constexpr CodeRange kInvisible[] = {
    {0x0000, 0x0008}, {0x000A, 0x001F}, {0x007F, 0x009F}, {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
    {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x21AA, 0x21AA},   {0x2800, 0x2800},
    {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool Invisible(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    for (const CodeRange& range : kInvisible) {
        if (u < range.first) return false;
        if (u <= range.last) return true;
    }
    return false;
}

// The question before a server's page runs script text: the text itself, whole.
wxString ScriptQuestion(const std::wstring& shown) { return wxString(MessageString(166) + L":\n\n" + shown); }

}  // namespace

namespace {

// One character of a script as the question shows it: itself, or its code for one that
// shows nothing.
struct ShownCharacter {
    std::wstring text;
    bool blank;
};

std::vector<ShownCharacter> ShownLine(const std::wstring& line)
{
    std::vector<ShownCharacter> shown;
    shown.reserve(line.size());
    for (wchar_t c : line) {
        ShownCharacter character{std::wstring(1, c), c == L' ' || c == L'\t'};
        if (Invisible(c)) {
            wchar_t code[16];
            std::swprintf(code, 16, L"<U+%04X>", static_cast<unsigned>(c));
            character.text = code;
        }
        shown.push_back(character);
    }
    return shown;
}

}  // namespace

bool PluginScriptShown(const std::wstring& script, std::wstring* shown)
{
    // Script text is code, read left to right whatever the interface language, as the
    // console and the editor show it: a left-to-right mark opens each line and stands on
    // both sides of each run of right-to-left letters, so that a word keeps its place
    // among the numbers, brackets and other words around it, whatever sign (a blank, a
    // quote, an underscore) stands between them.
    constexpr wchar_t kLeftToRight = CODE_LEFT_TO_RIGHT_MARK;
    // A line longer than the question is wide goes on in the next lines, cut after a
    // blank where it has one (a blank and a line end read the same in a script); a word
    // cut in its middle goes on after this sign, so that no one reads two numbers there.
    constexpr wchar_t kContinued = L'\u21AA';
    std::wstring out(1, kLeftToRight);
    size_t lines = 0;
    auto showLine = [&](const std::vector<ShownCharacter>& line, size_t from, size_t to, bool continued) {
        if (++lines > PLUGIN_SCRIPT_SHOWN_LINES) return false;
        if (lines > 1) {
            out += kLeftToRight;
            out += L'\n';
            out += kLeftToRight;
        }
        if (continued) out += kContinued;
        std::wstring piece;
        for (size_t k = from; k < to; k++) piece += line[k].text;
        out += CodeShownText(piece);
        return true;
    };
    for (size_t at = 0; at <= script.size();) {
        size_t end = script.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos) end = script.size();
        const std::vector<ShownCharacter> line = ShownLine(script.substr(at, end - at));
        // The line in pieces of at most the question's width, counted in shown characters.
        bool continued = false;
        size_t from = 0;
        for (;;) {
            size_t width = continued ? 2 : 0;
            size_t to = from;
            size_t afterBlank = from;
            while (to < line.size() && width + line[to].text.size() <= PLUGIN_SCRIPT_SHOWN_COLUMNS) {
                width += line[to].text.size();
                if (line[to++].blank) afterBlank = to;
            }
            // A shown character wider than a line (none is) still moves on.
            if (to == from && to < line.size()) to++;
            if (to == line.size()) {
                if (!showLine(line, from, to, continued)) return false;
                break;
            }
            const bool cutInWord = afterBlank == from;
            if (!cutInWord) to = afterBlank;
            if (!showLine(line, from, to, continued)) return false;
            continued = cutInWord;
            from = to;
        }
        if (end == script.size()) break;
        at = end + (script[end] == L'\r' && end + 1 < script.size() && script[end + 1] == L'\n' ? 2 : 1);
    }
    out += kLeftToRight;
    if (shown) *shown = out;
    return true;
}


std::wstring PluginErrorPage(int32_t status)
{
    return ReportBannerPage(FailureMessage(status), StatusText(status));
}

void PluginTellFailure(int32_t status)
{
    g_deskPrompts.tell(wxString(MessageString(FailureMessage(status)) + StatusText(status)), wxString(MessageString(3)));
}

int32_t FetchPluginPage(const std::string& pathAndQuery, bool withBanner, const PluginLimits& limits)
{
    if (withBanner) Show(ReportConnectingPage());
    PluginReply reply;
    const std::string request = PluginGetRequest(g_pluginHost, TextEscape(pathAndQuery, ESCAPE_PATH));
    if (PluginExchange(g_pluginHost, request, &reply, limits) == PLUGIN_OK) {
        Show(Utf8ToWide(reply.body, UTF8_MALFORMED_REPLACE));
        return 1;
    }
    // The banner would otherwise stay as if the request were still running.
    if (withBanner) Show(PluginErrorPage(reply.status));
    PluginTellFailure(reply.status);
    return 0;
}

int32_t PluginQueryInformation(const std::string& value, const PluginLimits& limits)
{
    return FetchPluginPage(PluginInfoQuery(g_pluginPath, 1001, g_clientId, g_language, &value), true, limits);
}

int32_t PostPluginForm(const std::string& body, const PluginLimits& limits)
{
    std::string page;
    int32_t status = 0;
    if (HttpPost(body, &page, limits, &status) != PLUGIN_OK) {
        PluginTellFailure(status);
        return 0;
    }
    Show(Utf8ToWide(page, UTF8_MALFORMED_REPLACE));
    return 1;
}

void PluginFollowLink(const std::wstring& href, const std::wstring& target)
{
    const std::string address = Utf8FromWide(href);
    switch (ReportLinkActionOf(target)) {
    case LINK_PAGE: {
        PluginLimits limits;
        limits.retryWaitMilliseconds = 5000;
        FetchPluginPage(address, false, limits);
        break;
    }
    case LINK_SCRIPT:
        // A page of a server is text from outside: the user sees it and agrees first, and
        // it runs without the primitives that reach files, programs or servers. The model
        // procedures stay the user's own.
    {
        // What the user cannot see whole is not run.
        std::wstring shown;
        if (!PluginScriptShown(href, &shown)) {
            g_deskPrompts.tell(wxString(MessageString(kScriptTooLong) + std::to_wstring(PLUGIN_SCRIPT_SHOWN_LINES) +
                                        L" \u00D7 " + std::to_wstring(PLUGIN_SCRIPT_SHOWN_COLUMNS)),
                               wxString(MessageString(3)));
            break;
        }
        // Enter answers No: a stranger's code runs only on a deliberate Yes.
        if (g_deskPrompts.ask(ScriptQuestion(shown), wxString(MessageString(3)), false, ANSWER_NO) != ANSWER_YES) break;
        // The link's definitions stay in the state of the document's links: its model
        // procedure builds on this refresh and the later ones, restricted.
        ScriptEvaluateLink(address.c_str());
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        break;
    }
    case LINK_FORM:
        g_pluginPath = address;
        g_informationFields = Utf8FromWide(target);
        if (g_document) g_document->currentTool = TOOL_INFORMATION;
        UpdateParameterPage();
        break;
    }
}
