// While the document is shared, every tool of the table either changes nothing the copies
// share, or sends its change to the session, or is refused and says so: a sweep over every
// entry, in every view, by gesture and by posted command, on a document with something for
// each tool to act on. A tool that changes the document here alone fails it, whatever its
// class claims.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/io/project_file.h"
#include "model/io/project_stream.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/shared_session.h"
#include "model/slab.h"
#include "tests/tools/tool_fixture.h"
#include "tools/boolean_tool.h"
#include "tools/group_commands.h"
#include "tools/interface_seams.h"
#include "tools/move_tools.h"
#include "tools/rotate_tools.h"
#include "tools/selection_tools.h"
#include "tools/style_tools.h"
#include "tools/tool_shared_uses.h"

namespace {

std::vector<std::wstring>* s_sent = nullptr;

class SharedUsesTest : public ToolTest {
protected:
    SlabRecord* a = nullptr;
    SlabRecord* b = nullptr;
    std::vector<std::wstring> sent;
    std::string table = ::testing::TempDir() + "shared_uses_" + std::to_string(getpid()) + ".txt";
    // What is this copy's own in the file: the views and its user's origin, as they stood.
    ViewTransform views[12];
    Vec4 origin{};
    double placement[2] = {0, 0};

    void SetUp() override
    {
        ToolTest::SetUp();
        s_sent = &sent;
        g_toolPorts.sendRemoteCommand = [](const wchar_t* text) { s_sent->push_back(text); };
        g_optimiserPopulation = 5;
        g_optimiserGenerations = 5;
        // Something for every tool: walls with an opening, two overlapping slabs (the first
        // selected), a beam, the catalogue's records beside their first ones.
        WallRecord* w = AddWall(0, 0, 6, 0);
        AddWall(6, 0, 6, 4);
        AddBeam(0, 6, 4, 6);
        a = AddSlabOf({{Vec4Make(1, 1, 0), Vec4Make(4, 1, 0), Vec4Make(4, 4, 0), Vec4Make(1, 4, 0)}});
        b = AddSlabOf({{Vec4Make(3, 3, 0), Vec4Make(7, 3, 0), Vec4Make(7, 7, 0), Vec4Make(3, 7, 0)}});
        Use(TOOL_OPENING);
        GestureDriver::Drag(2, 0, 3, 0);
        for (const auto& post : std::vector<std::pair<int32_t, const char*>>{{TOOL_RESOURCE_INSERTION, "crane"},
                                                                               {TOOL_MATERIAL_INSERTION, "brick"},
                                                                               {TOOL_FIELD_INSERTION, "colour"},
                                                                               {TOOL_CONCEPT_INSERTION, "height"},
                                                                               {TOOL_RULE_INSERTION, "second"}})
            Post(post.first, 0, 0, post.second);
        ASSERT_GE(w->openings->count, 1u);
        // A table the group import takes: a header and a row per member.
        std::string rows = "name\tsize\n";
        for (uint32_t k = 0; k < g_document->currentGroup->members->count; k++) rows += "a\tb\n";
        std::ofstream(table, std::ios::binary) << rows;
        g_csvPath.assign(table.begin(), table.end());
        for (int k = 0; k < 12; k++) views[k] = g_document->transforms[k];
        origin = g_document->currentUser->origin;
        placement[0] = g_placementLength;
        placement[1] = g_placementAngle;
    }
    void TearDown() override
    {
        std::remove(table.c_str());
        g_document->connected = 0;
        s_sent = nullptr;
        BooleanToolReset();
        MoveToolsReset();
        ToolTest::TearDown();
    }

    static void Post(int32_t tool, int32_t x, int32_t y, const char* text = "x")
    {
        const int32_t saved = g_document->currentTool;
        g_document->currentTool = tool;
        std::snprintf(g_toolText, TOOL_TEXT_SIZE, "%s", text);
        g_toolValue = 1.0;
        ToolDispatcher(x, y, 2);
        g_document->currentTool = saved;
    }

    // The document as its file holds it, but for what is this copy's own, with the shape
    // of its journal.
    std::string SharedPrint()
    {
        DocumentState* d = g_document;
        ViewTransform own[12];
        for (int k = 0; k < 12; k++) own[k] = d->transforms[k], d->transforms[k] = views[k];
        const Vec4 ownOrigin = d->currentUser->origin;
        const double ownPlacement[2] = {g_placementLength, g_placementAngle};
        d->currentUser->origin = origin;
        g_placementLength = placement[0];
        g_placementAngle = placement[1];
        ProjectOut out;
        ProjectFileEncode(&out);
        for (int k = 0; k < 12; k++) d->transforms[k] = own[k];
        d->currentUser->origin = ownOrigin;
        g_placementLength = ownPlacement[0];
        g_placementAngle = ownPlacement[1];
        std::string print(out.bytes.begin(), out.bytes.end());
        for (Transaction* t : ListItems<Transaction>(d->journal))
            print += "|" + std::to_string(t->type) + ":" + std::to_string(t->applied);
        return print;
    }

    // Every way a tool is used: a gesture over the slabs and the wall in each view, and a
    // posted release on a few rows and columns.
    // The selection the tools act on: the first slab and the first wall.
    void Select()
    {
        SelectionClear();
        a->selected = 1;
        ListItemAs<WallRecord>(g_document->currentFloor->walls, 0)->selected = 1;
    }
    void UseEveryWay(int32_t id)
    {
        for (int32_t view : {VIEW_PLAN, VIEW_FACADE, VIEW_SCHEDULE, VIEW_CRITERIA, VIEW_SOLVER, VIEW_LAYOUT}) {
            Select();
            Use(id, view);
            GestureDriver::Drag(5, 5, 6, 6);
            GestureDriver::Drag(2.5, 0, 2.5, 1);
        }
        Select();
        for (int32_t x : {0, 2})
            for (int32_t y : {0, 1}) Post(id, x, y);
        SelectionClear();
    }
};

TEST_F(SharedUsesTest, NoToolChangesTheSharedDocumentHereAlone)
{
    const std::string before = SharedPrint();
    g_document->connected = 1;
    for (int32_t id = TOOL_NONE + 1; id < TOOL_COUNT; id++) {
        const ToolSharedUse use = ToolSharedUseOf(id);
        if (use == TOOL_USE_NONE) continue;
        SCOPED_TRACE("tool " + std::to_string(id) + " of use " + std::to_string(use));
        const size_t prompts = fake.prompts.size(), sends = sent.size();
        UseEveryWay(id);
        ASSERT_TRUE(SharedPrint() == before) << "the document changed";
        ASSERT_EQ(g_document->connected, 1);
        if (use == TOOL_USE_CHANGE) EXPECT_TRUE(Shown(ToolSharedRefusal(id), prompts));
        if (use != TOOL_USE_SENT) EXPECT_EQ(sent.size(), sends);
    }
    // What a peer's text does still goes through: the session's texts are not refused.
    {
        const SessionTextApplied session;
        EXPECT_FALSE(SharedChangeWouldPart());
        SelectionClear();
        a->selected = 1;
        Use(TOOL_BOOLEAN);
        GestureDriver::Drag(5, 5, 5, 5);
        EXPECT_TRUE(SharedPrint() != before);
    }
}

// The sweep reaches what it must refuse: alone, the same uses change the document.
TEST_F(SharedUsesTest, AloneTheSameUsesChangeTheDocument)
{
    g_document->wallTemplate->height = 4;
    // The import first, while the table fits the group; the boolean while nothing lies on
    // the slabs it presses.
    for (int32_t id : {TOOL_GROUP_IMPORT, TOOL_OPTIMAL, TOOL_BOOLEAN, TOOL_WALL, TOOL_WALL_HEIGHT, TOOL_GROUP_INSERTION,
                       TOOL_DISPLACEMENT}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ToolSharedUseOf(id), TOOL_USE_CHANGE);
        const std::string before = SharedPrint();
        UseEveryWay(id);
        EXPECT_TRUE(SharedPrint() != before);
    }
}

// The boolean tool while connected: asked to disconnect first at the press, the release
// says nothing more, and both slabs stay as they were with nothing recorded or sent.
TEST_F(SharedUsesTest, TheBooleanToolAsksToDisconnectFirst)
{
    g_document->connected = 1;
    SelectionClear();
    a->selected = 1;
    Use(TOOL_BOOLEAN);
    const uint32_t slabs = g_document->currentFloor->slabs->count, journal = JournalCount();
    const size_t prompts = fake.prompts.size();
    GestureDriver::Drag(5, 5, 5, 5);
    EXPECT_EQ(g_document->currentFloor->slabs->count, slabs);
    EXPECT_EQ(JournalCount(), journal);
    EXPECT_TRUE(sent.empty());
    int refusals = 0;
    for (size_t k = prompts; k < fake.prompts.size(); k++) refusals += fake.prompts[k].message == SHARED_CHANGE_REFUSED;
    EXPECT_EQ(refusals, 1);
    // The hover still invites.
    EXPECT_EQ(fake.prompts[prompts].message, 99);
    g_document->connected = 0;
    GestureDriver::Drag(5, 5, 5, 5);
    EXPECT_EQ(g_document->currentFloor->slabs->count, slabs - 1);
}

}  // namespace
