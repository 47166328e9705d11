/*
 * Joins a log and an input line into a small console for the script interpreter. Enter in the
 * input line reaches EvaluateConsoleLine through the event table; it strips the line, clears the
 * input, echoes the text to the log and evaluates it.
 */
#include "script/qoPromptPage.h"

#include <wx/sizer.h>

#include "base/services.h"
#include "script/script_editing.h"

namespace {

constexpr int ID_OUTPUT_LOG = 1610;
constexpr int ID_INPUT_LINE = 1611;

}  // namespace

// The table finds the handler by the input's id, and the event is sent because that control has
// wxTE_PROCESS_ENTER.
wxBEGIN_EVENT_TABLE(qoPromptPage, wxPanel)
    EVT_TEXT_ENTER(ID_INPUT_LINE, qoPromptPage::EvaluateConsoleLine)
wxEND_EVENT_TABLE()

qoPromptPage::qoPromptPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    // Both controls are children of the panel, which destroys them with itself.
    outputLog = new wxTextCtrl(this, ID_OUTPUT_LOG, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY);
    outputLog->SetBackgroundColour(*wxLIGHT_GREY);
    outputLog->SetForegroundColour(wxColour(150, 150, 150));
    inputLine = new wxTextCtrl(this, ID_INPUT_LINE, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    inputLine->SetBackgroundColour(*wxLIGHT_GREY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(outputLog, 1, wxEXPAND);
    sizer->Add(inputLine, 0, wxEXPAND);
    SetSizer(sizer);
}

qoPromptPage::~qoPromptPage() = default;

void qoPromptPage::AppendConsoleOutput(const wxString& text) { outputLog->AppendText(text); }

void qoPromptPage::ClearConsoleOutput() { outputLog->SetValue(wxString()); }

void qoPromptPage::EvaluateConsoleLine(wxCommandEvent&)
{
    const std::wstring line = ConsoleStripLine(inputLine->GetValue().ToStdWstring());
    // A blank line is left where it is, to be finished.
    if (line.empty()) return;
    // ChangeValue clears the field without sending a text event, as SetValue would.
    inputLine->ChangeValue(wxString());
    const wxString text(line);
    // The echo is written before evaluation, so that printed values land after it.
    outputLog->AppendText(text + ": ");
    EvaluateScript(text.utf8_str().data(), 1);
}
