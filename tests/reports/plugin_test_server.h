#pragma once
// A web plug-in server for the client's tests: listens on 127.0.0.1 at an ephemeral port,
// records each request's bytes and answers in the mode it is given.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum ServerMode {
    SERVE_OK,            // 200 with Content-Length
    SERVE_REDIRECT,      // 302 with a body
    SERVE_NOT_FOUND,     // 404
    SERVE_SERVER_ERROR,  // 500
    SERVE_NO_LENGTH,     // 200, body until the close
    SERVE_NO_BLANK,      // a status line and a header, never a blank line
    SERVE_EMPTY,         // closes without a byte
    SERVE_HUGE,          // 200 with a body over 2 MB holding NUL bytes
    SERVE_STALL,         // reads the request and never answers
    SERVE_RESET,         // reads the request and resets the connection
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
        m_thread = std::thread([this] { Serve(); });
    }
    ~PluginTestServer()
    {
        char c = 0;
        write(m_stop[1], &c, 1);
        m_thread.join();
        close(m_listener);
        close(m_stop[0]);
        close(m_stop[1]);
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

private:
    // Waits for the socket or the stop pipe; false once stopped.
    bool Wait(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        while (poll(p, 2, -1) < 0) {}
        return !(p[1].revents & POLLIN);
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
            } else {
                std::string reply = Reply();
                for (size_t sent = 0; sent < reply.size();) {
                    ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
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
        case SERVE_REDIRECT: return with("302 Found", Body());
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
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
