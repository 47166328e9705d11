#include <gtest/gtest.h>
#include <cstring>

#include "mainwindow/browser_rows.h"
#include "model/element_id.h"
#include "model/shared_session.h"
#include "project_fixture.h"

namespace {

std::vector<std::string> Labels(int32_t kind)
{
    std::vector<std::string> labels;
    for (const BrowserRow& row : BrowserBranchRows(g_document, kind)) labels.push_back(row.label);
    return labels;
}

}  // namespace

// Floors are listed from the highest down, numbered from the floor nearest level 0, with
// their levels seen from the current user's origin; the comma is the Arabic one.
TEST(BrowserRows, FloorsAreNumberedFromTheGroundAndLevelledFromTheOrigin)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, const char*>> floors;
        double originZ;
        std::vector<std::string> labels;
    } cases[] = {
        {"four floors",
         {{-3, "A"}, {3, "C"}, {6, "D"}},
         0,
         {"D [2\u060C 6.00]", "C [1\u060C 3.00]", "B [0\u060C 0.00]", "A [-1\u060C -3.00]"}},
        {"origin at 3", {{-3, "A"}, {3, "C"}, {6, "D"}}, 3,
         {"D [2\u060C 3.00]", "C [1\u060C 0.00]", "B [0\u060C -3.00]", "A [-1\u060C -6.00]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectDocument project;
        ASSERT_EQ(g_document->floors->count, 1u);  // the default floor, at level 0
        NameElement(g_document->currentFloor, "B");
        for (const auto& f : c.floors) AddFloor(f.first, f.second);
        g_document->currentUser->origin.z = c.originZ;
        EXPECT_EQ(Labels(BROWSER_FLOOR), c.labels);
    }
}

TEST(BrowserRows, TheGroundFloorIsTheOneNearestLevelZero)
{
    ProjectDocument project;
    FloorRecord* ground = g_document->currentFloor;
    ground->level = 3;
    NameElement(ground, "Up");
    AddFloor(-3, "Down");
    const std::vector<BrowserRow> rows = BrowserBranchRows(g_document, BROWSER_FLOOR);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Up [0\u060C 3.00]");
    EXPECT_EQ(rows[1].label, "Down [-1\u060C -3.00]");
    // The current floor has its own icon; items keep the element id.
    EXPECT_EQ(rows[0].icon, BROWSER_ICON_FLOOR_CURRENT);
    EXPECT_EQ(rows[1].icon, BROWSER_ICON_FLOOR);
    EXPECT_EQ(rows[0].id, ground->id);
}

TEST(BrowserRows, AnUnnamedFirstCameraIsUnderscoreZero)
{
    ProjectDocument project;
    const uint32_t before = g_document->cameras->count;
    CameraRecord* camera = CameraCopy(g_document->cameraTemplate);
    ListClear(camera->attributes);
    CameraLink(camera);
    const std::vector<BrowserRow> rows = BrowserBranchRows(g_document, BROWSER_CAMERA);
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(rows[before].label, "_" + std::to_string(before));
    if (before == 0) {
        EXPECT_EQ(rows[0].label, "_0");
    }
    EXPECT_EQ(rows[before].kind, BROWSER_CAMERA);
}

// The text the make-current tool reads: the user counts only while connected, and a kind
// without a current record gives -1 rather than an id that names nothing.
TEST(BrowserRows, MakeCurrentTextNamesTheUserOnlyWhileConnected)
{
    ProjectDocument project;
    ElevationRecord* current = ElevationCopy(g_document->elevationTemplate);
    ElevationLink(current);
    ElevationRecord* other = ElevationCopy(g_document->elevationTemplate);
    ElevationLink(other);
    g_document->currentElevation = current;
    // The current user third in the list.
    for (const char* name : {"b", "c"}) {
        auto* user = static_cast<UserRecord*>(std::calloc(1, sizeof(UserRecord)));
        std::strcpy(user->name, name);
        ListAppend(g_document->users, user);
        g_document->currentUser = user;
    }
    const std::string expected = " 64 " + std::to_string(other->id) + " " + std::to_string(current->id);
    g_document->connected = 1;
    EXPECT_EQ(BrowserMakeCurrentText(g_document, other), "2" + expected);
    g_document->connected = 0;
    EXPECT_EQ(BrowserMakeCurrentText(g_document, other), "0" + expected);
    g_document->currentElevation = nullptr;
    EXPECT_EQ(BrowserMakeCurrentText(g_document, other), "0 64 " + std::to_string(other->id) + " -1");

    const std::vector<BrowserRow> users = BrowserBranchRows(g_document, BROWSER_USER);
    ASSERT_GE(users.size(), 3u);
    EXPECT_EQ(users.back().label, "c");
}

// While connected, the user is named by its place in the session's users' list, the same on
// every copy whatever its own name: not listed yet, it names nobody rather than another user.
TEST(BrowserRows, MakeCurrentTextNamesTheUserByItsPlaceInTheSessionsList)
{
    ProjectDocument project;
    ElevationRecord* other = ElevationCopy(g_document->elevationTemplate);
    ElevationLink(other);
    std::strcpy(g_document->currentUser->name, "bob");
    SharedSessionDocumentBegins();
    g_document->connected = 1;
    EXPECT_EQ(g_document->users->count, 0u);
    const std::string rest = " 64 " + std::to_string(other->id) + " " + std::to_string(g_document->currentElevation->id);
    EXPECT_EQ(BrowserMakeCurrentText(g_document, other), "-1" + rest);
    {
        const SessionTextApplied session;
        for (const char* name : {"alice", "bob"}) {
            UserRecord* user = UserCreate();
            std::strcpy(user->name, name);
            ASSERT_TRUE(UserAppend(user));
        }
    }
    EXPECT_EQ(BrowserMakeCurrentText(g_document, other), "1" + rest);
    // The session ends: the local user takes the first place again, with its own origin.
    g_document->currentUser->origin = Vec4Make(1, 2, 3, 1);
    SharedSessionDocumentEnds();
    g_document->connected = 0;
    ASSERT_EQ(g_document->users->count, 2u);
    EXPECT_EQ(ListItemAt(g_document->users, 0), g_document->currentUser);
    EXPECT_STREQ(g_document->currentUser->name, "bob");
    EXPECT_EQ(g_document->currentUser->origin.y, 2);
}

TEST(BrowserRows, AnItemWhoseRecordIsGoneFindsNothing)
{
    ProjectDocument project;
    FloorRecord* floor = AddFloor(3, "Gone");
    const int32_t id = floor->id;
    EXPECT_EQ(BrowserRecord(BROWSER_FLOOR, id), floor);
    EXPECT_EQ(BrowserRecord(BROWSER_CAMERA, id), nullptr);  // the id of another kind
    FloorUnlink(floor);
    ReleaseId(floor);
    EXPECT_EQ(BrowserRecord(BROWSER_FLOOR, id), nullptr);
    FloorDestroy(&floor);
}
