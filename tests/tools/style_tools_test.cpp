// The style tools: what each records, the press and hover of the menu tools, the
// flooding tool's skipping, and the release while connected.
#include <gtest/gtest.h>

#include "model/curve.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text_element.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/remote_recorder.h"
#include "tools/journal.h"
#include "tools/tool_dispatcher.h"

namespace {

class StyleToolsTest : public ModelTest {
protected:
    FakeServices fake;
    int32_t saved[4] = {};
    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        for (int k = 0; k < 4; k++) saved[k] = g_styleIndexes[k];
    }
    void TearDown() override
    {
        for (int k = 0; k < 4; k++) g_styleIndexes[k] = saved[k];
        g_document->connected = 0;
        g_displayFlags.distribution = 0;
        ModelTest::TearDown();
    }
    CurveRecord* AddCurve()
    {
        CurveRecord* c = CurveCopy(g_document->curveTemplate);
        CurveLink(c);
        return c;
    }
    SlabRecord* AddSlab()
    {
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        SlabLink(s);
        return s;
    }
    // The tool's own entry, with the object under the pointer as snapping would leave it.
    void Event(int32_t tool, int32_t phase, ElementHeader* under = nullptr)
    {
        g_document->currentTool = tool;
        g_document->toolPhase = phase;
        g_document->pointed = under;
        ToolTable[tool]();
    }
    int LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
    Transaction* Newest() const { return g_document->journal->tail ? static_cast<Transaction*>(g_document->journal->tail->item) : nullptr; }
};

struct StyleCase {
    int32_t tool;
    int32_t* entry;  // the g_styleIndexes entry the tool applies
    int32_t (*get)(const void*);
    int done;
    std::pair<int, int> refresh;
};

TEST_F(StyleToolsTest, EachToolRecordsEveryElementOfItsKindsAndUndoesEach)
{
    const StyleCase cases[] = {
        {TOOL_WIDTH, &g_styleIndexes[0], ElementGetWidth, 111, {0x201, 1}},
        {TOOL_SMOOTH, &g_styleIndexes[2], ElementGetSmooth, 114, {0x201, 1}},
        {TOOL_COLOUR, &g_styleIndexes[1], ElementGetColour, 120, {0x201, 1}},
        {TOOL_STIPPLE, &g_styleIndexes[3], ElementGetStipple, 132, {0x201, 1}},
    };
    CurveRecord* a = AddCurve();
    CurveRecord* b = AddCurve();
    WallRecord* w = AddWall(0, 0, 4, 0);
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.tool);
        ElementSetWidth(a, 2), ElementSetSmooth(a, 2), ElementSetColour(a, 2), ElementSetStipple(a, 2);
        ElementSetWidth(b, 3), ElementSetSmooth(b, 3), ElementSetColour(b, 3), ElementSetStipple(b, 3);
        *c.entry = 3;  // b holds it already and is recorded all the same
        a->selected = b->selected = w->selected = 1;
        Event(c.tool, 2);
        Transaction* t = Newest();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, c.tool);
        EXPECT_EQ(t->objects->count, 4u);
        EXPECT_EQ(c.get(a), 3);
        EXPECT_EQ(SelectionCount(), 0);
        EXPECT_EQ(LastPrompt(), c.done);
        EXPECT_EQ(fake.updates.back(), c.refresh);
        *c.entry = 5;  // a later setting does not change the entry
        UndoTransaction();
        EXPECT_EQ(LastPrompt(), c.done + 1);
        EXPECT_EQ(c.get(a), 2);
        EXPECT_EQ(c.get(b), 3);
        ApplyTransaction();
        EXPECT_EQ(c.get(a), 3);
    }
}

TEST_F(StyleToolsTest, FloodingSkipsWhatHoldsTheColourAndPressSelects)
{
    SlabRecord* flooded = AddSlab();
    SlabRecord* plain = AddSlab();
    SpaceRecord* space = SpaceCopy(g_document->spaceTemplate);
    SpaceLink(space);
    g_document->slabTemplate->flood = 7;
    ElementSetFlood(flooded, 7);
    ElementSetFlood(plain, 2);
    ElementSetFlood(space, 4);
    flooded->selected = plain->selected = 1;

    Event(TOOL_FLOODING, 3);
    EXPECT_EQ(LastPrompt(), 124);
    Event(TOOL_FLOODING, 0, space);
    EXPECT_EQ(LastPrompt(), 125);
    EXPECT_EQ(space->selected, 1);
    Event(TOOL_FLOODING, 2);
    Transaction* t = Newest();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->objects->count, 4u);  // plain and the space
    EXPECT_EQ(ElementGetFlood(space), 7);
    EXPECT_EQ(LastPrompt(), 126);
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x804205, 2));
    EXPECT_EQ(SelectionCount(), 0);

    // Everything flooded already: no entry.
    flooded->selected = 1;
    Event(TOOL_FLOODING, 2);
    EXPECT_EQ(LastPrompt(), 64);
    EXPECT_EQ(Newest(), t);

    // A press on a wall: message 64, selection unchanged.
    WallRecord* w = AddWall(0, 0, 4, 0);
    Event(TOOL_COLOUR, 0, w);
    EXPECT_EQ(LastPrompt(), 64);
    EXPECT_EQ(w->selected, 0);

    // Distribution on and nothing selected: the plan and layout repaint before the message.
    g_displayFlags.distribution = 1;
    fake.updates.clear();
    Event(TOOL_FLOODING, 2);
    ASSERT_EQ(fake.updates.size(), 1u);
    EXPECT_EQ(fake.updates[0], std::make_pair(0x201, 1));
    EXPECT_EQ(LastPrompt(), 64);
}

TEST_F(StyleToolsTest, HoverSpeaksOnlyForTheMenuTools)
{
    Event(TOOL_STIPPLE, 3);
    Event(TOOL_WIDTH, 3);
    EXPECT_TRUE(fake.prompts.empty());
    Event(TOOL_COLOUR, 3);
    EXPECT_EQ(LastPrompt(), 118);
}

TEST_F(StyleToolsTest, ConnectedReleaseChangesNothingAndSaysSo)
{
    RemoteRecorder remote;
    CurveRecord* c = AddCurve();
    ElementSetWidth(c, 1);
    c->selected = 1;
    g_styleIndexes[0] = 4;
    g_document->connected = 1;
    Event(TOOL_WIDTH, 2);
    EXPECT_EQ(ElementGetWidth(c), 1);
    EXPECT_EQ(g_document->journal->count, 0u);
    EXPECT_EQ(SelectionCount(), 0);
    // The server takes no style change: the user is told rather than left diverging.
    EXPECT_EQ(LastPrompt(), 33);
    EXPECT_TRUE(remote.sent.empty());
}

}  // namespace
