#pragma once
// The console: a read-only log of what the interpreter writes above a one-line input.
// Enter evaluates the line with printing on; its echo and the printed values share one
// log line.
#include <wx/panel.h>
#include <wx/textctrl.h>

class qoPromptPage : public wxPanel {
public:
    qoPromptPage(wxWindow* parent, wxWindowID id);
    ~qoPromptPage() override;

    void AppendConsoleOutput(const wxString& text);
    void ClearConsoleOutput();
    void EvaluateConsoleLine(wxCommandEvent& event);

    wxTextCtrl* GetOutputLog() const { return outputLog; }
    wxTextCtrl* GetInputLine() const { return inputLine; }

private:
    wxTextCtrl* outputLog = nullptr;
    wxTextCtrl* inputLine = nullptr;

    wxDECLARE_EVENT_TABLE();
};
