/*
 * Feeds the tool a line of four numbers through g_toolText (user, kind, next id, previous id) and
 * checks which floor becomes current. Offline, a valid line changes the current floor as an
 * undoable step. While connected, the same line is only sent, and the change happens when a
 * transaction like the one built here by hand is recorded. Malformed lines and ids that do not fit
 * must leave the floor and journal alone and prompt 64.
 */
#include "tools/geometral_tool.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/elevation.h"
#include "model/shared_session.h"
#include "tests/tools/handler_fixture.h"
#include "tests/tools/remote_recorder.h"
#include "tools/commit.h"
#include "tools/tool_dispatcher.h"

namespace {

class GeometralTest : public HandlerTest {
protected:
    RemoteRecorder remote;
    std::vector<std::wstring>& sent = remote.sent;
    FloorRecord* upper = nullptr;

    void SetUp() override
    {
        HandlerTest::SetUp();
        // A second linked floor that is not current, so each test has something valid to switch
        // to.
        upper = FloorCopy(g_document->floorTemplate);
        upper->level = 3;
        FloorLink(upper);
    }

    void Post(const std::string& text)
    {
        // The copy is bounded by the buffer and always terminated. The text must be in place
        // before the call, because the tool takes no arguments.
        std::snprintf(g_toolText, sizeof g_toolText, "%s", text.c_str());
        g_document->toolPhase = 2;
        ToolGeometral();
    }
    std::string Text(int user, int kind, int next, int previous)
    {
        return std::to_string(user) + " " + std::to_string(kind) + " " + std::to_string(next) + " " +
               std::to_string(previous);
    }
    int32_t LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
    void AddUsers(int n)
    {
        for (int k = 0; k < n; k++) ListAppend(g_document->users, UserCreate());
    }
};

TEST_F(GeometralTest, BrowserChoiceMakesTheFloorCurrentAndUndoGivesTheOldOneBack)
{
    Post(Text(0, 128, upper->id, floor->id));
    EXPECT_EQ(g_document->currentFloor, upper);
    // The wall template has to follow the current floor, or walls copied from it would still name
    // the old one.
    EXPECT_EQ(g_document->wallTemplate->floor, upper);
    EXPECT_EQ(LastPrompt(), 57);
    UndoTransaction();
    EXPECT_EQ(g_document->currentFloor, floor);
    EXPECT_EQ(LastPrompt(), 58);
    ApplyTransaction();
    EXPECT_EQ(g_document->currentFloor, upper);
}

TEST_F(GeometralTest, ConnectedSendsTheCallAndChangesNothingUntilItComesBack)
{
    // The list already holds the program's own user at index 0, so two more make index 2 valid.
    AddUsers(2);
    g_document->connected = 1;
    uint32_t journal = g_document->journal->count;
    Post(Text(2, 128, upper->id, floor->id));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], L"(هندسي 2 128 " + std::to_wstring(upper->id) + L" " + std::to_wstring(floor->id) + L")");
    EXPECT_EQ(g_document->currentFloor, floor);
    EXPECT_EQ(g_document->journal->count, journal);
}

TEST_F(GeometralTest, ConnectedTransactionMovesOnlyTheNamedUsersChoice)
{
    AddUsers(2);
    g_document->connected = 1;
    // The steps below are the session's texts: the journal changes only by them while connected.
    const SessionTextApplied session;
    UserRecord* other = ListItemAs<UserRecord>(g_document->users, 2);
    int32_t before = other->floorId;
    // Each number gets its own heap block, which is handed to the transaction and not freed here.
    auto block = [](int32_t v) {
        int32_t* b = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        *b = v;
        return b;
    };
    // As the script call records it when the server's text comes back.
    auto record = [&](int32_t user) {
        Transaction* t = CommitBegin(TOOL_GEOMETRAL);
        // User and kind go in as items, the next and previous ids as values, in the same order as
        // in the text.
        for (int32_t v : {user, 128}) CommitAdd(t, block(v));
        for (int32_t v : {upper->id, floor->id}) CommitAddValue(t, block(v));
        CommitPush(t);
    };
    record(2);
    EXPECT_EQ(other->floorId, upper->id);
    EXPECT_EQ(g_document->currentFloor, floor);
    UndoTransaction();
    // Undo writes the previous id carried by the transaction, not what this user held before. That
    // is why the old value is put back by hand on the next line.
    EXPECT_EQ(other->floorId, floor->id);
    other->floorId = before;
    record(0);  // this program's own user
    EXPECT_EQ(g_document->currentFloor, upper);
    EXPECT_EQ(g_document->currentUser->floorId, upper->id);
}

TEST_F(GeometralTest, TextThatNamesNoCurrentableRecordIsRefused)
{
    FloorRecord* gone = FloorCopy(g_document->floorTemplate);  // in the id table, not in the model
    // Cutting at six characters leaves "0 128 ", so both ids are missing. 99999999999 does not fit
    // in 32 bits.
    const std::string cases[] = {
        "",
        Text(0, 128, upper->id, floor->id).substr(0, 6),
        Text(0, 128, upper->id, floor->id) + " 9",
        "0 128 x " + std::to_string(floor->id),
        "0 128 99999999999 " + std::to_string(floor->id),
        Text(0, 999, upper->id, floor->id),
        Text(0, 64, upper->id, floor->id),  // the kind does not match the record
        Text(0, 128, g_document->currentElevation->id, floor->id),
        Text(0, 128, 100000, floor->id),
        Text(0, 128, -1, floor->id),
        Text(0, 128, gone->id, floor->id),
        Text(1, 128, upper->id, floor->id),  // not connected: the user index is 0
    };
    for (const std::string& text : cases) {
        // Cleared each time, so the 64 expected below must come from this case and not from the
        // one before.
        fake.prompts.clear();
        uint32_t journal = g_document->journal->count;
        Post(text);
        EXPECT_EQ(g_document->journal->count, journal) << text;
        EXPECT_EQ(g_document->currentFloor, floor) << text;
        EXPECT_EQ(LastPrompt(), 64) << text;
    }
    g_document->connected = 1;
    Post(Text(1, 128, upper->id, floor->id));  // no second user
    EXPECT_TRUE(sent.empty());
    // Never linked, so the test still owns it.
    FloorDestroy(&gone);
}

}  // namespace
