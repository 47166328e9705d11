#include <gtest/gtest.h>

#include "model/element_id.h"
#include "model/floor.h"
#include "model/post.h"
#include "tests/model/model_fixture.h"

namespace {

class FloorTest : public ModelTest {
protected:
    FloorRecord* AddFloor(double level)
    {
        FloorRecord* f = FloorCopy(g_document->floorTemplate);
        f->level = level;
        FloorLink(f);
        return f;
    }
    PostRecord* AddPost(FloorRecord* f, double x, double y, double height = 3.0)
    {
        PostRecord* p = PostCopy(g_document->postTemplate);
        p->floor = f;
        p->position = Vec4Make(x, y, 0);
        p->height = height;
        PostLink(p);
        return p;
    }
};

TEST_F(FloorTest, InsertOrderForEqualLevels)
{
    FloorRecord* three = AddFloor(3);
    FloorRecord* threeAgain = AddFloor(3);
    FloorRecord* probe = FloorCopy(g_document->floorTemplate);
    probe->level = 3;
    EXPECT_EQ(FloorInsertIndex(probe), 3);
    probe->level = 1.5;
    EXPECT_EQ(FloorInsertIndex(probe), 1);
    FloorLink(probe);
    EXPECT_EQ(ListItemAt(g_document->floors, 0), floor);
    EXPECT_EQ(ListItemAt(g_document->floors, 1), probe);
    EXPECT_EQ(ListItemAt(g_document->floors, 2), three);
    EXPECT_EQ(ListItemAt(g_document->floors, 3), threeAgain);
    FloorUnlink(probe);
    EXPECT_EQ(g_document->floors->count, 3u);
    EXPECT_EQ(ListIndexOf(group->members, probe), -1);
    FloorDestroy(&probe);
}

TEST_F(FloorTest, PostWeightAndAxialLoadUpTheBuilding)
{
    PostRecord* low = AddPost(floor, 1, 1);
    double own = PostWeight(low);
    EXPECT_DOUBLE_EQ(own, CompositeWeight(composite) * 0.2 * 3.0);
    FloorRecord* upper = AddFloor(3.0);
    PostRecord* high = AddPost(upper, 1, 1);
    AddPost(upper, 1.5, 1);  // elsewhere: carries nothing down
    EXPECT_DOUBLE_EQ(PostAxialLoad(low), own + PostWeight(high));
    upper->level = 2.99;
    EXPECT_DOUBLE_EQ(PostAxialLoad(low), own);
}

// A post above that stands a last bit off the axis, as a move or rotation leaves it, still
// loads the post below.
TEST_F(FloorTest, AxialLoadToleratesRoundingInThePosition)
{
    PostRecord* low = AddPost(floor, 1, 1);
    FloorRecord* upper = AddFloor(3.0);
    PostRecord* high = AddPost(upper, 1 + 1e-9, 1 - 1e-9);
    EXPECT_DOUBLE_EQ(PostAxialLoad(low), PostWeight(low) + PostWeight(high));
}

// Storeys of 2.8 m: 5.6 + 2.8 misses 8.4 by one unit in the last place, which used to
// stop the load of the top post from reaching the ground.
TEST_F(FloorTest, AxialLoadReachesTheGroundThroughEveryStorey)
{
    PostRecord* ground = AddPost(floor, 1, 1, 2.8);
    double total = PostWeight(ground);
    for (double level : {2.8, 5.6, 8.4}) total += PostWeight(AddPost(AddFloor(level), 1, 1, 2.8));
    EXPECT_DOUBLE_EQ(PostAxialLoad(ground), total);
}

TEST_F(FloorTest, AxialLoadCrossesToTheFloorAboveWithinAMicrometre)
{
    struct Case {
        double lower, height, upper;
        bool carried;
    };
    const Case cases[] = {
        {0.0, 3.0, 3.0, true},
        {5.6, 2.8, 8.4, true},
        {0.1, 0.2, 0.3, true},
        {0.0, 3.0, 3.0 - 9e-7, true},
        {0.0, 3.0, 3.0 + 9e-7, true},
        {0.0, 3.0, 3.0 + 2e-6, false},
        {0.0, 3.0, 3.0 - 2e-6, false},
        {0.0, 3.0, 2.99, false},
    };
    PostRecord* low = AddPost(floor, 1, 1);
    FloorRecord* upper = AddFloor(100.0);
    PostRecord* high = AddPost(upper, 1, 1);
    for (const Case& c : cases) {
        floor->level = c.lower;
        low->height = c.height;
        upper->level = c.upper;
        double expected = PostWeight(low) + (c.carried ? PostWeight(high) : 0.0);
        EXPECT_DOUBLE_EQ(PostAxialLoad(low), expected) << c.lower << " + " << c.height << " under " << c.upper;
    }
}

TEST_F(FloorTest, PostLinkAndCopy)
{
    PostRecord* p = AddPost(floor, 2, 3);
    EXPECT_EQ(ListIndexOf(floor->posts, p), 0);
    EXPECT_EQ(ListIndexOf(composite->users, p), 0);
    EXPECT_EQ(ListIndexOf(root->elements, p), 0);
    PostRecord* q = PostCopy(p);
    EXPECT_EQ(q->floor, floor);
    EXPECT_EQ(q->position.y, 3.0);
    PostUnlink(p);
    EXPECT_EQ(floor->posts->count, 0u);
    EXPECT_EQ(composite->users->count, 0u);
    PostDestroy(&p);
    PostDestroy(&q);
}

TEST_F(FloorTest, DestroyingAFloorDestroysEverythingOnIt)
{
    FloorRecord* f = AddFloor(6);
    DocumentSetCurrentFloor(f);
    AddWall(0, 0, 4, 0);
    WallRecord* w = AddWall(0, 0, 0, 4);
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->wall = w;
    OpeningLink(o);
    AddBeam(0, 0, 4, 0);
    AddBeam(0, 0, 0, 4);
    AddPost(f, 0, 0);
    EXPECT_EQ(f->junctions->count, 2u);
    int32_t wallId = w->id;
    FloorUnlink(f);
    FloorDestroy(&f);  // under the address sanitizer, a leak or stale member shows here
    EXPECT_EQ(ElementFromId(wallId), nullptr);
}

TEST(Floor, Defaults)
{
    FloorRecord* f = FloorCreate();
    EXPECT_EQ(f->level, 0.0);
    EXPECT_EQ(f->minorScale, 1e6);
    EXPECT_EQ(f->majorScale, 1.0);
    FloorDestroy(&f);
    PostRecord* p = PostCreate();
    EXPECT_EQ(p->length, 0.2);
    EXPECT_EQ(p->height, 3.0);
    PostDestroy(&p);
}

}  // namespace
