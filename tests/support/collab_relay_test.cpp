// The test relay itself, seen from plain sockets read through the client's frame reader:
// what it records, what it sends back, and what each fault mode does to the stream.
#include "tests/support/collab_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "model/io/collab_frames.h"

namespace {

// A generous bound that only a hang reaches.
constexpr int kBoundMilliseconds = 20000;

// A bare client: writes what it is given, reads what arrives into a frame reader.
struct RawClient {
    int fd = -1;
    CollabDecoder decoder;
    std::vector<std::string> texts;
    bool closed = false;  // the relay closed the connection
    std::string bytes;    // everything received

    explicit RawClient(uint16_t port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawClient()
    {
        if (fd >= 0) ::close(fd);
    }
    void Send(const std::string& data) { ASSERT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size())); }
    // Reads until `done` holds, the relay closes or the bound passes; true when done held.
    bool ReadUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMilliseconds);
        while (!done() && !closed && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                closed = true;
                break;
            }
            bytes.append(buffer, static_cast<size_t>(got));
            CollabDecoderFeed(&decoder, buffer, static_cast<size_t>(got), &texts);
        }
        return done();
    }
};

template <typename Done>
bool WaitFor(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        ::poll(nullptr, 0, 5);
    }
    return true;
}

}  // namespace

TEST(CollabRelay, RecordsEveryClientAndEchoesEachFrameToAllInArrivalOrder)
{
    CollabRelay relay;
    ASSERT_TRUE(relay.Listening());
    EXPECT_EQ(relay.HostSetting(), "127.0.0.1:" + std::to_string(relay.Port()));
    RawClient alice(relay.Port());
    RawClient bob(relay.Port());
    ASSERT_GE(alice.fd, 0);
    ASSERT_GE(bob.fd, 0);
    // Pieces of frames, a stray byte between them.
    const std::string hello = CollabAnnouncementFrame("alice");
    alice.Send(hello.substr(0, 3));
    alice.Send(hello.substr(3) + "\x07" + CollabCommandFrame("(a)").substr(0, 6));
    alice.Send(CollabCommandFrame("(a)").substr(6));
    ASSERT_TRUE(bob.ReadUntil([&] { return bob.texts.size() == 1; }));
    bob.Send(CollabAnnouncementFrame("bob") + CollabCommandFrame("(b)"));
    ASSERT_TRUE(alice.ReadUntil([&] { return alice.texts.size() == 2; }));
    ASSERT_TRUE(bob.ReadUntil([&] { return bob.texts.size() == 2; }));
    EXPECT_EQ(alice.texts, (std::vector<std::string>{"(a)", "(b)"}));
    EXPECT_EQ(bob.texts, alice.texts);
    EXPECT_EQ(relay.Echoed(), alice.texts);

    std::vector<RelayClient> clients = relay.Clients();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].received, hello + "\x07" + CollabCommandFrame("(a)"));
    EXPECT_EQ(clients[0].announcement, "alice");
    EXPECT_EQ(clients[0].frames, std::vector<std::string>{"(a)"});
    EXPECT_EQ(clients[0].stray, "\x07");
    EXPECT_EQ(clients[1].announcement, "bob");
    EXPECT_EQ(clients[1].frames, std::vector<std::string>{"(b)"});

    relay.SendToAll("\xBE");
    ASSERT_TRUE(alice.ReadUntil([&] { return alice.decoder.ignored == 1; }));
    ::close(bob.fd);
    bob.fd = -1;
    EXPECT_TRUE(WaitFor([&] { return relay.Clients()[1].closed; }));
}

TEST(CollabRelay, EachFaultModeSpoilsTheStreamItsOwnWay)
{
    const std::string frame = CollabCommandFrame("(abc)");
    const struct {
        RelayFault fault;
        const char* what;
        std::string bytes;  // what the client receives for one command
        bool closes;
    } cases[] = {
        {RELAY_PLAIN, "plain", frame, false},
        {RELAY_STRAY_BYTE, "stray byte", "\x42" + frame, false},
        {RELAY_TRUNCATED, "truncated", frame.substr(0, frame.size() / 2), false},
        {RELAY_NO_NUL, "no NUL", std::string("\xBF\x05\x00\x00\x00(abc)", 10), false},
        {RELAY_HUGE_LENGTH, "huge length", std::string("\xF0\xFF\xFF\xFF", 4), false},
        {RELAY_CLOSE_MID_FRAME, "close mid-frame", frame.substr(0, frame.size() / 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollabRelay relay(c.fault);
        RawClient client(relay.Port());
        ASSERT_GE(client.fd, 0);
        client.Send(frame);
        const std::string expected = c.fault == RELAY_HUGE_LENGTH ? "\xBF" + c.bytes + "(abc)" + '\0' : c.bytes;
        EXPECT_TRUE(client.ReadUntil([&] { return client.bytes.size() >= expected.size(); }));
        EXPECT_EQ(client.bytes, expected);
        if (c.closes) {
            EXPECT_TRUE(client.ReadUntil([&] { return client.closed; }));
        }
    }

    {
        // Flooding begins with the announcement and goes on while the client reads.
        CollabRelay relay(RELAY_FLOOD);
        RawClient client(relay.Port());
        ASSERT_GE(client.fd, 0);
        client.Send(CollabAnnouncementFrame("a"));
        const std::string one = CollabCommandFrame("1");
        EXPECT_TRUE(client.ReadUntil([&] { return client.bytes.size() >= 1000 * one.size(); }));
        std::string expected;
        for (int i = 0; i < 1000; ++i) expected += one;
        EXPECT_EQ(client.bytes.substr(0, expected.size()), expected);
    }
    {
        // A flood of the texts asked for, in their order.
        CollabRelay relay(RELAY_FLOOD, [](uint64_t k) { return std::to_string(k); });
        RawClient client(relay.Port());
        ASSERT_GE(client.fd, 0);
        client.Send(CollabAnnouncementFrame("a"));
        EXPECT_TRUE(client.ReadUntil([&] { return client.texts.size() >= 1000; }));
        for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(client.texts[i], std::to_string(i));
    }
    {
        // A client's first command is sent back to nobody, its next ones are.
        CollabRelay relay(RELAY_DROP_FIRST);
        RawClient client(relay.Port());
        ASSERT_GE(client.fd, 0);
        client.Send(CollabAnnouncementFrame("a") + CollabCommandFrame("(first)") + CollabCommandFrame("(second)"));
        EXPECT_TRUE(client.ReadUntil([&] { return client.texts.size() == 1; }));
        EXPECT_EQ(client.texts, std::vector<std::string>{"(second)"});
        EXPECT_EQ(relay.Echoed(), std::vector<std::string>{"(second)"});
        EXPECT_TRUE(WaitFor([&] { return relay.Clients()[0].frames.size() == 2; }));
    }

    for (RelayFault fault : {RELAY_CLOSE_AT_ONCE, RELAY_STALL}) {
        CollabRelay relay(fault);
        RawClient client(relay.Port());
        ASSERT_GE(client.fd, 0);
        ASSERT_TRUE(WaitFor([&] { return relay.Clients().size() == 1; }));
        client.Send(frame);
        if (fault == RELAY_CLOSE_AT_ONCE) {
            EXPECT_TRUE(client.ReadUntil([&] { return client.closed; }));
        } else {
            // Nothing comes back and nothing is read; the relay still answers its owner.
            relay.SendToAll("");
            EXPECT_TRUE(relay.Clients()[0].received.empty());
        }
        EXPECT_TRUE(client.bytes.empty());
    }

    // A greeting comes whole before the client has said anything; the closing relay then
    // hangs up.
    std::vector<std::string> greeting;
    for (int i = 0; i < RELAY_GREETING; ++i) greeting.push_back(std::to_string(i));
    for (RelayFault fault : {RELAY_GREET, RELAY_GREET_AND_CLOSE}) {
        SCOPED_TRACE(fault);
        CollabRelay relay(fault);
        RawClient client(relay.Port());
        ASSERT_GE(client.fd, 0);
        EXPECT_TRUE(client.ReadUntil([&] { return client.texts.size() == greeting.size(); }));
        EXPECT_EQ(client.texts, greeting);
        ASSERT_TRUE(WaitFor([&] { return relay.Clients().size() == 1 && relay.Clients()[0].greeted; }));
        if (fault == RELAY_GREET_AND_CLOSE) {
            EXPECT_TRUE(client.ReadUntil([&] { return client.closed; }));
        } else {
            relay.SendToAll("\xBE");
            EXPECT_TRUE(client.ReadUntil([&] { return client.decoder.ignored == 1; }));
            EXPECT_FALSE(client.closed);
        }
        EXPECT_EQ(client.texts, greeting);
    }
}
