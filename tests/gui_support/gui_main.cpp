// Test entry for the interface: starts the toolkit without an event loop, then runs the tests.
#include <chrono>
#include <clocale>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/application.h"
#include "mainwindow/prompts.h"

namespace {

// The application object of the tests: the real one, whose start-up sequence a test
// runs on purpose (qoApplication::OnInit) instead of at toolkit start.
class TestApplication : public qoApplication {
public:
    bool OnInit() override { return true; }
    int OnExit() override { return 0; }
};

// A failed toolkit assertion fails the running test instead of opening a dialog that
// nobody will answer.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function.utf8_string() << ": " << condition.utf8_string() << " "
        << message.utf8_string();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the tests without a display; only a real run needs the toolkit.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    wxSetAssertHandler(FailOnAssert);
    // Toolkit messages go to the error stream from the start: a message box (for instance
    // about a refused first connection to the X server) would wait for nobody.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    // When CTest starts many test processes at once the X server may turn a connection
    // away for a moment: try again before giving up.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wxApp::SetInstance(new TestApplication());
        started = wxEntryStart(wxArgc, wxArgv);
    }
    if (!started) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    // Start-up may have put its own target in place; keep the error stream.
    if (!dynamic_cast<wxLogStderr*>(wxLog::GetActiveTarget())) delete wxLog::SetActiveTarget(new wxLogStderr());
    // Numbers print in the "C" form whatever the desktop's locale, as in the program.
    setlocale(LC_NUMERIC, "C");
    wxTheApp->CallOnInit();
    // A question that a test did not answer fails it instead of waiting behind a dialog.
    g_deskPrompts.chooseFile = [](wxWindow*, const wxString& title, const wxString&, long) {
        ADD_FAILURE() << "unanswered file dialog: " << title.utf8_string();
        return wxString();
    };
    g_deskPrompts.ask = [](const wxString& text, const wxString&, bool) {
        ADD_FAILURE() << "unanswered question: " << text.utf8_string();
        return ANSWER_CANCEL;
    };
    g_deskPrompts.tell = [](const wxString& text, const wxString&) {
        ADD_FAILURE() << "unexpected notice: " << text.utf8_string();
    };
    int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
