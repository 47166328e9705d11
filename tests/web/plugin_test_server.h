#pragma once
// A web plug-in server for the client's tests: listens on 127.0.0.1 at an ephemeral port,
// records each request's bytes and answers in the mode it is given. Every wait in it ends
// when the test stops the server.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum ServerMode {
    SERVE_OK,            // 200 with Content-Length
    SERVE_REDIRECT,      // 302 with a body and a Location elsewhere, where nobody listens
    SERVE_NOT_FOUND,     // 404
    SERVE_SERVER_ERROR,  // 500
    SERVE_NO_LENGTH,     // 200, body until the close
    SERVE_NO_BLANK,      // a status line and a header, never a blank line
    SERVE_EMPTY,         // closes without a byte
    SERVE_HUGE,          // 200 with a body over 2 MB holding NUL bytes
    SERVE_STALL,         // reads the request and never answers
    SERVE_RESET,         // reads the request and resets the connection
    SERVE_CHUNKED,       // 200 with the body in chunks
    SERVE_DRIP,          // a head announcing a long body, then one byte of it at each Drip()
    SERVE_ENDLESS_HEAD,  // a status line, then header lines without end (up to 256 MB)
};

class PluginTestServer {
public:
    explicit PluginTestServer(ServerMode mode) : m_mode(mode)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        pipe(m_stop);
        pipe(m_drip);
        m_thread = std::thread([this] { Serve(); });
    }
    ~PluginTestServer()
    {
        char c = 0;
        write(m_stop[1], &c, 1);
        m_thread.join();
        close(m_listener);
        for (int fd : {m_stop[0], m_stop[1], m_drip[0], m_drip[1]}) close(fd);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    static std::string Body() { return "<HTML><BODY>\xd8\xa7 reply</BODY></HTML>"; }
    static std::string HugeBody()
    {
        std::string body(2 * 1024 * 1024 + 100, 'x');
        body[10] = '\0';
        return body;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // SERVE_DRIP: one more byte of the body; once the server is dripping, returns when the
    // byte is sent (or after a bound only a hang reaches).
    void Drip()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t before = m_sent;
        char c = 0;
        write(m_drip[1], &c, 1);
        if (m_dripping) m_sentOne.wait_for(lock, std::chrono::seconds(20), [&] { return m_sent > before; });
    }
    // Bytes sent after the head (SERVE_DRIP) or in all (SERVE_ENDLESS_HEAD).
    size_t Sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

private:
    // Waits for the socket or the stop pipe; false once stopped.
    bool Wait(int fd, short events = POLLIN)
    {
        pollfd p[2] = {{fd, events, 0}, {m_stop[0], POLLIN, 0}};
        while (poll(p, 2, -1) < 0) {}
        return !(p[1].revents & POLLIN);
    }
    // Sends the bytes whole; false when the client is gone or the server stopped.
    bool SendAll(int client, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            if (!Wait(client, POLLOUT)) return false;
            ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    void Count(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent += bytes;
        m_sentOne.notify_all();
    }
    void DripBody(int client)
    {
        if (!SendAll(client, "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n")) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_dripping = true;
        }
        for (int i = 0; i < 1000000 && Wait(m_drip[0]); ++i) {
            char token;
            read(m_drip[0], &token, 1);
            if (!SendAll(client, "x")) break;
            Count(1);
        }
    }
    void EndlessHead(int client)
    {
        const std::string line = "X-Filler: " + std::string(1000, 'a') + "\r\n";
        if (!SendAll(client, "HTTP/1.0 200 OK\r\n")) return;
        for (size_t total = 0; total < (256u << 20) && SendAll(client, line); total += line.size()) Count(line.size());
    }
    void Serve()
    {
        while (Wait(m_listener)) {
            int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            std::string request = ReadRequest(client);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            if (m_mode == SERVE_STALL) {
                Wait(-1);  // silent until the test stops the server
            } else if (m_mode == SERVE_RESET) {
                linger abort{1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            } else if (m_mode == SERVE_DRIP) {
                DripBody(client);
            } else if (m_mode == SERVE_ENDLESS_HEAD) {
                EndlessHead(client);
            } else {
                SendAll(client, Reply());
            }
            close(client);
        }
    }
    // The head, then Content-Length bytes of body, or what comes before the client's shutdown.
    std::string ReadRequest(int client)
    {
        std::string bytes;
        char chunk[4096];
        for (;;) {
            size_t head = bytes.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t at = bytes.find("Content-Length:");
                size_t length = at != std::string::npos && at < head ? std::stoul(bytes.substr(at + 15)) : 0;
                if (bytes.size() >= head + 4 + length) return bytes;
            }
            if (!Wait(client)) return bytes;
            ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) return bytes;
            bytes.append(chunk, static_cast<size_t>(n));
        }
    }
    std::string Reply() const
    {
        auto with = [](const char* status, const std::string& body) {
            return std::string("HTTP/1.0 ") + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body;
        };
        switch (m_mode) {
        case SERVE_OK: return with("200 OK", Body());
        case SERVE_REDIRECT:
            return "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: " +
                   std::to_string(Body().size()) + "\r\n\r\n" + Body();
        case SERVE_CHUNKED: {
            const std::string body = Body();
            const size_t half = body.size() / 2;
            char sizes[2][24];
            std::snprintf(sizes[0], sizeof sizes[0], "%zx", half);
            std::snprintf(sizes[1], sizeof sizes[1], "%zx", body.size() - half);
            return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + sizes[0] + "\r\n" +
                   body.substr(0, half) + "\r\n" + sizes[1] + "\r\n" + body.substr(half) + "\r\n0\r\n\r\n";
        }
        case SERVE_NOT_FOUND: return with("404 Not Found", "<P>missing</P>");
        case SERVE_SERVER_ERROR: return with("500 Internal Server Error", "<P>broken</P>");
        case SERVE_NO_LENGTH: return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + Body();
        case SERVE_NO_BLANK: return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
        case SERVE_HUGE: return with("200 OK", HugeBody());
        default: return "";
        }
    }

    ServerMode m_mode;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_drip[2] = {-1, -1};
    bool m_dripping = false;
    size_t m_sent = 0;
    std::condition_variable m_sentOne;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
