// The collaboration client of the main window: Connection, Disconnection, the texts the
// server sends, and the menus and console of the connected state.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <string>

#include <wx/menu.h>
#include <wx/statusbr.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "mainwindow/collab_commands.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "model/io/collab_frames.h"
#include "model/maquette.h"
#include "model/shared_session.h"
#include "model/settings.h"
#include "script/script_runner.h"
#include "tools/journal.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

constexpr int32_t MSG_CANNOT_CONNECT = 29;
constexpr int32_t MSG_SHARED_ON = 1340;
constexpr int32_t MSG_AS_USER = 1341;
constexpr int32_t MSG_CONSOLE_WHILE_CONNECTED = 1342;
constexpr int32_t MSG_NO_SCRIPTS_WHILE_CONNECTED = 1346;
constexpr int32_t MSG_CONNECTION_CANCELLED = 1344;
constexpr int32_t MSG_SESSION_SHARE_FULL = 1347;
constexpr int32_t MSG_SHARE_SPENT = 1348;
constexpr int32_t MSG_CHANGE_WAITS = 1349;
constexpr int32_t MSG_CHANGE_WAITS_FOR_SERVER = 1370;

// A text of the user's that the server has not returned after this long waits behind the
// session's texts (the peers' share paces them), and the prompt line says so.
constexpr int64_t kSentWaitNoticeMs = 1000;
// One not returned after this long, with nothing the server sent left here to apply, is not
// behind the session's texts: the server holds it, or dropped it.
constexpr int64_t kServerWaitNoticeMs = 10000;
constexpr int kSentWaitCheckMs = 250;

// The user's texts the client looks out for, the latest ones. The server returns each in
// its place behind what it had before, and the user's tools send one text an action: one
// not back while the user did a thousand more actions was dropped by the server, and a
// server that returns none must not make the record grow.
constexpr size_t kSentTextsKept = 1024;

// Where `text` is among the user's texts not returned yet, oldest first; -1 when it is
// none of them.
template <typename Sent>
ptrdiff_t SentTextIndex(const std::deque<Sent>& sent, const std::string& text)
{
    const auto found = std::find_if(sent.begin(), sent.end(), [&text](const Sent& s) { return s.text == text; });
    return found == sent.end() ? -1 : found - sent.begin();
}

}  // namespace

void qoDesk::ShowConnectionState(bool connected)
{
    if (wxMenuBar* bar = GetMenuBar()) {
        for (int32_t id : g_collabSwitchedCommands)
            if (bar->FindItem(id)) bar->Enable(id, !connected);
        if (bar->FindItem(CMD_DISCONNECT)) bar->Enable(CMD_DISCONNECT, connected);
    }
    if (m_promptPage && m_promptPage->IsThisEnabled() == connected) {
        // A script typed here would change the shared document behind the server's back:
        // the whole console rests while connected, and says why once per connection.
        m_promptPage->Enable(!connected);
        if (wxTextCtrl* input = m_promptPage->GetInputLine())
            input->SetHint(connected ? MessageText(MSG_NO_SCRIPTS_WHILE_CONNECTED) : wxString());
        if (connected) m_promptPage->AppendConsoleOutput(MessageText(MSG_CONSOLE_WHILE_CONNECTED) + "\n");
    }
    // Said again after a rebuild in another language, whose status bar starts afresh. The
    // session's word, not a command's: beside what the user's own command said.
    if (!connected) return;
    const std::string with =
        CollabSharedWith(m_collabHost.c_str(), m_collabName.c_str(), MessageText(MSG_AS_USER).utf8_string());
    if (auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar())) bar->WriteNotice(MessageText(MSG_SHARED_ON), wxString::FromUTF8(with));
    else ShowPrompt(MSG_SHARED_ON, with.c_str());
}

void qoDesk::KeepGivenUpNotice()
{
    auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar());
    const wxString notice = MessageText(MSG_GIVEN_UP);
    if (!bar || !MaquetteGivenUpCount() || bar->KeepsPrompt(notice)) return;
    bar->KeepPrompt(
        notice, [] { return MaquetteGivenUpCount() > 0; }, true,
        [] { return wxString::Format("%zu", MaquetteGivenUpCount()); });
    // An export's word on the elements it left out, or a stopped Run's, says it once, with
    // their count.
    bar->KeptSaidBy(notice, {MessageText(MSG_EXPORT_WITHOUT_GIVEN_UP), MessageText(MSG_NOTHING_BUT_GIVEN_UP),
                             MessageText(MSG_RUN_STOPPED)});
}

void qoDesk::KeepSectionNotices()
{
    auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar());
    if (!bar) return;
    // Each is said while solids stay so, with their count as they are now: those the section
    // left whole, and those their openings could not be cut out of.
    const struct {
        int32_t message;
        size_t (*count)();
    } notices[] = {{MSG_SECTION_STOPPED, MaquetteSectionLeftWhole},
                   {MSG_SECTION_UNCUT, MaquetteSectionUncutCount},
                   {MSG_OPENINGS_UNCUT, MaquetteOpeningsUncutCount}};
    for (const auto& n : notices) {
        const wxString notice = MessageText(n.message);
        if (!n.count() || bar->KeepsPrompt(notice)) continue;
        size_t (*count)() = n.count;
        bar->KeepPrompt(
            notice, [count] { return count() > 0; }, true, [count] { return wxString::Format("%zu", count()); });
    }
}

void qoDesk::OnConnect(wxCommandEvent&)
{
    if (!g_document || g_document->connected == 1 || m_collab->State() != LINK_CLOSED) return;
    // What earlier sessions' texts left here spent the peers' share. With changes (in the
    // journal, or the session's end unsaved) the connection goes the usual way: the work is
    // offered for saving and replaced by a new document, with a new share. Without, the
    // document would stay and the connection end at the first peer's text: said at once,
    // with what the user can do.
    if (ScriptPeerMemorySpent() && !JournalIsModified() && (!g_document->journal || g_document->journal->count == 0)) {
        ShowConnectionState(false);
        ShowPrompt(MSG_SHARE_SPENT, "");
        return;
    }
    m_collabName = g_document->currentUser ? g_document->currentUser->name : "";
    m_collabHost = g_pluginHost;
    // A user without a name cannot announce itself: no need to reach the server.
    if (m_collabName.empty() || !m_collab->Open(g_pluginHost)) {
        ShowConnectionState(false);
        ShowPrompt(MSG_CANNOT_CONNECT, "");
    }
}

void qoDesk::OnLinkOpened()
{
    // Texts from the server wait until the document they are meant for is in place.
    m_collab->Hold(true);
    if (g_document) {
        // Every copy starts the session from the same empty document: the local work (with
        // what it holds outside the journal, such as an opened project or the steps set
        // before connecting), or what a session that spent the document's share left, is
        // offered for saving when changed and replaced by a new document with a share of its
        // own, through the whole New command so that the browser, the pages and the views
        // follow it. Cancelled, or the save failed: the connection does not go on and the
        // work stays.
        if (!RunNewCommand(true)) {
            m_collab->Close();
            m_collab->Hold(false);
            ShowConnectionState(false);
            ShowPrompt(MSG_CONNECTION_CANCELLED, "");
            return;
        }
        // The new document's user is the default one; the user connecting keeps the name.
        if (g_document->currentUser) {
            std::strncpy(g_document->currentUser->name, m_collabName.c_str(), sizeof g_document->currentUser->name - 1);
            g_document->currentUser->name[sizeof g_document->currentUser->name - 1] = '\0';
        }
        SharedSessionDocumentBegins();
        UpdateViews(VIEW_MODEL | VIEW_ANALYSIS, REFRESH_PLAIN);
    }
    // A refused announcement closes the link, whose end is reported like any other.
    if (!m_collab->Send(CollabAnnouncementFrame(m_collabName.c_str()))) {
        m_collab->Hold(false);
        return;
    }
    if (g_document) g_document->connected = 1;
    EndPeerScript();
    m_peerScript = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ShowConnectionState(true);
    m_collab->Hold(false);
}

bool qoDesk::SendCollabText(const std::string& text)
{
    if (!m_collab || !m_collab->IsOpen()) return false;
    if (!m_collab->Send(CollabCommandFrame(text.c_str()))) return false;
    m_sentTexts.push_back(SentText{CollabCommandText(text.c_str()), g_ports.collabClock()});
    if (m_sentTexts.size() > kSentTextsKept) m_sentTexts.pop_front();
    if (!m_sentWaitTimer.IsRunning()) m_sentWaitTimer.Start(kSentWaitCheckMs);
    return true;
}

void qoDesk::FollowSentWait()
{
    if (m_sentTexts.empty() && !m_sentWaitSaid) {
        m_sentWaitTimer.Stop();
        return;
    }
    const auto age = [this] { return g_ports.collabClock() - m_sentTexts.front().at; };
    if (m_collab && !m_sentTexts.empty() && !m_sentTexts.front().forServer && age() > kServerWaitNoticeMs &&
        m_collab->Waiting() == 0 && !m_collab->InFrame() && m_collab->Undecoded() == 0)
        m_sentTexts.front().forServer = true;
    const auto behind = [this, age] {
        return !m_sentTexts.empty() && !m_sentTexts.front().forServer && age() > kSentWaitNoticeMs;
    };
    const auto forServer = [this] { return !m_sentTexts.empty() && m_sentTexts.front().forServer; };
    auto* bar = dynamic_cast<qoStatusBar*>(GetStatusBar());
    const bool waits = behind() || forServer();
    const wxString notice = MessageText(forServer() ? MSG_CHANGE_WAITS_FOR_SERVER : MSG_CHANGE_WAITS);
    if (waits) {
        // Beside what the line says, which the peers' texts applied meanwhile and the user's
        // own commands go on writing; kept again on a status bar built anew in another language.
        if (bar && !bar->KeepsPrompt(notice))
            bar->KeepPrompt(notice, forServer() ? std::function<bool()>(forServer) : behind, true);
        m_sentWaitSaid = true;
    } else if (m_sentWaitSaid) {
        m_sentWaitSaid = false;
        if (bar)
            for (int32_t said : {MSG_CHANGE_WAITS, MSG_CHANGE_WAITS_FOR_SERVER}) bar->LetPromptGo(MessageText(said));
    }
    if (m_sentTexts.empty()) m_sentWaitTimer.Stop();
}

int64_t qoDesk::LinkTextWait(const std::string& text)
{
    // The user's own texts never wait for the peers' share.
    if (SentTextIndex(m_sentTexts, text) >= 0) return 0;
    if (!g_document || g_document->connected != 1 || !m_peerScript) return 0;
    switch (ScriptSourceShareState(m_peerScript)) {
    case SCRIPT_SHARE_MEMORY_SPENT:
        // No wait renews it: the peers' texts can no longer be applied here as they are on
        // the other copies, so the connection ends, and says why.
        m_collab->End(LINK_END_SHARE_FULL);
        return 0;
    case SCRIPT_SHARE_TIME_SPENT: return std::max<int64_t>(1, static_cast<int64_t>(ScriptSourceWait(m_peerScript) / 1000000));
    default: return 0;
    }
}

void qoDesk::OnLinkText(const std::string& text)
{
    if (!g_document || g_document->connected != 1) return;
    // A text the user's tools sent comes back in its place in the server's order: the
    // user's own step, with the user's rights, charged to no share. A peer's text that
    // happens to be the same does just what the user's would have done. The user's texts
    // before it that the server passed over will not come back.
    const ptrdiff_t sent = SentTextIndex(m_sentTexts, text);
    if (sent >= 0) {
        m_sentTexts.erase(m_sentTexts.begin(), m_sentTexts.begin() + sent + 1);
        FollowSentWait();
        const SessionTextApplied session;
        ScriptEvaluateScript(text.c_str(), 0);
        return;
    }
    // Texts from a peer run in a state of the connection's own: they cannot launch
    // programs, change settings or servers or run menu commands, and what they define
    // reaches the peer's later texts only.
    if (!m_peerScript) return;
    {
        const SessionTextApplied session;
        ScriptEvaluateFrom(m_peerScript, text.c_str(), 0);
    }
    // Said from the first text applied once the user's change has waited its second.
    FollowSentWait();
    if (ScriptSourceShareState(m_peerScript) == SCRIPT_SHARE_MEMORY_SPENT) m_collab->End(LINK_END_SHARE_FULL);
}

void qoDesk::EndPeerScript()
{
    ScriptSourceEnd(m_peerScript);
    m_peerScript = nullptr;
    m_sentTexts.clear();
    FollowSentWait();
}

void qoDesk::OnLinkEnded(CollabLinkEnd why)
{
    const bool wasConnected = g_document && g_document->connected == 1;
    if (wasConnected) {
        // A broken connection takes nothing away: the shared work stays as it stands, the
        // user's own from now on, and counts as changed whatever file it was saved to.
        SharedSessionDocumentEnds();
        g_document->connected = 0;
        JournalMarkUnsaved();
    }
    EndPeerScript();
    ShowConnectionState(false);
    const int32_t message = CollabEndMessage(why, wasConnected);
    auto* line = dynamic_cast<qoStatusBar*>(GetStatusBar());
    if (message == MSG_SESSION_SHARE_FULL && line) {
        // What it tells the user to do holds for as long as the document the session left
        // stands unsaved: New, Open, a save or a Connection's new document puts it away.
        line->KeepPrompt(MessageText(message),
                         [] { return g_document && g_document->connected != 1 && JournalIsModified(); }, false);
    } else if (line) {
        // The session's end is the system's word: beside what the user's own command said.
        line->WriteNotice(MessageText(message), wxString());
    } else {
        ShowPrompt(message, "");
    }
}

void qoDesk::OnDisconnect(wxCommandEvent&)
{
    m_collab->Close();
    EndPeerScript();
    SharedSessionDocumentEnds();
    // New, as designed: it offers to save the session's work when it changed, and then
    // replaces it with an empty document, so a declined save drops the shared copy. Only a
    // save that was chosen and did not happen (its file chooser cancelled, or the writing
    // failed) leaves the document as it stands, no longer shared.
    RunNewCommand();
    if (g_document) g_document->connected = 0;
    ShowConnectionState(false);
}
