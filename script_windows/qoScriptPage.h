#pragma once
// The script editor: the project's script in a rich text control that keeps
// scriptText equal to what is typed, colours comments, reports the caret's line and
// column and, while the Inspection switch is on, selects the expression that opens at
// the caret. The page around it is one of the analysis host's pages.
#include <functional>

#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>

class qoScriptCtrl : public wxRichTextCtrl {
public:
    qoScriptCtrl(wxWindow* parent, wxWindowID id);
    ~qoScriptCtrl() override;

    // Replaces the text with scriptText and colours it, keeping the caret.
    void LoadScriptText();
    bool IsCaretInComment();
    void MatchParenthesis();

    void OnTextUpdated(wxCommandEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    // The run key, seen before the control or the main window's keys act on it.
    void OnCharHook(wxKeyEvent& event);

    // What the run key (wxACCEL_ flags and a key code) does while the editor has the focus.
    void SetRunKey(int flags, int key, std::function<void()> run);

private:
    // Code style over [start, end), then comment style over the comments in it.
    void Colour(const std::wstring& text, long start, long end);
    void ShowReadout();
    // The caret position: the character before the caret, -1 at the start.
    long Caret() const { return GetInsertionPoint() - 1; }

    bool m_loading = false;
    int m_runFlags = 0;
    int m_runKey = 0;
    std::function<void()> m_run;

    wxDECLARE_EVENT_TABLE();
};

class qoScriptPage : public wxPanel {
public:
    qoScriptPage(wxWindow* parent, wxWindowID id);

    void Reload();
    // Selects the character at a position of the text, while the Inspection switch is on.
    void ShowCharacter(int position);
    void UpdateBraceMatch();
    // Finds the text from the caret on, wrapping to the start.
    void FindText(const wxString& text);

    // The owner's Run command, for its run key pressed in the editor.
    void SetRunKey(int flags, int key, std::function<void()> run) { editor->SetRunKey(flags, key, std::move(run)); }

    qoScriptCtrl* GetEditor() const { return editor; }

private:
    qoScriptCtrl* editor = nullptr;
};
