#pragma once
// The console: a read-only log of what the interpreter writes above a one-line input.
// Enter evaluates the line with printing on; its echo and the printed values share one
// log line. The console follows the interface's direction, while the script in it reads
// left to right; its transcript outlives a rebuild of the interface when its owner
// carries it over.
#include <wx/panel.h>
#include <wx/textctrl.h>

class qoPromptPage : public wxPanel {
public:
    qoPromptPage(wxWindow* parent, wxWindowID id);
    ~qoPromptPage() override;

    void AppendConsoleOutput(const wxString& text);
    void ClearConsoleOutput();
    void EvaluateConsoleLine(wxCommandEvent& event);
    // Keeps the line being typed marked to read left to right.
    void OnInputChanged(wxCommandEvent& event);
    // Backspace and Delete pass over the marks to the character beside them.
    void OnInputKey(wxKeyEvent& event);

    // The log's text as the interpreter wrote it, without the marks that lay it out.
    const wxString& GetTranscript() const { return m_transcript; }
    // Shows a transcript in place of the log's, laid out for the current interface.
    void SetTranscript(const wxString& transcript);

    wxTextCtrl* GetOutputLog() const { return outputLog; }
    wxTextCtrl* GetInputLine() const { return inputLine; }

private:
    wxTextCtrl* outputLog = nullptr;
    wxTextCtrl* inputLine = nullptr;
    wxString m_transcript;
    bool m_atLineStart = true;
    bool m_markPending = false;

    wxDECLARE_EVENT_TABLE();
};
