#pragma once
// The exchanges with the web plug-in server as the user sees them: what the report page
// shows while and after a request, the "Alert!" notices, and what a link of a server page
// does. The windows are reached through seams only (g_ports.showReportPage, g_deskPrompts, the
// inspector refill), so all of it runs headless against a local server.
#include <cstdint>
#include <string>

#include "web/plugin_client.h"

// What a failed request leaves on the report page, in the banner's bar: "Can't connect to
// the specified host" (29) when no server answered, else that the server did not serve
// the request (1345) followed by the status it answered.
std::wstring PluginErrorPage(int32_t status);

// The "Alert!" notice of a failed request: the same text as the error page's.
void PluginTellFailure(int32_t status);

// GET of pathAndQuery from the plug-in server; the reply's body replaces the report page.
// With the banner, the banner is shown first and a failure replaces it with the error
// page; without, a failure leaves the page as it was. A failure is told. 1 on success.
int32_t FetchPluginPage(const std::string& pathAndQuery, bool withBanner, const PluginLimits& limits);

// The Information form's query for a typed value ("_3"), with the banner, waiting 1 s
// between attempts to resolve the host.
int32_t PluginQueryInformation(const std::string& value, const PluginLimits& limits = PluginLimits());

// A form POST: the body of the reply is kept for the HTML export and shown; a failure is
// told and leaves the page and the kept reply alone. 1 on success.
int32_t PostPluginForm(const std::string& body, const PluginLimits& limits = PluginLimits());

// The script of a link as the question before it runs shows it, whole, marked to read left
// to right whatever the interface language (a mark opening each line and on both sides of
// each run of right-to-left letters, as CodeShownText marks them; the toolkit's question
// box still lays a line that holds Arabic words right to left; characters that show
// nothing written as <U+XXXX>), its lines wrapped at the question's width; false for a
// script that does not fit in the question, which is then refused instead of shown in
// part. The question's text is as wide as the toolkit's question box lays it out without
// wrapping it again, and as tall as a small screen shows whole: room for sixty calls
// that make a wall.
constexpr size_t PLUGIN_SCRIPT_SHOWN_LINES = 40;
constexpr size_t PLUGIN_SCRIPT_SHOWN_COLUMNS = 56;
bool PluginScriptShown(const std::wstring& script, std::wstring* shown);

// A link of the report page, by its target: none fetches the href (waits of 5 s between
// attempts to resolve), "script" runs the href as restricted script text once the user
// agreed (a script that does not fit in the question is refused with message 1211 and the
// limit), any other opens the Information form with the target's field names and makes
// the href the path of later requests.
void PluginFollowLink(const std::wstring& href, const std::wstring& target);
