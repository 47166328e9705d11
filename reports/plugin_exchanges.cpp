#include "reports/plugin_exchanges.h"

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "mainwindow/prompts.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "reports/report_html.h"

namespace {

void Show(const std::wstring& page)
{
    if (g_showReportPage) g_showReportPage(page);
}

std::wstring StatusText(int32_t status) { return status > 0 ? L" (" + std::to_wstring(status) + L")" : L""; }

// The question before a server's page runs script text: the text itself, cut where it
// would not fit on a screen.
wxString ScriptQuestion(const std::wstring& text)
{
    constexpr size_t kShown = 600;
    const std::wstring shown = text.size() > kShown ? text.substr(0, kShown) + L"\u2026" : text;
    return wxString(ReportMessage(166) + L":\n\n" + shown);
}

}  // namespace

std::wstring PluginPageText(const std::string& bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    const char* s = bytes.c_str();
    for (size_t at = 0; at < bytes.size();) {
        uint32_t code = 0;
        const int32_t length = Utf8DecodeOne(s + at, &code);
        if (length <= 0) {
            text += L'\uFFFD';
            at++;
            continue;
        }
        text += static_cast<wchar_t>(code);
        at += static_cast<size_t>(length);
    }
    return text;
}

std::wstring PluginErrorPage(int32_t status)
{
    return ReportBannerPage(29, StatusText(status));
}

void PluginTellFailure(int32_t status)
{
    g_deskPrompts.tell(wxString(ReportMessage(29) + StatusText(status)), wxString(ReportMessage(3)));
}

int32_t FetchPluginPage(const std::string& pathAndQuery, bool withBanner, const PluginLimits& limits)
{
    if (withBanner) Show(ReportConnectingPage());
    PluginReply reply;
    const std::string request = PluginGetRequest(g_pluginHost, PluginEncodePath(pathAndQuery));
    if (PluginExchange(g_pluginHost, request, &reply, limits) == PLUGIN_OK) {
        Show(PluginPageText(reply.body));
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
    Show(PluginPageText(page));
    return 1;
}

void PluginFollowLink(const std::wstring& href, const std::wstring& target)
{
    const std::string address = ReportToUtf8(href);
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
        if (g_deskPrompts.ask(ScriptQuestion(href), wxString(ReportMessage(3)), false) != ANSWER_YES) break;
        EvaluateRemoteScript(address.c_str(), 0);
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        break;
    case LINK_FORM:
        g_pluginPath = address;
        g_informationFields = ReportToUtf8(target);
        if (g_document) g_document->currentTool = TOOL_INFORMATION;
        UpdateParameterPage();
        break;
    }
}
