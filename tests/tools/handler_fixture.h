#pragma once
// The default project with the journal installed, the services recorded and a wall to
// hold openings; NewCreated makes the record that a creation of the type links.
#include "model/post.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tools/journal.h"

class HandlerTest : public ModelTest {
protected:
    FakeServices fake;
    WallRecord* host = nullptr;

    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        host = AddWall(0, 0, 6, 0);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        TransactionTypesReset();
    }

    // A copy of the type's template (an opening on host), not linked yet.
    void* NewCreated(int32_t type)
    {
        switch (type) {
        case TOOL_BEAM: return BeamCopy(g_document->beamTemplate);
        case TOOL_POST: return PostCopy(g_document->postTemplate);
        case TOOL_FLOOR: return FloorCopy(g_document->floorTemplate);
        case TOOL_OPENING: {
            OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
            o->wall = host;
            return o;
        }
        case TOOL_WALL: return WallCopy(g_document->wallTemplate);
        default: return nullptr;
        }
    }
};
