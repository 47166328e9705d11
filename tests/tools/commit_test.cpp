#include "tools/commit.h"

#include <cwchar>
#include <functional>
#include <utility>
#include <vector>

#include "model/messages.h"
#include "tests/support/saved_language.h"
#include "tests/tools/handler_fixture.h"

namespace {

using Updates = std::vector<std::pair<int, int>>;

class CommitTest : public HandlerTest {
protected:
    // What one journal step showed: every prompt and every refresh it asked for.
    struct Seen {
        std::vector<int> prompts;
        Updates updates;
    };
    Seen Step(const std::function<void()>& step)
    {
        size_t prompts = fake.prompts.size(), updates = fake.updates.size();
        step();
        Seen seen;
        for (size_t k = prompts; k < fake.prompts.size(); k++) seen.prompts.push_back(fake.prompts[k].message);
        seen.updates.assign(fake.updates.begin() + static_cast<long>(updates), fake.updates.end());
        return seen;
    }
};

// Each step announces once: the handler no longer reports by itself, the journal does it
// from the type's row, on the first apply, the undo and the redo alike.
TEST_F(CommitTest, EachTypeAnnouncesOnceOnPushUndoAndRedo)
{
    const struct {
        int32_t type;
        int done, undone, viewMask, what;
    } cases[] = {
        {TOOL_BEAM, 256, 257, 0x24707, 2},
        {TOOL_POST, 268, 269, 0x24307, 2},
        {TOOL_FLOOR, 441, 442, 2, 1},
        {TOOL_OPENING, 225, 226, 0x4307, 2},
        {TOOL_WALL, 213, 214, 0x4707, 2},
    };
    for (const auto& c : cases) {
        Transaction* t = CommitBegin(c.type);
        ASSERT_NE(t, nullptr);
        void* record = NewCreated(c.type);
        EXPECT_EQ(CommitAdd(t, record), 1);
        if (c.type == TOOL_FLOOR) {
            EXPECT_EQ(CommitAddValue(t, floor), 1);
        }
        EXPECT_EQ(t->type, c.type);
        EXPECT_EQ(ListItemAt(t->objects, 0), record);

        const Updates refresh = {{c.viewMask, c.what}};
        Seen pushed = Step([t] { CommitPush(t); });
        EXPECT_EQ(t->applied, 1) << c.type;
        EXPECT_EQ(JournalFindLastApplied(), t) << c.type;
        EXPECT_EQ(pushed.prompts, std::vector<int>{c.done}) << c.type;
        EXPECT_EQ(pushed.updates, refresh) << c.type;

        Seen undone = Step(UndoTransaction);
        EXPECT_EQ(undone.prompts, std::vector<int>{c.undone}) << c.type;
        EXPECT_EQ(undone.updates, refresh) << c.type;

        Seen redone = Step(ApplyTransaction);
        EXPECT_EQ(redone.prompts, std::vector<int>{c.done}) << c.type;
        EXPECT_EQ(redone.updates, refresh) << c.type;
    }
}

// The second recording idiom: the gesture has linked the wall already, so filing it must
// neither link it again nor announce; undo and redo then go through the handler.
TEST_F(CommitTest, PushAppliedFilesTheChangeWithoutRunningTheHandler)
{
    WallRecord* w = AddWall(6, 0, 6, 4);
    Transaction* t = CommitBegin(TOOL_WALL);
    CommitAdd(t, w);
    Seen filed = Step([t] { CommitPushApplied(t); });
    EXPECT_TRUE(filed.prompts.empty());
    EXPECT_TRUE(filed.updates.empty());
    EXPECT_EQ(t->applied, 1);
    EXPECT_EQ(JournalFindLastApplied(), t);
    EXPECT_EQ(JournalFirstUnapplied(), nullptr);
    EXPECT_EQ(floor->walls->count, 2u);

    Seen undone = Step(UndoTransaction);
    EXPECT_EQ(ListIndexOf(floor->walls, w), -1);
    EXPECT_EQ(undone.prompts, std::vector<int>{214});
    EXPECT_EQ(undone.updates, (Updates{{0x4707, 2}}));
    Seen redone = Step(ApplyTransaction);
    EXPECT_NE(ListIndexOf(floor->walls, w), -1);
    EXPECT_EQ(redone.prompts, std::vector<int>{213});
}

int g_handlerRuns = 0;

// A handler without a row changes the model and nothing is announced for it; a type
// without a handler is not announced either.
TEST_F(CommitTest, TypesWithoutARowAnnounceNothing)
{
    g_handlerRuns = 0;
    g_undoHandlers[TOOL_MOVE_TO_FLOOR] = [](Transaction*) { g_handlerRuns++; };
    for (int32_t type : {TOOL_MOVE_TO_FLOOR, TOOL_TASK_CHANGE}) {
        Transaction* t = CommitBegin(type);
        Seen pushed = Step([t] { CommitPush(t); });
        EXPECT_EQ(t->applied, 1) << type;
        Seen undone = Step(UndoTransaction);
        EXPECT_EQ(t->applied, 0) << type;
        for (const Seen& seen : {pushed, undone}) {
            EXPECT_TRUE(seen.prompts.empty()) << type;
            EXPECT_TRUE(seen.updates.empty()) << type;
        }
    }
    EXPECT_EQ(g_handlerRuns, 2);
}

// A transaction that could not be created (memory) records nothing: no journal entry, and
// no "nothing to redo" either.
TEST_F(CommitTest, ANullTransactionRecordsNothing)
{
    WallRecord* w = WallCopy(g_document->wallTemplate);
    EXPECT_EQ(CommitAdd(nullptr, w), 0);
    EXPECT_EQ(CommitAddValue(nullptr, w), 0);
    CommitPush(nullptr);
    CommitPushApplied(nullptr);
    EXPECT_EQ(g_document->journal->count, 0u);
    EXPECT_TRUE(fake.prompts.empty());
    EXPECT_TRUE(fake.updates.empty());
    WallDestroy(&w);
}

class CommitTableTest : public SavedLanguageTest {};

// Every row's handler is the journal's, no handler comes from elsewhere, and the row's
// messages are its subject's "is done" and "is undone" in the catalogue.
TEST_F(CommitTableTest, RowsAreTheJournalsHandlersWithTheirDoneAndUndoneMessages)
{
    TransactionTypesReset();
    g_language = 2;
    int rows = 0;
    for (int32_t type = 0; type < TOOL_COUNT; type++) {
        const CommitType* row = CommitTypeFind(type);
        if (!row) {
            EXPECT_EQ(g_undoHandlers[type], nullptr) << type;
            continue;
        }
        rows++;
        EXPECT_EQ(row->type, type);
        EXPECT_NE(row->handler, nullptr) << type;
        EXPECT_EQ(g_undoHandlers[type], row->handler) << type;
        if (row->doneMessage) {
            EXPECT_NE(std::wcsstr(GetMessageRaw(row->doneMessage), L" is done"), nullptr) << type;
            EXPECT_NE(std::wcsstr(GetMessageRaw(row->doneMessage + 1), L" is undone"), nullptr) << type;
        }
    }
    EXPECT_GE(rows, 5);
}

}  // namespace
