#include "app/forwarders.h"

#include <cstring>

#include <wx/menu.h>

#include "app/application.h"
#include "app/port_answers.h"
#include "app/status_services.h"
#include "mainwindow/browser_page.h"
#include "mainwindow/browser_rows.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "model/io/collab_frames.h"
#include "widgets/ports.h"

void RefreshBrowserBranches(int32_t kindMask, int32_t rebuild)
{
    qoDesk* desk = CurrentDesk();
    qoBrowserPage* page = desk ? desk->GetBrowserPage() : nullptr;
    if (!page) return;
    // What a text from outside lists is listed when the loop comes round; the user's own at once.
    if (PortAnswerWaits(WINDOW_PORT_REFRESH_BROWSER_BRANCHES)) {
        page->FillBranchesLater(kindMask, rebuild);
        return;
    }
    WindowPortAnswered(WINDOW_PORT_REFRESH_BROWSER_BRANCHES);
    page->FillBranches(kindMask, rebuild);
}

void AddBrowserTopic(const char* topic, const char* subtopic)
{
    qoDesk* desk = CurrentDesk();
    if (desk && desk->GetBrowserPage()) desk->GetBrowserPage()->AddTopic(topic, subtopic);
}

namespace {

// The tool whose page was asked for last (the variables tool for a variable's write), and the
// place in the script page: for the loop's pass.
int32_t s_pageTool = 0;
int32_t s_scriptPosition = 0;

}  // namespace

void RefreshParameterPage()
{
    s_pageTool = g_document ? g_document->currentTool : 0;
    AnswerPort(WINDOW_PORT_UPDATE_PARAMETER_PAGE, [] {
        qoDesk* desk = CurrentDesk();
        if (!desk) return;
        // At the loop's pass the page is filled for the tool it was asked for (the variables
        // tool, made current for the time of a variable's write), and the current tool put back.
        if (!g_document || g_document->currentTool == s_pageTool) {
            desk->FillParameterPage();
            return;
        }
        const int32_t tool = g_document->currentTool;
        g_document->currentTool = s_pageTool;
        desk->FillParameterPage();
        g_document->currentTool = tool;
    });
}

void HighlightScriptPosition(int32_t position)
{
    s_scriptPosition = position;
    AnswerPort(WINDOW_PORT_SHOW_POSITION, [] {
        qoDesk* desk = CurrentDesk();
        if (desk && desk->GetScriptPage()) desk->GetScriptPage()->ShowCharacter(s_scriptPosition);
    });
}

void AppendConsoleLine(const wchar_t* line)
{
    qoDesk* desk = CurrentDesk();
    if (desk && desk->GetPromptPage()) desk->GetPromptPage()->AppendConsoleOutput(wxString(line) + "\n");
}

std::string RemoteCommandFrame(const wchar_t* text)
{
    const wxString wide(text ? text : L"");
    return CollabCommandFrame(wide.utf8_str().data());
}

void SendRemoteCommand(const wchar_t* text)
{
    qoDesk* desk = CurrentDesk();
    CollabLink* link = desk ? desk->GetCollabLink() : nullptr;
    // Not connected: nothing is sent and nothing is said.
    if (!link || !link->IsOpen()) return;
    // A refused write also ends the connection, which says so on the prompt line.
    const wxString wide(text ? text : L"");
    if (!desk->SendCollabText(wide.utf8_string())) g_ports.showAlert("Unable to write signature.", "Alert !");
}

void RunMenuCommand(int32_t id)
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    wxMenuBar* bar = desk->GetMenuBar();
    if (!bar) return;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(desk);
    if (wxMenuItem* item = bar->FindItem(id)) {
        if (!item->IsEnabled()) return;
        if (item->IsRadio() && item->IsChecked()) return;
        if (item->IsCheckable()) {
            item->Check(!item->IsChecked());
            event.SetInt(item->IsChecked() ? 1 : 0);
        }
    }
    // A toolbar-only command has no menu item and still reaches its handler.
    desk->HandleWindowEvent(event);
}
