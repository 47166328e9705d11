#include "mainwindow/collab_link.h"

#include <algorithm>
#include <cstdint>

#include <wx/app.h>

#include "mainwindow/command_ids.h"
#include "widgets/ports.h"

namespace {

// How often a wait under way is looked at; the waits themselves are measured on the clock.
constexpr int kCheckMilliseconds = 250;
constexpr int kWaitsTimer = 1;
constexpr int kPauseTimer = 2;
// A text that waits is looked at again after its wait, but at least once a second: what it
// waits for may end sooner.
constexpr int64_t kShortestPauseMs = 20;
constexpr int64_t kLongestPauseMs = 1000;
// The fewest bytes a frame takes (0xBF, its length, a NUL): what is taken apart at once for
// n more texts completes n of them at most.
constexpr size_t kShortestFrame = 6;

}  // namespace

bool CollabWaitExpired(const CollabWaits& waits, int64_t now)
{
    if (!waits.connecting && !waits.inFrame && !waits.writing) return false;
    return now - waits.since >= COLLAB_WAIT_LIMIT_MS;
}

wxBEGIN_EVENT_TABLE(CollabLink, wxEvtHandler)
    EVT_SOCKET(WINDOW_SOCKET, CollabLink::OnSocketEvent)
    EVT_TIMER(kWaitsTimer, CollabLink::OnTimer)
    EVT_TIMER(kPauseTimer, CollabLink::OnPauseOver)
wxEND_EVENT_TABLE()

CollabLink::CollabLink() : m_timer(this, kWaitsTimer), m_pauseTimer(this, kPauseTimer)
{
    m_socket = new wxSocketClient(wxSOCKET_NOWAIT);
    m_socket->SetEventHandler(*this, WINDOW_SOCKET);
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
    if (wxTheApp) wxTheApp->Bind(wxEVT_IDLE, &CollabLink::OnIdle, this);
}

CollabLink::~CollabLink()
{
    if (wxTheApp) wxTheApp->Unbind(wxEVT_IDLE, &CollabLink::OnIdle, this);
    m_timer.Stop();
    m_pauseTimer.Stop();
    m_socket->Notify(false);
    m_socket->Destroy();
}

bool CollabLink::Open(const std::string& hostSetting)
{
    if (m_state != LINK_CLOSED) return false;
    std::string host;
    uint16_t port = 0;
    if (!CollabParseHost(hostSetting.c_str(), &host, &port)) return false;
    wxIPV4address address;
    if (!address.Hostname(wxString::FromUTF8(host.c_str())) || !address.Service(port)) return false;
    CollabDecoderReset(&m_decoder);
    m_out.clear();
    m_inbox.clear();
    m_inboxBytes = 0;
    m_bytesRead = 0;
    m_unread.clear();
    m_unreadAt = 0;
    m_stoppedAt = -1;
    m_readMore = false;
    m_ending = false;
    m_paused = false;
    m_state = LINK_CONNECTING;
    m_socket->SetFlags(wxSOCKET_NOWAIT);
    m_waits = CollabWaits();
    m_connectStart = g_ports.collabClock();
    // Not waiting here: the connection or its failure arrives as a notification.
    m_socket->Connect(address, false);
    FollowWaits();
    return true;
}

void CollabLink::Close()
{
    m_state = LINK_CLOSED;
    m_socket->Close();
    m_out.clear();
    m_inbox.clear();
    m_inboxBytes = 0;
    m_unread.clear();
    m_unreadAt = 0;
    m_stoppedAt = -1;
    m_readMore = false;
    m_ending = false;
    m_paused = false;
    m_pauseTimer.Stop();
    CollabDecoderReset(&m_decoder);
    FollowWaits();
}

void CollabLink::Fail(CollabLinkEnd why)
{
    if (m_state == LINK_CLOSED) return;
    Close();
    // Not from inside whatever found the fault (a tool sending, a read): the listener may
    // replace the document.
    CallAfter([this, why] {
        if (m_listener.ended) m_listener.ended(why);
    });
}

bool CollabLink::Send(const std::string& bytes)
{
    if (m_state != LINK_OPEN) return false;
    if (m_out.empty()) m_writeStart = g_ports.collabClock();
    m_out += bytes;
    return Flush();
}

bool CollabLink::Flush()
{
    while (!m_out.empty() && m_state == LINK_OPEN) {
        m_socket->Write(m_out.data(), static_cast<wxUint32>(m_out.size()));
        const wxUint32 written = m_socket->LastWriteCount();
        if (written > 0) m_out.erase(0, written);
        if (m_socket->Error()) {
            if (m_socket->LastError() == wxSOCKET_WOULDBLOCK) break;  // the output notification goes on
            Fail(LINK_END_WRITE_FAILED);
            return false;
        }
        if (written == 0) break;
    }
    FollowWaits();
    return true;
}

void CollabLink::OnSocketEvent(wxSocketEvent& event)
{
    switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION:
        if (m_state != LINK_CONNECTING) return;
        m_state = LINK_OPEN;
        FollowWaits();
        if (m_listener.opened) m_listener.opened();
        // A server may write at once: when the window was busy as the connection completed,
        // the input notification came first and found the link still connecting, and the
        // toolkit announces input again only after a read. So what waits is read now.
        Turn(true);
        break;
    case wxSOCKET_INPUT: Turn(true); break;
    case wxSOCKET_OUTPUT: Flush(); break;
    case wxSOCKET_LOST:
        if (m_state == LINK_CONNECTING) {
            Fail(LINK_END_UNREACHED);
            return;
        }
        // What arrived before the close still counts: it is read and applied, turn by
        // turn, and the link ends after it.
        if (m_state == LINK_OPEN && !m_ending) {
            m_ending = true;
            m_end = LINK_END_LOST;
            m_readMore = true;
            Turn(true);
        }
        break;
    default: break;
    }
}

bool CollabLink::Reading() const
{
    return m_state == LINK_OPEN && m_inbox.size() < COLLAB_WAITING_TEXTS_LIMIT && m_inboxBytes < COLLAB_WAITING_BYTES_LIMIT;
}

void CollabLink::Turn(bool input)
{
    if (m_state != LINK_OPEN) return;
    if (input) m_readMore = true;
    Fill();
    if (m_state != LINK_OPEN) return;
    Deliver();
    if (m_state != LINK_OPEN) return;
    if (m_ending && !m_readMore && Undecoded() == 0 && m_inbox.empty()) {
        Fail(m_end);
        return;
    }
    FollowWaits();
    CheckWaits();
    if (m_state != LINK_OPEN || m_turnAsked) return;
    // The rest waits for the next turn, at idle time: the window paints and answers
    // between two turns however fast the server sends. (An event posted from a posted
    // event would run before any of that, in the same drain.) Texts that wait behind one
    // being applied are the outer turn's to go on with. While texts wait for a reason (held,
    // paused) and no more may be read, nothing is asked: the end of that reason turns again.
    const bool canRead = Reading() && (m_readMore || Undecoded() > 0);
    if (canRead || (!m_held && !m_delivering && !m_paused && !m_inbox.empty())) {
        m_turnAsked = true;
        wxWakeUpIdle();
    }
}

void CollabLink::Fill()
{
    // One piece from the socket a turn at most, and none while it would not be taken apart.
    bool read = false;
    while (m_state == LINK_OPEN && Reading()) {
        if (Undecoded() > 0) {
            Decode();
        } else if (m_readMore && !read) {
            ReadPiece();
            read = true;
        } else {
            break;
        }
    }
}

void CollabLink::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_turnAsked) return;
    m_turnAsked = false;
    Turn(false);
    if (m_turnAsked) event.RequestMore();
}

void CollabLink::ReadPiece()
{
    // After a broken frame nothing more of the stream means anything.
    if (m_ending && m_end == LINK_END_BAD_FRAME) {
        m_readMore = false;
        return;
    }
    m_unread.resize(COLLAB_READ_PER_TURN);
    m_unreadAt = 0;
    m_socket->Read(&m_unread[0], COLLAB_READ_PER_TURN);
    const wxUint32 got = m_socket->Error() && m_socket->LastError() != wxSOCKET_WOULDBLOCK ? 0 : m_socket->LastReadCount();
    m_unread.resize(got);
    // Once the server has closed, what remains is read to its end; else a full piece
    // says that more may wait.
    m_readMore = m_ending ? got > 0 : got == COLLAB_READ_PER_TURN;
    m_bytesRead += got;
}

void CollabLink::Decode()
{
    // No more at once than can complete the texts there is room for.
    const size_t room = COLLAB_WAITING_TEXTS_LIMIT - m_inbox.size();
    const size_t size = std::min(Undecoded(), room * kShortestFrame);
    const bool wasInFrame = m_decoder.inFrame;
    std::vector<std::string> texts;
    CollabDecoderFeed(&m_decoder, m_unread.data() + m_unreadAt, size, &texts);
    m_unreadAt += size;
    // A frame is timed from its first byte, however its bytes trickle in.
    if (m_decoder.inFrame && (!wasInFrame || !texts.empty())) m_frameStart = g_ports.collabClock();
    for (std::string& text : texts) {
        m_inboxBytes += text.size();
        m_inbox.push_back(std::move(text));
    }
    if (m_decoder.error != COLLAB_DECODE_OK) {
        // The texts that came whole before the fault are still the server's.
        m_ending = true;
        m_end = LINK_END_BAD_FRAME;
        m_readMore = false;
        m_unread.clear();
        m_unreadAt = 0;
    }
}

void CollabLink::Hold(bool held)
{
    m_held = held;
    if (!held) Turn(false);
}

void CollabLink::Deliver()
{
    // A text may open a dialog whose loop reads more: those wait for the outer loop here.
    if (m_delivering) return;
    m_delivering = true;
    // Each text may run up to its interpreter's limit: after a slow one the window paints
    // and answers (Escape, Disconnection) before the next.
    const int64_t start = g_ports.collabClock();
    for (uint32_t n = 0; n < COLLAB_TEXTS_PER_TURN && !m_held && !m_paused && !m_inbox.empty(); ++n) {
        if (n > 0 && g_ports.collabClock() - start >= COLLAB_APPLY_MS_PER_TURN) break;
        if (m_listener.wait) {
            const int64_t wait = m_listener.wait(m_inbox.front());
            // The listener may have closed the link.
            if (m_state != LINK_OPEN || m_inbox.empty()) break;
            if (wait > 0) {
                m_paused = true;
                m_pauseTimer.StartOnce(static_cast<int>(std::clamp(wait, kShortestPauseMs, kLongestPauseMs)));
                break;
            }
        }
        const std::string text = std::move(m_inbox.front());
        m_inbox.pop_front();
        m_inboxBytes -= text.size();
        if (m_listener.text) m_listener.text(text);
    }
    m_delivering = false;
}

void CollabLink::FollowWaits()
{
    // A frame's wait counts only while the link reads: the time it stopped for the texts
    // that wait is not the server's.
    const bool reading = Reading();
    if (m_state != LINK_OPEN) {
        m_stoppedAt = -1;
    } else if (!reading && m_stoppedAt < 0) {
        m_stoppedAt = g_ports.collabClock();
    } else if (reading && m_stoppedAt >= 0) {
        m_frameStart += g_ports.collabClock() - m_stoppedAt;
        m_stoppedAt = -1;
    }
    m_waits.connecting = m_state == LINK_CONNECTING;
    m_waits.inFrame = reading && m_decoder.inFrame && !m_ending && Undecoded() == 0;
    m_waits.writing = m_state == LINK_OPEN && !m_out.empty();
    // The oldest wait under way decides.
    int64_t since = INT64_MAX;
    if (m_waits.connecting) since = std::min(since, m_connectStart);
    if (m_waits.inFrame) since = std::min(since, m_frameStart);
    if (m_waits.writing) since = std::min(since, m_writeStart);
    if (since == INT64_MAX) {
        m_timer.Stop();
        return;
    }
    m_waits.since = since;
    if (!m_timer.IsRunning()) m_timer.Start(kCheckMilliseconds);
}

void CollabLink::CheckWaits()
{
    if (!CollabWaitExpired(m_waits, g_ports.collabClock())) return;
    Fail(m_state == LINK_CONNECTING ? LINK_END_UNREACHED : LINK_END_TIMED_OUT);
}

void CollabLink::OnTimer(wxTimerEvent&) { CheckWaits(); }

void CollabLink::OnPauseOver(wxTimerEvent&)
{
    m_paused = false;
    Turn(false);
}
