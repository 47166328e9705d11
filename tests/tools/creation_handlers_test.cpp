/*
 * Takes records of each creation kind through the journal: a record is put in a transaction, the
 * transaction is pushed, and then it is applied, undone and applied again. After each step the
 * tests look for the record in the list that should hold it and compare the last prompt and the
 * last refresh with a table row. The fixture supplies the floor, host wall, group and root task
 * that the records are linked to. A new kind needs a row, and in the first test also a case in the
 * switch.
 */
#include "tools/creation_handlers.h"

#include <cwchar>

#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/lamp.h"
#include "model/messages.h"
#include "model/part.h"
#include "model/raster.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "model/view.h"
#include "tests/tools/handler_fixture.h"

namespace {

class CreationHandlerTest : public HandlerTest {};

// Only the "done" message is stored, because the "undone" one is the next number. viewMask and
// what together form the refresh pair expected after every step.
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
    // The texts searched for below are those of language 2. The setting is global, so the earlier
    // value is put back at the end.
    g_language = 2;
    for (const CreationCase& c : cases) {
        void* record = NewCreated(c.type);
        List* home = nullptr;  // the list that shows whether the record is in the model
        // An opening belongs to its wall, so its list is the host's and not one of the floor's.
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
        // Creating a floor also takes an existing floor, passed in the values; the other kinds
        // need only their object.
        if (c.type == TOOL_FLOOR) ListAppend(t->values, floor);
        // Pushing only files the transaction here. The handler first runs in step 0, through
        // ApplyTransaction.
        JournalPush(t);
        for (int32_t step = 0; step < 3; step++) {
            // Step 0 applies, step 1 undoes and step 2 redoes, so the record must be linked in
            // steps 0 and 2 only.
            if (step == 1) UndoTransaction();
            else ApplyTransaction();
            bool linked = step != 1;
            EXPECT_EQ(ListIndexOf(home, record) != -1, linked) << c.type << " step " << step;
            EXPECT_EQ(ListIndexOf(group->members, record) != -1, linked) << c.type;
            // For a beam this gives 256 after applying and 257 after undoing.
            int32_t message = linked ? c.done : c.done + 1;
            EXPECT_EQ(fake.prompts.back().message, message) << c.type;
            EXPECT_NE(std::wcsstr(GetMessageRaw(message), linked ? L"is done" : L"is undone"), nullptr) << message;
            EXPECT_EQ(fake.updates.back(), std::make_pair(c.viewMask, c.what)) << c.type;
        }
    }
    g_language = savedLanguage;
}

// The kinds the creation tools of the plan, the facade and the sheet layout add besides
// the walls and their like: each handler links into the kind's own list and back out.
TEST_F(CreationHandlerTest, EveryCreationKindLinksAndUnlinksWithItsMessagesAndRefresh)
{
    DocumentState* d = g_document;
    RasterRecord* raster = RasterCopy(d->rasterTemplate);
    // Linked directly, outside the journal, so that the anchor has a raster in the model to attach
    // to. The raster row below uses a separate copy.
    RasterLink(raster);
    struct Case {
        int32_t type;
        void* record;
        List* home;
        int32_t done;
        std::pair<int, int> update;
    };
    AnchorRecord* anchor = AnchorCopy(d->anchorTemplate);
    anchor->raster = raster;
    PartRecord* entry = PartCreate();  // a library entry, given the current records as the document gives them
    entry->group = group;
    entry->task = root;
    entry->floor = floor;
    PartRecord* part = PartCopy(entry);
    // The entry is gone before the part is used, so the copy has to stand on its own.
    PartDestroy(&entry);
    const Case cases[] = {
        {TOOL_ANCHOR, anchor, raster->anchors, 408, {1, 1}},
        {TOOL_CAMERA, CameraCopy(d->cameraTemplate), d->cameras, 429, {1, 1}},
        {TOOL_CURVE, CurveCopy(d->curveTemplate), floor->curves, 206, {0x201, 1}},
        {TOOL_DIMENSION, DimensionCopy(d->dimensionTemplate), floor->dimensions, 283, {0x201, 1}},
        {TOOL_ELEVATION, ElevationCopy(d->elevationTemplate), d->elevations, 452, {1, 1}},
        {TOOL_LAMP, LampCopy(d->lampTemplate), d->lamps, 420, {5, 1}},
        {TOOL_RASTER, RasterCopy(d->rasterTemplate), floor->rasters, 400, {0x205, 1}},
        {TOOL_SYMBOL, SymbolCopy(d->symbolTemplate), floor->symbols, 293, {0x4307, 2}},
        {TOOL_SLAB, SlabCopy(d->slabTemplate), floor->slabs, 321, {0x4307, 2}},
        {TOOL_TEXT, TextCopy(d->textTemplate), floor->texts, 375, {0x201, 1}},
        {TOOL_PART, part, floor->parts, 388, {7, 6}},
        {TOOL_VIEW, ViewCopy(d->viewTemplate), d->views, 460, {0x200, 1}},
    };
    int32_t savedLanguage = g_language;
    g_language = 2;
    for (const Case& c : cases) {
        // Stops before a null copy could be filed as the transaction's object.
        ASSERT_NE(c.record, nullptr) << c.type;
        Transaction* t = TransactionCreate();
        t->type = c.type;
        ListAppend(t->objects, c.record);
        JournalPush(t);
        for (int32_t step = 0; step < 3; step++) {
            if (step == 1) UndoTransaction();
            else ApplyTransaction();
            bool linked = step != 1;
            EXPECT_EQ(ListIndexOf(c.home, c.record) != -1, linked) << c.type << " step " << step;
            int32_t message = linked ? c.done : c.done + 1;
            EXPECT_EQ(fake.prompts.back().message, message) << c.type;
            EXPECT_NE(std::wcsstr(GetMessageRaw(message), linked ? L"is done" : L"is undone"), nullptr) << message;
            EXPECT_EQ(fake.updates.back(), c.update) << c.type;
        }
    }
    g_language = savedLanguage;
}

}  // namespace
