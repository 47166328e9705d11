#include "mainwindow/collab_link.h"

#include <chrono>

#include "mainwindow/command_ids.h"

namespace {

// How often a wait under way is looked at; the waits themselves are measured on the clock.
constexpr int kCheckMilliseconds = 250;
constexpr size_t kReadPiece = 65536;

int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t (*g_collabClock)() = SteadyMilliseconds;

bool CollabWaitExpired(const CollabWaits& waits, int64_t now)
{
    if (!waits.connecting && !waits.inFrame && !waits.writing) return false;
    return now - waits.since >= COLLAB_WAIT_LIMIT_MS;
}

wxBEGIN_EVENT_TABLE(CollabLink, wxEvtHandler)
    EVT_SOCKET(WINDOW_SOCKET, CollabLink::OnSocketEvent)
    EVT_TIMER(wxID_ANY, CollabLink::OnTimer)
wxEND_EVENT_TABLE()

CollabLink::CollabLink() : m_timer(this)
{
    m_socket = new wxSocketClient(wxSOCKET_NOWAIT);
    m_socket->SetEventHandler(*this, WINDOW_SOCKET);
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
}

CollabLink::~CollabLink()
{
    m_timer.Stop();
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
    m_state = LINK_CONNECTING;
    m_socket->SetFlags(wxSOCKET_NOWAIT);
    m_waits = CollabWaits();
    m_waits.since = g_collabClock();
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
    if (m_out.empty()) m_waits.since = g_collabClock();
    m_out += bytes;
    return Flush();
}

bool CollabLink::Flush()
{
    while (!m_out.empty() && m_state == LINK_OPEN) {
        m_socket->Write(m_out.data(), static_cast<wxUint32>(m_out.size()));
        const wxUint32 written = m_socket->LastWriteCount();
        if (written > 0) {
            m_out.erase(0, written);
            m_waits.since = g_collabClock();
        }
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
        break;
    case wxSOCKET_INPUT: ReadAvailable(); break;
    case wxSOCKET_OUTPUT: Flush(); break;
    case wxSOCKET_LOST:
        if (m_state == LINK_CONNECTING) {
            Fail(LINK_END_UNREACHED);
            return;
        }
        // What arrived before the close still counts.
        ReadAvailable();
        Fail(LINK_END_LOST);
        break;
    default: break;
    }
}

void CollabLink::ReadAvailable()
{
    if (m_state != LINK_OPEN) return;
    std::vector<std::string> texts;
    char buffer[kReadPiece];
    for (;;) {
        m_socket->Read(buffer, sizeof buffer);
        const wxUint32 got = m_socket->LastReadCount();
        if (got > 0) {
            m_waits.since = g_collabClock();
            if (!CollabDecoderFeed(&m_decoder, buffer, got, &texts)) break;
        }
        if (got == 0 || m_socket->Error()) break;
    }
    for (std::string& text : texts) m_inbox.push_back(std::move(text));
    if (m_decoder.error != COLLAB_DECODE_OK) {
        // The texts that came whole before the fault are still the server's.
        Deliver();
        Fail(LINK_END_BAD_FRAME);
        return;
    }
    FollowWaits();
    Deliver();
}

void CollabLink::Hold(bool held)
{
    m_held = held;
    if (!held) Deliver();
}

void CollabLink::Deliver()
{
    // A text may open a dialog whose loop reads more: those wait for the outer loop here.
    if (m_delivering) return;
    m_delivering = true;
    while (!m_held && !m_inbox.empty()) {
        const std::string text = m_inbox.front();
        m_inbox.pop_front();
        if (m_listener.text) m_listener.text(text);
    }
    m_delivering = false;
}

void CollabLink::FollowWaits()
{
    const bool wasWaiting = m_waits.connecting || m_waits.inFrame || m_waits.writing;
    m_waits.connecting = m_state == LINK_CONNECTING;
    m_waits.inFrame = m_state == LINK_OPEN && m_decoder.inFrame;
    m_waits.writing = m_state == LINK_OPEN && !m_out.empty();
    const bool waiting = m_waits.connecting || m_waits.inFrame || m_waits.writing;
    if (!waiting) {
        m_timer.Stop();
        return;
    }
    if (!wasWaiting) m_waits.since = g_collabClock();
    if (!m_timer.IsRunning()) m_timer.Start(kCheckMilliseconds);
}

void CollabLink::CheckWaits()
{
    if (!CollabWaitExpired(m_waits, g_collabClock())) return;
    Fail(m_state == LINK_CONNECTING ? LINK_END_UNREACHED : LINK_END_TIMED_OUT);
}

void CollabLink::OnTimer(wxTimerEvent&) { CheckWaits(); }
