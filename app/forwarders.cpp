#include "app/forwarders.h"

#include <cstring>

#include <wx/menu.h>

#include "app/application.h"
#include "app/status_services.h"
#include "mainwindow/browser_page.h"
#include "mainwindow/browser_rows.h"
#include "mainwindow/desk.h"
#include "model/io/collab_frames.h"
#include "widgets/ports.h"

void RefreshBrowserBranches(int32_t kindMask, int32_t rebuild)
{
    qoDesk* desk = CurrentDesk();
    qoBrowserPage* page = desk ? desk->GetBrowserPage() : nullptr;
    if (!page) return;
    // A peer's users are listed when the loop comes round; the user's own at once.
    if ((kindMask & BROWSER_USER) && PromptFromPeer()) {
        page->FillUsersLater();
        kindMask &= ~BROWSER_USER;
        if (!kindMask) return;
    }
    page->FillBranches(kindMask, rebuild);
}

void AddBrowserTopic(const char* topic, const char* subtopic)
{
    qoDesk* desk = CurrentDesk();
    if (desk && desk->GetBrowserPage()) desk->GetBrowserPage()->AddTopic(topic, subtopic);
}

void RefreshParameterPage()
{
    if (qoDesk* desk = CurrentDesk()) desk->FillParameterPage();
}

void HighlightScriptPosition(int32_t position)
{
    qoDesk* desk = CurrentDesk();
    if (desk && desk->GetScriptPage()) desk->GetScriptPage()->ShowCharacter(position);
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
