/*
 * Runs a small TCP server on the loopback interface that repeats each client's command frames to
 * the connected clients and can misbehave in one chosen way. A frame is a type byte, a four-byte
 * length with the low byte first, and a payload ended by NUL. One thread accepts, reads, parses
 * and echoes; it alone touches the connections until the destructor has joined it. The calling
 * thread shares the client records, echoed texts, outbox, flood source and stop flag with it under
 * m_mutex, and uses a pipe to interrupt its poll.
 */
#include "tests/support/collab_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// The relay reads what clients send up to this size per frame; more is a client gone wrong.
constexpr uint32_t kRelayFrameLimit = 64u * 1024u * 1024u;
// How long a poll waits before the relay looks at its stop flag again.
constexpr int kPollMilliseconds = 200;

// The length is passed apart from the payload so that a caller can announce a false one. Frame(2,
// "1" and NUL) gives BF 02 00 00 00 31 00, seven bytes.
std::string Frame(uint32_t length, const std::string& payload)
{
    std::string frame(1, static_cast<char>(0xBF));
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return frame + payload;
}

}  // namespace

CollabRelay::CollabRelay(RelayFault fault, std::function<std::string(uint64_t)> floodText)
    : CollabRelay(fault)
{
    // The delegated constructor has already started the thread, so the flood source is set under
    // the lock that Flood takes to copy it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_floodText = std::move(floodText);
}

CollabRelay::CollabRelay(RelayFault fault) : m_fault(fault)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads back which one it chose.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe(m_wake) != 0) {
        ::close(m_listener);
        // Keeps the destructor from closing the same descriptor a second time.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last: the thread uses the listener and the pipe from its first round.
    m_thread = std::thread(&CollabRelay::Run, this);
}

// The thread must have ended before the descriptors are closed, since it polls and writes to them.
// If the constructor gave up, there is no thread to join and just the descriptors that exist are
// closed.
CollabRelay::~CollabRelay()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        Wake();
        m_thread.join();
    }
    for (Connection& c : m_connections)
        if (c.fd >= 0) ::close(c.fd);
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0) ::close(fd);
}

std::string CollabRelay::HostSetting() const { return "127.0.0.1:" + std::to_string(m_port); }

std::vector<RelayClient> CollabRelay::Clients() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients;
}

std::vector<std::string> CollabRelay::Echoed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_echoed;
}

// The bytes go out as given, without a frame around them, and from the relay's thread in its next
// round. A client accepted in that same round misses them, because the outbox is sent before
// Accept.
void CollabRelay::SendToAll(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outbox.push_back(bytes);
    }
    Wake();
}

void CollabRelay::Wake()
{
    const char wake = 0;
    // A full pipe already holds a wake-up.
    (void)!::write(m_wake[1], &wake, 1);
}

void CollabRelay::Run()
{
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_listener, POLLIN, 0});
        fds.push_back({m_wake[0], POLLIN, 0});
        // Maps each polled client back to its index in m_connections. Indices stay right when
        // Accept appends a connection, as closed ones keep their slot.
        std::vector<size_t> which;
        for (size_t i = 0; i < m_connections.size(); ++i) {
            const Connection& c = m_connections[i];
            // A stalled relay still accepts clients but leaves what they send unread.
            if (c.fd < 0 || m_fault == RELAY_STALL) continue;
            fds.push_back({c.fd, POLLIN, 0});
            which.push_back(i);
        }
        if (::poll(fds.data(), fds.size(), kPollMilliseconds) < 0 && errno != EINTR) return;
        std::vector<std::string> outbox;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
            // Taken out under the lock but sent after its release: SendTo may wait long, and
            // CloseConnection locks the same mutex.
            outbox.swap(m_outbox);
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            (void)!::read(m_wake[0], drain, sizeof drain);
        }
        for (const std::string& bytes : outbox)
            for (Connection& c : m_connections)
                if (c.fd >= 0) SendTo(c, bytes);
        if (fds[0].revents & POLLIN) Accept();
        // Entries 0 and 1 are the listener and the pipe, so client k stands at k + 2.
        for (size_t k = 0; k < which.size(); ++k)
            if (fds[k + 2].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(m_connections[which[k]]);
    }
}

void CollabRelay::Accept()
{
    const int fd = ::accept(m_listener, nullptr, nullptr);
    if (fd < 0) return;
    Connection c;
    c.fd = fd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The record's index is the count before the new one is added: 0 for the first client.
        c.record = m_clients.size();
        m_clients.emplace_back();
    }
    m_connections.push_back(c);
    if (m_fault == RELAY_GREET || m_fault == RELAY_GREET_AND_CLOSE) Greet(m_connections.back());
    if (m_fault == RELAY_CLOSE_AT_ONCE || m_fault == RELAY_GREET_AND_CLOSE) CloseConnection(m_connections.back());
}

void CollabRelay::Greet(Connection& c)
{
    std::string greeting;
    for (int i = 0; i < RELAY_GREETING; ++i) {
        const std::string text = std::to_string(i);
        greeting += Frame(static_cast<uint32_t>(text.size() + 1), text + '\0');
    }
    SendTo(c, greeting);
    // SendTo closes the connection when it fails, so a client counts as greeted once the whole
    // greeting was handed to its socket.
    if (c.fd < 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clients[c.record].greeted = true;
}

void CollabRelay::ReadFrom(Connection& c)
{
    char buffer[65536];
    // A connection closed earlier in the same round arrives with fd -1; recv then fails and
    // CloseConnection returns without doing anything.
    const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        CloseConnection(c);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clients[c.record].received.append(buffer, static_cast<size_t>(got));
    }
    Parse(c, buffer, static_cast<size_t>(got));
}

// TCP may split a frame anywhere, so the type, header and payload read so far stay in the
// connection between calls. A negative type means that the next byte must start a frame; other
// bytes are kept as stray.
void CollabRelay::Parse(Connection& c, const char* bytes, size_t size)
{
    for (size_t i = 0; i < size && c.fd >= 0;) {
        const uint8_t byte = static_cast<uint8_t>(bytes[i]);
        if (c.type < 0) {
            ++i;
            if (byte == 0xBE || byte == 0xBF) {
                c.type = byte;
                c.header.clear();
                c.payload.clear();
            } else {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clients[c.record].stray.push_back(static_cast<char>(byte));
            }
            continue;
        }
        if (c.header.size() < 4) {
            c.header.push_back(bytes[i++]);
            // After the fourth byte the code goes on to the size check below, so a frame of length
            // 0 is complete without waiting for another byte.
            if (c.header.size() < 4) continue;
            c.length = 0;
            // Header bytes 02 01 00 00 give 258.
            for (int k = 3; k >= 0; --k) c.length = c.length << 8 | static_cast<uint8_t>(c.header[static_cast<size_t>(k)]);
            if (c.length > kRelayFrameLimit) {
                CloseConnection(c);
                return;
            }
        } else {
            // Stops at the frame's end: with length 5, 3 bytes held and 10 left, it takes 2 and
            // leaves 8 for the next frame.
            const size_t take = std::min(size - i, static_cast<size_t>(c.length) - c.payload.size());
            c.payload.append(bytes + i, take);
            i += take;
        }
        if (c.payload.size() < c.length) continue;
        const std::string text(c.payload.c_str());  // up to the NUL
        const int type = c.type;
        c.type = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            RelayClient& record = m_clients[c.record];
            if (type == 0xBE) {
                record.announced = true;
                record.announcement = text;
            } else {
                record.frames.push_back(text);
            }
        }
        // Called with the lock released, since Echo and Flood take it themselves.
        if (type == 0xBF) Echo(c.payload, c);
        if (type == 0xBE && m_fault == RELAY_FLOOD) Flood(c);
    }
}

// Runs inside the relay's thread, so no other client is served until it ends: at 256 MiB, on a
// closed connection or on the stop flag, which it must check itself.
void CollabRelay::Flood(Connection& c)
{
    // Frames of the text "1", or of the texts asked for, a megabyte at a time.
    std::function<std::string(uint64_t)> text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        text = m_floodText;
    }
    // The explicit size keeps the NUL in the string. Each frame is 7 bytes, so a piece holds
    // 149797 of them, 1048579 bytes.
    const std::string one = Frame(2, std::string("1\0", 2));
    std::string ones;
    while (ones.size() < (1u << 20)) ones += one;
    uint64_t k = 0;
    for (size_t sent = 0; c.fd >= 0 && sent < (256u << 20);) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) return;
        }
        std::string piece;
        if (!text) piece = ones;
        while (text && piece.size() < (1u << 20)) {
            const std::string payload = text(k++) + '\0';
            piece += Frame(static_cast<uint32_t>(payload.size()), payload);
        }
        SendTo(c, piece);
        sent += piece.size();
    }
}

void CollabRelay::Echo(const std::string& payload, Connection& sender)
{
    // Counted per sender; the dropped command is missing from m_echoed too.
    if (m_fault == RELAY_DROP_FIRST && ++sender.commands == 1) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_echoed.push_back(payload.c_str());
    }
    const std::string frame = Frame(static_cast<uint32_t>(payload.size()), payload);
    for (Connection& c : m_connections) {
        if (c.fd < 0 || c.muted) continue;
        switch (m_fault) {
        case RELAY_STRAY_BYTE: SendTo(c, "\x42" + frame); break;
        case RELAY_TRUNCATED:
            // Half of a 7-byte frame is 3 bytes, which ends inside the length. Muting leaves the
            // connection open but sends it no later echo that could fill the gap.
            SendTo(c, frame.substr(0, frame.size() / 2));
            c.muted = true;
            break;
        case RELAY_NO_NUL: {
            // The length shrinks with the text, so the frame is whole and lacks just its
            // terminator.
            const std::string text = payload.empty() ? payload : payload.substr(0, payload.size() - 1);
            SendTo(c, Frame(static_cast<uint32_t>(text.size()), text));
            break;
        }
        case RELAY_HUGE_LENGTH: SendTo(c, Frame(0xFFFFFFF0u, payload)); break;
        case RELAY_CLOSE_MID_FRAME:
            SendTo(c, frame.substr(0, frame.size() / 2));
            // The slot stays in place with fd -1, so the loop over the connections can go on.
            CloseConnection(c);
            break;
        default: SendTo(c, frame); break;
        }
    }
}

void CollabRelay::SendTo(Connection& c, const std::string& bytes)
{
    size_t sent = 0;
    while (c.fd >= 0 && sent < bytes.size()) {
        // A client that stops reading for good must not hold the relay: the wait is bounded.
        pollfd fd{c.fd, POLLOUT, 0};
        if (::poll(&fd, 1, 10000) <= 0) {
            CloseConnection(c);
            return;
        }
        // One send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(c.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            CloseConnection(c);
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

// May be called again on a closed connection. The caller must not hold m_mutex, which is locked
// here.
void CollabRelay::CloseConnection(Connection& c)
{
    if (c.fd < 0) return;
    ::close(c.fd);
    c.fd = -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clients[c.record].closed = true;
}
