#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "model/element.h"
#include "model/element_id.h"
#include "model/post.h"
#include "model/slab.h"
#include "tests/model/model_fixture.h"

namespace {

char* Text(const char* s)
{
    char* t = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
    std::strcpy(t, s);
    return t;
}

TEST(ElementKind, NullMatchesEveryMask)
{
    EXPECT_EQ(ElementKindOf(nullptr), -1);
    EXPECT_NE(static_cast<uint32_t>(ElementKindOf(nullptr)) & KIND_WALL, 0u);
}

TEST_F(ModelTest, AccessorsSwitchOnTheKind)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    CompositeRecord* frame = AddComposite(0.05);
    o->frame = frame;
    EXPECT_EQ(ElementKindOf(w), static_cast<int32_t>(KIND_WALL));
    EXPECT_EQ(ElementGetTask(w), root);
    EXPECT_EQ(ElementGetFloor(w), floor);
    EXPECT_EQ(ElementGetComposite(w, 1), composite);
    EXPECT_EQ(ElementGetComposite(w, 2), composite);
    EXPECT_EQ(ElementGetComposite(o, 2), frame);
    EXPECT_EQ(ElementGetComposite(o, 1), composite);
    EXPECT_EQ(ElementGetFloor(o), nullptr);
    ElementSetComposite(o, nullptr, 2);
    EXPECT_EQ(o->frame, nullptr);
    EXPECT_EQ(o->glazing, composite);
    ElementSetTask(o, nullptr);
    EXPECT_EQ(o->task, nullptr);
    // Fields a kind lacks: getters answer 0 or null, setters change nothing.
    EXPECT_EQ(ElementGetTask(floor), nullptr);
    EXPECT_EQ(ElementGetComposite(root, 0), nullptr);
    ElementSetColour(w, 5);
    EXPECT_EQ(ElementGetColour(w), 0);
    ElementSetComposite(floor, composite, 1);
    OpeningDestroy(&o);
}

TEST_F(ModelTest, CentreOfWallsAndPosts)
{
    WallRecord* w = AddWall(0, 0, 4, 2);
    Vec4 c = Vec4Make(9, 9, 9);
    ElementCentre(&c, w);
    EXPECT_VEC2_NEAR(c, 2, 1);
    PostRecord* p = PostCopy(g_document->postTemplate);
    p->position = Vec4Make(3, 4, 0);
    ElementCentre(&c, p);
    EXPECT_VEC2_NEAR(c, 3, 4);
    c = Vec4Make(7, 7, 7);
    ElementCentre(&c, root);  // no reference point: untouched
    EXPECT_VEC2_NEAR(c, 7, 7);
    PostDestroy(&p);
}

TEST_F(ModelTest, AttributeLookupIsByExactFieldName)
{
    ListAppend(group->fields, Text("Fire rating"));
    ListAppend(group->fields, Text("Cost"));
    DocumentSetCurrentGroup(group);
    WallRecord* w = AddWall(0, 0, 1, 0);
    ASSERT_EQ(w->attributes->count, 2u);
    std::strcpy(static_cast<char*>(ListItemAt(w->attributes, 1)), "120");
    EXPECT_STREQ(ElementGetAttribute(w, "Cost"), "120");
    EXPECT_STREQ(ElementGetAttribute(w, "Fire rating"), "");
    EXPECT_EQ(ElementGetAttribute(w, "cost"), nullptr);
    EXPECT_EQ(ElementGetAttribute(w, "Height"), nullptr);
}

TEST_F(ModelTest, CopyTakesANewIdAndCopiesTheAttributeTexts)
{
    ListAppend(group->fields, Text("Note"));
    DocumentSetCurrentGroup(group);
    WallRecord* a = AddWall(0, 0, 1, 0);
    std::strcpy(static_cast<char*>(a->attributes->head->item), "north side");
    a->selected = 1;
    WallRecord* b = WallCopy(a);
    EXPECT_NE(b->id, a->id);
    EXPECT_EQ(b->group, group);
    EXPECT_EQ(b->selected, 0);
    EXPECT_STREQ(static_cast<char*>(b->attributes->head->item), "north side");
    EXPECT_NE(b->attributes->head->item, a->attributes->head->item);
    EXPECT_EQ(ElementFromId(b->id), b);
    WallDestroy(&b);
}

TEST_F(ModelTest, IdsAreTakenLowestFirstAndGivenBack)
{
    // The default project holds the ids below `base`.
    const int32_t base = static_cast<int32_t>(g_document->elementIds->count);
    PostRecord* p[3];
    for (PostRecord*& x : p) x = PostCopy(g_document->postTemplate);
    EXPECT_EQ(p[0]->id, base);
    EXPECT_EQ(p[1]->id, base + 1);
    EXPECT_EQ(p[2]->id, base + 2);
    PostDestroy(&p[1]);
    EXPECT_EQ(ElementFromId(base + 1), nullptr);
    EXPECT_EQ(g_document->elementIds->count, static_cast<uint32_t>(base + 3));  // the freed slot stays, null
    PostRecord* q = PostCopy(g_document->postTemplate);
    EXPECT_EQ(q->id, base + 1);
    PostRecord* r = PostCopy(g_document->postTemplate);
    EXPECT_EQ(r->id, base + 3);
    EXPECT_EQ(ElementFromId(base + 3), r);
    // Templates take no slot, and destroying a record without an id frees none.
    EXPECT_EQ(g_document->postTemplate->id, -1);
    PostRecord* loose = PostCreate();
    loose->id = base;  // as a reader might leave it before assigning
    PostDestroy(&loose);
    EXPECT_EQ(ElementFromId(base), p[0]);
    for (PostRecord* x : {p[0], p[2], q, r}) PostDestroy(&x);
}

// Ids given back after the table grew behind the index's back (a free slot appended) are
// still found and taken again lowest first, the appended slot among them.
TEST_F(ModelTest, IdsGivenBackAfterTheTableGrewBehindItsBackAreTakenAgain)
{
    const int32_t base = static_cast<int32_t>(g_document->elementIds->count);
    PostRecord* p[4];
    for (PostRecord*& x : p) x = PostCopy(g_document->postTemplate);
    ASSERT_EQ(p[3]->id, base + 3);
    ListAppend(g_document->elementIds, nullptr);
    PostDestroy(&p[2]);
    PostDestroy(&p[1]);
    EXPECT_EQ(ElementFromId(base + 1), nullptr);
    EXPECT_EQ(ElementFromId(base + 3), p[3]);
    PostRecord* q[3];
    for (PostRecord*& x : q) x = PostCopy(g_document->postTemplate);
    EXPECT_EQ(q[0]->id, base + 1);
    EXPECT_EQ(q[1]->id, base + 2);
    EXPECT_EQ(q[2]->id, base + 4);
    EXPECT_EQ(ElementFromId(base + 4), q[2]);
    for (PostRecord* x : {p[0], p[3], q[0], q[1], q[2]}) PostDestroy(&x);
}

TEST_F(ModelTest, IdTableFollowsAClearBehindItsBack)
{
    PostRecord* p = PostCopy(g_document->postTemplate);
    ListClear(g_document->elementIds);  // as a new document does
    PostRecord* q = PostCopy(g_document->postTemplate);
    EXPECT_EQ(q->id, 0);
    EXPECT_EQ(ElementFromId(0), q);
    PostDestroy(&q);
    p->id = -1;
    PostDestroy(&p);
}

}  // namespace

namespace {

char* Owned(const char* s)
{
    char* t = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
    std::strcpy(t, s);
    return t;
}


TEST_F(ModelTest, ZoningFloorIsTheFirstWithTheTag)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    EXPECT_EQ(ElementZoneName(w, "Thermal zoning"), nullptr);
    EXPECT_EQ(ElementZoneResistance(w, "Thermal zoning"), 0.0);

    FloorRecord* zoning = FloorCopy(g_document->floorTemplate);
    ListAppend(zoning->attributes, Owned("Thermal zoning"));
    FloorLink(zoning);
    FloorRecord* second = FloorCopy(g_document->floorTemplate);
    ListAppend(second->attributes, Owned("Thermal zoning"));
    FloorLink(second);

    SlabRecord* onFirst = SlabCreate();
    SlabRecord* onSecond = SlabCreate();
    for (SlabRecord* s : {onFirst, onSecond}) ListAppend(s->attributes, Owned("Zone A"));
    onFirst->floor = zoning;
    onSecond->floor = second;
    ListAppend(zoning->slabs, onFirst);
    ListAppend(second->slabs, onSecond);
    // A slab on the zoning floor names its own zone without any test.
    EXPECT_STREQ(ElementZoneName(onFirst, "Thermal zoning"), "Zone A");
    // The second floor with the same tag is not the zoning floor.
    EXPECT_EQ(ElementZoneName(onSecond, "Thermal zoning"), nullptr);
    EXPECT_EQ(ElementZoneName(w, "Thermal zoning"), nullptr);
}

}  // namespace
