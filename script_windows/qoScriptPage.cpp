#include "script_windows/qoScriptPage.h"

#include <cstring>

#include <wx/sizer.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "script/script_editing.h"
#include "tools/journal.h"
#include "widgets/code_direction.h"

namespace {

constexpr int ID_EDITOR = 2010;
// Growth by more than this many bytes (a paste) recolours the whole text.
constexpr size_t LINE_EDIT_GROWTH = 3;
// The character styles of code and of a run of right-to-left letters in it (see Colour).
const char* const LEFT_TO_RIGHT_RUN = "left-to-right";
const char* const RIGHT_TO_LEFT_RUN = "right-to-left";

std::wstring WideText(const wxString& text) { return text.ToStdWstring(); }

}  // namespace

wxBEGIN_EVENT_TABLE(qoScriptCtrl, wxRichTextCtrl)
    EVT_TEXT(wxID_ANY, qoScriptCtrl::OnTextUpdated)
    EVT_KEY_UP(qoScriptCtrl::OnKeyUp)
    EVT_MOUSE_EVENTS(qoScriptCtrl::OnMouse)
    EVT_CHAR_HOOK(qoScriptCtrl::OnCharHook)
wxEND_EVENT_TABLE()

qoScriptCtrl::qoScriptCtrl(wxWindow* parent, wxWindowID id)
    : wxRichTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize,
                     wxRE_MULTILINE | wxWANTS_CHARS | wxHSCROLL | wxVSCROLL | wxALWAYS_SHOW_SB, wxDefaultValidator,
                     "text")
{
    SetBackgroundColour(*wxLIGHT_GREY);
    // Script reads left to right, as code, also in the Arabic interface.
    SetLayoutDirection(wxLayout_LeftToRight);
}

qoScriptCtrl::~qoScriptCtrl() = default;

void qoScriptCtrl::SetRunKey(int flags, int key, std::function<void()> run)
{
    m_runFlags = flags;
    m_runKey = key;
    m_run = std::move(run);
}

void qoScriptCtrl::OnCharHook(wxKeyEvent& event)
{
    // Handled here, the key goes neither into the text nor to the main window's table,
    // so that the script runs once.
    if (m_run && m_runKey && event.GetModifiers() == m_runFlags && event.GetKeyCode() == m_runKey) {
        m_run();
        return;
    }
    event.Skip();
}

void qoScriptCtrl::Colour(const std::wstring& text, long start, long end)
{
    wxRichTextAttr code;
    code.SetTextColour(*wxBLACK);
    // A character typed after an Arabic word takes that word's style: the line is put
    // back to code first (a style name is only replaced by another, never by none).
    code.SetCharacterStyleName(LEFT_TO_RIGHT_RUN);
    SetStyleEx(wxRichTextRange(start, end), code, wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    wxRichTextAttr comment;
    comment.SetTextColour(*wxBLUE);
    for (const auto& range : ScriptCommentRanges(text)) {
        if (range.second <= start || range.first >= end) continue;
        SetStyleEx(wxRichTextRange(std::max(range.first, start), std::min(range.second, end)), comment,
                   wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    }
    // The control draws each run of one style apart, and the toolkit lays out each drawn
    // run by its own first letter. A run of Arabic letters in a style of its own reads
    // right to left in its place, while the numbers and names around it read left to
    // right: "(جدار 0 0 1)" is not turned into "(1 0 0 جدار)". The style shows nothing.
    wxRichTextAttr rightToLeft;
    rightToLeft.SetCharacterStyleName(RIGHT_TO_LEFT_RUN);
    for (const auto& run : CodeRightToLeftRuns(text, start, end)) {
        SetStyleEx(wxRichTextRange(run.first, run.second), rightToLeft, wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    }
    // The styles stay out of the control's undo history (a colouring is not an edit to
    // take back), so the control does not lay them out itself: the runs they split are
    // measured here. The edit or load that asked for the colouring has already asked for
    // the range to be drawn again.
    if (end > start) GetFocusObject()->Invalidate(wxRichTextRange(start, end - 1));
    LayoutContent();
}

void qoScriptCtrl::LoadScriptText()
{
    const long caret = Caret();
    m_loading = true;
    ChangeValue(g_document && g_document->scriptText ? wxString::FromUTF8(g_document->scriptText) : wxString());
    const std::wstring text = WideText(GetValue());
    Colour(text, 0, static_cast<long>(text.size()));
    m_loading = false;
    if (caret >= 0 && caret < static_cast<long>(text.size())) {
        SetInsertionPoint(caret + 1);
        MatchParenthesis();
    }
}

void qoScriptCtrl::OnTextUpdated(wxCommandEvent& event)
{
    if (m_loading || !g_document) return;
    const wxString value = GetValue();
    const wxScopedCharBuffer utf8 = value.utf8_str();
    const std::string bytes(utf8.data(), utf8.length());
    const size_t before = g_document->scriptText ? std::strlen(g_document->scriptText) : 0;
    if (g_document->scriptText && bytes == g_document->scriptText) return;
    // The buffer grows for a text longer than it: a big paste is kept, never cut or overrun.
    if (!ScriptDocumentTextStore(bytes)) return;
    // The script is saved with the project but changes outside the journal.
    JournalMarkUnsaved();
    const long insertion = GetInsertionPoint();
    if (bytes.size() > before + LINE_EDIT_GROWTH) {
        LoadScriptText();
        SetFocus();
        // Where the paste ended, not one further.
        SetInsertionPoint(insertion);
        return;
    }
    const std::wstring text = WideText(value);
    long start = 0;
    long end = 0;
    if (ScriptLineAround(text, insertion, &start, &end)) Colour(text, start, end);
}

bool qoScriptCtrl::IsCaretInComment() { return ScriptCaretInComment(WideText(GetValue()), Caret()); }

void qoScriptCtrl::MatchParenthesis()
{
    if (!g_displayFlags.inspection) return;
    long from = 0;
    long to = 0;
    if (!ScriptMatchParenthesis(WideText(GetValue()), Caret(), &from, &to)) return;
    SetSelection(from, to);
    ShowPosition(from);
}

void qoScriptCtrl::ShowReadout()
{
    const std::wstring text = WideText(GetValue());
    long line = 0;
    long column = 0;
    ScriptLineColumn(text, ScriptAdjustedCaret(text, Caret()), &line, &column);
    if (!g_document) return;
    const int32_t kind = g_document->activeViewKind;
    g_document->activeViewKind = VIEW_SCRIPT;
    const Vec4 point{static_cast<double>(line), static_cast<double>(column), 0, 1};
    ShowPointerReadout(&point);
    g_document->activeViewKind = kind;
}

void qoScriptCtrl::OnKeyUp(wxKeyEvent& event)
{
    MatchParenthesis();
    ShowReadout();
    event.Skip();
}

void qoScriptCtrl::OnMouse(wxMouseEvent& event)
{
    if (event.LeftUp()) MatchParenthesis();
    ShowReadout();
    event.Skip();
}

qoScriptPage::qoScriptPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SetBackgroundColour(*wxLIGHT_GREY);
    editor = new qoScriptCtrl(this, ID_EDITOR);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor, 1, wxEXPAND);
    SetSizer(sizer);
    Reload();
}

void qoScriptPage::Reload()
{
    if (!g_document) return;
    editor->Hide();
    editor->LoadScriptText();
    editor->Show();
}

void qoScriptPage::ShowCharacter(int position)
{
    const long length = editor->GetLastPosition();
    if (!g_displayFlags.inspection || length <= 0 || position < 0 || position >= length) return;
    editor->SetSelection(position, position + 1);
    editor->ShowPosition(position);
}

void qoScriptPage::UpdateBraceMatch()
{
    if (g_displayFlags.inspection) {
        editor->MatchParenthesis();
    } else {
        editor->SelectNone();
    }
}

void qoScriptPage::FindText(const wxString& text)
{
    const std::wstring all = WideText(editor->GetValue());
    const long from = ScriptAdjustedCaret(all, editor->GetInsertionPoint() - 1);
    const long found = ScriptFindText(all, from, WideText(text));
    if (found < 0) return;
    const long end = found + static_cast<long>(text.length());
    // The selection leaves the caret at its end, where the next search starts.
    editor->SetSelection(found, end);
    editor->ShowPosition(found);
}
