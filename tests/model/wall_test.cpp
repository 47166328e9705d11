#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/path.h"
#include "model/element.h"
#include "model/junction.h"
#include "model/wall.h"
#include "tests/model/model_fixture.h"

namespace {

struct WallRow {
    double x1, y1, x2, y2;
    int32_t justification;
};

struct CapRow {
    int32_t start, end;
};

struct JoinCase {
    const char* name;
    std::vector<WallRow> walls;
    size_t junctions;
    std::vector<CapRow> caps;        // per wall, after every wall is joined
    std::vector<size_t> outlinePoints;  // per junction, in floor order
};

class WallJoinTest : public ModelTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(WallJoinTest, JunctionsCapsAndOutlines)
{
    const JoinCase& c = GetParam();
    std::vector<WallRecord*> walls;
    for (const WallRow& s : c.walls) walls.push_back(AddWall(s.x1, s.y1, s.x2, s.y2, s.justification));
    ASSERT_EQ(floor->junctions->count, c.junctions);
    for (size_t i = 0; i < walls.size(); i++) {
        EXPECT_EQ(walls[i]->startCap, c.caps[i].start) << "wall " << i;
        EXPECT_EQ(walls[i]->endCap, c.caps[i].end) << "wall " << i;
    }
    size_t k = 0;
    for (JunctionRecord* j : ListItems<JunctionRecord>(floor->junctions)) {
        EXPECT_EQ(j->outline->points->count, c.outlinePoints[k]) << "junction " << k;
        k++;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, WallJoinTest,
    ::testing::Values(
        JoinCase{"RightAngle", {{0, 0, 4, 0, 0}, {0, 0, 0, 4, 0}}, 1, {{0, 0}, {0, 0}}, {2}},
        JoinCase{"Tee", {{-4, 0, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 4, 0}}, 1, {{0, 0}, {0, 0}, {0, 0}}, {3}},
        JoinCase{"CollinearStartToStart", {{0, 0, 4, 0, 0}, {0, 0, -4, 0, 0}}, 1, {{2, 0}, {2, 0}}, {0}},
        JoinCase{"CollinearEndToStart", {{-4, 0, 0, 0, 0}, {0, 0, 4, 0, 0}}, 1, {{0, 0}, {0, 0}}, {1}},
        JoinCase{"Overlap", {{0, 0, 4, 0, 0}, {0, 0, 4, 0, 0}}, 2, {{1, 1}, {1, 1}}, {0, 0}},
        JoinCase{"ClosingLoop",
                 {{0, 0, 4, 0, 0}, {4, 0, 4, 4, 0}, {4, 4, 0, 4, 0}, {0, 4, 0, 0, 0}},
                 4,
                 {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
                 {2, 2, 2, 2}},
        JoinCase{"CentredWallIsNotCut", {{0, 0, 4, 0, 0}, {0, 0, 0, 4, 1}}, 1, {{0, 0}, {0, 0}}, {0}},
        JoinCase{"Unjoined", {{0, 0, 4, 0, 0}, {5, 0, 9, 0, 0}}, 0, {{0, 0}, {0, 0}}, {}}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST_F(ModelTest, RightAngleMitresInnerAndOuterFaces)
{
    WallRecord* a = AddWall(0, 0, 4, 0, 0, 3.0);
    WallRecord* b = AddWall(0, 0, 0, 4, 0, 2.5);
    ASSERT_EQ(floor->junctions->count, 1u);
    JunctionRecord* j = static_cast<JunctionRecord*>(floor->junctions->head->item);
    EXPECT_EQ(a->startJunction, j);
    EXPECT_EQ(b->startJunction, j);
    EXPECT_EQ(j->walls->count, 2u);
    EXPECT_DOUBLE_EQ(j->height, 3.0);
    // Inner faces meet at (0, 0.2), outer faces at (-0.2, 0).
    EXPECT_VEC2_NEAR(a->corners[3], 0, 0.2);
    EXPECT_VEC2_NEAR(b->corners[0], 0, 0.2);
    EXPECT_VEC2_NEAR(a->corners[0], -0.2, 0);
    EXPECT_VEC2_NEAR(b->corners[3], -0.2, 0);
    // The far ends keep their own corners.
    EXPECT_VEC2_NEAR(a->corners[1], 4, 0);
    EXPECT_VEC2_NEAR(a->corners[2], 4, 0.2);
    PointNode* p0 = static_cast<PointNode*>(ListItemAt(j->outline->points, 0));
    PointNode* p1 = static_cast<PointNode*>(ListItemAt(j->outline->points, 1));
    EXPECT_VEC2_NEAR(p0->position, 0, 0.2);
    EXPECT_VEC2_NEAR(p1->position, -0.2, 0);
}

TEST_F(ModelTest, TeeCutsTheBranchSideAndKeepsAzimuthOrder)
{
    WallRecord* a = AddWall(-4, 0, 0, 0);
    WallRecord* b = AddWall(0, 0, 4, 0);
    WallRecord* c = AddWall(0, 0, 0, 4);
    JunctionRecord* j = static_cast<JunctionRecord*>(floor->junctions->head->item);
    ASSERT_EQ(j->walls->count, 3u);
    EXPECT_EQ(ListItemAt(j->walls, 0), b);  // far end at azimuth 0
    EXPECT_EQ(ListItemAt(j->walls, 1), c);  // pi / 2
    EXPECT_EQ(ListItemAt(j->walls, 2), a);  // pi
    EXPECT_VEC2_NEAR(b->corners[3], 0, 0.2);
    EXPECT_VEC2_NEAR(c->corners[0], 0, 0.2);
    EXPECT_VEC2_NEAR(c->corners[3], -0.2, 0.2);
    EXPECT_VEC2_NEAR(a->corners[2], -0.2, 0.2);
    // The straight side is untouched.
    EXPECT_VEC2_NEAR(a->corners[1], 0, 0);
    EXPECT_VEC2_NEAR(b->corners[0], 0, 0);
}

TEST_F(ModelTest, ClosingLoopGivesMitresAtEveryCorner)
{
    WallRecord* w[4] = {AddWall(0, 0, 4, 0), AddWall(4, 0, 4, 4), AddWall(4, 4, 0, 4), AddWall(0, 4, 0, 0)};
    for (WallRecord* x : w) {
        EXPECT_NE(x->startJunction, nullptr);
        EXPECT_NE(x->endJunction, nullptr);
    }
    EXPECT_VEC2_NEAR(w[0]->corners[2], 3.8, 0.2);
    EXPECT_VEC2_NEAR(w[0]->corners[1], 4, 0);
    EXPECT_VEC2_NEAR(w[1]->corners[3], 3.8, 0.2);
    EXPECT_VEC2_NEAR(w[1]->corners[2], 3.8, 3.8);
    EXPECT_VEC2_NEAR(w[3]->corners[1], 0, 0);
    EXPECT_VEC2_NEAR(w[3]->corners[2], 0.2, 0.2);
    EXPECT_VEC2_NEAR(w[0]->corners[3], 0.2, 0.2);
}

TEST_F(ModelTest, DetachAndRejoinRestoresTheCut)
{
    WallRecord* a = AddWall(-4, 0, 0, 0);
    WallRecord* b = AddWall(0, 0, 4, 0);
    WallRecord* c = AddWall(0, 0, 0, 4);
    Vec4 before[3][4];
    WallRecord* all[3] = {a, b, c};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++) before[i][k] = all[i]->corners[k];

    UndoWall(c);
    JunctionRecord* j = static_cast<JunctionRecord*>(floor->junctions->head->item);
    EXPECT_EQ(j->walls->count, 2u);
    EXPECT_EQ(c->startJunction, nullptr);
    EXPECT_EQ(floor->walls->count, 2u);
    EXPECT_VEC2_NEAR(b->corners[3], 0, 0.2);  // reset at the junction
    EXPECT_VEC2_NEAR(a->corners[2], 0, 0.2);

    WallLink(c);
    WallJoinEnds(c);
    EXPECT_EQ(floor->junctions->count, 1u);
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++) EXPECT_VEC2_NEAR(all[i]->corners[k], before[i][k].x, before[i][k].y);
}

TEST_F(ModelTest, UndoingTheSecondLastWallDestroysTheJunction)
{
    WallRecord* a = AddWall(0, 0, 4, 0);
    WallRecord* b = AddWall(0, 0, 0, 4);
    UndoWall(b);
    EXPECT_EQ(floor->junctions->count, 0u);
    EXPECT_EQ(a->startJunction, nullptr);
    EXPECT_VEC2_NEAR(a->corners[0], 0, 0);
    EXPECT_VEC2_NEAR(a->corners[3], 0, 0.2);
    WallDestroy(&b);  // the transaction that held it goes away
}

TEST_F(ModelTest, JoiningTwiceDoesNotListAWallTwice)
{
    WallRecord* a = AddWall(0, 0, 4, 0);
    AddWall(0, 0, 0, 4);
    WallJoinEnds(a);
    JunctionRecord* j = static_cast<JunctionRecord*>(floor->junctions->head->item);
    EXPECT_EQ(j->walls->count, 2u);
}

TEST_F(ModelTest, DestroyingAJoinedWallLeavesNoDanglingMember)
{
    WallRecord* a = AddWall(0, 0, 4, 0);
    WallRecord* b = AddWall(0, 0, 0, 4);
    WallRecord* c = AddWall(0, 0, -4, 0);
    WallUnlink(b);
    WallDestroy(&b);  // still joined: it leaves its junction first
    JunctionRecord* j = static_cast<JunctionRecord*>(floor->junctions->head->item);
    EXPECT_EQ(j->walls->count, 2u);
    EXPECT_EQ(a->startCap, 2);
    EXPECT_EQ(c->startCap, 2);
}

TEST_F(ModelTest, ZeroLengthWallHasCornersAtItsStartAndIsNeverJoined)
{
    WallRecord* a = AddWall(1, 1, 1, 1);
    WallRecord* b = AddWall(1, 1, 5, 1);
    EXPECT_EQ(a->startJunction, nullptr);
    EXPECT_VEC2_NEAR(a->corners[0], 1, 1);
    EXPECT_VEC2_NEAR(a->corners[1], 1, 1);
    EXPECT_VEC2_NEAR(a->corners[2], 1, 1.2);
    EXPECT_VEC2_NEAR(a->corners[3], 1, 1.2);
    EXPECT_DOUBLE_EQ(WallGrossArea(a), 0.0);
    // Nor is it a partner: b, starting where a lies, stays free.
    EXPECT_EQ(floor->junctions->count, 0u);
    EXPECT_EQ(b->startJunction, nullptr);
}

TEST_F(ModelTest, OutlineCornersByJustification)
{
    struct Row {
        int32_t justification;
        double y1, y2;  // y of corners 1-2 and of corners 3-4 for an axis along +x
    } rows[] = {{0, 0, 0.2}, {1, -0.1, 0.1}, {2, 0, -0.2}};
    for (const Row& r : rows) {
        WallRecord* w = WallCopy(g_document->wallTemplate);
        w->justification = r.justification;
        Vec4 a = Vec4Make(2, 3, 7), b = Vec4Make(6, 3, 7);
        WallSetEnds(w, &a, &b);
        EXPECT_VEC2_NEAR(w->corners[0], 2, 3 + r.y1);
        EXPECT_VEC2_NEAR(w->corners[1], 6, 3 + r.y1);
        EXPECT_VEC2_NEAR(w->corners[2], 6, 3 + r.y2);
        EXPECT_VEC2_NEAR(w->corners[3], 2, 3 + r.y2);
        EXPECT_EQ(w->corners[2].z, 0.0);
        EXPECT_EQ(w->start.z, 7.0);
        WallDestroy(&w);
    }
}

TEST_F(ModelTest, WallLinkAndUnlinkTouchTheFourLists)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    EXPECT_EQ(ListIndexOf(group->members, w) >= 0, true);
    EXPECT_EQ(ListIndexOf(root->elements, w), 0);
    EXPECT_EQ(ListIndexOf(floor->walls, w), 0);
    EXPECT_EQ(ListIndexOf(composite->users, w), 0);
    UndoWall(w);
    EXPECT_EQ(ListIndexOf(group->members, w), -1);
    EXPECT_EQ(root->elements->count, 0u);
    EXPECT_EQ(floor->walls->count, 0u);
    EXPECT_EQ(composite->users->count, 0u);
    WallDestroy(&w);
}

TEST_F(ModelTest, WallCopyCarriesOpeningsButNoJunctions)
{
    WallRecord* a = AddWall(0, 0, 4, 0);
    AddWall(0, 0, 0, 4);
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->wall = a;
    o->endOffset = 1.2;
    OpeningLink(o);
    WallRecord* copy = WallCopy(a);
    EXPECT_EQ(copy->startJunction, nullptr);
    EXPECT_EQ(copy->startCap, 0);
    ASSERT_EQ(copy->openings->count, 1u);
    OpeningRecord* oc = static_cast<OpeningRecord*>(copy->openings->head->item);
    EXPECT_EQ(oc->wall, copy);
    EXPECT_NE(oc->id, o->id);
    EXPECT_DOUBLE_EQ(oc->endOffset, 1.2);
    EXPECT_NEAR(WallNetArea(a), 12.0 - 1.08, 1e-12);
    WallDestroy(&copy);
}

TEST_F(ModelTest, WallMeasures)
{
    WallRecord* w = AddWall(0, 0, 4, 0, 0, 2.5);
    EXPECT_DOUBLE_EQ(WallGrossArea(w), 10.0);
    EXPECT_NEAR(WallGrossVolume(w), 2.0, 1e-12);
    // Axis along +x: the outer normal points to -y, south.
    EXPECT_NEAR(WallOrientation(w), PI, 1e-12);
    WallRecord* n = AddWall(10, 0, 6, 0);
    EXPECT_NEAR(WallOrientation(n), 0.0, 1e-12);
    OpeningRecord* big = OpeningCopy(g_document->openingTemplate);
    big->wall = w;
    big->endOffset = 4.0;
    big->height = 3.0;
    OpeningLink(big);
    EXPECT_LT(WallNetArea(w), 0.0);  // openings larger than the wall: nothing clamps it
}

TEST_F(ModelTest, CompositeRefreshUsersReplacesWallsWithTheNewThickness)
{
    WallRecord* a = AddWall(0, 0, 4, 0);
    WallRecord* b = AddWall(0, 0, 0, 4);
    LayerRecord* layer = static_cast<LayerRecord*>(composite->layers->head->item);
    layer->thickness = 0.3;
    CompositeRefreshUsers(&composite);
    EXPECT_EQ(floor->junctions->count, 1u);
    EXPECT_VEC2_NEAR(a->corners[3], 0, 0.3);
    EXPECT_VEC2_NEAR(b->corners[0], 0, 0.3);
    EXPECT_VEC2_NEAR(a->corners[2], 4, 0.3);
}

TEST_F(ModelTest, FloorCopyBuildsItsOwnJunctions)
{
    AddWall(0, 0, 4, 0);
    AddWall(0, 0, 0, 4);
    JunctionRecord* original = static_cast<JunctionRecord*>(floor->junctions->head->item);
    uint32_t members = group->members->count;
    FloorRecord* copy = FloorCopy(floor);
    ASSERT_EQ(copy->walls->count, 2u);
    ASSERT_EQ(copy->junctions->count, 1u);
    JunctionRecord* j = static_cast<JunctionRecord*>(copy->junctions->head->item);
    EXPECT_NE(j, original);
    EXPECT_EQ(ListIndexOf(j->walls, copy->walls->head->item) >= 0, true);
    EXPECT_EQ(original->walls->count, 2u);
    WallRecord* w = static_cast<WallRecord*>(copy->walls->head->item);
    EXPECT_EQ(w->floor, copy);
    EXPECT_EQ(group->members->count, members);  // copies are not linked
    FloorDestroy(&copy);
}

TEST_F(ModelTest, WallSunHoursCountsHoursFacingTheSun)
{
    WallRecord* w = AddWall(0, 0, 4, 0);  // facing south, 180 degrees
    for (int m = 0; m < 12; m++) {
        g_document->sunTable[m][12].sunrise = 6.5;
        g_document->sunTable[m][12].sunset = 17.5;
        for (int h = 0; h < 24; h++) g_document->sunTable[m][h].azimuth = 15.0 * h;  // south at noon
    }
    // Hours 7..17; within 75 degrees of 180: 8..16, 9 hours a day.
    EXPECT_EQ(WallSunHours(w), 9);
    for (int m = 0; m < 12; m++) g_document->sunTable[m][12].sunrise = -99999;  // no sunrise: stays in range
    EXPECT_EQ(WallSunHours(w), 9);
}

// Compass directions meet across north: a wall facing 355 degrees sees a sun at 40 degrees.
TEST_F(ModelTest, WallSunHoursHoldAllRoundTheCompass)
{
    // Long summer days far north: the sun passes the north side morning and evening. Each
    // month's path is shifted a little so that no hour sits exactly on the 75 degree limit.
    for (int m = 0; m < 12; m++) {
        g_document->sunTable[m][12].sunrise = 1.5 + 0.25 * m;
        g_document->sunTable[m][12].sunset = 22.5 - 0.25 * m;
        for (int h = 0; h < 24; h++) g_document->sunTable[m][h].azimuth = 15.0 * h + 3.7 + 0.8 * m;
    }
    // The plain reference: count the hours whose sun direction and the wall's outer normal,
    // as unit vectors in the plan, make an angle below 75 degrees.
    auto reference = [](double facing) {
        int count = 0;
        for (int m = 0; m < 12; m++) {
            const SpaData& noon = g_document->sunTable[m][12];
            for (int h = static_cast<int>(noon.sunrise) + 1; h <= static_cast<int>(noon.sunset); h++) {
                double s = g_document->sunTable[m][h].azimuth * PI / 180.0, f = facing * PI / 180.0;
                double cosine = std::sin(s) * std::sin(f) + std::cos(s) * std::cos(f);
                if (std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) < 75.0 * PI / 180.0) count++;
            }
        }
        return count / 12;
    };
    std::vector<double> facings = {355.0, 5.0, 359.5, 0.5};
    for (int k = 0; k < 24; k++) facings.push_back(15.0 * k);
    double x = 0.0;
    for (double facing : facings) {
        double f = facing * PI / 180.0;
        // The outer normal lies on the right of start -> end; apart, so that no two join.
        x += 20.0;
        WallRecord* w = AddWall(x, 0, x - 4 * std::cos(f), 4 * std::sin(f));
        EXPECT_NEAR(std::remainder(RadToDeg(WallOrientation(w)) - facing, 360.0), 0.0, 1e-9) << facing;
        EXPECT_EQ(WallSunHours(w), reference(facing)) << "facing " << facing;
        EXPECT_EQ(ElementSunHours(DegToRad(facing)), reference(facing)) << "facing " << facing;
    }
    // Facing due north and just either side of it: the same morning and evening sun.
    EXPECT_EQ(reference(0.0), reference(360.0));
    EXPECT_GT(reference(0.0), 0);
}

}  // namespace

namespace {

// The join index must follow walls that are appended, moved and removed in any order.
TEST_F(ModelTest, JoinsFollowMovesAndRemovalsOfOtherWalls)
{
    WallRecord* a = AddWall(0, 0, 4, 0);
    WallRecord* b = WallCopy(g_document->wallTemplate);
    Vec4 p = Vec4Make(10, 0, 0), q = Vec4Make(10, 4, 0);
    WallSetEnds(b, &p, &q);
    WallLink(b);  // appended, not yet joined
    // a moves while the list has grown behind the index's back.
    Vec4 s = Vec4Make(10, 4, 0), e = Vec4Make(14, 4, 0);
    WallDetachJunctions(a);
    WallSetEnds(a, &s, &e);
    WallJoinEnds(a);
    EXPECT_EQ(floor->junctions->count, 1u);
    EXPECT_EQ(a->startJunction, b->endJunction);
    WallRecord* d = AddWall(14, 4, 14, 8);  // finds a at its new end
    EXPECT_NE(d->startJunction, nullptr);
    EXPECT_EQ(d->startJunction, a->endJunction);
    // A wall taken out of the list by other code is no longer a partner.
    ListRemoveItem(floor->walls, b);
    WallRecord* c = AddWall(10, 0, 6, 0);
    EXPECT_EQ(c->startJunction, nullptr);
    ListAppend(floor->walls, b);
}

}  // namespace
