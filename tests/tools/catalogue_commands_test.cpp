// The catalogue commands as the pages post them, through the dispatcher: refusals,
// do, undo and redo of every command, and who frees what once the journal drops it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/view_bits.h"
#include "model/messages.h"
#include "model/text.h"
#include "tests/tools/catalogue_state.h"
#include "tests/tools/handler_fixture.h"
#include "tools/group_commands.h"
#include "tools/tool_dispatcher.h"

namespace {

class CatalogueTest : public HandlerTest {
protected:
    void TearDown() override
    {
        g_document->connected = 0;
        HandlerTest::TearDown();
    }

    // What a page does: set the arguments, dispatch the command with phase 2.
    static void Post(int32_t tool, int32_t x, int32_t y, const char* text = "", double value = 0.0)
    {
        int32_t saved = g_document->currentTool;
        g_document->currentTool = tool;
        std::snprintf(g_toolText, TOOL_TEXT_SIZE, "%s", text);
        g_toolValue = value;
        ToolDispatcher(x, y, 2);
        g_document->currentTool = saved;
    }
    int32_t LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
    static uint32_t JournalCount() { return g_document->journal->count; }

    // A second resource, a material and a layer on the fixture's composite, a field on
    // the default group, a fact in the fact base and one in the default rule: every
    // command then has something of its own to act on besides row 0.
    void AddCatalogue()
    {
        Post(TOOL_RESOURCE_INSERTION, 0, 0, "crane");
        Post(TOOL_ASSIGNMENT_INSERTION, 0, 0);
        Post(TOOL_MATERIAL_INSERTION, 0, 0, "brick");
        Post(TOOL_LAYER_INSERTION, 0, 0, "brick");
        Post(TOOL_FIELD_INSERTION, 0, 0, "colour");
        Post(TOOL_CONCEPT_INSERTION, 0, 0, "height");
        Post(TOOL_FACT_INSERTION, FACT_KNOWN, 0, "height");
        Post(TOOL_FACT_INSERTION, FACT_PREMISE, 0, "-");
        Post(TOOL_RULE_INSERTION, 0, 0, "second");
        g_document->currentComposite = composite;
        ASSERT_EQ(JournalCount(), 9u);
    }
};

struct Posting {
    int32_t tool, x, y;
    const char* text;
    double value;
};

// Each refusal shows its warning and records nothing; an index past its list does
// nothing at all.
TEST_F(CatalogueTest, RefusalsShowTheirWarningAndRecordNothing)
{
    AddCatalogue();
    host->selected = 0;
    struct Case {
        Posting post;
        int32_t message;  // -1: nothing shown
    } cases[] = {
        {{TOOL_GROUP_INSERTION, 0, 0, "-", 0}, 944},
        {{TOOL_GROUP_RENAME, 0, 0, "-", 0}, 953},
        {{TOOL_GROUP_REMOVE, 0, 0, "", 0}, 958},
        {{TOOL_FIELD_INSERTION, 0, 0, "colour", 0}, 962},
        {{TOOL_FIELD_UPDATE, 2, 0, "colour", 0}, 965},
        {{TOOL_RESOURCE_INSERTION, 0, 0, "crane", 0}, 979},
        {{TOOL_RESOURCE_RENAME, 0, 1, "crane", 0}, 982},
        {{TOOL_RESOURCE_UPDATE, 6, 1, "", 2}, 985},
        {{TOOL_RESOURCE_REMOVE, 0, 0, "", 0}, 988},
        {{TOOL_ASSIGNMENT_RATE, 0, 0, "", 4}, 998},
        {{TOOL_ASSIGNMENT_RATE, 0, 0, "", 1.5}, 998},
        {{TOOL_ASSIGNMENT_RATE, 2, 0, "", 1}, 998},
        {{TOOL_COMPOSITE_REMOVE, 0, 0, "", 0}, 1014},
        {{TOOL_COMPOSITE_REMOVE, 0, 1, "", 0}, 1014},  // the host wall uses it
        {{TOOL_LAYER_INSERTION, 0, 0, "no such material", 0}, 767},
        {{TOOL_LAYER_TYPE, 0, 1, "no such material", 0}, 1023},
        {{TOOL_LAYER_THICKNESS, 0, 1, "thick", 0}, 1026},
        {{TOOL_LAYER_REMOVE, 0, 0, "", 0}, 1029},
        {{TOOL_MATERIAL_UPDATE, 13, 0, "", 1}, 1039},
        {{TOOL_MATERIAL_REMOVE, 0, 1, "", 0}, 1042},  // the fixture's composite is made of it
        {{TOOL_CONCEPT_UPDATE, 3, 0, "", 1}, 1052},
        {{TOOL_CONCEPT_REMOVE, 0, 0, "", 0}, 1055},
        {{TOOL_CONCEPT_REMOVE, 0, 1, "", 0}, 1055},  // it has a fact
        {{TOOL_FACT_INSERTION, FACT_KNOWN, 0, "height", 0}, 1059},
        {{TOOL_FACT_INSERTION, 3, 0, "height", 0}, 1062},
        {{TOOL_FACT_INSERTION, FACT_KNOWN, 0, "no such concept", 0}, 1062},
        {{TOOL_FACT_TYPE, FACT_KNOWN, 0, "no such concept", 0}, 1062},
        {{TOOL_FACT_TYPE + 1, 8, 0, "", 1}, 1062},
        {{TOOL_FACT_TYPE + 1, FACT_KNOWN, 0, "", 6}, 1062},
        {{TOOL_TASK_CHANGE_2, 0, 0, "", 0}, 975},  // nothing selected
        // Rows and columns past their lists.
        {{TOOL_GROUP_RENAME, 0, 7, "x", 0}, -1},
        {{TOOL_GROUP_REMOVE, 0, -1, "", 0}, -1},
        {{TOOL_FIELD_UPDATE, 9, 0, "x", 0}, -1},
        {{TOOL_FIELD_REMOVE, 1, 0, "", 0}, -1},
        {{TOOL_ATTRIBUTE_UPDATE, 5, 0, "x", 0}, -1},
        {{TOOL_ATTRIBUTE_UPDATE, 0, 50, "x", 0}, -1},
        {{TOOL_RESOURCE_UPDATE, 0, 9, "", 1}, -1},
        {{TOOL_ASSIGNMENT_REMOVE, 0, 3, "", 0}, -1},
        {{TOOL_COMPOSITE_RENAME, 0, 9, "x", 0}, -1},
        {{TOOL_LAYER_REMOVE, 0, 2, "", 0}, -1},
        {{TOOL_MATERIAL_RENAME, 0, 9, "x", 0}, -1},
        {{TOOL_FACT_REMOVE, FACT_KNOWN, 1, "", 0}, -1},
        {{TOOL_FACT_TYPE + 3, FACT_KNOWN, 0, "", 101}, -1},
        {{TOOL_RULE_REMOVE, 0, 2, "", 0}, -1},
        {{TOOL_CONCEPT_RENAME, 0, 2, "x", 0}, -1},
    };
    std::string before = CatalogueState();
    for (const Case& c : cases) {
        fake.prompts.clear();
        Post(c.post.tool, c.post.x, c.post.y, c.post.text, c.post.value);
        EXPECT_EQ(LastPrompt(), c.message) << "tool " << c.post.tool << " row " << c.post.y;
        EXPECT_EQ(JournalCount(), 9u) << "tool " << c.post.tool << " row " << c.post.y;
        EXPECT_EQ(CatalogueState(), before) << "tool " << c.post.tool;
    }
}

// Every command: the edit changes the catalogue, undo gives back exactly the state
// before and redo the state after. Then it is undone again and dropped by the next
// edit; those still applied are freed with the document (the sanitizer build checks
// that each record is freed once, by its owner).
TEST_F(CatalogueTest, EveryCommandIsUndoneAndRedoneExactly)
{
    auto none = [](CatalogueTest*) {};
    auto newTask = [](CatalogueTest*) {
        TaskRecord* task = TaskCopy(g_document->taskTemplate);
        task->parent = g_document->currentTask;
        TaskLink(task);
        DocumentOrderTasks();
        DocumentSetCurrentTask(task);
    };
    struct Case {
        Posting post;
        std::function<void(CatalogueTest*)> setup;
    } cases[] = {
        {{TOOL_GROUP_INSERTION, 0, 0, "doors", 0}, none},
        {{TOOL_GROUP_RENAME, 0, 0, "all", 0}, none},
        {{TOOL_GROUP_CHANGE, 0, 0, "", 0}, [](CatalogueTest*) { Post(TOOL_GROUP_INSERTION, 0, 0, "doors"); }},
        {{TOOL_GROUP_REMOVE, 0, 1, "", 0},
         [](CatalogueTest*) {
             Post(TOOL_GROUP_INSERTION, 0, 0, "doors");
             Post(TOOL_FIELD_INSERTION, 0, 1, "width");
             Post(TOOL_GROUP_CHANGE, 0, 0);
         }},
        {{TOOL_GROUP_CHANGE_2, 0, 0, "", 0}, none},
        {{TOOL_FIELD_INSERTION, 0, 0, "size", 0}, none},
        {{TOOL_FIELD_UPDATE, 2, 0, "tint", 0}, none},
        {{TOOL_FIELD_REMOVE, 2, 0, "", 0}, none},
        {{TOOL_ATTRIBUTE_UPDATE, 0, -2, "red", 0}, none},  // -2: the host's row
        {{TOOL_TASK_CHANGE, 0, 0, "", 0}, newTask},
        {{TOOL_TASK_CHANGE_2, 0, 0, "", 0},
         [newTask](CatalogueTest* test) {
             newTask(test);
             TaskRecord* moved = g_document->currentTask;
             DocumentSetCurrentTask(ListItemAs<TaskRecord>(g_document->tasks, 0));
             newTask(test);
             moved->selected = 1;
         }},
        {{TOOL_RESOURCE_INSERTION, 0, 0, "pump", 0}, none},
        {{TOOL_RESOURCE_RENAME, 0, 1, "lift", 0}, none},
        {{TOOL_RESOURCE_UPDATE, 2, 1, "", 12, }, none},
        {{TOOL_RESOURCE_REMOVE, 0, 1, "", 0},
         [](CatalogueTest*) {
             g_document->currentResource = ListItemAs<ResourceRecord>(g_document->resources, 1);
             Post(TOOL_ASSIGNMENT_INSERTION, 0, 0);
         }},
        {{TOOL_ASSIGNMENT_INSERTION, 0, 0, "", 0}, none},
        {{TOOL_ASSIGNMENT_UPDATE, 0, 0, "", 0}, newTask},
        {{TOOL_ASSIGNMENT_RATE, 1, 0, "", 7}, none},
        {{TOOL_ASSIGNMENT_RATE, 0, 0, "", 2}, none},
        {{TOOL_ASSIGNMENT_REMOVE, 0, 0, "", 0}, none},
        {{TOOL_COMPOSITE_INSERTION, 0, 0, "slab", 0}, none},
        {{TOOL_COMPOSITE_RENAME, 0, 0, "outer", 0}, none},
        {{TOOL_COMPOSITE_REMOVE, 0, 2, "", 0}, [](CatalogueTest*) { Post(TOOL_COMPOSITE_INSERTION, 0, 0, "spare"); }},
        {{TOOL_COMPOSITE_CHANGE, 0, 0, "", 0}, [](CatalogueTest*) { Post(TOOL_COMPOSITE_INSERTION, 0, 0, "spare"); }},
        {{TOOL_LAYER_INSERTION, 0, 0, "brick", 0}, none},
        {{TOOL_LAYER_TYPE, 0, 1, "| |", 0}, none},
        {{TOOL_LAYER_THICKNESS, 0, 1, "0.3", 0}, none},
        {{TOOL_LAYER_REMOVE, 0, 1, "", 0}, none},
        {{TOOL_MATERIAL_INSERTION, 0, 0, "glass", 0}, none},
        {{TOOL_MATERIAL_RENAME, 0, 1, "stone", 0}, none},
        {{TOOL_MATERIAL_UPDATE, 4, 1, "", 3e9}, none},
        {{TOOL_MATERIAL_REMOVE, 0, 3, "", 0}, [](CatalogueTest*) { Post(TOOL_MATERIAL_INSERTION, 0, 0, "glass"); }},
        {{TOOL_CONCEPT_INSERTION, 0, 0, "width", 0}, none},
        {{TOOL_CONCEPT_RENAME, 0, 1, "depth", 0}, none},
        {{TOOL_CONCEPT_UPDATE, 1, 1, "", 1}, none},
        {{TOOL_CONCEPT_REMOVE, 0, 2, "", 0}, [](CatalogueTest*) { Post(TOOL_CONCEPT_INSERTION, 0, 0, "spare"); }},
        {{TOOL_FACT_INSERTION, FACT_CONSEQUENCE, 0, "height", 0}, none},
        {{TOOL_FACT_TYPE, FACT_KNOWN, 0, "-", 0}, none},
        {{TOOL_FACT_TYPE + 1, FACT_KNOWN, 0, "", 2}, none},
        {{TOOL_FACT_TYPE + 2, FACT_KNOWN, 0, "3", 0}, none},
        {{TOOL_FACT_TYPE + 3, FACT_KNOWN, 0, "", 50}, none},
        {{TOOL_FACT_REMOVE, FACT_PREMISE, 0, "", 0}, none},
        {{TOOL_RULE_INSERTION, 0, 0, "third", 0}, none},
        {{TOOL_RULE_RENAME, 0, 1, "other", 0}, none},
        {{TOOL_RULE_REMOVE, 0, 0, "", 0}, none},
    };
    std::vector<int32_t> covered;
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AddCatalogue();
        host->selected = 1;
        c.setup(this);
        Posting post = c.post;
        if (post.y == -2) post.y = ListIndexOf(g_document->currentGroup->members, host);
        uint32_t count = JournalCount();
        std::string before = CatalogueState();
        Post(post.tool, post.x, post.y, post.text, post.value);
        std::string after = CatalogueState();
        ASSERT_EQ(JournalCount(), count + 1) << "tool " << post.tool;
        EXPECT_NE(after, before) << "tool " << post.tool;
        UndoTransaction();
        EXPECT_EQ(CatalogueState(), before) << "undo of tool " << post.tool;
        ApplyTransaction();
        EXPECT_EQ(CatalogueState(), after) << "redo of tool " << post.tool;
        UndoTransaction();
        Post(TOOL_MATERIAL_INSERTION, 0, 0, "drops the undone edit");
        EXPECT_EQ(JournalCount(), count + 1);
        if (covered.empty() || covered.back() != post.tool) covered.push_back(post.tool);
    }
    // Every catalogue id but the import, which has its own test.
    EXPECT_EQ(covered.size(), static_cast<size_t>(TOOL_RULE_REMOVE - TOOL_GROUP_INSERTION));
}

// While the program is joined to the collaboration server the commands change nothing.
TEST_F(CatalogueTest, ConnectedCommandsRecordNothing)
{
    AddCatalogue();
    host->selected = 1;
    g_document->connected = 1;
    std::string before = CatalogueState();
    for (int32_t tool = TOOL_GROUP_INSERTION; tool <= TOOL_RULE_REMOVE; tool++) {
        if (tool == TOOL_GROUP_IMPORT) continue;
        for (int32_t y = 0; y < 2; y++) Post(tool, tool >= TOOL_FACT_INSERTION && tool <= TOOL_FACT_REMOVE ? 1 : 2, y, "x", 1);
    }
    EXPECT_EQ(JournalCount(), 9u);
    EXPECT_EQ(CatalogueState(), before);
}

class GroupImportTest : public CatalogueTest {
protected:
    std::string path = ::testing::TempDir() + "group_import_test_" + std::to_string(getpid()) + ".txt";
    void TearDown() override
    {
        std::remove(path.c_str());
        CatalogueTest::TearDown();
    }
    void Import(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        g_csvPath.assign(path.begin(), path.end());
        Post(TOOL_GROUP_IMPORT, 0, 0);
    }
};

TEST_F(GroupImportTest, OnlyATableOfOneRowPerMemberAndAHeaderFits)
{
    GroupRecord* g = g_document->currentGroup;
    uint32_t members = g->members->count;
    ASSERT_GE(members, 2u);
    std::string rows;
    for (uint32_t k = 0; k < members; k++) rows += "a" + std::to_string(k) + "\tb" + std::to_string(k) + "\r\n";
    std::string before = CatalogueState();
    struct Case {
        std::string text;
        const char* what;
    } refused[] = {
        {rows, "no header"},
        {"name\tsize\n" + rows + "extra\trow\n", "a row too many"},
        {"name\tsize\tcolour\n" + rows, "rows of unequal length"},
        {"", "an empty file"},
    };
    for (const Case& c : refused) {
        Import(c.text);
        EXPECT_EQ(LastPrompt(), 947) << c.what;
        EXPECT_EQ(JournalCount(), 0u) << c.what;
        EXPECT_EQ(CatalogueState(), before) << c.what;
    }
    std::remove(path.c_str());
    g_csvPath.assign(path.begin(), path.end());
    Post(TOOL_GROUP_IMPORT, 0, 0);
    EXPECT_EQ(LastPrompt(), 947) << "a missing file";

    // While connected no text of the session carries it: asked to disconnect first.
    g_document->connected = 1;
    Import("name\tsize\n" + rows);
    EXPECT_EQ(LastPrompt(), 33);
    EXPECT_EQ(JournalCount(), 0u);
    EXPECT_EQ(CatalogueState(), before);
    g_document->connected = 0;
    Import("name\tsize\n" + rows);
    ASSERT_EQ(JournalCount(), 1u);
    EXPECT_EQ(CatalogueTexts(g->fields), "|name|size");
    ElementHeader* last = ListItemAs<ElementHeader>(g->members, members - 1);
    EXPECT_EQ(CatalogueTexts(last->attributes), "|a" + std::to_string(members - 1) + "|b" + std::to_string(members - 1));
    std::string after = CatalogueState();
    UndoTransaction();
    EXPECT_EQ(CatalogueState(), before);
    ApplyTransaction();
    EXPECT_EQ(CatalogueState(), after);
}

// A cell cut to the 255 bytes an attribute holds is said, with its row, once the import is
// done; a number that is not finite refuses the table, naming its row, and nothing changes.
TEST_F(GroupImportTest, LongCellsAreSaidAndNumbersThatAreNotFiniteRefused)
{
    GroupRecord* g = g_document->currentGroup;
    const uint32_t members = g->members->count;
    ASSERT_GE(members, 2u);
    std::string rows;
    for (uint32_t k = 0; k < members; k++) rows += "a" + std::to_string(k) + "\t" + std::to_string(k) + "\n";
    const std::string before = CatalogueState();
    const struct {
        std::string text;
        const char* what;
        uint32_t steps;
        int32_t prompt;
        std::string row;
    } cases[] = {
        {"name\tsize\n" + rows.substr(0, rows.find('\n') + 1) + std::string(300, 'x') + "\t1\n" +
             rows.substr(rows.find('\n', rows.find('\n') + 1) + 1),
         "a long cell in the third row", 1, 1253, "3"},
        {"name\tsize\n" + rows, "nothing cut", 1, 945, ""},
        {"name\tsize\na0\tnan\n" + rows.substr(rows.find('\n') + 1), "nan in the second row", 0, 1251, "2"},
        {"name\tsize\n" + rows + "x\t1e999\n", "1e999 in a row too many", 0, 1251, std::to_string(members + 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.prompts.clear();
        Import(c.text);
        // An undone step stays in the journal until the next one drops it.
        EXPECT_EQ(JournalFindLastApplied() != nullptr, c.steps == 1);
        ASSERT_FALSE(fake.prompts.empty());
        EXPECT_EQ(fake.prompts.back().message, c.prompt);
        EXPECT_EQ(fake.prompts.back().text, c.row);
        if (c.steps) UndoTransaction();
        EXPECT_EQ(CatalogueState(), before);
    }
}

TEST_F(CatalogueTest, ANewCompositeHasOneLayerOfTheFirstMaterialAndBecomesCurrent)
{
    CompositeRecord* former = g_document->currentComposite;
    Post(TOOL_COMPOSITE_INSERTION, 0, 0, "slab");
    CompositeRecord* c = g_document->currentComposite;
    ASSERT_NE(c, former);
    EXPECT_STREQ(c->name, "slab");
    ASSERT_EQ(c->layers->count, 1u);
    LayerRecord* layer = ListItemAs<LayerRecord>(c->layers, 0);
    EXPECT_EQ(layer->thickness, 0.25);
    EXPECT_EQ(layer->material, ListItemAs<MaterialRecord>(g_document->materials, 0));
    EXPECT_EQ(ListIndexOf(layer->material->layers, layer), static_cast<int32_t>(layer->material->layers->count) - 1);
    EXPECT_EQ(g_document->wallTemplate->composite, c);
    EXPECT_EQ(g_document->openingTemplate->frame, c);
    EXPECT_EQ(g_document->openingTemplate->glazing, c);
    UndoTransaction();
    EXPECT_EQ(g_document->currentComposite, former);
    EXPECT_EQ(g_document->wallTemplate->composite, former);
}


// What each material's layer list should hold: the layers of the listed composites made of
// it, each once; the material's own list sorted likewise. Empty when they all agree.
std::string LayerListsDisagree()
{
    std::string wrong;
    for (MaterialRecord* m : ListItems<MaterialRecord>(g_document->materials)) {
        std::vector<LayerRecord*> listed, expected;
        for (LayerRecord* l : ListItems<LayerRecord>(m->layers)) listed.push_back(l);
        for (CompositeRecord* c : ListItems<CompositeRecord>(g_document->composites))
            for (LayerRecord* l : ListItems<LayerRecord>(c->layers))
                if (l->material == m) expected.push_back(l);
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        if (listed != expected)
            wrong += std::string(m->name) + " lists " + std::to_string(listed.size()) + " layers, not " +
                     std::to_string(expected.size()) + "; ";
    }
    return wrong;
}

// Removing a composite takes its layers out of their materials' lists and undoing puts them
// back; a layer left listed after its composite was freed would be written to by the next
// new document.
TEST_F(CatalogueTest, RemovingACompositeUnlistsItsLayersFromTheirMaterials)
{
    AddCatalogue();
    Post(TOOL_COMPOSITE_INSERTION, 0, 0, "spare");
    CompositeRecord* spare = g_document->currentComposite;
    Post(TOOL_LAYER_INSERTION, 0, 0, "brick");
    ASSERT_EQ(spare->layers->count, 2u);
    ASSERT_EQ(LayerListsDisagree(), "");
    int32_t row = ListIndexOf(g_document->composites, spare);
    ASSERT_GT(row, 0);
    MaterialRecord* first = ListItemAs<MaterialRecord>(g_document->materials, 0);
    uint32_t firstLayers = first->layers->count;

    Post(TOOL_COMPOSITE_REMOVE, 0, row);
    ASSERT_EQ(ListIndexOf(g_document->composites, spare), -1);
    EXPECT_EQ(first->layers->count, firstLayers - 1);
    EXPECT_EQ(LayerListsDisagree(), "") << "removed";
    UndoTransaction();
    EXPECT_EQ(first->layers->count, firstLayers);
    EXPECT_EQ(LayerListsDisagree(), "") << "undone";
    ApplyTransaction();
    EXPECT_EQ(LayerListsDisagree(), "") << "redone";
    // The journal frees the removed composite with its layers; nothing may still point at them.
    NewDocument();
    EXPECT_EQ(LayerListsDisagree(), "") << "new document";
}
TEST_F(CatalogueTest, ANegativeThicknessIsRecordedAsZeroAndWallsFollowTheirLayers)
{
    ASSERT_EQ(ListItemAs<ElementHeader>(composite->users, 0), host);
    Post(TOOL_LAYER_THICKNESS, 0, 0, "-0.1");
    EXPECT_EQ(ListItemAs<LayerRecord>(composite->layers, 0)->thickness, 0.0);
    UndoTransaction();
    auto width = [this] { return Vec4Distance(&host->corners[0], &host->corners[3]); };
    EXPECT_NEAR(width(), 0.2, 1e-9);
    Post(TOOL_LAYER_THICKNESS, 0, 0, "0.3");
    EXPECT_NEAR(width(), 0.3, 1e-9);
    UndoTransaction();
    EXPECT_NEAR(width(), 0.2, 1e-9);
}

TEST_F(CatalogueTest, AnEqualFactIsRefusedUntilTheFirstOneChanges)
{
    Post(TOOL_FACT_INSERTION, FACT_KNOWN, 0, "-");
    ASSERT_EQ(JournalCount(), 1u);
    Post(TOOL_FACT_INSERTION, FACT_KNOWN, 0, "-");
    EXPECT_EQ(LastPrompt(), 1059);
    EXPECT_EQ(JournalCount(), 1u);
    // The premises of the current rule are a list of their own.
    Post(TOOL_FACT_INSERTION, FACT_PREMISE, 0, "-");
    EXPECT_EQ(JournalCount(), 2u);
    Post(TOOL_FACT_TYPE + 2, FACT_KNOWN, 0, "5");
    Post(TOOL_FACT_INSERTION, FACT_KNOWN, 0, "-");
    EXPECT_EQ(JournalCount(), 4u);
    EXPECT_EQ(g_document->facts->count, 2u);
    EXPECT_EQ(ListItemAs<ConceptRecord>(g_document->concepts, 0)->facts->count, 3u);
}

TEST_F(CatalogueTest, ARemovedRuleLeavesTheCurrentRuleAndItsConceptsFactLists)
{
    Post(TOOL_CONCEPT_INSERTION, 0, 0, "height");
    ConceptRecord* concept = ListItemAs<ConceptRecord>(g_document->concepts, 1);
    RuleRecord* rule = g_document->currentRule;
    Post(TOOL_FACT_INSERTION, FACT_PREMISE, 0, "height");
    Post(TOOL_RULE_REMOVE, 0, 0);
    EXPECT_EQ(g_document->currentRule, nullptr);
    EXPECT_EQ(concept->facts->count, 0u);
    // So the concept may go now.
    Post(TOOL_CONCEPT_REMOVE, 0, 1);
    ASSERT_EQ(JournalCount(), 4u);
    UndoTransaction();
    UndoTransaction();
    EXPECT_EQ(g_document->currentRule, rule);
    EXPECT_EQ(concept->facts->count, 1u);
    // With a fact, the concept stays.
    Post(TOOL_CONCEPT_REMOVE, 0, 1);
    EXPECT_EQ(LastPrompt(), 1055);
    EXPECT_EQ(JournalCount(), 4u);
}

TEST_F(CatalogueTest, MovingATaskKeepsTreeOrderAndUndoRestoresItsPlace)
{
    auto add = [](TaskRecord* parent) {
        TaskRecord* task = TaskCopy(g_document->taskTemplate);
        task->parent = parent;
        TaskLink(task);
        DocumentOrderTasks();
        return task;
    };
    TaskRecord* a = add(root);
    TaskRecord* b = add(root);
    TaskRecord* c = add(root);
    TaskRecord* a1 = add(a);
    std::string before = CatalogueIds(g_document->tasks, false);
    b->selected = 1;
    DocumentSetCurrentTask(a1);
    Post(TOOL_TASK_CHANGE_2, 0, 0);
    ASSERT_EQ(b->parent, a1);
    // Depth first: root, a, a1, b, c.
    EXPECT_EQ(CatalogueIds(g_document->tasks, false),
              " " + std::to_string(root->id) + " " + std::to_string(a->id) + " " + std::to_string(a1->id) + " " +
                  std::to_string(b->id) + " " + std::to_string(c->id));
    UndoTransaction();
    EXPECT_EQ(ListIndexOf(root->children, b), 1);
    EXPECT_EQ(CatalogueIds(g_document->tasks, false), before);
    // Under its own descendant it does not move.
    b->selected = 0;
    a->selected = 1;
    fake.prompts.clear();
    Post(TOOL_TASK_CHANGE_2, 0, 0);
    EXPECT_EQ(LastPrompt(), 975);
    EXPECT_EQ(a->parent, root);
}

// Undo and redo of an edit of the procedure field rebuild the element solids; so does
// the first apply.
TEST_F(CatalogueTest, AProcedureEditRebuildsTheSolidsEveryTime)
{
    char procedure[1100];
    CopyWideToUtf8(procedure, GetMessageRaw(772));
    Post(TOOL_FIELD_INSERTION, 0, 0, procedure);
    Post(TOOL_FIELD_INSERTION, 0, 0, "note");
    int32_t row = ListIndexOf(g_document->currentGroup->members, host);
    struct Case {
        int32_t field;
        int32_t work;
    } cases[] = {{0, REFRESH_MAQUETTE}, {1, REFRESH_PLAIN}};
    for (const Case& c : cases) {
        for (int step = 0; step < 3; step++) {
            fake.updates.clear();
            if (step == 0) Post(TOOL_ATTRIBUTE_UPDATE, c.field, row, "(wall)");
            else if (step == 1) UndoTransaction();
            else ApplyTransaction();
            ASSERT_FALSE(fake.updates.empty());
            EXPECT_EQ(fake.updates.back().second, c.work) << "field " << c.field << " step " << step;
        }
        EXPECT_STREQ(ListItemAs<char>(host->attributes, static_cast<uint32_t>(c.field)), "(wall)");
    }
}

}  // namespace
