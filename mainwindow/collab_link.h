#pragma once
// The connection to the collaboration server: one TCP socket that never blocks the
// interface. Connecting, reading and writing all go on through the socket's
// notifications on the interface thread; every wait (for the connection, for the rest of
// a frame, for the server to take what is written) is bounded, and a link whose wait runs
// out, whose server breaks the protocol or goes away, closes itself and says why.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include "mainwindow/collab_commands.h"
#include "model/io/collab_frames.h"

// The longest any wait of the link may last, each measured as a whole: the connection
// from its start, a frame from its first byte (counting only while the link reads), what
// is written from when it was queued.
constexpr int64_t COLLAB_WAIT_LIMIT_MS = 10000;
// What one turn of the event loop does for the link: read at most this many bytes and
// apply at most this many texts, and no further text once the texts applied have taken
// this long on the link's clock; the rest waits for the next turn.
constexpr uint32_t COLLAB_READ_PER_TURN = 65536;
constexpr uint32_t COLLAB_TEXTS_PER_TURN = 32;
constexpr int64_t COLLAB_APPLY_MS_PER_TURN = 100;
// The link reads no further while this many texts, or this many bytes of them, wait to be
// applied: the rest stays in the socket and the server, whose pace then follows the
// window's. A few turns' worth, so that reading never holds up applying; however fast the
// server sends, the link holds no more than this, one frame under way and one piece read.
// No count of waiting texts ends a connection.
constexpr uint32_t COLLAB_WAITING_TEXTS_LIMIT = 256;
constexpr uint64_t COLLAB_WAITING_BYTES_LIMIT = 4ull << 20;

enum CollabLinkState { LINK_CLOSED, LINK_CONNECTING, LINK_OPEN };

// Which of the waits of a link a time-out check looks at; pure, for the tests.
struct CollabWaits {
    bool connecting = false;
    bool inFrame = false;
    bool writing = false;
    int64_t since = 0;  // when the oldest wait under way began
};
// True when a wait is under way and has lasted COLLAB_WAIT_LIMIT_MS or more at `now`.
bool CollabWaitExpired(const CollabWaits& waits, int64_t now);

class CollabLink : public wxEvtHandler {
public:
    struct Listener {
        std::function<void()> opened;                    // the connection is made
        std::function<void(const std::string&)> text;    // one script text received
        std::function<void(CollabLinkEnd)> ended;        // the link closed by itself
        // Asked before each text is handed over: how many milliseconds it must wait, 0 for
        // none. A text that must wait stays first, and those behind it wait in order.
        std::function<int64_t(const std::string&)> wait;
    };

    CollabLink();
    ~CollabLink() override;
    CollabLink(const CollabLink&) = delete;
    CollabLink& operator=(const CollabLink&) = delete;

    void SetListener(const Listener& listener) { m_listener = listener; }
    // The one socket of the link, kept across connections.
    wxSocketClient* Socket() const { return m_socket; }
    CollabLinkState State() const { return m_state; }
    bool IsOpen() const { return m_state == LINK_OPEN; }
    // A frame has begun to arrive and is not complete yet.
    bool InFrame() const { return m_decoder.inFrame; }
    // Bytes read from the server on this connection, and texts waiting to be applied.
    uint64_t BytesRead() const { return m_bytesRead; }
    size_t Waiting() const { return m_inbox.size(); }
    uint64_t WaitingBytes() const { return m_inboxBytes; }
    // Bytes read from the socket and not yet taken apart into texts.
    size_t Undecoded() const { return m_unread.size() - m_unreadAt; }
    // The link takes more from the server: few enough texts wait to be applied.
    bool Reading() const;

    // Starts connecting to "host" or "host:port" without waiting; the listener hears
    // `opened` or `ended`. False (nothing started) for a host setting that names no
    // reachable address, or while the link is not closed.
    bool Open(const std::string& hostSetting);
    // Queues the bytes and writes what the socket takes now; false when the link is not
    // open or the socket refused them (the link then closes and `ended` follows).
    bool Send(const std::string& bytes);
    // Closes at once; the listener hears nothing of it, and texts not yet handed over are
    // dropped.
    void Close();
    // While held, received texts wait in the link; released, they are handed over in
    // order, a turn's worth at a time.
    void Hold(bool held);

    // What the timer does: closes the link when its wait has run out.
    void CheckWaits();
    // Closes the link as if it had ended by itself: the listener hears `ended` with `why`.
    void End(CollabLinkEnd why) { Fail(why); }
    // A text waits for the listener to let it through.
    bool Paused() const { return m_paused; }

private:
    void OnSocketEvent(wxSocketEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPauseOver(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);
    // One turn: what was read taken apart and a piece read while few texts wait, a few
    // texts applied, the next turn asked for while more can be done.
    void Turn(bool input);
    void Fill();
    void Decode();
    void ReadPiece();
    bool Flush();
    void Deliver();
    void Fail(CollabLinkEnd why);
    void FollowWaits();

    wxSocketClient* m_socket = nullptr;
    wxTimer m_timer;
    wxTimer m_pauseTimer;  // the end of a text's wait
    CollabLinkState m_state = LINK_CLOSED;
    CollabDecoder m_decoder;
    std::string m_out;  // written but not yet taken by the socket
    std::deque<std::string> m_inbox;
    uint64_t m_inboxBytes = 0;
    uint64_t m_bytesRead = 0;
    std::string m_unread;  // the last piece read, taken apart from m_unreadAt on
    size_t m_unreadAt = 0;
    bool m_delivering = false;
    bool m_held = false;
    // The socket may hold more than was read: input was announced and not read (the
    // toolkit announces it again only after a read), or the last read filled its piece.
    bool m_readMore = false;
    bool m_turnAsked = false;    // a turn is asked for at idle time and has not run yet
    bool m_paused = false;       // the first text waits for the listener (Listener::wait)
    bool m_ending = false;       // the server closed or broke the stream: apply what came, then end
    CollabLinkEnd m_end = LINK_END_LOST;
    int64_t m_connectStart = 0;
    int64_t m_frameStart = 0;
    int64_t m_stoppedAt = -1;  // when the link stopped reading for the texts that wait; -1 while it reads
    int64_t m_writeStart = 0;
    CollabWaits m_waits;
    Listener m_listener;

    wxDECLARE_EVENT_TABLE();
};
