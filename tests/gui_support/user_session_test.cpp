#include <wx/menu.h>

#include "app/application.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "model/document.h"
#include "model/messages.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"

namespace {
class RealInputUserSession : public UserSessionTest {};
}  // namespace

// The session the other interface tests start from: the program's own start in Arabic,
// English chosen in the Help menu by clicks, a key pressed with Ctrl held on the server.
TEST_F(RealInputUserSession, StartsInArabicSwitchesThroughTheHelpMenuAndPressesKeys)
{
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(g_language, 1);
    EXPECT_EQ(desk->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_FALSE(session_.Screenshot("user_session_arabic").empty());

    ASSERT_TRUE(session_.SwitchToEnglishThroughHelpMenu());
    desk = session_.Desk();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(g_language, 2);
    EXPECT_EQ(desk->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(desk->GetMenuBar()->FindItem(CMD_ARABIC)->GetItemLabelText(), qoApplication::GetMessage(585));
    EXPECT_FALSE(session_.Screenshot("user_session_english").empty());

    // Ctrl+A in the plan is the Exhaustive selection's key.
    ASSERT_NE(g_document, nullptr);
    EXPECT_NE(g_document->currentTool, TOOL_EXHAUSTIVE);
    session_.PressKey(desk->GetFloorCanvas(), 'a', wxMOD_CONTROL);
    EXPECT_EQ(g_document->currentTool, TOOL_EXHAUSTIVE);

    session_.Close();
    EXPECT_EQ(CurrentDesk(), nullptr);
}
