// A field the user edits in the inspector while connected: no text of the shared session
// carries it, so it is not made on this copy alone. The height typed for a peer's wall leaves
// the wall, the journal and the server as they were, the prompt line asking to disconnect; the
// peer's undo then takes out the peer's wall here as on every other copy. Pictures of the
// window then, in English and Arabic.
#include <wx/grid.h>

#include "collab_client_fixture.h"
#include "inspector/inspector_form.h"
#include "inspector/qoParameterPage.h"
#include "tests/app/app_test_support.h"
#include "tests/inspector/grid_typing.h"
#include "tools/property_tools.h"

namespace {

// "(إلغاء)" in UTF-8.
const char kPeersUndo[] = "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)";

class ScreenshotCollabFieldEdit : public CollabClientTest {};

TEST_F(ScreenshotCollabFieldEdit, AFieldEditWhileConnectedIsRefusedAndAPeersUndoActsAlikeHere)
{
    CollabRelay relay;
    auto walls = [] { return g_document->currentFloor->walls->count; };
    CountSentSteps();
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        WallRecord* wall = SelectAPeersWall(d, relay);
        ASSERT_NE(wall, nullptr);
        const uint32_t before = walls() - 1;
        qoParameterPage* inspector = d->GetParameterPage();
        const int heightRow = 4;
        ASSERT_EQ(inspector->GetGrid()->GetCellValue(heightRow, 1), "3.00");
        const uint32_t journal = g_document->journal->count;

        TypeIntoRow(inspector, heightRow, "5");
        EXPECT_DOUBLE_EQ(wall->height, 3);
        EXPECT_EQ(g_document->journal->count, journal);
        EXPECT_EQ(SentSteps(), 0);
        EXPECT_NE(PromptLine(d).Find(MessageText(PROPERTY_EDIT_WHILE_CONNECTED)), wxNOT_FOUND) << PromptLine(d);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "field_edit_connected_arabic" : "field_edit_connected_english")
                         .empty());

        // The peer's undo takes out the peer's wall, as on a copy whose user edited nothing.
        relay.SendToAll(CollabCommandFrame(kPeersUndo));
        ASSERT_TRUE(RunEventsUntil([&] { return walls() == before; }, kBound));
        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}

}  // namespace
