#pragma once
// The prompt line never cuts a text: one that is wider than the line's field is left off
// the line whole and shown whole in a box standing on the field, wrapped to its width.
// The arithmetic is free of the toolkit; the box and the status bar are not.
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/eventfilter.h>
#include <wx/longlong.h>
#include <wx/popupwin.h>
#include <wx/statusbr.h>

#include "mainwindow/loop_pass.h"

// Pixels a text keeps clear of its field's edges, as the status bar draws it.
constexpr int32_t PROMPT_TEXT_MARGIN = 4;

// True when a text `textWidth` pixels wide stands whole in a field `fieldWidth` wide.
bool PromptFitsLine(int32_t textWidth, int32_t fieldWidth);

// The box wraps its text to its field's width, but to no less than this, as far as the
// window is wide: in a narrow window the field has next to no width left, and a text one
// word a line would stand taller than the window.
constexpr int32_t PROMPT_BOX_LEAST_ROOM = 420;
// Where the box stands, on the screen, along one axis at a time.
struct PromptBoxSpan {
    int32_t from;
    int32_t size;
};
// The box across: on the field (`fieldFrom`, `fieldSize`), as wide as the wider of the
// field and `textWidth` (with margins), within the window (`windowFrom`, `windowSize`)
// where it can. Its height: its bottom on the field's top edge (`fieldTop`), its top kept
// within the window (`windowTop`), where its height then shrinks to what is left.
PromptBoxSpan PromptBoxAcross(int32_t fieldFrom, int32_t fieldSize, int32_t textWidth, int32_t windowFrom,
                              int32_t windowSize);
PromptBoxSpan PromptBoxUp(int32_t fieldTop, int32_t height, int32_t windowTop);
// The width the text is wrapped to in a field `fieldWidth` wide, in a window `windowWidth` wide.
int32_t PromptBoxRoom(int32_t fieldWidth, int32_t windowWidth);

// The status bar of the main window: the generic bar, except that the prompt line's
// field leaves out a text too wide for it rather than cut it (the box shows it), keeps the
// user's own prompt against a peer's, and draws a message kept while its condition lasts
// beside whatever the line says.
class qoStatusBar : public wxStatusBar, private wxEventFilter {
public:
    qoStatusBar(wxWindow* parent, long style, const wxString& name);
    ~qoStatusBar() override;
    // Whether field `i`'s text stands whole in its field.
    bool FieldTextFits(int i) const;
    // Called after the prompt line's text changed or the bar was laid out anew.
    void OnPromptChange(std::function<void()> call) { m_onPromptChange = std::move(call); }
    // Writes a prompt on the line: the message and the detail after its blank (a number, a
    // name, a path). The detail is drawn isolated in its own direction, so that a path or a
    // count keeps its order beside an Arabic message. A prompt of the user's own (a
    // command's refusal, error or alert, a tool's prompt) stays until the user's next
    // action (a key, a press, a command) or the user's next prompt: one that a peer's text
    // of a shared session writes meanwhile (`fromPeer`) is not shown over it. A prompt a
    // text from outside writes (`later`) is drawn when the loop comes round, once for the
    // last of those its text wrote; the user's at once.
    void WritePrompt(const wxString& message, const wxString& detail, bool fromPeer, bool later);
    // The parts of the prompt about to be written, for one written otherwise.
    void SetPromptParts(const wxString& message, const wxString& detail);
    // The prompt line's text as it is drawn, with the message kept beside it.
    wxString PromptAsDrawn() const;
    // The progress of long work, 0 to 100, drawn across the whole of field 0 with its
    // percentage while above 0: the toolkit's own gauge is a line of two or three pixels
    // in this theme, which nobody can read.
    void SetProgress(int percent);
    int GetProgress() const { return m_progress; }
    // A message the user must see while its condition lasts (a change that waits, a session
    // that ended, elements without 3D), kept until `lasts` no longer holds (asked at idle
    // time) or LetPromptGo; `detail`, when given, is said after it as it stands when drawn
    // (a count). Several are kept at once, one of each message. Held, it is drawn after
    // whatever the line says, which goes on taking what is written and is never hidden by
    // it; not held, it is written on the line and the next write replaces it as it replaces
    // any prompt, or it goes by clearing the line; but never over a prompt of the user's own
    // that stands: it is held beside it then.
    void KeepPrompt(const wxString& message, std::function<bool()> lasts, bool held,
                    std::function<wxString()> detail = nullptr);
    // Lets the kept `message` go; every kept message when it is empty.
    void LetPromptGo(const wxString& message = wxString());
    bool KeepsPrompt(const wxString& message) const;
    // While the line says one of `sayers` (written on it or beside it), the kept `message` is
    // not said beside it too: they say what it says, with its count.
    void KeptSaidBy(const wxString& message, std::vector<wxString> sayers);
    // A notice of the system's own (not the user's command's, nor a peer's text's): written
    // on the line as any prompt is, unless a prompt of the user's own stands there: then it
    // is drawn beside that prompt until the next prompt is written.
    void WriteNotice(const wxString& message, const wxString& detail);

protected:
    void DrawFieldText(wxDC& dc, const wxRect& rc, int i, int textHeight) override;
    void DrawField(wxDC& dc, int i, int textHeight) override;
    void DoUpdateStatusText(int number) override;

private:
    void OnSize(wxSizeEvent& event);
    // The user's next key, press or command: the user's own prompt has been seen.
    int FilterEvent(wxEvent& event) override;
    // Draws the prompt line again and lets its box follow.
    void PromptRedrawn();
    // WritePrompt, whose write is the user's own unless `notOwn`; the line drawn when the
    // loop comes round when `paintLater`, else at once.
    void WriteLine(const wxString& message, const wxString& detail, bool notOwn, bool paintLater);
    // The prompt line drawn once, when the loop comes round, for the last of the writes meanwhile.
    void PaintLineLater();
    // Draws the gauge's field on the screen now, while the work that tells its progress runs.
    void PaintProgressNow(const wxRect& field);

    std::function<void()> m_onPromptChange;
    wxString m_promptMessage, m_promptDetail;
    int m_progress = 0;
    // When the gauge was last painted while its work ran, and how often it is at most.
    static constexpr int PROGRESS_PAINT_MS = 100;
    wxLongLong m_progressPainted = 0;
    // The line says a prompt of the user's own that the user has not acted on since.
    bool m_ownStands = false;
    // A peer's text writes a prompt at each step, each unlike the last where it alternates
    // kinds (a wall made, then undone), without returning to the loop: drawn at each write, the
    // line went to the display server and back each time, many times what the step costs.
    // Nobody sees a line the next write replaces before the loop comes round: it is drawn
    // then, once.
    bool m_paintLater = false;
    LoopPassOnce m_linePaint;
    // The messages kept while they last, each with whether it is held beside the line.
    struct Kept {
        wxString message;
        std::function<bool()> lasts;  // null: until the next prompt written
        std::function<wxString()> detail;
        bool held;
        std::vector<wxString> saidBy;
    };
    // Whether the line says `message` already, written on it or held beside it.
    bool LineSays(const wxString& message) const;
    std::vector<Kept> m_kept;
    // What the line drew last, to draw it again when a kept message's detail changes.
    wxString m_drawn;
    // Drops the kept messages that `gone` picks, clearing the line of one written on it when
    // `clearLine`; true when one of them was held.
    template <typename Gone>
    bool Drop(Gone gone, bool clearLine);
};

// `detail` between the marks that isolate it in the direction of its first letter.
wxString IsolatedText(const wxString& detail);

// The box over the prompt line's field that shows a text too wide for the field. The
// user's next click or key, or a menu opened, puts it away for that text: it comes back for
// another one. The next text that fits the line puts it away too.
class qoPromptBox : public wxPopupWindow, private wxEventFilter {
public:
    explicit qoPromptBox(wxWindow* owner);
    ~qoPromptBox() override;
    // Shows `text` wrapped to the field's width, its bottom edge on the field's top edge;
    // hides the box when the text fits the field, or the bar is not on screen.
    void Follow(qoStatusBar* bar, int field);
    // The owner is no longer the active window: the box hides, unless it took the focus itself.
    void StandAside();
    const std::vector<wxString>& Lines() const { return m_lines; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnClick(wxMouseEvent& event);
    // The user's next click or key elsewhere, or a menu opened, puts the box away: it was read.
    int FilterEvent(wxEvent& event) override;
    void PutAway();

    std::vector<wxString> m_lines;
    // The text shown, and the one the user put away, which the box leaves on the line
    // whatever else brings it up (the window activated, moved or resized).
    wxString m_text, m_putAway;
    int m_lineHeight = 0;
};
