// An arched door typed into the console as the user types it, then the 3D view: the wall keeps
// no face across the door's threshold (the door's frame and glazing stand in the doorway).
#include <algorithm>

#include <gtest/gtest.h>

#include "base/list.h"
#include "base/services.h"
#include "geometry/solid.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/selection.h"
#include "model/wall.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"

namespace {

class RealInputArchedDoor : public UserSessionTest {};

// A wall 4 m long and an arched opening 1.5 m wide on its floor (apron 0), in Arabic keywords.
const wxString kDoor = wxString::FromUTF8(
    "(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 0 0 3 0 0 4 0) (\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9 0 0 0 7 1 2.5 0 2.1 2)");

}  // namespace

// Typed in Arabic, the first start's language, with a camera before the wall; the 3D view
// pictured in Arabic and then in English.
TEST_F(RealInputArchedDoor, TheDoorwayIsOpenInThe3DView)
{
    ASSERT_NE(session_.Start(), nullptr);
    session_.ConsoleLine(kDoor + wxString::FromUTF8(" (\xD9\x85\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9 0 1.75 -12 4 1.75 0 1)"));
    ASSERT_EQ(g_document->currentFloor->walls->count, 1u);
    const WallRecord* wall = ListItemAs<WallRecord>(g_document->currentFloor->walls, 0);
    ASSERT_EQ(wall->openings->count, 1u);
    // The camera made current, as a click on it in the browser does; the sun's dome hidden,
    // the 3D shaded.
    DocumentSetCurrentCamera(ListItemAs<CameraRecord>(g_document->cameras, g_document->cameras->count - 1));
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_HELIODON));
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_RENDER));
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_PERSPECTIVE_VIEW));
    ASSERT_TRUE(RunEventsUntilSettled());
    const SolidRecord* solid = nullptr;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->ownerId == wall->id) solid = s;
    ASSERT_NE(solid, nullptr);
    // The wall runs along x from the origin; its faces on the floor lie beside the doorway,
    // from 1 to 2.5 m.
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const Vec4 &a = f->a->position, &b = f->b->position, &c = f->c->position;
        const double x = (a.x + b.x + c.x) / 3.0;
        EXPECT_FALSE(std::max({a.z, b.z, c.z}) - solid->box.min.z <= 1e-9 && x > 1.0 && x < 2.5)
            << "a face across the threshold at " << x;
    }
    EXPECT_FALSE(session_.Screenshot("arched_door_arabic").empty());
    ASSERT_TRUE(session_.SwitchToEnglishThroughHelpMenu());
    ASSERT_TRUE(session_.ChooseMenuItem(CMD_PERSPECTIVE_VIEW));
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_FALSE(session_.Screenshot("arched_door_english").empty());
}
