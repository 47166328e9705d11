#pragma once
// The toolkit's own question box (the yes/no message box that its own loop shows modally)
// as a test reaches it from inside that loop: the one on screen, its picture, its answer.
#include <wx/gdicmn.h>
#include <wx/string.h>

// The question box on screen now, with its place on the screen in `where`; null while
// there is none.
void* ShownQuestionBox(wxRect* where);
// Answers the box as its Yes or No button would, which ends its loop.
void AnswerQuestionBox(void* box, bool yes);
// Saves what the display shows in `rect` as `name`.png in the screenshot folder: its path,
// or "" after a test failure.
wxString SaveScreenRect(const wxRect& rect, const wxString& name);
