/*
 * Runs a script console on one panel: an entered line is converted to its stored form, stripped,
 * echoed to the log and evaluated. The transcript keeps text as it was given, while the controls
 * are handed its shown form, so input is converted back before use. An edit of the input line is
 * converted in a deferred pass, which maps the caret through its stored position.
 */
#include "script_windows/qoPromptPage.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "base/services.h"
#include "model/messages.h"
#include "script/script_editing.h"
#include "widgets/code_direction.h"

namespace {

constexpr int ID_OUTPUT_LOG = 1610;
constexpr int ID_INPUT_LINE = 1611;

uint32_t Rgb(const wxColour& colour)
{
    // Packs red into bits 16 to 23, green into 8 to 15 and blue into the lowest eight: 255, 128, 0
    // gives 0xFF8000, which ColourOf splits back.
    return (static_cast<uint32_t>(colour.Red()) << 16) | (static_cast<uint32_t>(colour.Green()) << 8) | colour.Blue();
}

wxColour ColourOf(uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

bool RightToLeft() { return g_language == 1; }

}  // namespace

// The enter event arrives only because the input line is created with wxTE_PROCESS_ENTER.
wxBEGIN_EVENT_TABLE(qoPromptPage, wxPanel)
    EVT_TEXT_ENTER(ID_INPUT_LINE, qoPromptPage::EvaluateConsoleLine)
    EVT_TEXT(ID_INPUT_LINE, qoPromptPage::OnInputChanged)
wxEND_EVENT_TABLE()

qoPromptPage::qoPromptPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    SetLayoutDirection(RightToLeft() ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    outputLog = new wxTextCtrl(this, ID_OUTPUT_LOG, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY);
    outputLog->SetLayoutDirection(GetLayoutDirection());
    // Script is typed left to right whatever the interface's direction.
    inputLine = new wxTextCtrl(this, ID_INPUT_LINE, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    inputLine->SetLayoutDirection(wxLayout_LeftToRight);
    // Bound on the control itself, since key events do not travel up to the parent panel as
    // command events do.
    inputLine->Bind(wxEVT_KEY_DOWN, &qoPromptPage::OnInputKey, this);
    const ConsoleColours colours = ConsoleColoursFor(Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)),
                                                     Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    for (wxTextCtrl* control : {outputLog, inputLine}) {
        control->SetBackgroundColour(ColourOf(colours.background));
        control->SetForegroundColour(ColourOf(colours.text));
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(outputLog, 1, wxEXPAND);
    sizer->Add(inputLine, 0, wxEXPAND);
    SetSizer(sizer);
}

qoPromptPage::~qoPromptPage() = default;

void qoPromptPage::AppendConsoleOutput(const wxString& text)
{
    m_transcript += text;
    // The line-start flag outlives the call, so a line may be built from several appends, as the
    // echo and what follows it are.
    outputLog->AppendText(wxString(ConsoleShownText(CodeShownText(text.ToStdWstring()), RightToLeft(), &m_atLineStart)));
}

void qoPromptPage::ClearConsoleOutput()
{
    m_transcript.clear();
    m_atLineStart = true;
    outputLog->SetValue(wxString());
}

void qoPromptPage::SetTranscript(const wxString& transcript)
{
    ClearConsoleOutput();
    AppendConsoleOutput(transcript);
}

void qoPromptPage::EvaluateConsoleLine(wxCommandEvent&)
{
    const std::wstring line = ConsoleStripLine(CodeStoredText(inputLine->GetValue().ToStdWstring()));
    // A blank line is left where it is, to be finished.
    if (line.empty()) return;
    // ChangeValue sends no text event, so clearing the line does not schedule OnInputChanged's
    // pass.
    inputLine->ChangeValue(wxString());
    const wxString text(line);
    AppendConsoleOutput(text + ": ");
    EvaluateScript(text.utf8_str().data(), 1);
}

void qoPromptPage::OnInputChanged(wxCommandEvent&)
{
    // After the control has placed its caret behind what was typed or pasted.
    if (m_markPending) return;
    // Several changes before the deferred pass runs share that one pass, which reads the value as
    // it then stands.
    m_markPending = true;
    CallAfter([this] {
        m_markPending = false;
        const std::wstring value = inputLine->GetValue().ToStdWstring();
        const std::wstring shown = CodeShownText(value);
        if (shown == value) return;
        // The caret is taken to its stored position using the old value, then to the shown
        // position in the new one, so it keeps its place in the code when the shown text changes
        // length.
        const long caret = CodeStoredPosition(value, inputLine->GetInsertionPoint());
        inputLine->ChangeValue(wxString(shown));
        inputLine->SetInsertionPoint(CodeShownPosition(shown, caret));
    });
}

void qoPromptPage::OnInputKey(wxKeyEvent& event)
{
    // Skipping lets the control still do the deletion itself, from wherever the caret is moved to
    // below.
    event.Skip();
    const int key = event.GetKeyCode();
    if ((key != WXK_BACK && key != WXK_DELETE) || event.HasAnyModifiers()) return;
    long from = 0, to = 0;
    inputLine->GetSelection(&from, &to);
    // With a selection the key deletes that, and moving the caret would drop it.
    if (from != to) return;
    const long caret = inputLine->GetInsertionPoint();
    const long past = CodeCaretPastMarks(inputLine->GetValue().ToStdWstring(), caret, key == WXK_BACK);
    if (past != caret) inputLine->SetInsertionPoint(past);
}
