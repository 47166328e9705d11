#include "tools/creation_handlers.h"

#include <cwchar>

#include "model/messages.h"
#include "tests/tools/handler_fixture.h"

namespace {

class CreationHandlerTest : public HandlerTest {};

struct CreationCase {
    int32_t type;
    int32_t done;
    int32_t viewMask;
    int32_t what;
};

TEST_F(CreationHandlerTest, ApplyLinksUndoUnlinksRedoLinksAgainWithTheCatalogueMessages)
{
    const CreationCase cases[] = {
        {TOOL_BEAM, 256, 0x24707, 2}, {TOOL_POST, 268, 0x24307, 2}, {TOOL_FLOOR, 441, 2, 1},
        {TOOL_OPENING, 225, 0x4307, 2}, {TOOL_WALL, 213, 0x4707, 2},
    };
    int32_t savedLanguage = g_language;
    g_language = 2;
    for (const CreationCase& c : cases) {
        void* record = NewCreated(c.type);
        List* home = nullptr;  // the list that shows whether the record is in the model
        switch (c.type) {
        case TOOL_BEAM: home = floor->beams; break;
        case TOOL_POST: home = floor->posts; break;
        case TOOL_FLOOR: home = g_document->floors; break;
        case TOOL_OPENING: home = host->openings; break;
        case TOOL_WALL: home = floor->walls; break;
        }
        Transaction* t = TransactionCreate();
        t->type = c.type;
        ListAppend(t->objects, record);
        if (c.type == TOOL_FLOOR) ListAppend(t->values, floor);
        JournalPush(t);
        for (int32_t step = 0; step < 3; step++) {
            if (step == 1) UndoTransaction();
            else ApplyTransaction();
            bool linked = step != 1;
            EXPECT_EQ(ListIndexOf(home, record) != -1, linked) << c.type << " step " << step;
            EXPECT_EQ(ListIndexOf(group->members, record) != -1, linked) << c.type;
            int32_t message = linked ? c.done : c.done + 1;
            EXPECT_EQ(fake.prompts.back().message, message) << c.type;
            EXPECT_NE(std::wcsstr(GetMessageRaw(message), linked ? L"is done" : L"is undone"), nullptr) << message;
            EXPECT_EQ(fake.updates.back(), std::make_pair(c.viewMask, c.what)) << c.type;
        }
    }
    g_language = savedLanguage;
}

}  // namespace
