// The property edits posted to the dispatcher: every value edit with its kinds, field,
// template, messages and refresh; the move to the current floor; skill learning and
// revision.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/services.h"
#include "model/model_view.h"
#include "model/camera.h"
#include "model/element_kind.h"
#include "model/raster.h"
#include "model/skill.h"
#include "model/space.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tools/journal.h"
#include "tools/property_tools.h"
#include "tools/tool_dispatcher.h"

namespace {

// Each test starts on a new document with the journal installed and one wall linked. Edits go in
// through Post and are checked in three places: the records, the prompts and updates that fake
// collects, and the newest journal entry.
class PropertyToolsTest : public ModelTest {
protected:
    FakeServices fake;
    WallRecord* host = nullptr;
    // Created by Make for the first anchor and shared by the later ones. SetUp clears it because a
    // test may call TearDown and SetUp itself, and the old pointer would then belong to the
    // previous document.
    RasterRecord* raster = nullptr;

    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        raster = nullptr;
        host = AddWall(0, 0, 6, 0);
    }
    void TearDown() override
    {
        // Tests change these globals, and an ASSERT may leave a test early, so they are put back
        // here and not at the end of each test.
        g_document->connected = 0;
        g_displayFlags.walk = 0;
        // WalkCameraJoinsTheCameraHeightEdits points this at a local variable, so the pointer must
        // not outlive that test.
        g_toolWalkCamera = &g_walkCamera;
        ModelTest::TearDown();
    }

    RasterRecord* NewRaster()
    {
        RasterRecord* r = RasterCopy(g_document->rasterTemplate);
        RasterLink(r);
        return r;
    }

    // A linked record of the kind, copied from the template as the creation tools do.
    void* Make(uint32_t kind, const void* source)
    {
        DocumentState* d = g_document;
        // The copy function is chosen by the source record, while kind only picks the extra set-up
        // below. The caller must pass a kind that matches the source.
        void* e = ElementDescriptorFor(source)->copy(source);
        switch (kind) {
        case KIND_ANCHOR:
            if (!raster) raster = NewRaster();
            static_cast<AnchorRecord*>(e)->raster = raster;
            break;
        case KIND_OPENING: static_cast<OpeningRecord*>(e)->wall = host; break;
        case KIND_TASK: static_cast<TaskRecord*>(e)->parent = root; break;
        // Levels rise with the number of floors already linked: with one floor in the document the
        // new one stands at 3.0, with two at 6.0.
        case KIND_FLOOR: static_cast<FloorRecord*>(e)->level = 3.0 * d->floors->count; break;
        case KIND_SPACE:
            // One zeroed relation for each space already in the document. The new space is linked
            // only after the switch, so it does not count itself.
            for (uint32_t k = 0; k < d->spaces->count; k++)
                ListAppend(static_cast<SpaceRecord*>(e)->relations, std::calloc(1, sizeof(int32_t)));
            break;
        default: break;
        }
        ElementLink(e);
        return e;
    }

    void Post(int32_t id)
    {
        // The tool is set directly, without the steps by which a user would choose it. Phase 2 is
        // the release, the only phase on which these edits act.
        g_document->currentTool = id;
        ToolDispatcher(0, 0, 2);
    }
    // With no prompt yet this gives -1, so a comparison with an expected message fails instead of
    // reading an empty vector.
    int LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
    Transaction* Newest() const { return g_document->journal->tail ? static_cast<Transaction*>(g_document->journal->tail->item) : nullptr; }
};

// Comparing the raw bytes of a field lets one test body serve doubles, integers and texts alike.
std::string Bytes(const void* element, const ElementFieldDescriptor* f)
{
    std::string s(f->size, '\0');
    ElementFieldRead(element, f, &s[0]);
    return s;
}

// A value other than the template's.
void SetOther(void* element, const ElementFieldDescriptor* f, const void* source)
{
    // The slot is read from source before it is written to element, so both may be the same
    // record. The main test uses this to move the template itself on: a double of 3.0 becomes 4.5.
    switch (f->type) {
    case FIELD_DOUBLE: *static_cast<double*>(f->slot(element)) = *static_cast<double*>(f->slot(const_cast<void*>(source))) + 1.5; break;
    // Flipping the lowest bit always gives a different value and keeps a 0 or 1 within 0 and 1.
    case FIELD_INT: *static_cast<int32_t*>(f->slot(element)) = *static_cast<int32_t*>(f->slot(const_cast<void*>(source))) ^ 1; break;
    default: std::strcpy(static_cast<char*>(f->slot(element)), "Other"); break;
    }
}

struct EditCase {
    int32_t id;
    // The message after the edit and after a redo; the message after an undo is expected to be
    // done + 1.
    int32_t done;
    uint32_t kind;  // KIND_FLOOR: the selected floors
    const char* field;
    // Views and work together form the pair expected in the last update that the fake services
    // recorded.
    int views;
    int work;  // 0: no refresh
};

// The expected values are written out here and not taken from the row that PropertyEditRowFind
// returns, so a change to the tool's own table shows up as a failure.
const EditCase kEdits[] = {
    {64, 412, KIND_ANCHOR, "worldPoint.x", 0x1, 1},       {65, 414, KIND_ANCHOR, "worldPoint.y", 0x1, 1},
    {66, 262, KIND_BEAM, "height", 0x24307, 2},           {67, 433, KIND_CAMERA, "eye.z", 0x4004, 2},
    {68, 435, KIND_CAMERA, "target.z", 0x4004, 2},        {69, 271, KIND_POST, "length", 0x24307, 2},
    {70, 275, KIND_POST, "height", 0x24307, 2},           {71, 277, KIND_POST, "angle", 0x4307, 2},
    {72, 287, KIND_DIMENSION, "distance", 0x201, 1},      {74, 444, KIND_FLOOR, "majorScale", 0x1, 2},
    {75, 446, KIND_FLOOR, "minorScale", 0x1, 2},          {78, 423, KIND_LAMP, "position.z", 0x4004, 2},
    {79, 230, KIND_OPENING, "apron", 0x4307, 2},          {80, 232, KIND_OPENING, "height", 0x4307, 2},
    {81, 234, KIND_OPENING, "angle", 0x4307, 2},          {82, 236, KIND_OPENING, "style", 0x4307, 2},
    {83, 238, KIND_OPENING, "hinge", 0x4307, 2},          {84, 296, KIND_SYMBOL, "position.z", 0x4307, 2},
    {85, 298, KIND_SYMBOL, "style", 0x201, 1},            {86, 307, KIND_SKILL, "premiseCount", 0x1000000, 1},
    {87, 309, KIND_SKILL, "consequenceCount", 0x1000000, 1}, {88, 311, KIND_SKILL, "name", 0x1000000, 1},
    {91, 324, KIND_SLAB, "height", 0x4307, 2},            {92, 326, KIND_SLAB, "influence", 0, 0},
    {93, 328, KIND_SLAB, "inclination", 0x4307, 2},       {94, 337, KIND_SPACE, "area", 0x800207, 3},
    {95, 339, KIND_SPACE, "height", 0x800207, 3},         {96, 341, KIND_SPACE, "name", 0x800200, 1},
    {97, 351, KIND_TASK, "type", 0, 0},                   {98, 353, KIND_TASK, "priority", 0, 0},
    {99, 355, KIND_TASK, "completion", 0x15, 2},          {100, 359, KIND_TASK, "weight", 0x10, 1},
    {101, 378, KIND_TEXT, "height", 0x201, 1},            {102, 380, KIND_TEXT, "angle", 0x201, 1},
    {103, 382, KIND_TEXT, "text", 0x201, 1},              {104, 217, KIND_WALL, "height", 0x4307, 2},
    {105, 219, KIND_WALL, "inclination", 0x4307, 2},
};

TEST_F(PropertyToolsTest, EveryValueEditRecordsOnlyWhatDiffersFromTheTemplate)
{
    // A row added to or removed from kEdits needs this count changed with it.
    ASSERT_EQ(std::size(kEdits), 37u);
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE("tool " + std::to_string(c.id));
        // Each case needs its own document, since the case before it changed a template and filled
        // the journal. The test framework's own TearDown then matches the last SetUp made here.
        TearDown();
        SetUp();
        const PropertyEditRow* row = PropertyEditRowFind(c.id);
        ASSERT_NE(row, nullptr);
        void* source = row->source();
        ASSERT_EQ(ElementKindOf(source), static_cast<int32_t>(c.kind));
        const ElementFieldDescriptor* f = ElementFieldNamed(ElementDescriptorOf(c.kind), c.field);
        ASSERT_NE(f, nullptr);
        // Both records start with the template's value and only the second is changed, so the edit
        // should find exactly one difference.
        void* same = Make(c.kind, source);
        void* other = Make(c.kind, source);
        SetOther(other, f, source);
        // Both values are saved before the edit because the record and, later, the template are
        // overwritten.
        const std::string was = Bytes(other, f), value = Bytes(source, f);
        static_cast<ElementHeader*>(same)->selected = 1;
        static_cast<ElementHeader*>(other)->selected = 1;
        // A selected record of another kind is not the tool's business.
        void* stranger = c.kind == KIND_LAMP ? static_cast<void*>(host) : Make(KIND_LAMP, g_document->lampTemplate);
        static_cast<ElementHeader*>(stranger)->selected = 1;
        // Taken after the selection flag is set, or the flag itself would count as a change. The
        // explicit length keeps zero bytes from ending the string early.
        const std::string strangerBytes(static_cast<char*>(stranger), 64);

        // The fake services live as long as the test, not the case, so updates left by the
        // previous case are dropped and page updates are compared with a starting count.
        fake.updates.clear();
        const int pages = fake.parameterPageUpdates;
        Post(c.id);
        Transaction* t = Newest();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, c.id);
        // The floors are taken whatever they hold; every other kind only where it differs.
        EXPECT_EQ(t->objects->count, c.kind == KIND_FLOOR ? 4u : 2u);
        // The one record that differs accounts for two entries in the list, and the record itself
        // is the last of them.
        EXPECT_EQ(ListItemAt(t->objects, t->objects->count - 1), other);
        EXPECT_EQ(Bytes(other, f), value);
        EXPECT_EQ(Bytes(same, f), value);
        EXPECT_EQ(std::string(static_cast<char*>(stranger), 64), strangerBytes);
        EXPECT_EQ(LastPrompt(), c.done);
        EXPECT_EQ(g_document->pointed, other);
        EXPECT_GT(fake.parameterPageUpdates, pages);
        if (c.work) {
            ASSERT_FALSE(fake.updates.empty());
            EXPECT_EQ(fake.updates.back(), std::make_pair(c.views, c.work));
        } else {
            EXPECT_TRUE(fake.updates.empty());
        }

        // The template moves on; undo gives back the old value, redo the recorded one.
        SetOther(source, f, source);
        // The second round shows that undo and redo do not use up the values they restore.
        for (int round = 0; round < 2; round++) {
            UndoTransaction();
            EXPECT_EQ(LastPrompt(), c.done + 1);
            EXPECT_EQ(Bytes(other, f), was);
            ApplyTransaction();
            EXPECT_EQ(LastPrompt(), c.done);
            EXPECT_EQ(Bytes(other, f), value);
        }
        // Floors are recorded even when they already hold the value, so the check that nothing is
        // recorded does not apply to them.
        if (c.kind == KIND_FLOOR) continue;
        // Every selected record holding the template's value: nothing to record.
        std::memcpy(f->slot(source), value.data(), f->size);
        const uint32_t entries = g_document->journal->count;
        Post(c.id);
        // This 64 is the message for an edit that found nothing to change; it has no connection
        // with the tool numbered 64 in kEdits.
        EXPECT_EQ(LastPrompt(), 64);
        EXPECT_EQ(g_document->journal->count, entries);
    }
}

// While connected no edit of the document's elements is made: no text of the shared session
// carries it, so it would stay on this copy alone.
TEST_F(PropertyToolsTest, OnlyReleasesActAndConnectionStopsEveryEditOfTheDocument)
{
    WallRecord* w = AddWall(0, 2, 4, 2);
    // Both the wall and the floor are selected, and both templates get new values, so that every
    // edit tried below has something it could change.
    w->selected = 1;
    floor->selected = 1;
    g_document->wallTemplate->height = 5;
    g_document->floorTemplate->majorScale = 7;
    g_document->currentTool = TOOL_WALL_HEIGHT;
    for (int32_t phase : {0, 1, 3}) ToolDispatcher(0, 0, phase);
    EXPECT_EQ(g_document->journal->count, 0u);

    g_document->connected = 1;
    fake.prompts.clear();
    // Each says so.
    for (int32_t id : {TOOL_MOVE_TO_FLOOR, TOOL_FLOOR_MAJOR_SCALE, TOOL_FLOOR_MINOR_SCALE}) {
        Post(id);
        EXPECT_EQ(LastPrompt(), PROPERTY_EDIT_WHILE_CONNECTED) << id;
    }
    EXPECT_EQ(g_document->journal->count, 0u);
    Post(TOOL_WALL_HEIGHT);
    EXPECT_EQ(w->height, 3);
    EXPECT_EQ(g_document->journal->count, 0u);
    EXPECT_EQ(LastPrompt(), PROPERTY_EDIT_WHILE_CONNECTED);
    g_document->connected = 0;
    // The same post now succeeds, which shows that the connection alone held it back.
    Post(TOOL_WALL_HEIGHT);
    EXPECT_EQ(w->height, 5);
    EXPECT_EQ(g_document->journal->count, 1u);
}

TEST_F(PropertyToolsTest, WallHeightRejoinsTheChangedWallsOnly)
{
    // This wall meets host at (6, 0) and b at (6, 4), so both of its ends have a junction to lose
    // if the edit or the undo fails to join it again.
    WallRecord* a = AddWall(6, 0, 6, 4, 0, 2.0);
    WallRecord* b = AddWall(6, 4, 0, 4, 0, 3.0);
    a->selected = b->selected = host->selected = 1;
    g_document->wallTemplate->height = 3.0;
    Post(TOOL_WALL_HEIGHT);
    Transaction* t = Newest();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->objects->count, 2u);  // host and b already stand 3 m high
    EXPECT_EQ(a->height, 3.0);
    EXPECT_NE(a->startJunction, nullptr);
    EXPECT_NE(a->endJunction, nullptr);
    UndoTransaction();
    EXPECT_EQ(a->height, 2.0);
    EXPECT_EQ(b->height, 3.0);
    EXPECT_NE(a->startJunction, nullptr);
    EXPECT_NE(a->endJunction, nullptr);
}

// Kept at file scope because the lambda put into g_services below captures nothing and could not
// reach a local vector.
std::vector<RasterRecord*> s_rotated;

TEST_F(PropertyToolsTest, AnchorEditRebuildsTheImageOfEveryRasterConcerned)
{
    RasterRecord* first = NewRaster();
    RasterRecord* second = NewRaster();
    std::vector<AnchorRecord*> anchors;
    for (RasterRecord* r : {first, first, second}) {
        AnchorRecord* a = AnchorCopy(g_document->anchorTemplate);
        a->raster = r;
        // The abscissas are 9, 10 and 11, so the undo check can tell that the third anchor got its
        // own value back.
        a->worldPoint.x = 9 + anchors.size();
        a->selected = 1;
        AnchorLink(a);
        anchors.push_back(a);
    }
    s_rotated.clear();
    g_services.RotateRasterImage = [](RasterRecord* r) { s_rotated.push_back(r); };
    Post(TOOL_ANCHOR_ABSCISSA);
    // The first raster has two changed anchors but is rebuilt once.
    EXPECT_EQ(s_rotated, (std::vector<RasterRecord*>{first, second}));
    s_rotated.clear();
    UndoTransaction();
    EXPECT_EQ(s_rotated, (std::vector<RasterRecord*>{first, second}));
    EXPECT_EQ(anchors[2]->worldPoint.x, 11);
}

TEST_F(PropertyToolsTest, WalkCameraJoinsTheCameraHeightEdits)
{
    CameraRecord walk = {};
    walk.eye = Vec4Make(0, 0, 1.6, 1);
    walk.target = Vec4Make(5, 0, 1.6, 1);
    g_toolWalkCamera = &walk;
    g_document->cameraTemplate->eye.z = 2.5;
    Post(TOOL_CAMERA_VIEWER_HEIGHT);
    // The walk camera is already in place here, but it is skipped while the walk flag is off.
    EXPECT_EQ(LastPrompt(), 64);  // Walk off, no camera selected
    g_displayFlags.walk = 1;
    Post(TOOL_CAMERA_VIEWER_HEIGHT);
    EXPECT_EQ(LastPrompt(), 433);
    EXPECT_EQ(walk.eye.z, 2.5);
    EXPECT_EQ(g_document->pointed, &walk);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 434);
    EXPECT_EQ(walk.eye.z, 1.6);
}

TEST_F(PropertyToolsTest, MoveToTheCurrentFloorRelinksAndComesBack)
{
    FloorRecord* upper = FloorCopy(g_document->floorTemplate);
    upper->level = 3;
    FloorLink(upper);
    WallRecord* a = AddWall(0, 0, 0, 4);  // joins host at the origin
    a->selected = 1;
    DocumentSetCurrentFloor(upper);
    fake.prompts.clear();
    Post(TOOL_MOVE_TO_FLOOR);
    ASSERT_NE(Newest(), nullptr);
    // Unlike the value edits, a successful move shows no message; only the refresh is seen.
    EXPECT_TRUE(fake.prompts.empty());
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x4307, 2));
    EXPECT_EQ(a->floor, upper);
    EXPECT_EQ(ListIndexOf(upper->walls, a), 0);
    EXPECT_EQ(ListIndexOf(floor->walls, a), -1);
    EXPECT_EQ(a->startJunction, nullptr);
    UndoTransaction();
    // The upper floor is still current, so the undo must use the floor that was recorded and not
    // the current one.
    EXPECT_EQ(a->floor, floor);
    EXPECT_EQ(ListIndexOf(floor->walls, a), static_cast<int32_t>(floor->walls->count) - 1);
    EXPECT_NE(a->startJunction, nullptr);
    SelectionClear();
    Post(TOOL_MOVE_TO_FLOOR);
    EXPECT_EQ(LastPrompt(), 64);
}

class SkillToolsTest : public PropertyToolsTest {
protected:
    // The skill is selected at once, so the next learning or revision post takes it into account.
    SkillRecord* AddSkill(int32_t p, int32_t c)
    {
        SkillRecord* s = SkillCopy(g_document->skillTemplate);
        s->premiseCount = p;
        s->consequenceCount = c;
        s->selected = 1;
        SkillLink(s);
        return s;
    }
    void Variables(int32_t n)
    {
        std::free(g_variables);
        // The count and the array are replaced together, with values 0.1, 0.2 and so on. A count
        // larger than the array would let a reader run past its end.
        g_variableCount = n;
        g_variables = static_cast<double*>(std::calloc(n, sizeof(double)));
        for (int32_t k = 0; k < n; k++) g_variables[k] = 0.1 * (k + 1);
    }
    // Read when the fixture is constructed, before a test body can lower the limit, so TearDown
    // can restore the original value.
    const uint32_t passLimit = g_networkPassLimit;
    void TearDown() override
    {
        g_networkPassLimit = passLimit;
        // The count goes back to 12 before the reset, because the tests leave it at whatever they
        // last passed to Variables.
        g_variableCount = 12;
        VariablesReset();
        PropertyToolsTest::TearDown();
    }
};

// Training rows are as wide as the counts were when they were taken: a skill with rows
// keeps its counts, one without takes the new value.
TEST_F(SkillToolsTest, CountsOfASkillWithTrainingRowsStay)
{
    SkillRecord* trained = AddSkill(2, 1);
    // Two premises and one consequence need three variables, so this is just enough for a row to
    // be taken.
    Variables(3);
    Post(TOOL_SKILL_LEARNING);
    ASSERT_EQ(trained->rows->count, 1u);
    g_document->skillTemplate->premiseCount = 3;
    g_document->skillTemplate->consequenceCount = 2;
    Post(TOOL_SKILL_PREMISE);
    EXPECT_EQ(LastPrompt(), 64);
    Post(TOOL_SKILL_CONSEQUENCE);
    EXPECT_EQ(LastPrompt(), 64);
    EXPECT_EQ(trained->premiseCount, 2);
    EXPECT_EQ(trained->consequenceCount, 1);

    // The trained skill stays selected beside the new one, so the same post must change one and
    // pass over the other.
    SkillRecord* fresh = AddSkill(1, 1);
    Post(TOOL_SKILL_PREMISE);
    EXPECT_EQ(fresh->premiseCount, 3);
    EXPECT_EQ(trained->premiseCount, 2);
}

TEST_F(SkillToolsTest, LearningTakesSkillsThatFitTheVariablesAllOfThem)
{
    SkillRecord* s = AddSkill(2, 1);
    Variables(3);  // the skill uses every variable
    Post(TOOL_SKILL_LEARNING);
    ASSERT_EQ(s->rows->count, 1u);
    // A row holds the variables in order, so its third value is the third variable, 0.1 * 3.
    EXPECT_DOUBLE_EQ(ListItemAs<double>(s->rows, 0)[2], 0.3);
    EXPECT_EQ(LastPrompt(), 313);
    Variables(2);
    Post(TOOL_SKILL_LEARNING);
    EXPECT_EQ(LastPrompt(), 64);
    Variables(4);
    // A value that Variables does not produce marks the second row.
    g_variables[0] = 7;
    Post(TOOL_SKILL_LEARNING);
    ASSERT_EQ(s->rows->count, 2u);
    double* second = ListItemAs<double>(s->rows, 1);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 314);
    EXPECT_EQ(s->rows->count, 1u);
    ApplyTransaction();
    // Redo puts back the same block of memory, not a copy. The row taken out by the undo must
    // therefore stay allocated while it can still be redone.
    EXPECT_EQ(ListItemAs<double>(s->rows, 1), second);
    EXPECT_EQ(second[0], 7);
}

TEST_F(SkillToolsTest, RevisionRecordsOnlyANewNetworkAndSwapsIt)
{
    g_networkPassLimit = 50;
    SkillRecord* s = AddSkill(1, 1);
    AddSkill(1, 1);
    Variables(2);
    // No training rows: nothing trained, nothing recorded.
    Post(TOOL_SKILL_REVISION);
    EXPECT_EQ(LastPrompt(), 64);
    EXPECT_EQ(g_document->journal->count, 0u);

    Post(TOOL_SKILL_LEARNING);
    Post(TOOL_SKILL_REVISION);
    EXPECT_EQ(LastPrompt(), 315);
    LearningNetwork* first = s->network;
    ASSERT_NE(first, nullptr);
    Post(TOOL_SKILL_REVISION);
    LearningNetwork* second = s->network;
    ASSERT_NE(second, nullptr);
    // The first network still exists at this point, because the undo below has to bring it back,
    // so the two addresses cannot be equal.
    EXPECT_NE(second, first);
    UndoTransaction();
    EXPECT_EQ(LastPrompt(), 316);
    EXPECT_EQ(s->network, first);
    UndoTransaction();
    EXPECT_EQ(s->network, nullptr);
    // Learning again drops both undone revisions with the networks they hold.
    Post(TOOL_SKILL_LEARNING);
    EXPECT_EQ(s->network, nullptr);
    // Only the first selected skill counts.
    s->consequenceCount = 0;
    const uint32_t entries = g_document->journal->count;
    Post(TOOL_SKILL_REVISION);
    EXPECT_EQ(LastPrompt(), 64);
    EXPECT_EQ(g_document->journal->count, entries);
}

// A skill's rows and network are the shared document's and no text of the session carries
// their change: while connected, learning and revision ask to disconnect and change nothing.
TEST_F(SkillToolsTest, LearningAndRevisionWhileConnectedAskToDisconnect)
{
    g_networkPassLimit = 50;
    SkillRecord* s = AddSkill(1, 1);
    Variables(2);
    Post(TOOL_SKILL_LEARNING);
    ASSERT_EQ(s->rows->count, 1u);
    const uint32_t entries = g_document->journal->count;
    g_document->connected = 1;
    for (int32_t tool : {TOOL_SKILL_LEARNING, TOOL_SKILL_REVISION}) {
        SCOPED_TRACE(tool);
        Post(tool);
        EXPECT_EQ(LastPrompt(), PROPERTY_EDIT_WHILE_CONNECTED);
        EXPECT_EQ(s->rows->count, 1u);
        EXPECT_EQ(s->network, nullptr);
        EXPECT_EQ(g_document->journal->count, entries);
    }
    g_document->connected = 0;
    // The row taken before connecting is enough to train on, so the earlier refusal came from the
    // connection and not from missing data.
    Post(TOOL_SKILL_REVISION);
    EXPECT_NE(s->network, nullptr);
}

}  // namespace
