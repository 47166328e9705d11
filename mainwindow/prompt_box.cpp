#include "mainwindow/prompt_box.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "base/window_ports.h"
#include "model/messages.h"
#include "widgets/ports.h"
#include "widgets/text_lines.h"
#include "widgets/texts.h"
#include "widgets/toolkit_functions.h"

bool PromptFitsLine(int32_t textWidth, int32_t fieldWidth) { return textWidth + 2 * PROMPT_TEXT_MARGIN <= fieldWidth; }

int32_t PromptBoxRoom(int32_t fieldWidth, int32_t windowWidth)
{
    const int32_t least = std::min(PROMPT_BOX_LEAST_ROOM, windowWidth - 2 * PROMPT_TEXT_MARGIN - 2);
    return std::max({fieldWidth - 2 * PROMPT_TEXT_MARGIN, least, int32_t{40}});
}

PromptBoxSpan PromptBoxAcross(int32_t fieldFrom, int32_t fieldSize, int32_t textWidth, int32_t windowFrom,
                              int32_t windowSize)
{
    const int32_t size = std::max(fieldSize, textWidth + 2 * PROMPT_TEXT_MARGIN) + 2;
    // Past the window's far edge it moves back in, but never past its near edge.
    const int32_t from = std::max(std::min(fieldFrom, windowFrom + windowSize - size), windowFrom);
    return {from, size};
}

PromptBoxSpan PromptBoxUp(int32_t fieldTop, int32_t height, int32_t windowTop)
{
    const int32_t from = std::max(fieldTop - height, windowTop);
    return {from, std::max(fieldTop - from, 0)};
}

qoStatusBar::qoStatusBar(wxWindow* parent, long style, const wxString& name)
    : wxStatusBar(parent, wxID_ANY, style, name)
{
    Bind(wxEVT_SIZE, &qoStatusBar::OnSize, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (m_kept.empty()) return;
        const bool held = Drop([](const Kept& k) { return k.lasts && !k.lasts(); }, true);
        // A count said beside the line follows what it counts (on a bar still shown: one a
        // language switch replaced draws nothing).
        if (held || (IsShown() && PromptAsDrawn() != m_drawn)) PromptRedrawn();
    });
    wxEvtHandler::AddFilter(this);
}

qoStatusBar::~qoStatusBar() { wxEvtHandler::RemoveFilter(this); }

template <typename Gone>
bool qoStatusBar::Drop(Gone gone, bool clearLine)
{
    bool held = false;
    std::vector<wxString> written;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (!gone(*it)) {
            ++it;
            continue;
        }
        if (it->held) held = true;
        else written.push_back(it->message);
        it = m_kept.erase(it);
    }
    // One written on the line goes with it, unless something else was written since.
    if (clearLine)
        for (const wxString& message : written)
            if (GetStatusText(1) == message + " ") {
                SetPromptParts(wxString(), wxString());
                SetStatusText(wxString(), 1);
            }
    return held;
}

int qoStatusBar::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
        type == wxEVT_MOUSEWHEEL || type == wxEVT_MENU)
        m_ownStands = false;
    return Event_Skip;
}

void qoStatusBar::WritePrompt(const wxString& message, const wxString& detail, bool fromPeer, bool later)
{
    WriteLine(message, detail, fromPeer, later);
}

void qoStatusBar::WriteLine(const wxString& message, const wxString& detail, bool notOwn, bool paintLater)
{
    // The user reads what the user's own command said before what a peer's text says.
    if (notOwn && m_ownStands) return;
    SetPromptParts(message, detail);
    m_paintLater = paintLater;
    SetStatusText(message + " " + detail, 1);
    m_paintLater = false;
    m_ownStands = !notOwn;
}

void qoStatusBar::PaintLineLater()
{
    m_linePaint.Ask(this, [this] {
        WindowPortAnswered(WINDOW_PORT_SHOW_PROMPT);
        wxStatusBar::DoUpdateStatusText(1);
    });
}

void qoStatusBar::WriteNotice(const wxString& message, const wxString& detail)
{
    if (!m_ownStands) {
        WriteLine(message, detail, true, false);
        return;
    }
    Drop([&message](const Kept& k) { return k.message == message; }, false);
    m_kept.push_back(Kept{message, nullptr, [detail] { return detail; }, true, {}});
    PromptRedrawn();
}

void qoStatusBar::KeepPrompt(const wxString& message, std::function<bool()> lasts, bool held,
                             std::function<wxString()> detail)
{
    LetPromptGo(message);
    // What the user's own command said stays on the line: the message stands beside it.
    held = held || m_ownStands;
    if (!held) {
        SetPromptParts(message, wxString());
        SetStatusText(message + " ", 1);
    }
    m_kept.push_back(Kept{message, std::move(lasts), std::move(detail), held, {}});
    if (held) PromptRedrawn();
}

void qoStatusBar::LetPromptGo(const wxString& message)
{
    // The line says what was written meanwhile, as it did beside a held message.
    if (Drop([&message](const Kept& k) { return message.empty() || k.message == message; }, true)) PromptRedrawn();
}

bool qoStatusBar::KeepsPrompt(const wxString& message) const
{
    return std::any_of(m_kept.begin(), m_kept.end(), [&message](const Kept& k) { return k.message == message; });
}

void qoStatusBar::KeptSaidBy(const wxString& message, std::vector<wxString> sayers)
{
    for (Kept& k : m_kept)
        if (k.message == message) k.saidBy = sayers;
    PromptRedrawn();
}

bool qoStatusBar::LineSays(const wxString& message) const
{
    if (message.empty()) return false;
    if (!m_promptMessage.empty() && m_promptMessage == message && GetStatusText(1).StartsWith(message)) return true;
    return std::any_of(m_kept.begin(), m_kept.end(), [&message](const Kept& k) { return k.held && k.message == message; });
}

void qoStatusBar::PromptRedrawn()
{
    wxStatusBar::DoUpdateStatusText(1);
    m_drawn = PromptAsDrawn();
    if (m_onPromptChange) m_onPromptChange();
}

void qoStatusBar::DoUpdateStatusText(int number)
{
    if (number == 1) {
        // A text written straight to the field (the welcome, a line cleared) is nobody's to
        // keep; WritePrompt marks its own prompts once written.
        m_ownStands = false;
        // Not held, a kept message is a prompt like any other; a notice beside the user's
        // prompt goes with it.
        Drop([](const Kept& k) { return !k.held || !k.lasts; }, false);
        m_drawn = PromptAsDrawn();
    }
    if (number == 1 && m_paintLater) PaintLineLater();
    else wxStatusBar::DoUpdateStatusText(number);
    if (number == 1 && m_onPromptChange) m_onPromptChange();
}

void qoStatusBar::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The fields take their new widths in the bar's own handler, after this one.
    if (m_onPromptChange) CallAfter([this] {
            if (m_onPromptChange) m_onPromptChange();
        });
}

bool qoStatusBar::FieldTextFits(int i) const
{
    wxRect field;
    if (i < 0 || i >= GetFieldsCount() || !GetFieldRect(i, field)) return true;
    wxClientDC dc(const_cast<qoStatusBar*>(this));
    dc.SetFont(GetFont());
    return PromptFitsLine(dc.GetTextExtent(i == 1 ? PromptAsDrawn() : GetStatusText(i)).x, field.width);
}

wxString IsolatedText(const wxString& detail)
{
    // First strong isolate ... pop directional isolate.
    return detail.empty() ? detail : wxString(wchar_t(0x2068)) + detail + wxString(wchar_t(0x2069));
}

void qoStatusBar::SetPromptParts(const wxString& message, const wxString& detail)
{
    m_promptMessage = message;
    m_promptDetail = detail;
}

wxString qoStatusBar::PromptAsDrawn() const
{
    const wxString text = GetStatusText(1);
    wxString drawn = m_promptDetail.empty() || text != m_promptMessage + " " + m_promptDetail
                         ? text
                         : m_promptMessage + " " + IsolatedText(m_promptDetail);
    for (const Kept& k : m_kept) {
        if (!k.held || std::any_of(k.saidBy.begin(), k.saidBy.end(), [this](const wxString& m) { return LineSays(m); }))
            continue;
        const wxString detail = k.detail ? k.detail() : wxString();
        const wxString said = detail.empty() ? k.message : k.message + " " + IsolatedText(detail);
        drawn.Trim();
        drawn = drawn.empty() ? said : drawn + wxString(L" \u2014 ") + said;
    }
    return drawn;
}

void qoStatusBar::SetProgress(int percent)
{
    percent = std::max(0, std::min(percent, 100));
    if (percent == m_progress) return;
    const bool appears = (m_progress == 0) != (percent == 0);
    // A gauge that goes back starts another stretch of work (the given-up elements after the
    // walk of the rest), which may tell nothing more until it ends: painted at once, it does
    // not stand at the last stretch's end meanwhile.
    const bool back = percent < m_progress;
    m_progress = percent;
    wxRect field;
    if (!GetFieldRect(0, field)) return;
    RefreshRect(field);
    // Long work tells its progress without returning to the event loop: the field is painted
    // now, as often as an eye follows it, and no other event of the window runs meanwhile.
    const wxLongLong now = wxGetUTCTimeMillis();
    if (!appears && !back && now - m_progressPainted < PROGRESS_PAINT_MS) return;
    m_progressPainted = now;
    PaintProgressNow(field);
}

namespace {

// Sends what was drawn to the display server now: the work goes on without returning to the
// event loop, which would send it. GDK's, reached at run time as the Escape reading does.
void FlushDisplay()
{
    static void* (*display)() = nullptr;
    static void (*flush)(void*) = nullptr;
    static const bool found = ToolkitFunction(display, "gdk_display_get_default") && ToolkitFunction(flush, "gdk_display_flush");
    if (found)
        if (void* d = display()) flush(d);
}

}  // namespace

void qoStatusBar::PaintProgressNow(const wxRect& field)
{
    // Field 0 alone is drawn: a repaint of the window would draw views of a model that is
    // being built.
    if (!IsShownOnScreen()) return;
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.DrawRectangle(field);
        DrawField(dc, 0, dc.GetCharHeight());
    }
    FlushDisplay();
}

void qoStatusBar::DrawField(wxDC& dc, int i, int textHeight)
{
    wxStatusBar::DrawField(dc, i, textHeight);
    wxRect field;
    if (i != 0 || m_progress <= 0 || !GetFieldRect(0, field)) return;
    field.Deflate(1);
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    dc.SetPen(wxPen(fill));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(field);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(field.x, field.y, field.width * m_progress / 100, field.height);
    const wxString text = wxString::Format("%d %%", m_progress);
    const wxSize size = dc.GetTextExtent(text);
    // Legible over the filled part and the empty one alike.
    dc.SetTextBackground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(" " + text + " ", field.x + field.width / 2 - size.x / 2 - dc.GetTextExtent(" ").x,
                field.y + (field.height - size.y) / 2);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void qoStatusBar::DrawFieldText(wxDC& dc, const wxRect& rc, int i, int textHeight)
{
    // The gauge holds its field while the work goes on: a menu's help written there (a menu
    // opened during a build) read through it as one garbled word.
    if (i == 0 && m_progress > 0) return;
    if (i != 1) {
        wxStatusBar::DrawFieldText(dc, rc, i, textHeight);
        return;
    }
    // Cut, the prompt would read as another sentence; the box over the field holds it.
    const wxString drawn = PromptAsDrawn();
    if (!PromptFitsLine(dc.GetTextExtent(drawn).x, rc.width)) return;
    const wxString text = GetStatusText(1);
    if (drawn == text) {
        wxStatusBar::DrawFieldText(dc, rc, i, textHeight);
        return;
    }
    // The generic bar draws its pane's text: it gets the isolated one for this drawing.
    m_panes[1].SetText(drawn);
    wxStatusBar::DrawFieldText(dc, rc, i, textHeight);
    m_panes[1].SetText(text);
}

qoPromptBox::qoPromptBox(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_SIMPLE)
{
    // Its lines are placed by hand on either side; a mirrored context would undo that.
    SetLayoutDirection(wxLayout_LeftToRight);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    Bind(wxEVT_PAINT, &qoPromptBox::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &qoPromptBox::OnClick, this);
    wxEvtHandler::AddFilter(this);
}

qoPromptBox::~qoPromptBox() { wxEvtHandler::RemoveFilter(this); }

int qoPromptBox::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // The toolkit's menu bar takes its presses (and its keys) for itself: a menu opening is
    // the only word of them. Left up, the box stood beside the open menu as a second window.
    bool user = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_KEY_DOWN || type == wxEVT_MENU_OPEN;
    // The Escape that stopped the work (read by it, and handed to the window only once the
    // work is over) is no word on what the box now says: often how that work ended.
    if (type == wxEVT_KEY_DOWN) {
        const auto& key = static_cast<const wxKeyEvent&>(event);
        if (key.GetKeyCode() == WXK_ESCAPE && g_ports.escapePressWasWorks && g_ports.escapePressWasWorks(key.GetTimestamp()))
            user = false;
    }
    if (user && IsShown() && event.GetEventObject() != this) PutAway();
    return Event_Skip;
}

void qoPromptBox::PutAway()
{
    m_putAway = m_text;
    Hide();
}

void qoPromptBox::Follow(qoStatusBar* bar, int field)
{
    wxRect rect;
    const wxString text = !bar ? m_putAway : field == 1 ? bar->PromptAsDrawn() : bar->GetStatusText(field);
    if (text != m_putAway) m_putAway.clear();
    if (!bar || !bar->IsShownOnScreen() || !bar->GetFieldRect(field, rect) || bar->FieldTextFits(field) ||
        !m_putAway.empty()) {
        m_lines.clear();
        if (IsShown()) Hide();
        return;
    }
    m_text = text;
    SetFont(bar->GetFont());
    wxClientDC dc(this);
    dc.SetFont(bar->GetFont());
    // The window's edges on the screen: the box stands within them.
    const wxRect window = GetParent() ? GetParent()->GetScreenRect() : bar->GetScreenRect();
    const int32_t room = PromptBoxRoom(rect.width, window.width);
    const auto measure = [&dc](const std::string& s) { return static_cast<int32_t>(dc.GetTextExtent(TextFromUtf8(s)).x); };
    m_lines.clear();
    int widest = 0;
    for (const std::string& line : TextLines(TextToUtf8(text), room, measure)) {
        m_lines.push_back(TextFromUtf8(line));
        widest = std::max(widest, measure(line));
    }
    m_lineHeight = dc.GetCharHeight();
    const int height = static_cast<int>(m_lines.size()) * m_lineHeight + 2 * PROMPT_TEXT_MARGIN + 2;
    // The field's corners on the screen, whichever way the bar is mirrored.
    const wxPoint a = bar->ClientToScreen(rect.GetTopLeft()), b = bar->ClientToScreen(rect.GetTopRight());
    const PromptBoxSpan across = PromptBoxAcross(std::min(a.x, b.x), rect.width, widest, window.x, window.width);
    const PromptBoxSpan up = PromptBoxUp(a.y, height, window.y);
    SetSize(across.from, up.from, across.size, up.size);
    if (!IsShown()) Show();
    Refresh();
}

void qoPromptBox::StandAside()
{
    // Where the focus follows the pointer, a box that comes up under the pointer takes the
    // focus from its owner. Hidden for that, it would hand the focus back, come up again and
    // take it again, for as long as the pointer stays there.
    if (IsShown() && !GetScreenRect().Contains(wxGetMousePosition())) Hide();
}

void qoPromptBox::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const int width = GetClientSize().x;
    int y = PROMPT_TEXT_MARGIN;
    for (const wxString& line : m_lines) {
        // The reading side of the interface: Arabic lines stand at the right edge.
        const int x = g_language == 1 ? width - PROMPT_TEXT_MARGIN - dc.GetTextExtent(line).x : PROMPT_TEXT_MARGIN;
        dc.DrawText(line, x, y);
        y += m_lineHeight;
    }
}

void qoPromptBox::OnClick(wxMouseEvent&) { PutAway(); }
