#include "web/plugin_exchanges.h"

#include <cwchar>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "model/text_escape.h"
#include "widgets/ports.h"
#include "widgets/prompts.h"
#include "widgets/report_html.h"

namespace {

// "[Note 1002] String too long!": the script does not fit in the question.
constexpr int32_t kScriptTooLong = 1106;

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

// Characters that show nothing or turn the order of what follows: they are shown by their
// code instead, so that the user approves what really runs.
bool Invisible(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    return (u < 0x20 && c != L'\t') || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x180E ||
           (u >= 0x200B && u <= 0x200F) || (u >= 0x2028 && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F) ||
           u == 0xFEFF || (u >= 0xFFF9 && u <= 0xFFFB);
}

// The question before a server's page runs script text: the text itself, whole.
wxString ScriptQuestion(const std::wstring& shown) { return wxString(MessageString(166) + L":\n\n" + shown); }

}  // namespace

bool PluginScriptShown(const std::wstring& script, std::wstring* shown)
{
    // Script text is code, read left to right whatever the interface language: a
    // left-to-right mark opens each line and closes each word, so that a word in a
    // right-to-left script keeps its place among the numbers around it.
    constexpr wchar_t kLeftToRight = L'\u200E';
    std::wstring out;
    size_t lines = 1;
    size_t column = 0;
    out += kLeftToRight;
    for (size_t at = 0; at < script.size(); at++) {
        const wchar_t c = script[at];
        if (c == L'\r' && at + 1 < script.size() && script[at + 1] == L'\n') continue;
        if (c == L'\n' || c == L'\r') {
            if (++lines > PLUGIN_SCRIPT_SHOWN_LINES) return false;
            column = 0;
            out += kLeftToRight;
            out += L'\n';
            out += kLeftToRight;
            continue;
        }
        if (++column > PLUGIN_SCRIPT_SHOWN_COLUMNS) return false;
        if (c == L' ' || c == L'\t' || c == L'(' || c == L')') out += kLeftToRight;
        if (Invisible(c)) {
            wchar_t code[16];
            std::swprintf(code, 16, L"<U+%04X>", static_cast<unsigned>(c));
            out += code;
        } else {
            out += c;
        }
    }
    out += kLeftToRight;
    if (shown) *shown = out;
    return true;
}

namespace {
}  // namespace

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
            g_deskPrompts.tell(wxString(MessageString(kScriptTooLong)), wxString(MessageString(3)));
            break;
        }
        if (g_deskPrompts.ask(ScriptQuestion(shown), wxString(MessageString(3)), false) != ANSWER_YES) break;
        EvaluateRemoteScript(address.c_str(), 0);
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
