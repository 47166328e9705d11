#pragma once
// Helpers of the interface tests: an event loop that runs until a condition holds, a
// scratch folder, a test document and a main window installed as the application's.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include "app/application.h"
#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "geometry/solar.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "model/element.h"
#include "model/io/project_file.h"
#include "model/maquette.h"
#include "model/part.h"
#include "model/selection.h"
#include "model/settings.h"
#include "script/script_runner.h"
#include "tools/creation_tools.h"

// Dispatches the toolkit's events until `done` holds or `milliseconds` have passed;
// true when `done` held.
inline bool RunEventsUntil(const std::function<bool()>& done, int milliseconds = 3000)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        loop.Yield(true);
        wxTheApp->ProcessIdle();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Dispatches the toolkit's events until `done` holds; false only once `progress` (a count
// that moves while the awaited work goes on: bytes read, texts applied) has stood still for
// `milliseconds`. A loaded machine slows much work down without failing its wait; a hang
// still ends it. `rest` sleeps between passes (none: as fast as the loop turns).
inline bool RunEventsWhileProgressing(const std::function<bool()>& done, const std::function<uint64_t()>& progress,
                                      int milliseconds = 20000, bool rest = true)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    uint64_t last = progress();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        const uint64_t now = progress();
        if (now != last) {
            last = now;
            end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        } else if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        loop.Yield(true);
        wxTheApp->ProcessIdle();
        if (rest) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Selects `e` alone, as the selection tool selects it, and has the inspector show it.
inline void SelectAlone(ElementHeader* e)
{
    SelectionClear();
    e->selected = 1;
    g_document->pointed = e;
    g_document->currentTool = TOOL_SELECTION;
    UpdateParameterPage();
}

// A fresh folder under the system's temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder()
    {
        path_ = wxFileName::CreateTempFileName("okf-app-");
        wxRemoveFile(path_);
        wxMkdir(path_);
    }
    ~ScratchFolder() { wxFileName::Rmdir(path_, wxPATH_RMDIR_RECURSIVE); }
    const wxString& Path() const { return path_; }
    wxString File(const wxString& name) const { return path_ + wxFileName::GetPathSeparator() + name; }
    void Write(const wxString& name, const char* content) const
    {
        wxFileName file(File(name));
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        FILE* f = fopen(file.GetFullPath().fn_str(), "wb");
        if (!f) return;
        fputs(content, f);
        fclose(f);
    }

private:
    wxString path_;
};

// A document with a local user at the origin, a solids list and a script buffer,
// installed as g_document for the test's lifetime.
struct TestDocument {
    DocumentState* document = nullptr;
    DocumentState* saved = nullptr;
    UserRecord user{};
    char script[256] = {};

    TestDocument()
    {
        saved = g_document;
        document = new DocumentState();
        user.origin = Vec4{0, 0, 0, 1};
        document->currentUser = &user;
        document->solids = ListCreate(ListComparePointer, SolidFreeItem);
        document->scriptText = script;
        document->activeViewKind = 0x10;
        for (auto& t : document->transforms) {
            Mat4Identity(&t.view);
            Mat4Identity(&t.inverse);
        }
        document->grid = Vec4{1, 1, 1, 0.01};
        g_document = document;
    }
    ~TestDocument()
    {
        ListDestroy(&document->solids);
        std::free(document->documentPath);
        delete document;
        g_document = saved;
    }
};

// A main window built as the start-up sequence builds it and installed as the
// application's, shown; closed and destroyed with the object.
struct TestDesk {
    qoDesk* desk = nullptr;

    TestDesk()
    {
        desk = new qoDesk();
        CurrentApplication()->SetDesk(desk);
        desk->SetSize(1000, 700);
        desk->Show(true);
    }
    ~TestDesk()
    {
        if (CurrentApplication()->GetDesk() == desk) {
            desk->Destroy();
            wxTheApp->ProcessIdle();
        }
    }
};
