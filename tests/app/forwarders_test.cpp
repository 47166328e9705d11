/*
 * Checks the functions that pass work on to the main window: the bytes framed for a remote
 * command, the calls made with no window or an unconnected socket, and menu commands run by id.
 * Two tests swap g_ports.showAlert for a counter and restore it at the end, so the counter is
 * zeroed before each use.
 */
#include <gtest/gtest.h>

#include <wx/menu.h>

#include "app/forwarders.h"
#include "app_test_support.h"
#include "widgets/ports.h"

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    // The cast lets values above 127, such as 0xBF, fit a char, and appending singly keeps zero
    // bytes that a C string would end at.
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

int s_alerts = 0;
void CountAlert(const wxString&, const wxString&) { ++s_alerts; }

}  // namespace

TEST(RemoteCommandFrame, TrimsAndEncodesTheScriptText)
{
    // After 0xBF comes a four-byte length, low byte first, that counts the closing zero: three
    // characters and the zero give 4.
    EXPECT_EQ(RemoteCommandFrame(L"(x)"), Bytes({0xBF, 4, 0, 0, 0, '(', 'x', ')', 0}));
    EXPECT_EQ(RemoteCommandFrame(L"  (x)\n"), Bytes({0xBF, 4, 0, 0, 0, '(', 'x', ')', 0}));
    EXPECT_EQ(RemoteCommandFrame(L"\t\r\v\f "), Bytes({0xBF, 1, 0, 0, 0, 0}));
    EXPECT_EQ(RemoteCommandFrame(nullptr), Bytes({0xBF, 1, 0, 0, 0, 0}));
    std::string arabic = RemoteCommandFrame(L"(\u0625\u0644\u063A\u0627\u0621)");
    // Two brackets, five letters of two bytes each in UTF-8 and the closing zero make 13, after
    // the five header bytes.
    ASSERT_EQ(arabic.size(), 5u + 13u);
    EXPECT_EQ(arabic.substr(0, 5), Bytes({0xBF, 13, 0, 0, 0}));
    EXPECT_EQ(arabic.back(), '\0');
}

TEST(Forwarders, WithoutMainWindowNothingHappens)
{
    ASSERT_EQ(CurrentDesk(), nullptr);
    s_alerts = 0;
    auto saved = g_ports.showAlert;
    g_ports.showAlert = CountAlert;
    RefreshBrowserBranches(0xC4, 1);
    RefreshParameterPage();
    AddBrowserTopic("a", "b");
    HighlightScriptPosition(3);
    RunMenuCommand(5002);
    SendRemoteCommand(L"(x)");
    EXPECT_EQ(s_alerts, 0);
    g_ports.showAlert = saved;
}

TEST(Forwarders, RemoteCommandOnAnUnconnectedSocketWritesNothing)
{
    TestDesk desk;
    s_alerts = 0;
    auto saved = g_ports.showAlert;
    g_ports.showAlert = CountAlert;
    ASSERT_NE(desk.desk->GetSocket(), nullptr);
    EXPECT_FALSE(desk.desk->GetSocket()->IsConnected());
    SendRemoteCommand(L"(x)");
    EXPECT_EQ(s_alerts, 0);
    g_ports.showAlert = saved;
}

TEST(Forwarders, MenuCommandRunsLikeTheMenu)
{
    TestDesk desk;
    std::vector<std::pair<int, int>> seen;  // (id, checked)
    // The handler never calls Skip, so a command recorded here goes no further.
    desk.desk->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { seen.emplace_back(e.GetId(), e.GetInt()); });

    // The main window builds its own menu bar; take it away to see a frame without one.
    wxMenuBar* built = desk.desk->GetMenuBar();
    // Setting a null menu bar only detaches the old one, which leaves its deletion to the caller.
    desk.desk->SetMenuBar(nullptr);
    delete built;
    RunMenuCommand(1040);  // no menu bar
    EXPECT_TRUE(seen.empty());

    wxMenu* menu = new wxMenu;
    menu->AppendCheckItem(1040, "Grid");
    menu->Check(1040, true);
    menu->Append(1049, "Run");
    menu->Append(5006, "Quit");
    menu->Enable(5006, false);
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(menu, "Display");
    desk.desk->SetMenuBar(bar);

    RunMenuCommand(1040);
    RunMenuCommand(1040);
    RunMenuCommand(5006);  // disabled: nothing
    RunMenuCommand(1049);
    RunMenuCommand(57);  // a toolbar-only command still reaches the frame
    // The check item starts checked, so two runs report 0 and then 1 and leave it checked.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1040, 0}, {1040, 1}, {1049, 0}, {57, 0}}));
    EXPECT_TRUE(bar->IsChecked(1040));
}
