#pragma once
// A collaboration server for the tests: listens on 127.0.0.1 at a port the system picks,
// accepts any number of clients, reads their streams piece by piece, records each
// client's announcement, frames and stray bytes, and sends every remote-command frame
// back to all clients, the sender included, in the order they arrived. A fault mode
// spoils what it sends (or how it treats a new client) the way a broken server would.
// It runs on a thread of its own; every wait in it is bounded.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum RelayFault {
    RELAY_PLAIN,
    RELAY_STRAY_BYTE,       // a lone byte (0x42) before every frame sent
    RELAY_TRUNCATED,        // the first frame sent stops halfway; then silence, connection kept
    RELAY_NO_NUL,           // frames sent without their NUL (n counts the text only)
    RELAY_HUGE_LENGTH,      // the first frame sent announces 0xFFFFFFF0 bytes
    RELAY_CLOSE_MID_FRAME,  // the first frame sent stops halfway and the connection closes
    RELAY_CLOSE_AT_ONCE,    // a new client's connection is closed as soon as it is accepted
    RELAY_STALL,            // a client is accepted, then neither read nor written to
    RELAY_FLOOD,            // once a client has announced itself, frames to it without pause
                            // (up to 256 MB) until it closes
    RELAY_GREET,            // a new client gets RELAY_GREETING frames the moment it is accepted,
                            // before it can have announced itself
    RELAY_GREET_AND_CLOSE,  // the same greeting, then the connection is closed
    RELAY_DROP_FIRST,       // a client's first remote command is not sent back to anyone
};

// How many frames a greeting relay writes to a new client, all in one write: the texts
// "0", "1", ... in that order.
constexpr int RELAY_GREETING = 20;

struct RelayClient {
    std::string received;      // every byte the client sent, as sent
    bool announced = false;
    std::string announcement;  // the announced name (without its NUL)
    std::vector<std::string> frames;  // the texts of its remote commands (without NUL)
    std::string stray;         // bytes outside any frame
    bool closed = false;       // the client closed, or the relay closed it
    bool greeted = false;      // the greeting was written whole
};

class CollabRelay {
public:
    explicit CollabRelay(RelayFault fault = RELAY_PLAIN);
    // A flooding relay whose frames carry floodText(0), floodText(1), ... in that order.
    CollabRelay(RelayFault fault, std::function<std::string(uint64_t)> floodText);
    ~CollabRelay();
    CollabRelay(const CollabRelay&) = delete;
    CollabRelay& operator=(const CollabRelay&) = delete;

    // False when the relay could not listen (the constructor failed).
    bool Listening() const { return m_listener >= 0; }
    uint16_t Port() const { return m_port; }
    // "127.0.0.1:port", what the host setting holds to reach the relay.
    std::string HostSetting() const;

    // Copies of what the relay has recorded so far, clients in the order accepted.
    std::vector<RelayClient> Clients() const;
    // The texts of the frames sent back, in the order they were sent.
    std::vector<std::string> Echoed() const;
    // Sends these bytes, as they are, to every client still connected.
    void SendToAll(const std::string& bytes);

private:
    struct Connection {
        int fd = -1;
        size_t record = 0;  // index in m_clients
        bool muted = false;
        uint64_t commands = 0;  // remote commands read from the client
        // The incremental reader of the client's stream.
        int type = -1;  // the frame under way (0xBE or 0xBF), -1 between frames
        std::string header;
        uint32_t length = 0;
        std::string payload;
    };

    void Run();
    void Wake();
    void Accept();
    void ReadFrom(Connection& c);
    void Parse(Connection& c, const char* bytes, size_t size);
    void Echo(const std::string& payload, Connection& sender);
    void Flood(Connection& c);
    void Greet(Connection& c);
    void SendTo(Connection& c, const std::string& bytes);
    void CloseConnection(Connection& c);

    RelayFault m_fault;
    std::function<std::string(uint64_t)> m_floodText;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    bool m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<Connection> m_connections;  // the relay thread's alone
    std::vector<RelayClient> m_clients;
    std::vector<std::string> m_echoed;
    std::vector<std::string> m_outbox;  // bytes the test asked to send
    std::thread m_thread;
};
