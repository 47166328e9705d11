#include "app/ports.h"

#include <wx/utils.h>

#include "app/application.h"
#include "app/build_passes.h"
#include "app/escape_key.h"
#include "app/forwarders.h"
#include "app/view_refresh.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "script/script_ports.h"
#include "script/script_runner.h"
#include "tools/interface_seams.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "widgets/ports.h"

namespace {

const char* DocumentScriptText() { return g_document ? g_document->scriptText : nullptr; }

wxDC* DeskDrawingDC()
{
    qoDesk* desk = CurrentDesk();
    return desk ? desk->GetDrawingDC() : nullptr;
}

}  // namespace

void RefreshDeferDuringScripts()
{
    g_scriptPorts.outermostEvaluation = RefreshOutermostEvaluation;
    g_scriptPorts.modelWorkNow = RefreshDeferredWorkNow;
}

void InstallServicePorts()
{
    RefreshDeferDuringScripts();
    g_ports.pointMarkerDrawingDC = DeskDrawingDC;
    // The user's build gives the window passes of its loop while it runs.
    g_ports.escapeWorkBegins = [] {
        EscapeWorkBegins(wxGetKeyState(WXK_ESCAPE));
        BuildPassesBegin();
    };
    g_ports.escapeWorkEnds = [] {
        EscapeWorkEnds(wxGetKeyState(WXK_ESCAPE));
        BuildPassesEnd();
    };
    g_ports.escapePressWasWorks = EscapePressWasWorks;
}

void InstallPorts()
{
    InstallServicePorts();
    // The interpreter reaches the document's script and the windows through these.
    g_scriptPorts.projectText = DocumentScriptText;
    g_scriptPorts.showPosition = HighlightScriptPosition;
    g_scriptConsoleSink = AppendConsoleLine;
    g_scriptPorts.document.runMenuCommand = RunMenuCommand;
    g_scriptPorts.document.undo = UndoTransaction;
    g_scriptPorts.document.redo = ApplyTransaction;
    g_scriptPorts.document.journalStep = PostedJournalStep;
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    g_scriptPorts.document.postTool = PostedToolRun;
    g_scriptPorts.document.addBrowserTopic = AddBrowserTopic;
    // The tools reach the interface through these: the server, the browser, the view.
    g_toolPorts.sendRemoteCommand = SendRemoteCommand;
    g_toolPorts.refreshBrowserBranches = RefreshBrowserBranches;
    g_toolPorts.refreshActiveView = RefreshActiveView;
}
