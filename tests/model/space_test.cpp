#include <gtest/gtest.h>

#include <vector>

#include "model/element_id.h"
#include "model/space.h"
#include "tests/model/model_fixture.h"

namespace {

class SpaceTest : public ModelTest {
protected:
    // The relation matrix of the spaces made here only, without the default project's space.
    void SetUp() override
    {
        ModelTest::SetUp();
        // Taken out of its group and task too: a freed space left in the members would share
        // its address with the next space made and be found in its place.
        while (g_document->spaces->count > 0) {
            SpaceRecord* s = static_cast<SpaceRecord*>(g_document->spaces->head->item);
            SpaceUnlink(s);
            SpaceDestroy(&s);
        }
        g_document->currentSpace = nullptr;
    }

    // As the space tool makes one: a copy of the template with a 0 cell for every space
    // already in the list, then linked.
    SpaceRecord* AddSpace(double area = 0.0)
    {
        SpaceRecord* s = SpaceCopy(g_document->spaceTemplate);
        for (uint32_t i = 0; i < g_document->spaces->count; i++) {
            int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            *cell = 0;
            ListAppend(s->relations, cell);
        }
        s->area = area;
        SpaceLink(s);
        return s;
    }

    static std::vector<int32_t> Cells(const SpaceRecord* s)
    {
        std::vector<int32_t> out;
        for (int32_t* c : ListItems<int32_t>(s->relations)) out.push_back(*c);
        return out;
    }

    static void SetCell(SpaceRecord* s, uint32_t k, int32_t value) { *ListItemAs<int32_t>(s->relations, k) = value; }

    static std::vector<SpaceRecord*> Order()
    {
        std::vector<SpaceRecord*> out;
        for (SpaceRecord* s : ListItems<SpaceRecord>(g_document->spaces)) out.push_back(s);
        return out;
    }

    // A, B, C with A-B 1, A-C 2, B-C 0.
    void MakeThree()
    {
        a = AddSpace();
        b = AddSpace();
        c = AddSpace();
        SetCell(b, 0, 1);
        SetCell(c, 0, 0);
        SetCell(c, 1, 2);
    }

    SpaceRecord *a = nullptr, *b = nullptr, *c = nullptr;
};

using V = std::vector<int32_t>;

TEST_F(SpaceTest, TemplateDefaultsAndFloodAccessor)
{
    const SpaceRecord* t = g_document->spaceTemplate;
    EXPECT_EQ(t->kind, KIND_SPACE);
    EXPECT_EQ(t->flood, 8);
    EXPECT_EQ(t->area, 0.0);
    EXPECT_EQ(t->height, 3.0);
    EXPECT_STREQ(t->name, "-");
    EXPECT_EQ(t->relations->count, 0u);
    EXPECT_EQ(t->task, root);
    SpaceRecord* s = SpaceCopy(t);
    ElementSetFlood(s, 42);
    EXPECT_EQ(s->flood, 42);
    EXPECT_EQ(ElementGetFlood(s), 42);
    ElementSetColour(s, 5);  // a space has no line colour
    EXPECT_EQ(ElementGetColour(s), 0);
    SpaceDestroy(&s);
}

TEST_F(SpaceTest, RelationMatrixReadsTheLaterSpacesCells)
{
    MakeThree();
    EXPECT_EQ(Cells(a), V{});
    EXPECT_EQ(Cells(b), V{1});
    EXPECT_EQ(Cells(c), (V{0, 2}));
    EXPECT_EQ(SpaceRelation(c, a), 2);
    EXPECT_EQ(SpaceRelation(a, c), 2);
    EXPECT_EQ(SpaceRelation(a, b), 1);
    EXPECT_EQ(SpaceRelation(b, c), 0);
    // Outside the defined cases: 0 rather than a read past the cells.
    EXPECT_EQ(SpaceRelation(b, b), 0);
    SpaceRecord* loose = SpaceCopy(g_document->spaceTemplate);
    EXPECT_EQ(SpaceRelation(loose, a), 0);
    std::free(c->relations->tail->item);  // a short list
    ListRemoveTail(c->relations);
    EXPECT_EQ(SpaceRelation(c, a), 0);
    SpaceDestroy(&loose);
}

TEST_F(SpaceTest, UnlinkAndLinkRestoreTheMatrixAndOrder)
{
    MakeThree();
    SpaceUnlink(b);
    EXPECT_EQ(Cells(b), (V{1, SPACE_RELATION_MARKER, 0}));
    EXPECT_EQ(Cells(c), V{2});
    EXPECT_EQ(Order(), (std::vector<SpaceRecord*>{a, c}));
    EXPECT_EQ(SpaceRelation(c, a), 2);
    EXPECT_EQ(ListIndexOf(group->members, b), -1);
    EXPECT_EQ(ListIndexOf(root->elements, b), -1);

    SpaceLink(b);
    EXPECT_EQ(Cells(b), V{1});
    EXPECT_EQ(Cells(c), (V{0, 2}));
    EXPECT_EQ(Order(), (std::vector<SpaceRecord*>{a, b, c}));
    EXPECT_GE(ListIndexOf(group->members, b), 0);
    EXPECT_GE(ListIndexOf(root->elements, b), 0);
}

TEST_F(SpaceTest, UnlinkingTheFirstOrLastSpaceRoundTrips)
{
    MakeThree();
    SpaceUnlink(a);
    EXPECT_EQ(Cells(a), (V{SPACE_RELATION_MARKER, 1, 2}));
    EXPECT_EQ(Cells(b), V{});
    EXPECT_EQ(Cells(c), V{0});
    SpaceLink(a);
    EXPECT_EQ(Order(), (std::vector<SpaceRecord*>{a, b, c}));
    EXPECT_EQ(Cells(a), V{});
    EXPECT_EQ(Cells(b), V{1});
    EXPECT_EQ(Cells(c), (V{0, 2}));

    SpaceUnlink(c);
    EXPECT_EQ(Cells(c), (V{0, 2, SPACE_RELATION_MARKER}));
    EXPECT_EQ(Cells(b), V{1});
    SpaceLink(c);
    EXPECT_EQ(Cells(c), (V{0, 2}));
    EXPECT_EQ(Cells(b), V{1});
    EXPECT_EQ(Order(), (std::vector<SpaceRecord*>{a, b, c}));
}

// A space merged after the open project's spaces holds fewer cells than its place; deleting
// and undoing it still puts it back where it was, with the relations of the others intact.
TEST_F(SpaceTest, ASpaceShortOfCellsGoesBackToItsPlace)
{
    MakeThree();
    auto shortSpace = [] {
        SpaceRecord* s = SpaceCopy(g_document->spaceTemplate);
        SpaceLink(s);  // no cells: as a merged project's first space
        return s;
    };
    SpaceRecord* d = shortSpace();
    ASSERT_EQ(Order(), (std::vector<SpaceRecord*>{a, b, c, d}));
    SpaceUnlink(d);
    SpaceLink(d);
    EXPECT_EQ(Order(), (std::vector<SpaceRecord*>{a, b, c, d}));
    EXPECT_EQ(Cells(d), (V{0, 0, 0}));

    // In the middle: the later space's cell for it goes back too.
    SpaceUnlink(d);
    SpaceDestroy(&d);
    SpaceUnlink(c);
    SpaceDestroy(&c);
    SpaceRecord* m = shortSpace();
    SpaceRecord* last = AddSpace();
    SetCell(last, 0, 2);  // with m
    SetCell(last, 2, 1);  // with a
    SpaceUnlink(m);
    EXPECT_EQ(Cells(last), (V{0, 1}));
    SpaceLink(m);
    EXPECT_EQ(Order(), (std::vector<SpaceRecord*>{a, b, m, last}));
    EXPECT_EQ(Cells(last), (V{2, 0, 1}));
    EXPECT_EQ(SpaceRelation(last, m), 2);
    EXPECT_EQ(SpaceRelation(last, a), 1);
    EXPECT_EQ(SpaceRelation(b, a), 1);
}

TEST_F(SpaceTest, UndoneSpaceDiesInItsTransactionWithoutLeaks)
{
    MakeThree();
    SpaceRecord* copy = SpaceCopy(c);
    EXPECT_EQ(Cells(copy), (V{0, 2}));
    EXPECT_NE(copy->id, c->id);
    SpaceDestroy(&copy);
    int32_t id = b->id;
    SpaceUnlink(b);  // holds its cells and the later spaces' cells now
    SpaceDestroy(&b);
    EXPECT_EQ(ElementFromId(id), nullptr);
    EXPECT_EQ(Cells(c), V{2});
}

TEST_F(SpaceTest, LayoutGridWithoutASlabIsAGoldenRectangle)
{
    AddSpace(20.0);
    AddSpace(30.0);
    double total = 0;
    int32_t columns = -1, rows = -1;
    BoundingBox box{};
    SpaceLayoutGrid(&total, &columns, &rows, &box);
    EXPECT_EQ(total, 50.0);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(columns, 17);
    EXPECT_VEC2_NEAR(box.min, 0, 0);
    EXPECT_VEC2_NEAR(box.max, 17, 10);
}

TEST_F(SpaceTest, LayoutGridOfNoOrNegativeAreaIsEmpty)
{
    AddSpace(-5.0);  // sqrt of a negative would reach the integer conversion as NaN
    double total = 0;
    int32_t columns = -1, rows = -1;
    BoundingBox box{};
    SpaceLayoutGrid(&total, &columns, &rows, &box);
    EXPECT_EQ(total, -5.0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_VEC2_NEAR(box.max, 0, 0);
}

}  // namespace
