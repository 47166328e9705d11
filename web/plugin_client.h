#pragma once
// The web plug-in client: the request texts of the five exchanges and one bounded HTTP/1.0
// exchange, carried by libcurl. Pure: no window; the callers show the outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/settings.h"

struct addrinfo;

// Settings of the plug-in server: its host is the project's server setting g_pluginHost,
// "host" or "host:port" (port 80 when none is given), its path g_pluginPath; the client's
// identifier and the field names of the Information form, separated by "-" (a form link's
// target).
extern std::string g_clientId;
extern std::string g_informationFields;

// A path (and query) fit for a request line: non-empty, starting with "/", without
// blanks, control characters or bytes above 0x7E.
bool PluginPathIsSafe(const std::string& path);
// A host (and port) fit for a Host line and for nothing but a plain http address: a name
// or IPv4 address of letters, digits, '-', '.' and '_', then optionally ':' and a port
// from 1 to 65535.
bool PluginHostIsSafe(const std::string& hostAndPort);

// path + "?_0=" + operation + "&_1=" + client id + "&_2=" + language [+ "&_3=" + value].
std::string PluginInfoQuery(const std::string& path, int32_t operation, const std::string& clientId,
                            int32_t language, const std::string* value = nullptr);
// The record form: items are "key\tvalue" texts, the first the header (whole as both
// halves when it has no tab); rowValues[n-1] is what row n holds. Returns the body;
// *rewritten becomes item editedRow's new text.
// Row keys the server gave are kept: only the edited item's value changes.
std::string PluginRecordBody(const std::string& user, const std::vector<std::string>& items,
                             const std::vector<std::string>& rowValues, int32_t language, int32_t editedRow,
                             const std::string& newValue, std::string* rewritten);

std::string PluginGetRequest(const std::string& host, const std::string& pathAndQuery);
std::string PluginPostRequest(const std::string& host, const std::string& path, const std::string& body);

enum PluginError {
    PLUGIN_OK = 0,
    PLUGIN_BAD_REQUEST,   // the path or host could carry a line end or a blank into the request
    PLUGIN_UNRESOLVED,    // the host name did not resolve in the allowed attempts
    PLUGIN_NO_CONNECTION, // refused, or not connected within the wait
    PLUGIN_SEND_FAILED,
    PLUGIN_RECEIVE_FAILED, // a receive error, a reply not whole within the wait or past its limit
    PLUGIN_NO_STATUS,      // an empty reply or one without a status line
    PLUGIN_STATUS_FAILED,  // 4xx or 5xx
};

struct PluginReply {
    int32_t status = 0;
    std::string raw;   // every byte received
    std::string body;  // after the first blank line; empty when there is none
};

typedef int (*PluginResolver)(const char* host, const char* port, const addrinfo* hints, addrinfo** found);
void PluginPause(int32_t milliseconds);
// Milliseconds of a steady clock.
int64_t PluginClockMilliseconds();

struct PluginLimits {
    int32_t resolveAttempts = 3;
    // The whole exchange, from the first attempt to resolve the host to the last byte of
    // the reply: a server that sends a byte now and then cannot hold the window longer.
    int32_t waitMilliseconds = 10000;
    int32_t retryWaitMilliseconds = 1000;    // between two attempts to resolve the host
    size_t maxReplyBytes = 64u << 20;        // head and body; a longer reply fails rather than fill memory
    PluginResolver resolve = nullptr;        // libcurl's own resolver unless a test stands in
    void (*pause)(int32_t milliseconds) = PluginPause;
    int64_t (*clock)() = PluginClockMilliseconds;  // what the whole wait is measured on
};

// Sends the request (one of PluginGetRequest's or PluginPostRequest's, byte for byte) to
// host[:port] over http, follows no redirection, and reads the reply to its end
// (Content-Length bytes, the chunks of a chunked reply, else until the server closes).
// Returns PLUGIN_OK or the first failure.
PluginError PluginExchange(const std::string& hostAndPort, const std::string& request, PluginReply* reply,
                           const PluginLimits& limits = PluginLimits());

// The form POST to the plug-in server's path: on success g_replyBuffer holds the reply's
// body (what the HTML export writes) and *page the body as text; else both are left
// alone and the caller tells the user. *status is the reply's status, 0 without one.
PluginError HttpPost(const std::string& body, std::string* page, const PluginLimits& limits = PluginLimits(),
                           int32_t* status = nullptr);
