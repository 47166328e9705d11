/*
 * Builds plugin requests as HTTP text and carries them out with libcurl under one deadline.
 * HttpPost composes a POST and hands it to PluginExchange, which checks the host, parses the text
 * back into a Request and repeats Transfer only while the name does not resolve. Transfer collects
 * the reply through callbacks sharing one Sink, which enforces the size limit, and turns the
 * outcome into a PluginError. The clock, the pause and an optional resolver come from
 * PluginLimits.
 */
#include "web/plugin_client.h"

#include <curl/curl.h>
#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "model/document.h"
#include "model/settings.h"
#include "model/text_escape.h"
#include "tools/extents_tools.h"

std::string g_clientId;
std::string g_informationFields;

void PluginPause(int32_t milliseconds)
{
    // 1500 ms becomes 1 s and 500000000 ns; tv_nsec has to stay below one second.
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // nanosleep writes the unslept time back into wait, so a sleep cut short by a signal goes on
    // with the remainder only.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A colon is not in the set because it separates the parts of a "host:port:address" entry; with
// brackets missing too, IPv6 literals are refused.
bool IsHostCharacter(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_';
}

// host[:port] split; false when the text is no plain host name and port.
bool SplitHostAndPort(const std::string& hostAndPort, std::string* host, std::string* port)
{
    // Only the first colon splits: "a:80:1" gives the port "80:1", which then fails the digit
    // test.
    const size_t colon = hostAndPort.find(':');
    *host = hostAndPort.substr(0, colon);
    *port = colon == std::string::npos ? "80" : hostAndPort.substr(colon + 1);
    // 253 characters is the longest DNS name in text form. Five digits keep the number at 99999 or
    // less, so the sum below cannot overflow.
    if (host->empty() || host->size() > 253 || port->empty() || port->size() > 5) return false;
    for (unsigned char c : *host)
        if (!IsHostCharacter(c)) return false;
    long number = 0;
    for (unsigned char c : *port) {
        if (!IsDigit(c)) return false;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 65535;
}

}  // namespace

// A steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
int64_t PluginClockMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A blank would end the target early in the request line and a line break would end the line
// itself, so both are refused; non-ASCII text has to arrive percent-escaped.
bool PluginPathIsSafe(const std::string& path)
{
    if (path.empty() || path[0] != '/') return false;
    for (unsigned char c : path)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

// Uses the same split as PluginExchange, so a host accepted here is not turned down there for its
// form.
bool PluginHostIsSafe(const std::string& hostAndPort)
{
    std::string host, port;
    return SplitHostAndPort(hostAndPort, &host, &port);
}

// The path goes in as given; only the client id and the value are escaped. A null value leaves
// "_3" out, while an empty one still sends "&_3=".
std::string PluginInfoQuery(const std::string& path, int32_t operation, const std::string& clientId,
                            int32_t language, const std::string* value)
{
    std::string q = path + "?_0=" + std::to_string(operation) + "&_1=" + TextEscape(clientId, ESCAPE_FORM) +
                    "&_2=" + std::to_string(language);
    if (value) q += "&_3=" + TextEscape(*value, ESCAPE_FORM);
    return q;
}

// Item 0 is the header and items from 1 on are "key, tab, value" fields, but the body takes each
// field's value from rowValues, not from the item. editedRow counts like the items, so 0 matches
// no field. newValue goes only into *rewritten, which stays untouched when no field matches.
std::string PluginRecordBody(const std::string& user, const std::vector<std::string>& items,
                             const std::vector<std::string>& rowValues, int32_t language, int32_t editedRow,
                             const std::string& newValue, std::string* rewritten)
{
    std::string header = items.empty() ? std::string() : items[0];
    size_t tab = header.find('\t');
    // A header without a tab names the record and is its value too.
    const std::string value = tab == std::string::npos ? header : header.substr(tab + 1);
    std::string body = TextEscapeFormHead(user, 1, header.substr(0, tab), value, language);
    for (size_t n = 1; n < items.size(); ++n) {
        // Field n belongs to row n - 1: "_1" carries rowValues[0]. A field beyond the last row is
        // sent empty, so the numbering has no gaps.
        body += "&_" + std::to_string(n) + "=" + TextEscape(n - 1 < rowValues.size() ? rowValues[n - 1] : "", ESCAPE_FORM);
        if (static_cast<int32_t>(n) == editedRow && rewritten) {
            // The key is the server's: keep it and change the value only.
            const std::string& item = items[n];
            *rewritten = item.substr(0, item.find('\t')) + "\t" + newValue;
        }
    }
    return body;
}

// The version and the closing blank line are what ParseRequest insists on. There is no
// Content-Length, because it refuses a GET that announces one.
std::string PluginGetRequest(const std::string& host, const std::string& pathAndQuery)
{
    return "GET " + pathAndQuery + " HTTP/1.0\r\nHost: " + host +
           "\r\nContent-type: text/html; charset=utf-8\r\nUser-agent: Quenor\r\n\r\n";
}

// Content-Length counts the body's bytes, and ParseRequest compares the two again. The body is
// inserted as it is, so the caller must have form-encoded it.
std::string PluginPostRequest(const std::string& host, const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\nUser-Agent: Quenor\r\n" +
           "Content-Type:application/x-www-form-urlencoded\r\nContent-Length:" + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

namespace {

// How long one turn of the transfer loop waits for the socket before the deadline is
// looked at again.
constexpr int kPollMilliseconds = 50;

// The parts of a request made by PluginGetRequest or PluginPostRequest.
struct Request {
    bool post = false;
    std::string target;
    std::vector<std::string> headers;  // as written, in order
    bool hasAccept = false;
    std::string body;
};

// The colon must follow the name directly, so "Accept-Language:" does not count as "Accept". The
// size test comes first and keeps line[n] inside the text.
bool HeaderIs(const std::string& line, const char* name)
{
    const size_t n = std::strlen(name);
    return line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0;
}

// Takes the text apart and checks it before anything is sent. On false the request may be partly
// filled and must not be used.
bool ParseRequest(const std::string& bytes, Request* request)
{
    const size_t headEnd = bytes.find("\r\n\r\n");
    // The header lines later go to libcurl as C strings, which a NUL would cut short.
    if (headEnd == std::string::npos || bytes.find('\0') != std::string::npos) return false;
    request->body = bytes.substr(headEnd + 4);
    std::vector<std::string> lines;
    // The last header ends at headEnd itself, so the next start, headEnd + 2, stops the loop
    // before the empty line. Text that begins with the blank line still yields one empty entry, so
    // lines[0] exists.
    for (size_t at = 0; at <= headEnd;) {
        const size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    const std::string& first = lines[0];
    const size_t blank = first.find(' ');
    const size_t second = blank == std::string::npos ? blank : first.find(' ', blank + 1);
    // Everything from the second blank on must be the version, so a third blank fails too. "GET /p
    // HTTP/1.0" has blanks at 3 and 6, which gives the two-character target "/p".
    if (second == std::string::npos || first.compare(second, std::string::npos, " HTTP/1.0") != 0) return false;
    const std::string method = first.substr(0, blank);
    if (method != "GET" && method != "POST") return false;
    request->post = method == "POST";
    request->target = first.substr(blank + 1, second - blank - 1);
    if (!PluginPathIsSafe(request->target)) return false;
    // -1 stands for no Content-Length line, which differs from an announced length of 0.
    long length = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t colon = line.find(':');
        if (colon == 0 || colon == std::string::npos) return false;
        // Lines were split at CR LF pairs only, so a lone CR or LF would still be inside one; it
        // is refused here with the other control characters, tabs included.
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7F) return false;
        if (HeaderIs(line, "Accept")) request->hasAccept = true;
        if (HeaderIs(line, "Content-Length")) length = std::strtol(line.c_str() + colon + 1, nullptr, 10);
        request->headers.push_back(line);
    }
    // What is announced is what is sent.
    if (request->post) return length >= 0 && static_cast<size_t>(length) == request->body.size();
    return request->body.empty() && length < 0;
}

// Shared by both callbacks of one transfer. It borrows the caller's reply, and limit covers head
// and body together.
struct Sink {
    PluginReply* reply;
    size_t limit;
    bool tooLarge = false;
};

// A chunk that would pass the limit is refused whole: with a limit of 100 and 90 bytes held, 10
// more fit and 11 do not. raw receives head and body, body only the latter.
size_t Keep(Sink* sink, const char* data, size_t size, bool body)
{
    if (sink->reply->raw.size() + size > sink->limit) {
        sink->tooLarge = true;
        // This return value makes libcurl abort the transfer.
        return CURL_WRITEFUNC_ERROR;
    }
    sink->reply->raw.append(data, size);
    if (body) sink->reply->body.append(data, size);
    return size;
}

size_t OnHead(char* data, size_t size, size_t count, void* sink)
{
    return Keep(static_cast<Sink*>(sink), data, size * count, false);
}

size_t OnBody(char* data, size_t size, size_t count, void* sink)
{
    return Keep(static_cast<Sink*>(sink), data, size * count, true);
}

// "host:port:address" for each address a stand-in resolver gave, as libcurl's cache
// takes them; null when it gave none.
curl_slist* ResolvedEntries(const std::string& host, const std::string& port, const addrinfo* found)
{
    curl_slist* entries = nullptr;
    std::string addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        // The numeric form needs no reverse lookup; an address that cannot be written out is
        // skipped.
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        if (!addresses.empty()) addresses += ",";
        // The brackets keep the colons of an IPv6 address apart from those that separate host,
        // port and address.
        addresses += a->ai_family == AF_INET6 ? "[" + std::string(text) + "]" : std::string(text);
    }
    // All addresses share one entry, joined by commas. The caller owns the returned list and frees
    // it.
    if (!addresses.empty()) entries = curl_slist_append(nullptr, (host + ":" + port + ":" + addresses).c_str());
    return entries;
}

// The static makes the global initialisation run once, even with several threads. A failure is
// remembered too, so later exchanges fail without another try.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// One transfer, ended by its completion, a failure or the deadline on limits.clock.
PluginError Transfer(const std::string& host, const std::string& port, const Request& request, curl_slist* resolved,
                     int64_t deadline, const PluginLimits& limits, PluginReply* reply, bool* unresolved)
{
    *reply = PluginReply();
    *unresolved = false;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    CURLU* url = curl_url();
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers) headers = curl_slist_append(headers, line.c_str());
    // libcurl adds an Accept line of its own unless told there is none.
    if (!request.hasAccept) headers = curl_slist_append(headers, "Accept:");
    Sink sink{reply, limits.maxReplyBytes};
    // At least 1, because libcurl takes a timeout of 0 as no limit.
    const int64_t remaining = std::max<int64_t>(1, deadline - limits.clock());
    // The address is set part by part, so the host is not read as part of a longer URL. The path
    // is only a placeholder: the real target is set as the request target below. A handle that
    // could not be made leaves ready false, and the cleanup calls accept null.
    bool ready = easy && multi && url && headers && curl_url_set(url, CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
                 curl_url_set(url, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK &&
                 curl_url_set(url, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
                 curl_url_set(url, CURLUPART_PATH, "/", 0) == CURLUE_OK;
    if (ready) {
        curl_easy_setopt(easy, CURLOPT_CURLU, url);
        // Plain http to this host only: no other scheme, no redirection, no proxy from
        // the environment.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        // Keeps libcurl from using signals for timeouts, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        // The target as the request names it, a link's fragment included.
        curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, request.target.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (request.post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy these bytes, so request.body has to outlive the transfer; the
            // explicit size spares it looking for a terminator.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        if (resolved) curl_easy_setopt(easy, CURLOPT_RESOLVE, resolved);
        // libcurl's own bounds back the deadline up should the clock stand still.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(remaining));
        // Stops a reply whose announced length is already too big; Keep also counts the head and
        // catches replies that announce no length.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHead);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
        ready = curl_multi_add_handle(multi, easy) == CURLM_OK;
    }
    PluginError error = PLUGIN_NO_CONNECTION;
    if (ready) {
        bool timedOut = false;
        CURLcode result = CURLE_OK;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            // The only transfer has ended; its result waits in the message queue.
            if (running == 0) {
                int left = 0;
                CURLMsg* message = curl_multi_info_read(multi, &left);
                result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_RECV_ERROR;
                break;
            }
            // Looked at after the transfer has had its turn, so a reply completed in this turn
            // still counts.
            if (limits.clock() >= deadline) {
                timedOut = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        reply->status = static_cast<int32_t>(status);
        if (timedOut) result = CURLE_OPERATION_TIMEDOUT;
        // Comes last so that the size limit outranks both a timeout and the write error that the
        // abort itself causes.
        if (sink.tooLarge) result = CURLE_FILESIZE_EXCEEDED;
        switch (result) {
        case CURLE_OK: error = PLUGIN_OK; break;
        case CURLE_COULDNT_RESOLVE_HOST:
            *unresolved = true;
            error = PLUGIN_UNRESOLVED;
            break;
        case CURLE_COULDNT_CONNECT: error = PLUGIN_NO_CONNECTION; break;
        // The connect time stays 0 until a connection stands, which tells a server that was not
        // reached from one that went silent.
        case CURLE_OPERATION_TIMEDOUT: error = connected > 0 ? PLUGIN_RECEIVE_FAILED : PLUGIN_NO_CONNECTION; break;
        case CURLE_SEND_ERROR:
        case CURLE_READ_ERROR: error = PLUGIN_SEND_FAILED; break;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL: error = PLUGIN_NO_STATUS; break;
        default: error = PLUGIN_RECEIVE_FAILED; break;
        }
        // The handle borrows headers and url, so it is detached before they are freed.
        curl_multi_remove_handle(multi, easy);
    }
    curl_slist_free_all(headers);
    curl_url_cleanup(url);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    if (error == PLUGIN_OK && (reply->status < 100 || reply->status > 599)) error = PLUGIN_NO_STATUS;
    // Redirections are not followed, so a 302 counts as PLUGIN_OK with its own body. A 404 is an
    // error, but its reply is kept for the caller.
    if (error == PLUGIN_OK && reply->status >= 400) error = PLUGIN_STATUS_FAILED;
    // A reply that did not come whole is no reply: nothing of it is shown or kept.
    if (error != PLUGIN_OK && error != PLUGIN_STATUS_FAILED) *reply = PluginReply();
    return error;
}

}  // namespace

PluginError PluginExchange(const std::string& hostAndPort, const std::string& request, PluginReply* reply,
                           const PluginLimits& limits)
{
    *reply = PluginReply();
    Request parts;
    std::string host, port;
    if (!SplitHostAndPort(hostAndPort, &host, &port) || !ParseRequest(request, &parts))
        return PLUGIN_BAD_REQUEST;
    if (!CurlReady()) return PLUGIN_NO_CONNECTION;
    const int64_t deadline = limits.clock() + limits.waitMilliseconds;
    // A name that does not resolve now may a moment later; the tries share the one wait.
    for (int32_t attempt = 0; attempt < limits.resolveAttempts; ++attempt) {
        if (attempt > 0) {
            // Gives up without sleeping when the pause would use up the time: with 300 ms left and
            // a retry wait of 500 ms, the name counts as unresolved.
            if (limits.clock() + limits.retryWaitMilliseconds >= deadline) break;
            limits.pause(limits.retryWaitMilliseconds);
        }
        curl_slist* resolved = nullptr;
        // A resolver, when given, replaces libcurl's own lookup and must follow getaddrinfo's
        // conventions, since its result is released with freeaddrinfo.
        if (limits.resolve) {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int status = limits.resolve(host.c_str(), port.c_str(), &hints, &found);
            // Only a temporary failure uses up an attempt and goes round again; other failures, or
            // a result without a usable address, end the exchange below.
            if (status == EAI_AGAIN) continue;
            if (status == 0) resolved = ResolvedEntries(host, port, found);
            if (found) freeaddrinfo(found);
            if (!resolved) return PLUGIN_UNRESOLVED;
        }
        bool unresolved = false;
        const PluginError error = Transfer(host, port, parts, resolved, deadline, limits, reply, &unresolved);
        // libcurl only borrows the list, so it is freed after the transfer.
        curl_slist_free_all(resolved);
        // Only an unresolved name is tried again. After other failures the server may already have
        // received the request, and a second POST could act twice.
        if (!unresolved) return error;
    }
    return PLUGIN_UNRESOLVED;
}

// *status is written on failure too, so a caller can see the code of a refused request; *page and
// the reply buffer change only on success.
PluginError HttpPost(const std::string& body, std::string* page, const PluginLimits& limits, int32_t* status)
{
    PluginReply reply;
    const std::string request = PluginPostRequest(g_pluginHost, TextEscape(g_pluginPath, ESCAPE_PATH), body);
    PluginError error = PluginExchange(g_pluginHost, request, &reply, limits);
    if (status) *status = reply.status;
    if (error != PLUGIN_OK) return error;
    // The export writes the kept text up to its terminator: a NUL of the server must not
    // end it early.
    std::string kept = reply.body;
    // Only the copy loses its NULs; *page receives the body byte for byte.
    kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
    ReplyBufferSet(kept.data(), kept.size());
    *page = reply.body;
    return PLUGIN_OK;
}
