#include "app/forwarders.h"

#include <cstring>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>

#include "app/application.h"
#include "mainwindow/browser_page.h"
#include "mainwindow/desk.h"

namespace {

void MessageBoxAlert(const wxString& text, const wxString& caption)
{
    wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r'; }

}  // namespace

void (*g_showAlert)(const wxString& text, const wxString& caption) = MessageBoxAlert;

void RefreshBrowserBranches(int32_t kindMask, int32_t rebuild)
{
    qoDesk* desk = CurrentDesk();
    if (desk && desk->GetBrowserPage()) desk->GetBrowserPage()->FillBranches(kindMask, rebuild);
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
    std::wstring trimmed = text ? text : L"";
    size_t first = 0;
    while (first < trimmed.size() && IsBlank(trimmed[first])) ++first;
    size_t last = trimmed.size();
    while (last > first && IsBlank(trimmed[last - 1])) --last;
    trimmed = trimmed.substr(first, last - first);

    const wxString trimmedText(trimmed);
    const wxScopedCharBuffer utf8 = trimmedText.utf8_str();
    uint32_t n = static_cast<uint32_t>(utf8.length()) + 1;
    std::string frame;
    frame.push_back(static_cast<char>(0xBF));
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    frame.append(utf8.data(), utf8.length());
    frame.push_back('\0');
    return frame;
}

void SendRemoteCommand(const wchar_t* text)
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    wxSocketClient* socket = desk->GetSocket();
    if (!socket || !socket->IsOk() || socket->Error()) return;
    std::string frame = RemoteCommandFrame(text);
    socket->Write(frame.data(), 1);
    socket->Write(frame.data() + 1, 4);
    socket->Write(frame.data() + 5, frame.size() - 5);
    if (socket->Error()) g_showAlert("Unable to write signature.", "Alert !");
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
