#pragma once
// What the benchmarks of the windows start with: the toolkit and an application that makes
// nothing of its own at start-up, so that each benchmark wires what it needs, as the
// application's start-up would.
#include <clocale>
#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>

#include "app/application.h"
#include "model/messages.h"
#include "widgets/prompts.h"

class BenchApplication : public qoApplication {
public:
    bool OnInit() override { return true; }
    int OnExit() override { return 0; }
};

// The toolkit started with a BenchApplication, numbers read and written with a point, in
// English; false, said, when there is no display to start on.
inline bool BenchToolkitStart(char* program)
{
    static int wxArgc = 1;
    static char* wxArgv[] = {program, nullptr};
    wxApp::SetInstance(new BenchApplication());
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    setlocale(LC_NUMERIC, "C");
    g_language = 2;
    return true;
}

// The program's questions answered No, and what it tells written to the error stream.
inline void BenchPromptsAnswerNo()
{
    g_deskPrompts.ask = [](const wxString&, const wxString&, bool, SaveAnswer) { return ANSWER_NO; };
    g_deskPrompts.tell = [](const wxString& text, const wxString&) { std::fprintf(stderr, "%s\n", text.utf8_str().data()); };
}
