// Long random runs of every catalogue command, posted as the pages post them, with rows,
// columns, names and values drawn at random (refusals and rows past their lists among
// them): after every step the catalogues must equal the state recorded for the
// journal's position, after every undo-all the starting state and after every redo-all
// the final one. Removed and inserted records are dropped by later steps all along; the
// sanitizer build checks that nothing live is freed and nothing dropped is leaked.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/catalogue_state.h"
#include "tests/tools/journal_random_walk.h"
#include "tools/group_commands.h"
#include "tools/tool_dispatcher.h"

namespace {

// Only six names are in the pool, so draws repeat often and commands keep meeting names that are
// already in use.
const char* const kNames[] = {"a", "b", "c", "d", "-", "| |"};

const char* RandomName() { return kNames[JournalRandomIn(static_cast<int32_t>(std::size(kNames)))]; }

// A row of a list of n, now and then one past it.
int32_t RandomRow(uint32_t n) { return JournalRandomIn(static_cast<int32_t>(n) + 1); }

// Posts the command as a page does; true when it recorded a transaction.
bool Post(int32_t tool, int32_t x, int32_t y, const char* text = "", double value = 0.0)
{
    // The newest entry is remembered by address, so a refused command, which leaves the tail as it
    // was, can be told from a recorded one.
    const void* before = g_document->journal->tail ? g_document->journal->tail->item : nullptr;
    g_document->currentTool = tool;
    // Text and value are written on each post, so a command that passes neither sees an empty text
    // and 0 instead of what the previous command left. The text is copied before dispatch, so the
    // caller may pass the name of a record that the command then changes.
    std::snprintf(g_toolText, TOOL_TEXT_SIZE, "%s", text);
    g_toolValue = value;
    // For these commands x and y carry a column or code and a row, not a point in the drawing.
    ToolDispatcher(x, y, 2);
    const ListNode* tail = g_document->journal->tail;
    // A new tail alone is not enough: the transaction must also be applied, so an entry that
    // stands undone does not count as recorded.
    return tail && tail->item != before && static_cast<Transaction*>(tail->item)->applied;
}

// A selection of a few walls and tasks, as the views leave it.
void RandomSelection()
{
    SelectionClear();
    // Makes zero to three draws, and two may hit the same record, so the selection can be smaller
    // than the draw count. An empty selection is a valid case too.
    for (int k = JournalRandomIn(4); k > 0; k--) {
        ElementHeader* e = JournalRandomIn(2) ? RandomItem<ElementHeader>(g_document->currentFloor->walls)
                                              : RandomItem<ElementHeader>(g_document->tasks);
        if (e) e->selected = 1;
    }
}

// The pages make records current outside the journal; only records still listed.
void RandomCurrents()
{
    // Each current record changes with a chance of one in three, independently of the others, so
    // commands often run on a current record that an earlier step left behind.
    DocumentState* d = g_document;
    if (JournalRandomIn(3) == 0) DocumentSetCurrentGroup(RandomItem<GroupRecord>(d->groups));
    if (JournalRandomIn(3) == 0) DocumentSetCurrentTask(RandomItem<TaskRecord>(d->tasks));
    if (JournalRandomIn(3) == 0) d->currentResource = RandomItem<ResourceRecord>(d->resources);
    if (JournalRandomIn(3) == 0) DocumentSetCurrentComposite(RandomItem<CompositeRecord>(d->composites), 7);
    if (JournalRandomIn(3) == 0) d->currentRule = RandomItem<RuleRecord>(d->rules);
}

const int32_t kFactCodes[] = {FACT_KNOWN, FACT_PREMISE, FACT_CONSEQUENCE};
int32_t RandomCode() { return kFactCodes[JournalRandomIn(3)]; }

// Gives the length of the list that a fact code addresses, so that a row can be drawn for it.
// Known facts belong to the document, the other two lists to the current rule. Without a rule the
// count is 0 and RandomRow can only give row 0, which is already past the end.
uint32_t FactCount(int32_t code)
{
    DocumentState* d = g_document;
    if (code == FACT_KNOWN) return d->facts->count;
    if (!d->currentRule) return 0;
    return code == FACT_PREMISE ? d->currentRule->premises->count : d->currentRule->consequences->count;
}

// Set in SetUp, written by the import case of RecordGroups and removed in TearDown.
std::string s_tablePath;

bool RecordGroups()
{
    DocumentState* d = g_document;
    // Must come before the current group is read below, since it may make another one current. The
    // rest of the function uses that group directly, so the run relies on the document having one.
    RandomCurrents();
    GroupRecord* g = d->currentGroup;
    uint32_t groups = d->groups->count;
    int32_t row = RandomRow(groups);
    // A row past the last group has no fields to count, so the current group stands in and the
    // column draw still has a range. With two groups, row 2 takes this path.
    GroupRecord* posted = row < static_cast<int32_t>(groups) ? ListItemAs<GroupRecord>(d->groups, static_cast<uint32_t>(row)) : g;
    // Field columns are drawn from 2 upward: with three fields the result is 2 to 5, and 5 is the
    // one past the list.
    int32_t column = 2 + RandomRow(posted->fields->count);
    switch (JournalRandomIn(10)) {
    case 0: return Post(TOOL_GROUP_INSERTION, 0, 0, RandomName());
    case 1: {
        // Mostly a table that fits the current group, now and then one row short.
        std::ofstream table(s_tablePath, std::ios::binary);
        uint32_t columns = 1 + static_cast<uint32_t>(JournalRandomIn(3));
        // A fitting table has one row more than the group has members. With four members, four
        // draws in five write five rows and the fifth writes only four.
        uint32_t rows = g->members->count + (JournalRandomIn(5) ? 1 : 0);
        for (uint32_t r = 0; r < rows; r++)
            for (uint32_t c = 0; c < columns; c++) table << RandomName() << (c + 1 < columns ? "\t" : "\n");
        // Closing flushes the rows to disk; without it the import could read an empty or partial
        // table.
        table.close();
        // The iterator form converts character by character, so it works whatever character type
        // g_csvPath holds.
        g_csvPath.assign(s_tablePath.begin(), s_tablePath.end());
        return Post(TOOL_GROUP_IMPORT, 0, 0);
    }
    case 2: return Post(TOOL_GROUP_RENAME, 0, row, RandomName());
    case 3: RandomSelection(); return Post(TOOL_GROUP_CHANGE, 0, 0);
    case 4: return Post(TOOL_GROUP_REMOVE, 0, row);
    case 5: return Post(TOOL_GROUP_CHANGE_2, 0, row, "", JournalRandomIn(2));
    case 6: return Post(TOOL_FIELD_INSERTION, 0, row, RandomName());
    case 7: return Post(TOOL_FIELD_UPDATE, column, row, RandomName());
    case 8: return Post(TOOL_FIELD_REMOVE, column, row);
    // Field and member are drawn separately, so either index or both can lie one past its list.
    default: return Post(TOOL_ATTRIBUTE_UPDATE, RandomRow(g->fields->count), RandomRow(g->members->count), RandomName());
    }
}

bool RecordPlanning()
{
    DocumentState* d = g_document;
    RandomCurrents();
    int32_t row = RandomRow(d->resources->count);
    // With no current resource the count is 0, so the assignment commands get row 0 of a list that
    // does not exist.
    uint32_t assignments = d->currentResource ? d->currentResource->assignments->count : 0;
    switch (JournalRandomIn(10)) {
    case 0: RandomSelection(); return Post(TOOL_TASK_CHANGE, 0, 0);
    case 1: RandomSelection(); return Post(TOOL_TASK_CHANGE_2, 0, 0);
    case 2: return Post(TOOL_RESOURCE_INSERTION, 0, 0, RandomName());
    case 3: return Post(TOOL_RESOURCE_RENAME, 0, row, RandomName());
    case 4: return Post(TOOL_RESOURCE_UPDATE, JournalRandomIn(7), row, "", JournalRandomIn(50));
    case 5: return Post(TOOL_RESOURCE_REMOVE, 0, row);
    case 6: return Post(TOOL_ASSIGNMENT_INSERTION, 0, 0);
    case 7: return Post(TOOL_ASSIGNMENT_UPDATE, 0, RandomRow(assignments));
    case 8: return Post(TOOL_ASSIGNMENT_RATE, JournalRandomIn(3), RandomRow(assignments), "", JournalRandomIn(6));
    default: return Post(TOOL_ASSIGNMENT_REMOVE, 0, RandomRow(assignments));
    }
}

bool RecordComposites()
{
    DocumentState* d = g_document;
    RandomCurrents();
    uint32_t layers = d->currentComposite ? d->currentComposite->layers->count : 0;
    const MaterialRecord* m = RandomItem<MaterialRecord>(d->materials);
    // Seven draws in eight name a listed material. The fallback is not in kNames, so no material
    // named by this run carries it, and it also serves when there is no material at all.
    const char* material = m && JournalRandomIn(8) ? m->name : "none";
    char thickness[32];
    // The factor runs from -2 to 7, so thicknesses go from -0.1 to 0.35 in steps of 0.05, with
    // zero and two negative values among them.
    std::snprintf(thickness, sizeof thickness, "%g", 0.05 * (JournalRandomIn(10) - 2));
    switch (JournalRandomIn(12)) {
    case 0: return Post(TOOL_COMPOSITE_INSERTION, 0, 0, RandomName());
    case 1: return Post(TOOL_COMPOSITE_RENAME, 0, RandomRow(d->composites->count), RandomName());
    case 2: return Post(TOOL_COMPOSITE_REMOVE, 0, RandomRow(d->composites->count));
    case 3: RandomSelection(); return Post(TOOL_COMPOSITE_CHANGE, 0, 0, "", JournalRandomIn(3));
    case 4: return Post(TOOL_LAYER_INSERTION, 0, 0, material);
    case 5: return Post(TOOL_LAYER_TYPE, 0, RandomRow(layers), material);
    // One draw in eight posts a word in place of a number, to exercise text that cannot be read as
    // a thickness.
    case 6: return Post(TOOL_LAYER_THICKNESS, 0, RandomRow(layers), JournalRandomIn(8) ? thickness : "thick");
    case 7: return Post(TOOL_LAYER_REMOVE, 0, RandomRow(layers));
    case 8: return Post(TOOL_MATERIAL_INSERTION, 0, 0, RandomName());
    case 9: return Post(TOOL_MATERIAL_RENAME, 0, RandomRow(d->materials->count), RandomName());
    case 10: return Post(TOOL_MATERIAL_UPDATE, JournalRandomIn(14), RandomRow(d->materials->count), "", JournalRandomIn(9));
    default: return Post(TOOL_MATERIAL_REMOVE, 0, RandomRow(d->materials->count));
    }
}

bool RecordKnowledge()
{
    DocumentState* d = g_document;
    RandomCurrents();
    int32_t concept = RandomRow(d->concepts->count);
    // Mostly the fact base, which keeps its facts longest.
    int32_t code = JournalRandomIn(10) ? (JournalRandomIn(2) ? FACT_KNOWN : RandomCode()) : 3;
    // The row is drawn from the list that the code selects, so the code has to be settled first.
    // About six codes in ten are FACT_KNOWN: nine tenths of the draws, times a half plus a sixth.
    int32_t fact = RandomRow(FactCount(code));
    const ConceptRecord* named = RandomItem<ConceptRecord>(d->concepts);
    const char* name = named && JournalRandomIn(8) ? named->name : "none";
    switch (JournalRandomIn(13)) {
    case 0: return Post(TOOL_CONCEPT_INSERTION, 0, 0, RandomName());
    case 1: return Post(TOOL_CONCEPT_RENAME, 0, concept, RandomName());
    case 2: return Post(TOOL_CONCEPT_UPDATE, JournalRandomIn(4), concept, "", JournalRandomIn(3));
    case 3: return Post(TOOL_CONCEPT_REMOVE, 0, concept);
    // Two cases share the insertion, making it twice as likely as the removal, so fact lists tend
    // to fill up enough for the row commands to find something.
    case 4: case 5: return Post(TOOL_FACT_INSERTION, code, 0, name);
    case 6: return Post(TOOL_FACT_TYPE, code, fact, name);
    // The next three commands are reached by offset from TOOL_FACT_TYPE, so those ids must stay
    // consecutive and in this order.
    case 7: return Post(TOOL_FACT_TYPE + 1, code, fact, "", JournalRandomIn(7));
    case 8: return Post(TOOL_FACT_TYPE + 2, code, fact, RandomName());
    case 9: return Post(TOOL_FACT_TYPE + 3, code, fact, "", 10 * JournalRandomIn(12));
    case 10: return Post(TOOL_FACT_REMOVE, code, fact);
    case 11: return JournalRandomIn(2) ? Post(TOOL_RULE_INSERTION, 0, 0, RandomName())
                                       : Post(TOOL_RULE_RENAME, 0, RandomRow(d->rules->count), RandomName());
    default: return Post(TOOL_RULE_REMOVE, 0, RandomRow(d->rules->count));
    }
}

// The catalogues, and the walls' composites and widths that follow their layers.
std::string Fingerprint()
{
    std::string s = CatalogueState(false);
    char line[400];
    for (WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls)) {
        // Nine decimals show a real change of width but hide the last-digit rounding that
        // recomputing a wall can leave. A wall without a composite prints a question mark.
        std::snprintf(line, sizeof line, "wall %d %s %.9f\n", w->id, w->composite ? w->composite->name : "?",
                      Vec4Distance(&w->corners[0], &w->corners[3]));
        s += line;
    }
    return s;
}

class JournalRandomCatalogueTest : public ModelTest {
protected:
    FakeServices fake;
    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        AddWall(0, 0, 4, 0);
        AddWall(4, 0, 4, 4);
        AddWall(4, 4, 0, 4);
        AddBeam(0, 0, 4, 4);
        // Builds a small tree: the first two tasks hang under the root, the last two under
        // whichever task stands second in the list. That one is looked up anew each time, because
        // the list is reordered after each link.
        for (int k = 0; k < 4; k++) {
            TaskRecord* task = TaskCopy(g_document->taskTemplate);
            task->parent = k < 2 ? root : ListItemAs<TaskRecord>(g_document->tasks, 1);
            TaskLink(task);
            DocumentOrderTasks();
        }
        // The process id keeps test processes that run side by side from overwriting each other's
        // table.
        s_tablePath = ::testing::TempDir() + "journal_random_catalogue_" + std::to_string(getpid()) + ".txt";
    }
    void TearDown() override
    {
        std::remove(s_tablePath.c_str());
        ModelTest::TearDown();
    }
};

TEST_F(JournalRandomCatalogueTest, LongRandomRunsComeBackToEveryRecordedState)
{
    const std::vector<JournalRecorder> recorders = {RecordGroups, RecordPlanning, RecordComposites, RecordKnowledge, RecordKnowledge};
    for (uint32_t seed : {20261212u, 99u}) {
        // The first seed uses the document that the framework's own SetUp made; only later seeds
        // rebuild it. The framework's final TearDown then closes the last one, so the calls stay
        // paired.
        if (seed != 20261212u) {
            TearDown();  // a fresh document for each seed
            SetUp();
        }
        JournalWalkCounts counts = JournalRandomWalk(seed, 30000, recorders, Fingerprint);
        // Stops before the next seed, whose results would only bury the first mismatch.
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        // These lower bounds keep the test from passing on a walk that hardly undid or recorded
        // anything. The loop over types below also relies on the catalogue ids forming one
        // unbroken range.
        EXPECT_GT(counts.undoAlls, 10);
        EXPECT_GT(counts.redoAlls, 10);
        // Every catalogue id was recorded, many times over.
        for (int32_t type = TOOL_GROUP_INSERTION; type <= TOOL_RULE_REMOVE; type++)
            EXPECT_GT(counts.types[type], 5) << "type " << type << ", seed " << seed;
    }
}

}  // namespace
