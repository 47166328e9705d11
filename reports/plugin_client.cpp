/*
 * Speaks HTTP/1.0 to a plugin server over non-blocking sockets. The builder functions make paths,
 * form bodies and whole requests as strings; PluginExchange checks such a request, connects, sends
 * it, reads the reply and splits it into status and body. HttpPost puts these together for the
 * configured host and path and keeps the reply for export. The wait in PluginLimits applies to
 * each single wait on the socket, not to the exchange as a whole, so a slow but steady server can
 * take much longer.
 */
#include "reports/plugin_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "model/document.h"
#include "model/settings.h"
#include "tools/extents_tools.h"

std::string g_clientId;
// PluginFollowLink sets this from the target text of a form link.
std::string g_informationFields;

void PluginPause(int32_t milliseconds)
{
    // Splits the time as timespec requires, with nanoseconds below one second: 1500 gives 1 s and
    // 500000000 ns.
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal ends the sleep early; nanosleep then stores the remaining time in wait, so the loop
    // sleeps only the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

bool PluginPathIsSafe(const std::string& path)
{
    // Spaces and control characters are refused because a space would end the path within the
    // request line, and a line break would begin a new header.
    if (path.empty() || path[0] != '/') return false;
    for (unsigned char c : path)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

std::string PluginEncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // A control character makes the whole result empty, and PluginExchange then rejects the
        // request built from it.
        if (c < 0x20 || c == 0x7F) return std::string();
        // A percent sign passes unchanged, so a path that is already encoded is not encoded twice.
        // A space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
        if (c > 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool PluginHostIsSafe(const std::string& hostAndPort)
{
    if (hostAndPort.empty()) return false;
    for (unsigned char c : hostAndPort)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

std::string PluginInfoQuery(const std::string& path, int32_t operation, const std::string& clientId,
                            int32_t language, const std::string* value)
{
    std::string q = path + "?_0=" + std::to_string(operation) + "&_1=" + WebFormEncode(clientId) +
                    "&_2=" + std::to_string(language);
    // A null value leaves the field out, while an empty one still sends "&_3=".
    if (value) q += "&_3=" + WebFormEncode(*value);
    return q;
}

std::string PluginRecordBody(const std::string& user, const std::vector<std::string>& items,
                             const std::vector<std::string>& rowValues, int32_t language, int32_t editedRow,
                             const std::string& newValue, std::string* rewritten)
{
    std::string header = items.empty() ? std::string() : items[0];
    size_t tab = header.find('\t');
    // A header without a tab names the record and is its value too.
    const std::string value = tab == std::string::npos ? header : header.substr(tab + 1);
    std::string body = WebFormHead(user, 1, header.substr(0, tab), value, language);
    for (size_t n = 1; n < items.size(); ++n) {
        // items[0] is the header, so item n pairs with rowValues[n - 1]: field _2 carries
        // rowValues[1]. A row without a value is sent empty.
        body += "&_" + std::to_string(n) + "=" + WebFormEncode(n - 1 < rowValues.size() ? rowValues[n - 1] : "");
        // editedRow counts like the items, from 1, so 0 or a negative number rewrites nothing and
        // leaves *rewritten as it was.
        if (static_cast<int32_t>(n) == editedRow && rewritten) {
            // The key is the server's: keep it and change the value only.
            const std::string& item = items[n];
            *rewritten = item.substr(0, item.find('\t')) + "\t" + newValue;
        }
    }
    return body;
}

std::string PluginGetRequest(const std::string& host, const std::string& pathAndQuery)
{
    // Version 1.0 matters: a server may not answer it with chunked encoding, which the reading
    // loop in PluginExchange does not decode.
    return "GET " + pathAndQuery + " HTTP/1.0\r\nHost: " + host +
           "\r\nContent-type: text/html; charset=utf-8\r\nUser-agent: Quenor\r\n\r\n";
}

std::string PluginPostRequest(const std::string& host, const std::string& path, const std::string& body)
{
    return "POST " + path + " HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\nUser-Agent: Quenor\r\n" +
           "Content-Type:application/x-www-form-urlencoded\r\nContent-Length:" + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

namespace {

// Waits until the socket can be read or written; 0 on timeout or error.
bool WaitFor(int fd, short events, int32_t milliseconds)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int n = poll(&p, 1, milliseconds);
        // An interrupted wait starts again with the full time. A positive result can also mean an
        // error or hang-up, which the caller's next socket call reports.
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

int Connect(const std::string& hostAndPort, const PluginLimits& limits, PluginError* error)
{
    std::string host = hostAndPort, port = "80";
    size_t colon = hostAndPort.rfind(':');
    // Only a single colon separates a port: "localhost:8080" is split, while an IPv6 address with
    // several colons stays whole and uses port 80.
    if (colon != std::string::npos && hostAndPort.find(':') == colon) {
        host = hostAndPort.substr(0, colon);
        port = hostAndPort.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = EAI_AGAIN;
    // A name that does not resolve now may a moment later, but never wait without end.
    PluginResolver resolve = limits.resolve ? limits.resolve : getaddrinfo;
    // Starting from EAI_AGAIN lets the loop begin; any other result ends it. The pause falls
    // between attempts, so three attempts pause at most twice.
    for (int32_t attempt = 0; attempt < limits.resolveAttempts && status == EAI_AGAIN; ++attempt) {
        if (attempt > 0) limits.pause(limits.retryWaitMilliseconds);
        status = resolve(host.c_str(), port.c_str(), &hints, &found);
    }
    if (status != 0) {
        *error = PLUGIN_UNRESOLVED;
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int r = connect(fd, a->ai_addr, a->ai_addrlen);
        int soError = 0;
        socklen_t length = sizeof soError;
        // A non-blocking connect normally reports EINPROGRESS. Becoming writable only means the
        // attempt has ended, so SO_ERROR must be read to learn whether it succeeded; if not, the
        // next address is tried.
        if (r != 0 && !(errno == EINPROGRESS && WaitFor(fd, POLLOUT, limits.waitMilliseconds) &&
                        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) *error = PLUGIN_NO_CONNECTION;
    return fd;
}

// Content-Length of the header block, or -1 when there is none.
long ContentLength(const std::string& head)
{
    for (size_t at = 0; at < head.size();) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(at, end - at);
        // The name is 15 characters with its colon and is compared without regard to case. A value
        // that is negative or no number is passed over and the search goes on.
        if (line.size() > 15 && strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
            char* stop = nullptr;
            long n = std::strtol(line.c_str() + 15, &stop, 10);
            if (stop != line.c_str() + 15 && n >= 0) return n;
        }
        at = end + 2;
    }
    return -1;
}

}  // namespace

PluginError PluginExchange(const std::string& hostAndPort, const std::string& request, PluginReply* reply,
                           const PluginLimits& limits)
{
    *reply = PluginReply();
    // The path is what stands between the first two spaces, both of which must lie in the first
    // line: "GET /a HTTP/1.0" gives "/a".
    size_t lineEnd = request.find("\r\n");
    size_t blank = request.find(' ');
    size_t second = blank == std::string::npos ? blank : request.find(' ', blank + 1);
    if (lineEnd == std::string::npos || second == std::string::npos || second > lineEnd ||
        !PluginPathIsSafe(request.substr(blank + 1, second - blank - 1)) || !PluginHostIsSafe(hostAndPort) ||
        request.find('\0') != std::string::npos)
        return PLUGIN_BAD_REQUEST;
    PluginError error = PLUGIN_OK;
    int fd = Connect(hostAndPort, limits, &error);
    if (fd < 0) return error;
    for (size_t sent = 0; sent < request.size();) {
        if (!WaitFor(fd, POLLOUT, limits.waitMilliseconds)) error = PLUGIN_SEND_FAILED;
        // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a server that
        // has closed the connection would raise SIGPIPE, which ends the process by default.
        ssize_t n = error ? -1 : send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && !error && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            close(fd);
            return PLUGIN_SEND_FAILED;
        }
        sent += static_cast<size_t>(n);
    }
    // Tells the server that the request is complete, while the reading side stays open.
    shutdown(fd, SHUT_WR);
    std::string& raw = reply->raw;
    long expected = -1;
    size_t headEnd = std::string::npos;
    char chunk[65536];
    for (;;) {
        // With a stated length, reading stops once the body is in: a head ending at 100 and a
        // length of 50 need 154 bytes, four of them the blank line. Without one, the server's
        // close ends the reply.
        if (headEnd != std::string::npos && expected >= 0 && raw.size() >= headEnd + 4 + static_cast<size_t>(expected))
            break;
        if (!WaitFor(fd, POLLIN, limits.waitMilliseconds)) {
            close(fd);
            return PLUGIN_RECEIVE_FAILED;
        }
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
            close(fd);
            return PLUGIN_RECEIVE_FAILED;
        }
        if (n == 0) break;
        raw.append(chunk, static_cast<size_t>(n));
        if (raw.size() > limits.maxReplyBytes) {
            close(fd);
            return PLUGIN_RECEIVE_FAILED;
        }
        if (headEnd == std::string::npos) {
            // Searches everything received so far, since the blank line may be split between two
            // reads.
            headEnd = raw.find("\r\n\r\n");
            if (headEnd != std::string::npos) expected = ContentLength(raw.substr(0, headEnd + 2));
        }
    }
    close(fd);
    // The body is filled in before the status is judged, so a reply with an error status still
    // carries its text.
    if (headEnd != std::string::npos) {
        reply->body = raw.substr(headEnd + 4);
        if (expected >= 0 && reply->body.size() > static_cast<size_t>(expected)) reply->body.resize(expected);
    }
    // "HTTP/1.x NNN ..." is the only status line there is.
    if (raw.compare(0, 5, "HTTP/") != 0) return PLUGIN_NO_STATUS;
    size_t space = raw.find(' ');
    if (space == std::string::npos || space + 4 > raw.size()) return PLUGIN_NO_STATUS;
    // atoi stops at the space after the digits: "HTTP/1.1 200 OK" gives 200. The range check
    // rejects text, which reads as 0.
    reply->status = std::atoi(raw.c_str() + space + 1);
    if (reply->status < 100 || reply->status > 599) return PLUGIN_NO_STATUS;
    return reply->status >= 400 ? PLUGIN_STATUS_FAILED : PLUGIN_OK;
}

PluginError HttpPost(const std::string& body, std::string* page, const PluginLimits& limits, int32_t* status)
{
    PluginReply reply;
    const std::string request = PluginPostRequest(g_pluginHost, PluginEncodePath(g_pluginPath), body);
    PluginError error = PluginExchange(g_pluginHost, request, &reply, limits);
    // Passed on before the error check, so that a caller can show the status of a refused request.
    if (status) *status = reply.status;
    if (error != PLUGIN_OK) return error;
    // The export writes the kept text up to its terminator: a NUL of the server must not
    // end it early.
    std::string kept = reply.body;
    kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
    ReplyBufferSet(kept.data(), kept.size());
    *page = reply.body;
    return PLUGIN_OK;
}
