/*
 * Tests the document's journal, a list of transactions that undo and redo walk by flipping each
 * entry's applied flag. Most tests record through one of two routes: a commit that pushes and
 * applies, or a hand-made transaction that is pushed and then applied or marked applied. The
 * fixtures supply a document, fake services that log prompts, and handler and release tables that
 * a test may overwrite until teardown. The running question is ownership: a created record belongs
 * to the model while its transaction is applied and to the transaction while it is undone, and a
 * deletion works the other way round. Later tests drive a table of record types through every way
 * an entry can leave the journal.
 */
#include "tools/journal.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/element_id.h"
#include "model/camera.h"
#include "model/concept.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/lamp.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/rule.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "model/view.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tools/commit.h"
#include "tools/creation_handlers.h"

namespace {

// Base fixture: a fresh model, a fake that keeps the prompts and updates sent to it, and the
// journal installed over both.
class JournalTest : public ModelTest {
protected:
    FakeServices* fake = nullptr;

    void SetUp() override
    {
        ModelTest::SetUp();
        fake = new FakeServices();
        JournalInstall();
    }
    void TearDown() override
    {
        // The document goes first, while the fake and the handler and release tables a test has
        // changed are still there, because dropping journal entries runs those releases. Resetting
        // the tables earlier would free test records by the wrong rules.
        ModelTest::TearDown();
        delete fake;
        TransactionTypesReset();
    }

    // The record-then-apply idiom of the creation tools.
    WallRecord* RecordWall(double x1, double y1, double x2, double y2)
    {
        // The returned wall is the recorded object itself, not a copy. It stays valid while the
        // journal or the model holds it, but once its transaction is undone, the next push frees
        // it.
        WallRecord* w = WallCopy(g_document->wallTemplate);
        Vec4 a = Vec4Make(x1, y1, 0), b = Vec4Make(x2, y2, 0);
        WallSetEnds(w, &a, &b);
        Transaction* t = CommitBegin(TOOL_WALL);
        CommitAdd(t, w);
        // CommitPush applies as well as pushes: callers find the wall in floor->walls without
        // calling ApplyTransaction.
        CommitPush(t);
        return w;
    }

    // Gives -1 when nothing has been prompted yet, so a missing prompt fails a comparison instead
    // of reading an empty vector.
    int LastPrompt() const { return fake->prompts.empty() ? -1 : fake->prompts.back().message; }
    // Index 0 is the oldest entry.
    Transaction* JournalAt(uint32_t k) const { return ListItemAs<Transaction>(g_document->journal, k); }
};

TEST_F(JournalTest, UndoRedoWalkTheJournalWithTheirMessages)
{
    WallRecord* a = RecordWall(0, 0, 4, 0);
    // Applying a wall prompts 213, whether by recording or by redo, and undoing one prompts 214.
    // With nothing left, undo prompts 52 and redo prompts 56.
    EXPECT_EQ(LastPrompt(), 213);
    WallRecord* b = RecordWall(4, 0, 4, 3);
    EXPECT_EQ(floor->walls->count, 2u);
    EXPECT_NE(b->startJunction, nullptr);  // joined to a by the apply

    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 214);
    UndoTransaction();
    EXPECT_EQ(floor->walls->count, 0u);
    // Undo removes nothing from the journal: both entries stay and only their applied state
    // changes, which is what lets redo find them.
    EXPECT_EQ(g_document->journal->count, 2u);
    EXPECT_EQ(JournalFindLastApplied(), nullptr);
    // With everything undone the oldest entry is the next to redo, so redo goes forward from entry
    // 0 while undo comes back from the end.
    EXPECT_EQ(JournalFirstUnapplied(), JournalAt(0));
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 52);

    ApplyTransaction();
    // Redo links the same record again, so pointers taken before the undo stay good.
    EXPECT_EQ(ListItemAt(floor->walls, 0), a);
    ApplyTransaction();
    EXPECT_EQ(ListItemAt(floor->walls, 1), b);
    EXPECT_EQ(LastPrompt(), 213);
    EXPECT_EQ(JournalFindLastApplied(), JournalAt(1));
    ApplyTransaction();
    EXPECT_EQ(LastPrompt(), 56);
    EXPECT_EQ(fake->updates.back(), std::make_pair(0x4707, 2));
}

TEST_F(JournalTest, PushDropsTheUndoneTailAndItsRecords)
{
    RecordWall(0, 0, 4, 0);
    WallRecord* b = RecordWall(4, 0, 4, 3);
    // The id is saved now because b is freed further down and must not be read after that.
    int32_t bId = b->id;
    UndoTransaction();
    EXPECT_EQ(ElementFromId(bId), b);  // the undone wall lives on in its transaction
    Transaction* first = JournalAt(0);
    // RecordWall makes c before the push drops b, so b still holds its id at that moment and c
    // cannot have been given it. The lookup of bId below therefore really tests b.
    WallRecord* c = RecordWall(0, 0, 0, 3);
    EXPECT_EQ(g_document->journal->count, 2u);
    EXPECT_EQ(JournalAt(0), first);
    EXPECT_EQ(ListItemAt(JournalAt(1)->objects, 0), c);
    EXPECT_EQ(ElementFromId(bId), nullptr);  // freed with the dropped transaction
    EXPECT_EQ(floor->walls->count, 2u);
}

TEST_F(JournalTest, RedoRightAfterAPushHasNothingToRedo)
{
    RecordWall(0, 0, 1, 0);
    // Recording has already applied the only entry, so there is no undone one after it.
    ApplyTransaction();
    EXPECT_EQ(LastPrompt(), 56);
}

TEST_F(JournalTest, InstalledAsTheKernelService)
{
    RecordWall(0, 0, 1, 0);
    EXPECT_EQ(JournalLastApplied(), JournalAt(0));
    // The journal still holds an applied entry here. The null result comes from the service being
    // gone, which shows that JournalLastApplied asks through the installed service.
    ServicesReset();
    EXPECT_EQ(JournalLastApplied(), nullptr);
}

TEST_F(JournalTest, ModifiedFollowsTheSaveMarkThroughUndoAndRedo)
{
    EXPECT_EQ(JournalIsModified(), 0);
    RecordWall(0, 0, 1, 0);
    EXPECT_EQ(JournalIsModified(), 1);
    JournalMarkSaved();
    EXPECT_EQ(JournalIsModified(), 0);
    // Undoing past the save mark counts as a change too: the document is unmodified only when the
    // last applied transaction is the one that was last when it was saved.
    UndoTransaction();
    EXPECT_EQ(JournalIsModified(), 1);
    ApplyTransaction();
    EXPECT_EQ(JournalIsModified(), 0);
    // Trace: the mark is on entry 0. Recording entry 1 makes that the last applied, so the
    // document is modified; undoing it makes entry 0 the last again, so it is not.
    RecordWall(1, 0, 2, 0);
    EXPECT_EQ(JournalIsModified(), 1);
    UndoTransaction();
    EXPECT_EQ(JournalIsModified(), 0);
}

// The saved transaction is dropped and the next one may well be allocated at the same
// address: the document must still read as modified.
TEST_F(JournalTest, DroppedSaveMarkNeverMatchesALaterTransaction)
{
    RecordWall(0, 0, 1, 0);
    Transaction* saved = JournalAt(0);
    JournalMarkSaved();
    UndoTransaction();
    // Each round starts with the only entry undone, so its push drops that entry. Round 0 frees
    // the saved transaction and later rounds free the one before, which gives the allocator eight
    // chances to hand back the marked address.
    for (int k = 0; k < 8; k++) {
        RecordWall(0, 0, 1 + k, 0);
        Transaction* now = JournalAt(0);
        (void)saved;  // now may or may not reuse its memory; the answer must not depend on it
        EXPECT_EQ(JournalFindLastApplied(), now);
        EXPECT_EQ(JournalIsModified(), 1) << "after " << k << " re-records";
        UndoTransaction();
        // With nothing applied the document is still modified, because the state that was saved
        // had a wall in it.
        EXPECT_EQ(JournalIsModified(), 1);
    }
    // A new save puts the mark on a live transaction again.
    ApplyTransaction();
    JournalMarkSaved();
    EXPECT_EQ(JournalIsModified(), 0);
}

// Recording, undo and redo each find their place from where the journal last stood: the
// nodes walked must not grow with the history, and the place must be right at every step.
TEST_F(JournalTest, RecordingUndoAndRedoDoNotWalkTheHistory)
{
    // Large enough to tell the two costs apart: walking from one end for each entry would take
    // about n * n / 2, or 3.2 billion steps, against a bound of 160000 for the recording loop.
    const uint64_t n = 80000;
    std::vector<Transaction*> pushed;
    pushed.reserve(n);
    // The counter runs on across tests, so only the difference from a reading taken here means
    // anything.
    uint64_t before = g_journalSteps;
    for (uint64_t k = 0; k < n; k++) {
        Transaction* t = TransactionCreate();
        t->type = TOOL_MOVE_TO_FLOOR;  // owns nothing, has no handler
        JournalPush(t);
        ApplyTransaction();
        pushed.push_back(t);
    }
    EXPECT_LE(g_journalSteps - before, 2 * n);
    ASSERT_EQ(JournalFindLastApplied(), pushed.back());
    EXPECT_EQ(JournalFirstUnapplied(), nullptr);

    before = g_journalSteps;
    // The index is unsigned, so the test comes before the decrement: the body runs for n - 1 down
    // to 0 and the loop ends without wrapping.
    for (uint64_t k = n; k-- > 0;) {
        UndoTransaction();
        ASSERT_EQ(pushed[k]->applied, 0);
        // Fatal assertions stop at the first wrong place instead of printing one failure for each
        // of the remaining thousands.
        ASSERT_EQ(JournalFindLastApplied(), k ? pushed[k - 1] : nullptr) << k;
        ASSERT_EQ(JournalFirstUnapplied(), pushed[k]) << k;
    }
    // The bound covers the undo and both lookups of each round, not the undo alone.
    EXPECT_LE(g_journalSteps - before, 4 * n);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 52);

    before = g_journalSteps;
    // Stopping halfway leaves an undone tail for the push below and keeps pushed[k + 1] in range:
    // the last round has k = 39999 and looks at entry 40000.
    for (uint64_t k = 0; k < n / 2; k++) {
        ApplyTransaction();
        ASSERT_EQ(JournalFindLastApplied(), pushed[k]) << k;
        ASSERT_EQ(JournalFirstUnapplied(), pushed[k + 1]) << k;
    }
    EXPECT_LE(g_journalSteps - before, 4 * n);

    // A push drops the undone half and stands after the applied one.
    Transaction* t = TransactionCreate();
    t->type = TOOL_MOVE_TO_FLOOR;
    JournalPush(t);
    ApplyTransaction();
    // The 40000 applied entries plus the new one. The pointers in pushed from n / 2 on are
    // dangling from here, so only the last applied one is compared.
    EXPECT_EQ(g_document->journal->count, n / 2 + 1);
    EXPECT_EQ(JournalFindLastApplied(), t);
    EXPECT_EQ(JournalFirstUnapplied(), nullptr);
    UndoTransaction();
    EXPECT_EQ(JournalFindLastApplied(), pushed[n / 2 - 1]);
    EXPECT_EQ(JournalFirstUnapplied(), t);
}

// The second recording idiom: the tool has made the change and marks the pushed
// transaction applied itself, without the journal seeing it.
TEST_F(JournalTest, TransactionsMarkedAppliedByTheirToolAreFound)
{
    std::vector<Transaction*> pushed;
    for (int k = 0; k < 5; k++) {
        Transaction* t = TransactionCreate();
        t->type = TOOL_MOVE_TO_FLOOR;
        JournalPush(t);
        EXPECT_EQ(JournalFirstUnapplied(), t);
        // Written straight into the transaction, so a remembered position is out of date at once
        // and the lookups have to check the flags around it.
        t->applied = 1;
        EXPECT_EQ(JournalFindLastApplied(), t);
        EXPECT_EQ(JournalFirstUnapplied(), nullptr);
        pushed.push_back(t);
    }
    // Five applied entries less two leave 0 to 2 applied, so the last applied is 2 and the next to
    // redo is 3.
    UndoTransaction();
    UndoTransaction();
    EXPECT_EQ(JournalFindLastApplied(), pushed[2]);
    EXPECT_EQ(JournalFirstUnapplied(), pushed[3]);
}

TEST_F(JournalTest, PlaceIsFoundAgainInANewOrRecreatedDocument)
{
    for (int round = 0; round < 2; round++) {
        RecordWall(0, 0, 1, 0);
        RecordWall(1, 0, 2, 0);
        // Leaves the journal standing between its two entries, so a position carried over into the
        // next document would show up as a wrong answer.
        UndoTransaction();
        EXPECT_EQ(JournalFindLastApplied(), JournalAt(0));
        // Round 0 replaces the contents through NewDocument; round 1 destroys the document and
        // creates another.
        if (round == 0) {
            NewDocument();
        } else {
            DocumentDestroy();
            DocumentCreate(0);
            JournalInstall();
        }
        EXPECT_EQ(JournalFindLastApplied(), nullptr);
        EXPECT_EQ(JournalFirstUnapplied(), nullptr);
        RecordWall(0, 0, 1, 0);
        EXPECT_EQ(JournalFindLastApplied(), JournalAt(0));
        EXPECT_EQ(JournalFirstUnapplied(), nullptr);
        UndoTransaction();
        EXPECT_EQ(JournalFindLastApplied(), nullptr);
        EXPECT_EQ(JournalFirstUnapplied(), JournalAt(0));
    }
}

// A record type of the test's own: its destroy counts, so each path that frees an owned
// record can be checked to free it exactly once.
struct CountedRecord {
    // Counted instead of freed: the memory stays allocated until the fixture's teardown, so a
    // second destroy shows as a count of 2 and not as a read of freed memory.
    int destroyed;
};
// Handlers receive only the transaction, so the fixture's model has to be reached through a
// global. It is set only between SetUp and TearDown of JournalOwnershipTest.
std::vector<CountedRecord*>* g_model = nullptr;
int g_destroys = 0;
// Borrows an existing type's slots in the handler and release tables; SetUp puts the counting
// functions there.
constexpr int32_t TEST_TYPE = TOOL_RULE_REMOVE;

void CountedDestroy(CountedRecord* r)
{
    r->destroyed++;
    g_destroys++;
    ASSERT_EQ(r->destroyed, 1);
}
// Runs after the applied flag has changed, so the flag tells the state to reach: set means put the
// record into the model, clear means take it out.
void CountedHandler(Transaction* t)
{
    auto* r = static_cast<CountedRecord*>(ListItemAt(t->objects, 0));
    if (t->applied) {
        g_model->push_back(r);
    } else {
        auto it = std::find(g_model->begin(), g_model->end(), r);
        ASSERT_NE(it, g_model->end());
        g_model->erase(it);
    }
}
void CountedRelease(Transaction* t)
{
    // An applied record is the model's, so releasing its transaction must leave it alone;
    // destroying it here would count it a second time when the model is freed.
    if (!t->applied) CountedDestroy(static_cast<CountedRecord*>(ListItemAt(t->objects, 0)));
}

class JournalOwnershipTest : public JournalTest {
protected:
    std::vector<CountedRecord*> model;
    // Every record made, whoever owns it, kept so that teardown can check and delete them all.
    std::vector<CountedRecord*> all;

    void SetUp() override
    {
        JournalTest::SetUp();
        g_model = &model;
        // A global that would otherwise carry the count over from the test before.
        g_destroys = 0;
        g_undoHandlers[TEST_TYPE] = CountedHandler;
        g_transactionReleases[TEST_TYPE] = CountedRelease;
    }
    void TearDown() override
    {
        // What the model still holds is the model's to free.
        for (CountedRecord* r : model) CountedDestroy(r);
        model.clear();
        // Destroying the document releases the entries still in the journal, and their undone
        // records with them. Only after this must each record have been destroyed exactly once, by
        // the model or by its transaction. The memory is deleted last, since the releases write to
        // it.
        JournalTest::TearDown();
        for (CountedRecord* r : all) EXPECT_EQ(r->destroyed, 1);
        for (CountedRecord* r : all) delete r;
        g_model = nullptr;
    }
    CountedRecord* Record()
    {
        CountedRecord* r = new CountedRecord{0};
        all.push_back(r);
        Transaction* t = TransactionCreate();
        t->type = TEST_TYPE;
        ListAppend(t->objects, r);
        JournalPush(t);
        ApplyTransaction();
        return r;
    }
};

TEST_F(JournalOwnershipTest, DroppedUndoneRecordsAreFreedOnceOnly)
{
    CountedRecord* a = Record();
    CountedRecord* b = Record();
    CountedRecord* c = Record();
    UndoTransaction();
    UndoTransaction();
    // The journal holds a applied, b and c undone. This push drops the two undone entries, so two
    // records are destroyed, while a stays in the model.
    Record();  // drops c, then b
    EXPECT_EQ(b->destroyed, 1);
    EXPECT_EQ(c->destroyed, 1);
    EXPECT_EQ(a->destroyed, 0);
    EXPECT_EQ(g_destroys, 2);
}

TEST_F(JournalOwnershipTest, ClearingTheJournalFreesOnlyTheUndoneRecords)
{
    CountedRecord* a = Record();
    CountedRecord* b = Record();
    UndoTransaction();
    // Clearing the list releases both transactions, but a is applied and so stays in the model, to
    // be freed at teardown.
    ListClear(g_document->journal);
    EXPECT_EQ(b->destroyed, 1);
    EXPECT_EQ(a->destroyed, 0);
    EXPECT_EQ(model.size(), 1u);
}

TEST_F(JournalOwnershipTest, DestroyingTheDocumentFreesTheUndoneRecords)
{
    Record();
    CountedRecord* b = Record();
    CountedRecord* c = Record();
    UndoTransaction();
    UndoTransaction();
    // Redoes b only, so the document goes away with two applied entries and one undone.
    ApplyTransaction();
    DocumentDestroy();
    EXPECT_EQ(b->destroyed, 0);  // applied: the model's
    EXPECT_EQ(c->destroyed, 1);
    DocumentCreate(0);  // TearDown destroys a document
}

TEST_F(JournalOwnershipTest, ADestroyedSlotIsNulledAndANullSlotIsLeftAlone)
{
    Transaction* t = TransactionCreate();
    TransactionDestroy(&t);
    EXPECT_EQ(t, nullptr);
    // The first call nulled t, so this one finds an empty slot; the next passes no slot at all.
    // Both must do nothing.
    TransactionDestroy(&t);
    TransactionDestroy(nullptr);
}

TEST_F(JournalTest, PushWithoutADocumentDestroysTheTransaction)
{
    DocumentDestroy();
    Transaction* t = TransactionCreate();
    t->type = TOOL_DISPLACEMENT;
    ListAppend(t->values, std::malloc(sizeof(Vec4)));
    // The push takes ownership even when there is no journal to hold the transaction, so the
    // caller has nothing to free.
    JournalPush(t);  // the sanitizer build reports the block if it is lost
    ApplyTransaction();
    EXPECT_EQ(LastPrompt(), 56);
    DocumentCreate(0);  // TearDown destroys a document
}

// Real records under the kernel's own release table; the sanitizer build checks that
// nothing leaks and nothing is freed twice.
TEST_F(JournalTest, UndoneWallsAreFreedWithTheDocumentAndAppliedOnesStay)
{
    WallRecord* kept = RecordWall(0, 0, 2, 0);
    RecordWall(2, 0, 2, 2);
    RecordWall(2, 2, 0, 2);
    UndoTransaction();
    UndoTransaction();
    EXPECT_EQ(floor->walls->count, 1u);
    EXPECT_EQ(ListItemAt(floor->walls, 0), kept);
    // The wall was joined at (2, 0) to one that is now undone. Undo has to cut that joint, or the
    // remaining wall would point at a junction it shares with a record about to be freed.
    EXPECT_EQ(kept->startJunction, nullptr);
    EXPECT_EQ(kept->endJunction, nullptr);
}

TEST_F(JournalTest, UndoneCreationsOfEveryKindAreFreed)
{
    // What the creation tools of these kinds leave in an undone transaction: the address
    // sanitizer checks that each is destroyed with it.
    void* records[] = {SlabCopy(g_document->slabTemplate), CurveCopy(g_document->curveTemplate),
                       SymbolCopy(g_document->symbolTemplate), TextCopy(g_document->textTemplate),
                       DimensionCopy(g_document->dimensionTemplate), RasterCopy(g_document->rasterTemplate),
                       AnchorCopy(g_document->anchorTemplate), CameraCopy(g_document->cameraTemplate),
                       LampCopy(g_document->lampTemplate), ElevationCopy(g_document->elevationTemplate),
                       ViewCopy(g_document->viewTemplate), PartCreate()};
    for (void* record : records) {
        // Read before the destroy, since the record is gone when the id is looked up.
        int32_t id = static_cast<ElementHeader*>(record)->id;
        Transaction* t = TransactionCreate();
        // The same type serves for all these records, so what to destroy has to be told from each
        // record itself.
        t->type = TOOL_ANCHOR;
        t->applied = 0;
        ListAppend(t->objects, record);
        TransactionDestroy(&t);
        if (id >= 0) {
            EXPECT_EQ(ElementFromId(id), nullptr);
        }
    }
}

TEST_F(JournalTest, DeletionOwnsItsRecordsOnlyWhileApplied)
{
    // The reverse of a creation: an applied deletion has taken its records out of the model and
    // must free them, while an undone one has given them back.
    for (int32_t applied : {1, 0}) {
        WallRecord* w = WallCopy(g_document->wallTemplate);
        PostRecord* p = PostCopy(g_document->postTemplate);
        int32_t wallId = w->id, postId = p->id;
        Transaction* t = TransactionCreate();
        t->type = TOOL_DELETION;
        t->applied = applied;
        ListAppend(t->objects, w);
        ListAppend(t->objects, p);
        TransactionDestroy(&t);
        if (applied) {
            EXPECT_EQ(ElementFromId(wallId), nullptr);
            EXPECT_EQ(ElementFromId(postId), nullptr);
        } else {
            EXPECT_EQ(ElementFromId(wallId), w);
            EXPECT_EQ(ElementFromId(postId), p);
            // The undone transaction left both records alone, and they were never linked into the
            // model, so the test frees them itself.
            WallDestroy(&w);
            PostDestroy(&p);
        }
    }
}

TEST_F(JournalTest, PropertyEditFreesItsValueBlocksNeverTheRecords)
{
    WallRecord* w = RecordWall(0, 0, 1, 0);
    for (int32_t applied : {0, 1}) {
        Transaction* t = TransactionCreate();
        t->type = TOOL_WALL_HEIGHT;
        t->applied = applied;
        // objects mixes a plain value block with the edited wall. The release must free the blocks
        // in both lists and leave the wall, whichever state the edit is in.
        ListAppend(t->objects, std::malloc(sizeof(double)));
        ListAppend(t->objects, w);
        ListAppend(t->values, std::malloc(sizeof(double)));
        TransactionDestroy(&t);
    }
    EXPECT_EQ(ListItemAt(floor->walls, 0), w);
}

TEST_F(JournalTest, FloorCreationUndoGivesBackTheCurrentFloor)
{
    FloorRecord* upper = FloorCopy(g_document->floorTemplate);
    upper->level = 3.0;
    Transaction* t = TransactionCreate();
    t->type = TOOL_FLOOR;
    ListAppend(t->objects, upper);
    // The floor that was current before, kept so that undo can make it current again.
    ListAppend(t->values, floor);
    JournalPush(t);
    ApplyTransaction();
    EXPECT_EQ(LastPrompt(), 441);
    EXPECT_EQ(ListItemAt(g_document->floors, 1), upper);
    // Without this the old floor would still be current and the undo would have nothing to give
    // back.
    DocumentSetCurrentFloor(upper);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 442);
    EXPECT_EQ(g_document->currentFloor, floor);
    // The wall template has to follow, or walls copied from it would go to the floor that was just
    // taken out.
    EXPECT_EQ(g_document->wallTemplate->floor, floor);
    EXPECT_EQ(g_document->floors->count, 1u);
}

TEST_F(JournalTest, FloorRelinkTakesEveryElementOutOfAndBackIntoItsLists)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->wall = w;
    OpeningLink(o);
    BeamRecord* b = AddBeam(0, 1, 4, 1);
    PostRecord* p = PostCopy(g_document->postTemplate);
    PostLink(p);
    // Taken with all elements linked. Equal counts after relinking show that nothing was lost or
    // entered twice; the order in the lists is not compared.
    uint32_t members = group->members->count, elements = root->elements->count, users = composite->users->count;

    // 0 takes the floor's elements out of the lists and 1 puts them back.
    FloorRelinkGroups(floor, 0);
    FloorRelinkTasks(floor, 0);
    FloorRelinkComposites(floor, 0);
    for (void* e : std::vector<void*>{w, o, b, p}) {
        EXPECT_EQ(ListIndexOf(group->members, e), -1);
        EXPECT_EQ(ListIndexOf(root->elements, e), -1);
        // Beams and posts too: a composite must not keep users of a floor that goes away.
        EXPECT_EQ(ListIndexOf(composite->users, e), -1);
    }
    FloorRelinkGroups(floor, 1);
    FloorRelinkTasks(floor, 1);
    FloorRelinkComposites(floor, 1);
    EXPECT_EQ(group->members->count, members);
    EXPECT_EQ(root->elements->count, elements);
    EXPECT_EQ(composite->users->count, users);
    EXPECT_NE(ListIndexOf(composite->users, o), -1);
}

// Skills, spaces and the knowledge base: the tools that record these types are not in the
// kernel yet, so the test's handlers link and unlink the records the way they will. Each
// record must be freed (the sanitizer build reports a leak) and its id given back when
// the transaction that owns it leaves the journal.
namespace kinds {

template <typename T>
T* Object(Transaction* t, uint32_t k = 0) { return static_cast<T*>(ListItemAt(t->objects, k)); }
template <typename T>
T* Value(Transaction* t, uint32_t k = 0) { return static_cast<T*>(ListItemAt(t->values, k)); }

// Anything that is not a skill is treated as a space, so only those two kinds may be passed.
void LinkElement(void* e, int32_t link)
{
    if (ElementKindOf(e) == KIND_SKILL) {
        if (link) SkillLink(static_cast<SkillRecord*>(e));
        else SkillUnlink(static_cast<SkillRecord*>(e));
    } else {
        if (link) SpaceLink(static_cast<SpaceRecord*>(e));
        else SpaceUnlink(static_cast<SpaceRecord*>(e));
    }
}
void Creation(Transaction* t) { LinkElement(Object<void>(t), t->applied); }
void Deletion(Transaction* t)
{
    // Inverse of Creation: applying unlinks and undoing links again.
    for (void* e : ListItems<void>(t->objects)) LinkElement(e, !t->applied);
}
void AtEnd(List* list, void* item, int32_t present)
{
    if (present) ListAppend(list, item);
    else ListRemoveItemFromTail(list, item);
}
// The index is read only when putting the item back. It is still right then, because undo runs in
// reverse order and so the list is as it was just after the removal.
void AtIndex(List* list, void* item, const int32_t* index, int32_t present)
{
    if (present) ListInsertAt(list, item, static_cast<uint32_t>(*index));
    else ListRemoveItemFromTail(list, item);
}
// Insertions keep their record in values; removals keep it in objects and use values for the old
// index.
void ConceptInsertion(Transaction* t) { AtEnd(g_document->concepts, Value<void>(t), t->applied); }
void RuleInsertion(Transaction* t) { AtEnd(g_document->rules, Value<void>(t), t->applied); }
void ConceptRemoval(Transaction* t) { AtIndex(g_document->concepts, Object<void>(t), Value<int32_t>(t), !t->applied); }
void RuleRemoval(Transaction* t) { AtIndex(g_document->rules, Object<void>(t), Value<int32_t>(t), !t->applied); }
void FactInsertion(Transaction* t)
{
    if (t->applied) FactLink(Object<FactRecord>(t));
    else FactUnlink(Object<FactRecord>(t));
}
void FactRemoval(Transaction* t)
{
    if (t->applied) FactUnlink(Object<FactRecord>(t));
    else FactLink(Object<FactRecord>(t));
}
// Swaps the skill's network with the one the entry keeps.
void SkillRevision(Transaction* t)
{
    // A swap is its own inverse, so the handler does not look at the applied flag: the first run
    // installs the new network, the next brings back the old. The entry always owns the one the
    // skill is not using.
    SkillRecord* skill = Object<SkillRecord>(t);
    ListNode* kept = t->values->head;
    LearningNetwork* other = static_cast<LearningNetwork*>(kept->item);
    kept->item = skill->network;
    skill->network = other;
}

int32_t* Index(int32_t value)
{
    int32_t* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    *block = value;
    // Allocated with malloc because the transaction takes the block over as one of its values.
    return block;
}
LearningNetwork* Network(SkillRecord* skill)
{
    LearningNetwork* n = NetworkCreate();
    n->skill = skill;
    NetworkBuild(n);
    return n;
}
ConceptRecord* FirstConcept()
{
    // Adds a concept only to an empty list, so later calls return the same one and do not disturb
    // the counts a test has taken.
    if (g_document->concepts->count == 0) ListAppend(g_document->concepts, ConceptCreate());
    return ListItemAs<ConceptRecord>(g_document->concepts, 0);
}
FactRecord* KnownFact()
{
    // Returned unlinked: the caller or the handler links it.
    FactRecord* f = FactCreate();
    f->concept = FirstConcept();
    f->flags = FACT_KNOWN | FACT_ANY;
    return f;
}

// One recorded type and what the parameterised test needs to drive it: how to fill, apply and undo
// a transaction, and which state makes the transaction the owner.
struct Kind {
    const char* name;
    int32_t type;
    TransactionHandler handler;
    // Fills the new transaction: the created record, or the record about to be removed.
    void (*record)(Transaction* t);
    // Owned while undone (creations) or while applied (removals).
    bool ownedUndone;
    // The elements in objects are the owned records, not records of the model.
    bool ownsObjects;
    List* (*list)();  // the model's list of the kind
};

const Kind kKinds[] = {
    {"SkillCreation", TOOL_SKILL, Creation,
     [](Transaction* t) {
         // The network and the row give the skill nested memory, so freeing the record alone would
         // show as a leak.
         SkillRecord* s = SkillCopy(g_document->skillTemplate);
         s->network = Network(s);
         ListAppend(s->rows, std::calloc(3, sizeof(double)));
         ListAppend(t->objects, s);
     },
     true, true, [] { return g_document->skills; }},
    {"SpaceCreation", TOOL_SPACE, Creation,
     [](Transaction* t) { ListAppend(t->objects, SpaceCopy(g_document->spaceTemplate)); }, true, true,
     [] { return g_document->spaces; }},
    {"ConceptInsertion", TOOL_CONCEPT_INSERTION, ConceptInsertion,
     [](Transaction* t) { ListAppend(t->values, ConceptCreate()); }, true, true, [] { return g_document->concepts; }},
    {"FactInsertion", TOOL_FACT_INSERTION, FactInsertion, [](Transaction* t) { ListAppend(t->objects, KnownFact()); },
     true, true, [] { return g_document->facts; }},
    {"RuleInsertion", TOOL_RULE_INSERTION, RuleInsertion, [](Transaction* t) { ListAppend(t->values, RuleCreate()); },
     true, true, [] { return g_document->rules; }},
    {"SkillRevision", TOOL_SKILL_REVISION, SkillRevision,
     [](Transaction* t) {
         // The skill in objects is the document's own; only the spare network in values belongs to
         // the entry, hence ownsObjects is false. The number of skills does not change either way.
         ListAppend(t->objects, g_document->currentSkill);
         ListAppend(t->values, Network(g_document->currentSkill));
     },
     true, false, [] { return g_document->skills; }},
    {"Deletion", TOOL_DELETION, Deletion,
     [](Transaction* t) {
         SkillRecord* s = SkillCopy(g_document->skillTemplate);
         s->network = Network(s);
         // Linked first because a deletion starts from records in the model; the handler takes
         // them out on apply.
         SkillLink(s);
         SpaceRecord* r = SpaceCopy(g_document->spaceTemplate);
         SpaceLink(r);
         ListAppend(t->objects, s);
         ListAppend(t->objects, r);
     },
     false, true, [] { return g_document->skills; }},
    {"ConceptRemoval", TOOL_CONCEPT_REMOVE, ConceptRemoval,
     [](Transaction* t) {
         ConceptRecord* c = ConceptCreate();
         ListAppend(g_document->concepts, c);
         ListAppend(t->objects, c);
         // The index of the item just appended: with one concept there before, the count is 2 and
         // the index 1.
         ListAppend(t->values, Index(static_cast<int32_t>(g_document->concepts->count) - 1));
     },
     false, true, [] { return g_document->concepts; }},
    {"FactRemoval", TOOL_FACT_REMOVE, FactRemoval,
     [](Transaction* t) {
         FactRecord* f = KnownFact();
         FactLink(f);
         ListAppend(t->objects, f);
     },
     false, true, [] { return g_document->facts; }},
    {"RuleRemoval", TOOL_RULE_REMOVE, RuleRemoval,
     [](Transaction* t) {
         RuleRecord* r = RuleCreate();
         // A linked premise, so that releasing the rule is tried with a fact that points back to
         // it.
         FactRecord* premise = FactCreate();
         premise->concept = FirstConcept();
         premise->premiseRule = r;
         premise->flags = FACT_PREMISE | FACT_ANY;
         FactLink(premise);
         ListAppend(g_document->rules, r);
         ListAppend(t->objects, r);
         ListAppend(t->values, Index(static_cast<int32_t>(g_document->rules->count) - 1));
     },
     false, true, [] { return g_document->rules; }},
};

// How the owning transaction leaves the journal.
enum Ending { PUSH_AFTER_UNDO, NEW_DOCUMENT, DOCUMENT_DESTROYED };
// Indexed by Ending, so the order must match the enum.
const char* const kEndingNames[] = {"PushAfterUndo", "NewDocument", "DocumentDestroyed"};

struct Scenario {
    const Kind* kind;
    Ending ending;
};
// Found by the test framework through the namespace, so failures name the scenario instead of
// dumping its bytes.
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.kind->name << kEndingNames[s.ending]; }

std::vector<Scenario> Scenarios()
{
    std::vector<Scenario> all;
    // Taken by reference so that &k points into the static table and outlives this function. Six
    // kinds owned while undone get three endings and four removals get two, 26 scenarios in all.
    for (const Kind& k : kKinds)
        for (Ending e : {PUSH_AFTER_UNDO, NEW_DOCUMENT, DOCUMENT_DESTROYED})
            // An applied removal is never cut by a push: only clearing the journal drops it.
            if (k.ownedUndone || e != PUSH_AFTER_UNDO) all.push_back({&k, e});
    return all;
}

}  // namespace kinds

class JournalKindTest : public JournalTest, public ::testing::WithParamInterface<kinds::Scenario> {};

TEST_P(JournalKindTest, OwnedRecordIsFreedWhenItsTransactionLeavesTheJournal)
{
    const kinds::Kind& kind = *GetParam().kind;
    // The concept the facts are about exists before the count is taken.
    kinds::FirstConcept();
    g_undoHandlers[kind.type] = kind.handler;
    Transaction* t = TransactionCreate();
    t->type = kind.type;
    kind.record(t);
    // Counted after record(), which links the record a removal is about to take out. An applied
    // removal is therefore at before - 1, and a creation that was applied and undone is back at
    // before.
    uint32_t before = kind.list()->count;
    // Ids are kept beside the pointers because the records may be freed before the last lookup.
    // Only skills and spaces are collected.
    std::vector<std::pair<int32_t, void*>> ids;
    if (kind.ownsObjects)
        for (void* o : ListItems<void>(t->objects))
            if (ElementKindOf(o) & (KIND_SKILL | KIND_SPACE)) ids.emplace_back(static_cast<ElementHeader*>(o)->id, o);
    JournalPush(t);
    ApplyTransaction();
    if (kind.ownedUndone) UndoTransaction();
    EXPECT_EQ(kind.list()->count, kind.ownedUndone ? before : before - 1);
    for (auto& [id, record] : ids) EXPECT_EQ(ElementFromId(id), record);  // alive in the transaction

    switch (GetParam().ending) {
    case kinds::PUSH_AFTER_UNDO: {
        Transaction* next = TransactionCreate();
        next->type = TOOL_DISPLACEMENT;
        ListAppend(next->values, std::calloc(1, sizeof(Vec4)));
        // Cuts the undone entry, which leaves this one alone in the journal. Its single value
        // block is freed with it.
        JournalPush(next);
        next->applied = 1;
        EXPECT_EQ(g_document->journal->count, 1u);
        EXPECT_EQ(kind.list()->count, before);
        for (auto& [id, record] : ids) EXPECT_EQ(ElementFromId(id), nullptr);
        break;
    }
    case kinds::NEW_DOCUMENT:
        NewDocument();
        EXPECT_EQ(g_document->journal->count, 0u);
        break;
    case kinds::DOCUMENT_DESTROYED:
        DocumentDestroy();
        DocumentCreate(0);  // TearDown destroys a document
        break;
    }
}

// Names each case from its kind and ending, such as SkillCreationPushAfterUndo.
INSTANTIATE_TEST_SUITE_P(Kinds, JournalKindTest, ::testing::ValuesIn(kinds::Scenarios()),
                         [](const ::testing::TestParamInfo<kinds::Scenario>& info) {
                             return std::string(info.param.kind->name) + kinds::kEndingNames[info.param.ending];
                         });

// Clearing the journal runs from its oldest entry: an undone fact insertion is dropped after
// the undone insertion of its concept, which has freed the concept by then.
TEST_F(JournalTest, UndoneFactOutlivesItsUndoneConceptOnClearing)
{
    g_undoHandlers[TOOL_CONCEPT_INSERTION] = kinds::ConceptInsertion;
    g_undoHandlers[TOOL_FACT_INSERTION] = kinds::FactInsertion;
    Transaction* t = TransactionCreate();
    t->type = TOOL_CONCEPT_INSERTION;
    ConceptRecord* c = ConceptCreate();
    ListAppend(t->values, c);
    JournalPush(t);
    ApplyTransaction();
    t = TransactionCreate();
    t->type = TOOL_FACT_INSERTION;
    FactRecord* f = FactCreate();
    f->concept = c;
    f->flags = FACT_KNOWN | FACT_ANY;
    ListAppend(t->objects, f);
    JournalPush(t);
    ApplyTransaction();
    // Applying the insertion has linked the fact to its concept, so the undo has a real link to
    // take away.
    EXPECT_EQ(c->facts->count, 1u);
    UndoTransaction();
    // The fact's insertion is undone first, then the concept's, so both records now belong to
    // their transactions. Clearing frees entry 0 first, and f->concept then dangles, so releasing
    // the fact must not follow it.
    UndoTransaction();
    NewDocument();  // the address sanitizer reports a use of the freed concept
    EXPECT_EQ(g_document->journal->count, 0u);
}

}  // namespace
