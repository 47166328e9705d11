#pragma once
#include <cstdint>

#include <wx/app.h>
#include <wx/string.h>

class qoDesk;
class wxWindowDestroyEvent;
struct List;

// The application object: runs the start-up sequence, owns the main window and frees
// the document when the event loop has ended.
class qoApplication : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    // The main window; null before the start-up sequence has built it and after it has
    // been destroyed.
    qoDesk* GetDesk() const { return m_desk; }
    // Takes the main window once its constructor has returned; null lets go of it. The
    // application lets go by itself when the window is destroyed.
    void SetDesk(qoDesk* desk);

    // Message `index` of the catalogue in the current interface language, copied; the
    // empty string for a missing entry or an unknown language (MessageText). Reads no
    // state of the application object, so it also works before the application exists.
    static wxString GetMessage(int index);

    // The folder in which start-up looks for the parts folder, the start-up project and
    // the splash picture (ProgramFolder): the executable's folder unless a test has named
    // another.
    static wxString StartupFolder();
    static void SetStartupFolder(const wxString& folder);

private:
    void LoadPartsLibrary();
    void ReadStartupProject();
    void OnDeskDestroyed(wxWindowDestroyEvent& event);

    qoDesk* m_desk = nullptr;
};

wxDECLARE_APP(qoApplication);

// The application object when one of our kind runs, else null (tests, tools).
qoApplication* CurrentApplication();
// The main window when it exists, else null. Every service asks anew at each call, so
// it keeps working after the interface has been rebuilt.
qoDesk* CurrentDesk();

// Appends to `paths` (a list of wide strings it owns) the full path of every file
// directly in the parts folder whose extension is the native one, in listing order.
void ScanPartsFolder(List* paths);
