#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/dependency.h"
#include "model/post.h"
#include "base/view_bits.h"
#include "geometry/solar.h"
#include "model/selection.h"
#include "tests/model/model_fixture.h"

namespace {

class SelectionTest : public ModelTest {
protected:
    List* out = ListCreate(ListComparePointer, nullptr);
    void TearDown() override
    {
        ListDestroy(&out);
        ModelTest::TearDown();
    }
    OpeningRecord* AddOpening(WallRecord* w)
    {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = w;
        OpeningLink(o);
        return o;
    }
};

TEST_F(SelectionTest, OpeningsAreFoundThroughUnselectedWalls)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    OpeningRecord* o = AddOpening(w);
    o->selected = 1;
    SelectedObjects(out, KIND_OPENING);
    ASSERT_EQ(out->count, 1u);
    EXPECT_EQ(out->head->item, o);
}

TEST_F(SelectionTest, PlanViewReturnsASelectedWallAndSkipsItsOpenings)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    WallRecord* v = AddWall(4, 0, 4, 4);
    OpeningRecord* o = AddOpening(w);
    OpeningRecord* p = AddOpening(v);
    w->selected = o->selected = p->selected = 1;
    g_document->activeViewKind = VIEW_PLAN;
    SelectedObjectsInView(out);
    ASSERT_EQ(out->count, 2u);
    EXPECT_EQ(ListItemAt(out, 0), w);
    EXPECT_EQ(ListItemAt(out, 1), p);
    EXPECT_EQ(SelectionCount(), 2);
    g_document->activeViewKind = VIEW_3D;  // the 3D view selects nothing
    EXPECT_EQ(SelectionCount(), 0);
}

TEST_F(SelectionTest, OrderAndMaskAcrossKinds)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    w->selected = 1;
    floor->selected = 1;
    root->selected = 1;
    PostRecord* post = PostCopy(g_document->postTemplate);
    post->floor = floor;
    PostLink(post);
    post->selected = 1;
    SelectedObjects(out, KIND_WALL | KIND_FLOOR | KIND_TASK | KIND_POST);
    ASSERT_EQ(out->count, 4u);
    EXPECT_EQ(ListItemAt(out, 0), floor);
    EXPECT_EQ(ListItemAt(out, 1), post);
    EXPECT_EQ(ListItemAt(out, 2), w);
    EXPECT_EQ(ListItemAt(out, 3), root);
    g_document->activeViewKind = VIEW_FACADE;
    EXPECT_EQ(SelectionCount(), 1);
    g_document->activeViewKind = VIEW_SCHEDULE;
    EXPECT_EQ(SelectionCount(), 1);
    SelectionClear();
    SelectedObjects(out, 0xFFFFFFFF);
    EXPECT_EQ(out->count, 4u);  // nothing new
}

TEST_F(SelectionTest, CurrentCompositeFlags)
{
    CompositeRecord* c = AddComposite(0.3);
    DocumentSetCurrentComposite(c, 0);
    EXPECT_EQ(g_document->currentComposite, c);
    EXPECT_EQ(g_document->wallTemplate->composite, composite);
    DocumentSetCurrentComposite(c, 7);
    EXPECT_EQ(g_document->wallTemplate->composite, c);
    EXPECT_EQ(g_document->beamTemplate->composite, c);
    EXPECT_EQ(g_document->postTemplate->composite, c);
    EXPECT_EQ(g_document->openingTemplate->frame, c);
    EXPECT_EQ(g_document->openingTemplate->glazing, c);
    CompositeRecord* d = AddComposite(0.4);
    DocumentSetCurrentComposite(d, 4);
    EXPECT_EQ(g_document->openingTemplate->frame, c);
    EXPECT_EQ(g_document->openingTemplate->glazing, d);
}

TEST_F(SelectionTest, CurrentFloorTaskAndGroupReachTheTemplates)
{
    EXPECT_EQ(g_document->wallTemplate->floor, floor);
    EXPECT_EQ(g_document->beamTemplate->task, root);
    EXPECT_EQ(g_document->openingTemplate->task, root);
    EXPECT_EQ(g_document->taskTemplate->parent, root);
    GroupRecord* g = GroupCreate();
    ListAppend(g_document->groups, g);
    for (const char* name : {"A", "B", "C"}) {
        char* t = static_cast<char*>(std::calloc(256, 1));
        std::strcpy(t, name);
        ListAppend(g->fields, t);
    }
    DocumentSetCurrentGroup(g);
    for (ElementHeader* t : {static_cast<ElementHeader*>(g_document->wallTemplate),
                             static_cast<ElementHeader*>(g_document->floorTemplate),
                             static_cast<ElementHeader*>(g_document->dependencyTemplate)}) {
        EXPECT_EQ(t->group, g);
        ASSERT_EQ(t->attributes->count, 3u);
        EXPECT_STREQ(static_cast<char*>(t->attributes->head->item), "");
    }
}

TEST_F(SelectionTest, CurrentElevationTurnsTheFacadeView)
{
    struct Line : ElementHeader {
        Vec4 a, b;
    } line{};
    line.kind = KIND_ELEVATION;
    line.a = Vec4Make(0, -1, 0);
    line.b = Vec4Make(10, -1, 0);
    Mat4Identity(&g_document->transforms[1].view);
    DocumentSetCurrentElevation(reinterpret_cast<ElevationRecord*>(&line));
    EXPECT_EQ(g_document->currentElevation, reinterpret_cast<ElevationRecord*>(&line));
    // The facade's normal (0, 1) already points along +y: no turn, the line's distance
    // from the origin (1, on the side away from the normal) goes into z.
    Vec4 p = Vec4Make(3, -1, 2);
    Vec4Transform(&p, &g_document->transforms[1].view);
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, -1, 1e-9);
    EXPECT_NEAR(std::fabs(p.z - 2), 1, 1e-9);
}

TEST(Variables, ResetGivesCountOnes)
{
    g_variableCount = 3;
    VariablesReset();
    ASSERT_NE(g_variables, nullptr);
    EXPECT_EQ(g_variables[2], 1.0);
    g_variableCount = 0;
    VariablesReset();
    g_variableCount = 12;
    VariablesReset();
    EXPECT_EQ(g_variables[11], 1.0);
}

TEST(Document, CreateAndDestroy)
{
    DocumentCreate(0);
    ASSERT_NE(g_document, nullptr);
    EXPECT_NE(g_replyBuffer, nullptr);
    EXPECT_NE(g_document->scriptText, nullptr);
    EXPECT_EQ(g_document->floors->count, 1u);  // the default project
    EXPECT_NE(g_document->wallTemplate, nullptr);
    EXPECT_EQ(g_document->wallTemplate->id, -1);
    DocumentDestroy();
    EXPECT_EQ(g_document, nullptr);
    EXPECT_EQ(g_replyBuffer, nullptr);
}

}  // namespace

namespace {

TEST_F(SelectionTest, UserTakesTheFirstFloorAndTheSunTableFills)
{
    UserRecord* u = UserCreate();
    EXPECT_STREQ(u->name, "-");
    EXPECT_EQ(u->floorId, floor->id);
    EXPECT_EQ(u->elevationId, 1);
    EXPECT_EQ(u->cameraId, 2);  // the default project's camera
    UserDestroy(&u);
    EXPECT_EQ(u, nullptr);

    SpaData saved = g_siteSun;
    g_siteSun.year = 2024;
    g_siteSun.month = 6;
    g_siteSun.day = 21;
    g_siteSun.hour = 10;
    g_siteSun.latitude = 45;
    SolarFillSunTable();
    const SpaData& noonInJune = g_document->sunTable[5][12];
    EXPECT_EQ(noonInJune.month, 6);
    EXPECT_GT(noonInJune.sunset, noonInJune.sunrise);
    EXPECT_LT(noonInJune.zenith, 30.0);
    g_siteSun = saved;
}

}  // namespace
