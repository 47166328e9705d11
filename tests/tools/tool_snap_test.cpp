#include "tools/tool_snap.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "geometry/path.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/lamp.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "base/services.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "tests/model/model_fixture.h"

namespace {

void SetPoints(PathRecord* path, std::initializer_list<std::pair<double, double>> points)
{
    ListClear(path->points);
    for (const auto& p : points) {
        PointNode* n = PointNodeCreate();
        n->position = Vec4Make(p.first, p.second, 0);
        ListAppend(path->points, n);
    }
}

SlabRecord* AddSlab(std::initializer_list<std::pair<double, double>> outline, int32_t smooth)
{
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    PathRecord* contour = PathCreate();
    contour->open = 0;
    SetPoints(contour, outline);
    ListAppend(slab->contours->contours, contour);
    slab->smooth = smooth;
    SlabLink(slab);
    return slab;
}

// A plan of every kind the plan snaps to, each in a strip of its own along y = 0, seen at
// a zoom that makes the pick tolerance 0.2 model units: two crossing walls (the first with
// an opening), a beam and a post near the origin; then a raster with an anchor (x 40-44),
// a straight slab (50-54) and a smoothed one (60-64), a curve and a dimension (y 10), the
// document's elevation (70-74), camera (80-84) and lamp (90), a symbol, a part and a text.
class SnapTest : public ModelTest {
protected:
    WallRecord* first = nullptr;
    WallRecord* second = nullptr;
    OpeningRecord* opening = nullptr;
    BeamRecord* beam = nullptr;
    PostRecord* post = nullptr;
    UserRecord* user = nullptr;
    RasterRecord* raster = nullptr;
    AnchorRecord* anchor = nullptr;
    SlabRecord* slab = nullptr;
    SlabRecord* smoothSlab = nullptr;
    CurveRecord* curve = nullptr;
    DimensionRecord* dimension = nullptr;
    ElevationRecord* elevation = nullptr;
    CameraRecord* camera = nullptr;
    LampRecord* lamp = nullptr;
    SymbolRecord* symbol = nullptr;
    PartRecord* part = nullptr;
    TextRecord* text = nullptr;

    void SetUp() override
    {
        ModelTest::SetUp();
        g_document->pickTolerance = 0.01;
        g_document->snapStep = Vec4Make(0.5, 0.5, 0.5, 1);
        Mat4Scaling(&g_document->transforms[0].view, 0.05, 0.05, 0.05);
        Mat4Identity(&g_document->transforms[1].view);
        Mat4Identity(&g_document->transforms[2].view);
        user = UserCreate();
        ListAppend(g_document->users, user);
        g_document->currentUser = user;
        g_placementLength = 0.0;
        g_placementAngle = 0.0;
        g_placementSegments = 1;

        first = AddWall(0, 0, 10, 0);
        second = AddWall(5, -5, 5, 5);
        opening = OpeningCopy(g_document->openingTemplate);
        opening->wall = first;
        opening->startOffset = 7.0;
        opening->endOffset = 8.0;
        OpeningLink(opening);
        beam = AddBeam(20, 0, 30, 0);
        post = PostCopy(g_document->postTemplate);
        post->position = Vec4Make(15, 10, 0);
        PostLink(post);

        // Image x along world +x from corner 1, 0.01 m a pixel.
        raster = RasterCopy(g_document->rasterTemplate);
        SetPoints(raster->corners, {{40, 3}, {40, 0}, {44, 0}, {44, 3}});
        raster->width = 400;
        RasterLink(raster);
        anchor = AnchorCopy(g_document->anchorTemplate);
        anchor->raster = raster;
        anchor->imagePoint = Vec4Make(100, 150, 0);  // world (41, 1.5)
        AnchorLink(anchor);

        slab = AddSlab({{50, 0}, {54, 0}, {54, 4}, {50, 4}}, 1);
        // Two samples a side: the first side's middle sample bulges out to (62, -0.5).
        smoothSlab = AddSlab({{60, 0}, {64, 0}, {64, 4}, {60, 4}}, 2);

        curve = CurveCopy(g_document->curveTemplate);
        SetPoints(curve->path, {{50, 10}, {52, 10}, {53, 11}});
        curve->smooth = 1;
        CurveLink(curve);

        dimension = DimensionCopy(g_document->dimensionTemplate);
        Vec4 a = Vec4Make(60, 10, 0), b = Vec4Make(64, 10, 0);
        DimensionSetEnds(dimension, &a, &b, 1.0);  // the line runs at y 11
        DimensionLink(dimension);

        elevation = static_cast<ElevationRecord*>(g_document->elevations->head->item);
        elevation->a = Vec4Make(70, 0, 0);
        elevation->b = Vec4Make(74, 0, 0);
        camera = static_cast<CameraRecord*>(g_document->cameras->head->item);
        Vec4 eye = Vec4Make(80, 0, 2), target = Vec4Make(84, 0, 1);
        CameraLookAt(camera, &eye, &target);
        lamp = static_cast<LampRecord*>(g_document->lamps->head->item);
        lamp->position = Vec4Make(90, 0, 3);

        symbol = SymbolCopy(g_document->symbolTemplate);
        symbol->position = Vec4Make(95, 0, 1.5);  // z is the symbol's height
        SymbolLink(symbol);

        PartRecord* entry = PartCreate();
        entry->group = group;
        entry->task = root;
        entry->floor = floor;
        part = PartCopy(entry);
        PartDestroy(&entry);
        part->position = Vec4Make(100, 0, 0);
        PartLink(part);

        // Two high and one wide, turned a quarter: x 109-110, y -1..1.
        text = TextCopy(g_document->textTemplate);
        text->position = Vec4Make(110, 0, 0);
        text->height = 1.0;
        text->aspect = 2.0;
        text->angle = 90.0;
        TextLink(text);
    }
    void TearDown() override
    {
        g_placementSegments = 1;
        g_placementLength = 0.0;
        g_displayFlags.georeference = 0;
        ModelTest::TearDown();
    }
};

struct PlanCase {
    const char* what;
    Vec4 origin;
    double x, y;
    double ex, ey;
    int32_t kind;
    // 0 none, 1 first wall, 2 second wall, 3 opening, 4 beam, 5 post, 6 raster, 7 anchor,
    // 8 slab, 9 smoothed slab, 10 curve, 11 dimension, 12 elevation, 13 camera, 14 lamp,
    // 15 symbol, 16 part, 17 text
    int32_t picked;
    int32_t index;
    double ez = 0.0;
    int32_t georeference = 0;
};

TEST_F(SnapTest, PlanCases)
{
    const PlanCase cases[] = {
        {"grid against an offset origin", Vec4Make(0.2, 0, 0), 1.14, 20.9, 1.2, 21.0, 5, 0, -1},
        {"grid against the world origin", Vec4Make(0, 0, 0), 1.14, 20.9, 1.0, 21.0, 5, 0, -1},
        {"nearer the second of two crossing walls", Vec4Make(0, 0, 0), 5.05, 0.1, 5.0, 0.0, 3, 2, -1},
        {"nearer the first of two crossing walls", Vec4Make(0, 0, 0), 5.1, 0.05, 5.1, 0.0, 2, 1, -1},
        {"near a wall's end on the grid's point, foot on the wall", Vec4Make(0, 0, 0), 9.95, 0.1, 10.0, 0.0, 0, 1, 1},
        {"near a wall's end off the grid's point, foot on the wall", Vec4Make(0.2, 0, 0), 9.95, 0.1, 9.95, 0.0, 2, 1, -1},
        {"beyond a wall's end", Vec4Make(0, 0, 0), 10.1, 0.05, 10.0, 0.0, 0, 1, 1},
        {"before a wall's start", Vec4Make(0, 0, 0), -0.1, 0.05, 0.0, 0.0, 0, 1, 0},
        {"near an opening's start", Vec4Make(0, 0, 0), 7.1, 0.05, 7.0, 0.0, 0, 3, 0},
        {"inside an opening, off its ends", Vec4Make(0, 0, 0), 7.5, 0.05, 7.5, 0.0, 2, 3, -1},
        // The walls are 0.2 m thick on their left; the tolerance is 0.2 m.
        {"between a wall's faces, off its axis", Vec4Make(0, 0, 0), 2.0, 0.25, 2.0, 0.25, 1, 1, -1},
        {"past a wall's far face, within the tolerance", Vec4Make(0, 0, 0), 2.0, 0.35, 2.0, 0.35, 1, 1, -1},
        {"past a wall's far face and the tolerance", Vec4Make(0, 0, 0), 2.0, 0.45, 2.0, 0.5, 5, 0, -1},
        {"on a wall's body where an opening is", Vec4Make(0, 0, 0), 7.5, 0.3, 7.5, 0.3, 1, 3, -1},
        {"on a wall's body near another wall's axis", Vec4Make(0, 0, 0), 5.1, 0.3, 5.0, 0.3, 2, 2, -1},
        {"on a beam", Vec4Make(0, 0, 0), 25.0, 0.1, 25.0, 0.0, 2, 4, -1},
        {"near a post", Vec4Make(0, 0, 0), 15.1, 10.0, 15.0, 10.0, 0, 5, -1},
        {"near the user's origin", Vec4Make(2, 3, 0), 2.1, 3.05, 2.0, 3.0, 0, 0, -1},
        {"inside a raster, off its edges", Vec4Make(0, 0, 0), 42.5, 2.0, 42.5, 2.0, 1, 6, -1},
        {"on a raster's edge, from inside", Vec4Make(0, 0, 0), 42.0, 0.1, 42.0, 0.0, 2, 6, 2},
        {"near a raster's corner", Vec4Make(0, 0, 0), 44.1, -0.05, 44.0, 0.0, 0, 6, 2},
        {"near an anchor of a raster", Vec4Make(0, 0, 0), 41.05, 1.5, 41.0, 1.5, 0, 7, -1},
        {"a raster's edge with the georeference on", Vec4Make(0, 0, 0), 42.0, 0.1, 42.0, 0.0, 5, 0, -1, 0.0, 1},
        {"inside a slab, near none of its edges", Vec4Make(0, 0, 0), 52.2, 2.2, 52.2, 2.2, 1, 8, -1},
        {"on a slab's first side", Vec4Make(0, 0, 0), 52.0, 0.1, 52.0, 0.0, 2, 8, 1},
        {"near a slab's second corner", Vec4Make(0, 0, 0), 54.1, -0.1, 54.0, 0.0, 0, 8, 1},
        {"near a slab's first corner", Vec4Make(0, 0, 0), 49.9, -0.1, 50.0, 0.0, 0, 8, 0},
        {"near a slab's corner, nearer its next side", Vec4Make(0, 0, 0), 53.95, 0.1, 54.0, 0.1, 2, 8, 2},
        {"inside a smoothed slab's bulge", Vec4Make(0, 0, 0), 62.0, -0.25, 62.0, -0.25, 1, 9, -1},
        {"near a smoothing sample of a slab", Vec4Make(0, 0, 0), 62.0, -0.6, 62.0, -0.5, 2, 9, 1},
        {"near a curve's first point", Vec4Make(0, 0, 0), 49.9, 10.05, 50.0, 10.0, 0, 10, 0},
        {"on a curve's first segment", Vec4Make(0, 0, 0), 51.0, 10.1, 51.0, 10.0, 2, 10, 1},
        {"near a curve's last point", Vec4Make(0, 0, 0), 53.1, 11.05, 53.0, 11.0, 0, 10, 2},
        {"on a dimension line", Vec4Make(0, 0, 0), 62.0, 11.1, 62.0, 11.0, 2, 11, -1},
        {"near a dimension's start", Vec4Make(0, 0, 0), 59.9, 9.95, 60.0, 10.0, 0, 11, 0},
        {"near a dimension's end", Vec4Make(0, 0, 0), 64.1, 9.95, 64.0, 10.0, 0, 11, 1},
        {"on a facade line", Vec4Make(0, 0, 0), 72.0, 0.1, 72.0, 0.0, 2, 12, -1},
        {"near a facade line's end", Vec4Make(0, 0, 0), 74.1, 0.05, 74.0, 0.0, 0, 12, 1},
        {"on a line of sight, a quarter from the target", Vec4Make(0, 0, 0), 83.0, 0.1, 83.0, 0.0, 2, 13, -1, 1.25},
        {"near a camera's eye", Vec4Make(0, 0, 0), 79.9, 0.05, 80.0, 0.0, 0, 13, 0, 2.0},
        {"near a lamp", Vec4Make(0, 0, 0), 90.1, 0.05, 90.0, 0.0, 0, 14, -1, 3.0},
        {"near a symbol", Vec4Make(0, 0, 0), 95.1, 0.0, 95.0, 0.0, 0, 15, -1},
        {"near a part", Vec4Make(0, 0, 0), 100.1, 0.05, 100.0, 0.0, 0, 16, -1},
        {"inside a turned text", Vec4Make(0, 0, 0), 109.5, 0.8, 109.5, 0.8, 1, 17, -1},
        {"where the text would be unturned", Vec4Make(0, 0, 0), 110.6, 0.8, 110.5, 1.0, 5, 0, -1},
    };
    void* picked[] = {nullptr, first,  second, opening,  beam,   post,   raster, anchor, slab,
                      smoothSlab, curve, dimension, elevation, camera, lamp, symbol, part, text};
    for (const PlanCase& c : cases) {
        user->origin = c.origin;
        g_displayFlags.georeference = c.georeference;
        Vec4 p = Vec4Make(c.x, c.y, 0);
        ToolSnapPlan(&p);
        EXPECT_NEAR(p.x, c.ex, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.ey, 1e-9) << c.what;
        EXPECT_NEAR(p.z, c.ez, 1e-9) << c.what;
        EXPECT_EQ(g_document->snapKind, c.kind) << c.what;
        EXPECT_EQ(g_document->pointed, picked[c.picked]) << c.what;
        EXPECT_EQ(g_document->pickedVertex, c.index) << c.what;
    }
}

// A wall or beam under the pointer (its axis within the tolerance, or between a wall's faces)
// whose end is the grid's point nearest the pointer gives the point that end, as the grid gave
// it before the wall was there: a corner of walls drawn on the grid is pressed on from
// anywhere around it. With the grid off, or its point elsewhere, the axis and the body keep
// the point as before; an opening that starts at a wall's end is picked there, grid or not.
TEST_F(SnapTest, AnEndOnTheGridsPointUnderThePointerTakesIt)
{
    WallRecord* a = AddWall(196, 0, 200, 0);
    WallRecord* b = AddWall(200, 0, 200, 4);
    ASSERT_NE(a->endJunction, nullptr);
    WallRecord* c = AddWall(210, 0, 214, 0);
    OpeningRecord* door = OpeningCopy(g_document->openingTemplate);
    door->wall = c;
    door->startOffset = 0.0;
    door->endOffset = 1.0;
    OpeningLink(door);
    BeamRecord* girder = AddBeam(220, 0, 224, 0);
    struct {
        const char* what;
        bool grid;
        double originX, x, y, ex, ey;
        int32_t kind;
        void* pointed;
        int32_t index;
    } cases[] = {
        {"inside a corner, on the first axis", true, 0, 199.9, 0.05, 200, 0, 0, a, 1},
        {"inside a corner, on the first axis, no grid", false, 0, 199.9, 0.05, 199.9, 0, 2, a, -1},
        {"past the first wall's end, on the second axis", true, 0, 200.05, 0.15, 200, 0, 0, b, 0},
        {"on the second axis, its grid point off the ends", true, 0, 200.05, 0.5, 200, 0.5, 2, b, -1},
        {"near a far end, foot on the wall, the grid's point beside it", true, 0.2, 199.9, 3.9, 200, 3.9, 2, b, -1},
        {"between a wall's faces off its start", true, 0, 196.2, 0.24, 196, 0, 0, a, 0},
        {"between a wall's faces off its start, no grid", false, 0, 196.2, 0.24, 196.2, 0.24, 1, a, -1},
        {"4 mm from a wall's start where a door starts", true, 0, 210.0028, 0.0028, 210, 0, 0, door, 0},
        {"4 mm from a wall's start where a door starts, no grid", false, 0, 210.0028, 0.0028, 210, 0, 0, door, 0},
        {"between a wall's faces where a door starts", true, 0, 210.2, 0.24, 210.2, 0.24, 1, door, -1},
        {"near a beam's end, foot on it", true, 0, 223.9, 0.1, 224, 0, 0, girder, 1},
        {"near a beam's end, foot on it, no grid", false, 0, 223.9, 0.1, 223.9, 0, 2, girder, -1},
    };
    for (const auto& k : cases) {
        g_document->snapStep = k.grid ? Vec4Make(0.5, 0.5, 0.5, 1) : Vec4Make(0, 0, 0, 1);
        user->origin = Vec4Make(k.originX, 0, 0);
        Vec4 p = Vec4Make(k.x, k.y, 0);
        ToolSnapPlan(&p);
        EXPECT_NEAR(p.x, k.ex, 1e-12) << k.what;
        EXPECT_NEAR(p.y, k.ey, 1e-12) << k.what;
        EXPECT_EQ(g_document->snapKind, k.kind) << k.what;
        EXPECT_EQ(g_document->pointed, k.pointed) << k.what;
        EXPECT_EQ(g_document->pickedVertex, k.index) << k.what;
    }
}

TEST_F(SnapTest, LaterSlabsAndRastersComeFirstAndTheOneHoldingThePointEndsTheScan)
{
    // Across the first slab's lower side.
    SlabRecord* later = AddSlab({{51, -1}, {53, -1}, {53, 3}, {51, 3}}, 1);
    struct {
        double x, y, ex, ey;
        int32_t kind;
    } cases[] = {
        {52.0, 2.0, 52.0, 2.0, 1},
        {52.0, 0.05, 52.0, 0.05, 1},  // the first slab's side is not looked at
        {50.9, 2.0, 51.0, 2.0, 2},    // the later slab's side; the first holds the point but comes second
    };
    for (const auto& c : cases) {
        Vec4 p = Vec4Make(c.x, c.y, 0);
        ToolSnapPlan(&p);
        EXPECT_EQ(g_document->pointed, later) << c.x << ", " << c.y;
        EXPECT_EQ(g_document->snapKind, c.kind) << c.x << ", " << c.y;
        EXPECT_VEC2_NEAR(p, c.ex, c.ey);
    }

    RasterRecord* over = RasterCopy(g_document->rasterTemplate);
    SetPoints(over->corners, {{40.5, 2}, {40.5, 1}, {43, 1}, {43, 2}});
    RasterLink(over);
    Vec4 p = Vec4Make(41.05, 1.5, 0);  // by the first raster's anchor
    ToolSnapPlan(&p);
    EXPECT_EQ(g_document->pointed, over);
    EXPECT_EQ(g_document->snapKind, 1);
    EXPECT_VEC2_NEAR(p, 41.05, 1.5);
}

TEST_F(SnapTest, SmoothingCountBelowOneCountsAsStraight)
{
    slab->smooth = 0;
    curve->smooth = -2;
    Vec4 p = Vec4Make(54.1, -0.1, 0);
    ToolSnapPlan(&p);
    EXPECT_EQ(g_document->pointed, slab);
    EXPECT_EQ(g_document->pickedVertex, 1);
    EXPECT_EQ(g_document->snapKind, 0);
    p = Vec4Make(52.5, 10.6, 0);
    ToolSnapPlan(&p);
    EXPECT_EQ(g_document->pointed, curve);
    EXPECT_EQ(g_document->pickedVertex, 2);
    EXPECT_EQ(g_document->snapKind, 2);
}

TEST_F(SnapTest, PlacementMarksDivideTheSegmentFromTheOrigin)
{
    user->origin = Vec4Make(2, 3, 0);
    g_placementLength = 4.0;
    g_placementSegments = 2;
    Vec4 p = Vec4Make(4.1, 3.05, 0);
    ToolSnapPlan(&p);
    EXPECT_VEC2_NEAR(p, 4.0, 3.0);
    EXPECT_EQ(g_document->snapKind, 0);

    g_placementSegments = 0;  // would divide by zero: counts as one part
    p = Vec4Make(6.1, 3.05, 0);
    ToolSnapPlan(&p);
    EXPECT_VEC2_NEAR(p, 6.0, 3.0);
}

TEST_F(SnapTest, ViewWithoutScaleTakesTheToleranceAsItIs)
{
    std::memset(&g_document->transforms[0].view, 0, sizeof(Matrix4));
    Vec4 p = Vec4Make(3.3, 0.3, 0);  // within any tolerance of the first wall if it were infinite
    ToolSnapPlan(&p);
    EXPECT_EQ(g_document->snapKind, 5);
    EXPECT_VEC2_NEAR(p, 3.5, 0.5);
}

TEST_F(SnapTest, FacadeSnapsToAFloorLevelOrToTheGrid)
{
    FloorRecord* upper = FloorCopy(g_document->floorTemplate);
    upper->level = 3.0;
    FloorLink(upper);
    Vec4 p = Vec4Make(1.234, 0.0, 3.001);
    ToolSnapElevation(&p);
    EXPECT_EQ(p.z, 3.0);
    EXPECT_EQ(p.x, 1.234);
    EXPECT_EQ(g_document->snapKind, 2);
    EXPECT_EQ(g_document->pointed, upper);

    p = Vec4Make(1.234, 0.7, 1.6);
    ToolSnapElevation(&p);
    EXPECT_EQ(g_document->pointed, nullptr);
    EXPECT_EQ(g_document->snapKind, 5);
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
    EXPECT_NEAR(p.z, 1.5, 1e-12);
}

// The grid passes through the user's origin; a free point goes to the nearest grid point on
// each axis, on either side of the midpoints and below zero alike.
TEST_F(SnapTest, GridSnapsToTheNearestPointThroughTheUsersOrigin)
{
    // Step 0.5 on every axis; grid x ... -0.8, -0.3, 0.2, 0.7, 1.2; y ... -20.3, 20.2, 20.7, 21.2.
    user->origin = Vec4Make(0.2, -0.3, 0.1);
    struct {
        double x, y, ex, ey;
    } cases[] = {
        {0.9, 20.6, 0.7, 20.7},  // 0.7 is 0.2 away, 1.2 is 0.3
        {0.94, 20.6, 0.7, 20.7},   {0.96, 20.6, 1.2, 20.7},   {0.44, 20.6, 0.2, 20.7},
        {0.46, 20.6, 0.7, 20.7},   {1.14, 20.6, 1.2, 20.7},   {-0.04, 20.6, 0.2, 20.7},
        {-0.06, 20.6, -0.3, 20.7}, {-0.54, 20.6, -0.3, 20.7}, {-0.56, 20.6, -0.8, 20.7},
        {1.2, 20.44, 1.2, 20.2},   {1.2, 20.46, 1.2, 20.7},   {1.2, 20.94, 1.2, 20.7},
        {1.2, 20.96, 1.2, 21.2},   {1.2, -20.04, 1.2, -19.8}, {1.2, -20.06, 1.2, -20.3},
        {1.2, -20.54, 1.2, -20.3}, {1.2, -20.56, 1.2, -20.8}, {-0.56, -20.56, -0.8, -20.8},
    };
    for (const auto& c : cases) {
        Vec4 p = Vec4Make(c.x, c.y, 0);
        ToolSnapPlan(&p);
        EXPECT_EQ(g_document->snapKind, 5) << c.x << ", " << c.y;
        EXPECT_NEAR(p.x, c.ex, 1e-9) << c.x << ", " << c.y;
        EXPECT_NEAR(p.y, c.ey, 1e-9) << c.x << ", " << c.y;
    }

    // The facade puts all three axes on the grid; z passes through 0.1, 0.6, 1.1.
    struct {
        double x, y, z, ex, ey, ez;
    } facade[] = {
        {0.9, 0.6, 0.84, 0.7, 0.7, 0.6},
        {0.96, 0.4, 0.86, 1.2, 0.2, 1.1},
        {-0.56, -0.56, -0.16, -0.8, -0.8, -0.4},
        {-0.54, -0.54, -0.14, -0.3, -0.3, 0.1},
    };
    for (const auto& c : facade) {
        Vec4 p = Vec4Make(c.x, c.y, c.z);
        ToolSnapElevation(&p);
        EXPECT_EQ(g_document->snapKind, 5) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_NEAR(p.x, c.ex, 1e-9) << c.x;
        EXPECT_NEAR(p.y, c.ey, 1e-9) << c.y;
        EXPECT_NEAR(p.z, c.ez, 1e-9) << c.z;
    }
}

TEST_F(SnapTest, ScheduleRoundsToWholeDaysUnlessADependencyIsPicked)
{
    TaskRecord* task = TaskCopy(g_document->taskTemplate);
    task->start = Vec4Make(2.0, 1.0, 0);
    task->end = Vec4Make(5.3, 1.2, 0);
    ListAppend(g_document->tasks, task);
    Vec4 p = task->end;
    ToolSnapSchedule(&p);
    EXPECT_EQ(g_document->pointed, task);
    EXPECT_EQ(g_document->pickedVertex, 1);
    EXPECT_EQ(g_document->snapKind, 0);
    EXPECT_VEC2_NEAR(p, 5.0, 1.0);

    TaskRecord* next = TaskCopy(g_document->taskTemplate);
    next->start = Vec4Make(7.3, 3.2, 0);
    next->end = Vec4Make(9.0, 3.2, 0);
    ListAppend(g_document->tasks, next);
    DependencyRecord* link = DependencyCopy(g_document->dependencyTemplate);
    link->predecessor = task;
    link->successor = next;
    link->type = 2;  // finish to start: (5.3, 1.2) to (7.3, 3.2)
    ListAppend(g_document->dependencies, link);
    p = Vec4Make(6.3, 2.21, 0);
    ToolSnapSchedule(&p);
    EXPECT_EQ(g_document->pointed, link);
    EXPECT_EQ(g_document->snapKind, 2);
    EXPECT_NEAR(p.x, 6.305, 1e-9);  // the foot on the link, not rounded
    EXPECT_NEAR(p.y, 2.205, 1e-9);
}

TEST_F(SnapTest, CriteriaPicksTheSpaceOfTheLabelRow)
{
    // Rows of these three spaces only, without the default project's space.
    ListClear(g_document->spaces);
    g_document->currentSpace = nullptr;
    SpaceRecord* spaces[3];
    for (SpaceRecord*& s : spaces) {
        s = SpaceCreate();
        ListAppend(g_document->spaces, s);
    }
    Vec4 p = Vec4Make(2.0, 1.25, 0);
    ToolSnapCriteria(&p);
    EXPECT_EQ(g_document->pointed, static_cast<ElementHeader*>(spaces[2]));
    EXPECT_EQ(g_document->snapKind, 1);
    EXPECT_VEC2_NEAR(p, 2.0, 1.25);
    p = Vec4Make(5.2, 0.25, 0);  // the label's point
    ToolSnapCriteria(&p);
    EXPECT_EQ(g_document->pointed, static_cast<ElementHeader*>(spaces[0]));
    p = Vec4Make(2.0, 5.0, 0);
    ToolSnapCriteria(&p);
    EXPECT_EQ(g_document->pointed, nullptr);
    EXPECT_EQ(g_document->snapKind, 5);
    ListClear(g_document->spaces);
}

TEST_F(SnapTest, CriteriaPicksTheRelationCellOfTwoSpaces)
{
    // Three spaces as the space tool makes them: one cell for every space before.
    ListClear(g_document->spaces);
    g_document->currentSpace = nullptr;
    SpaceRecord* spaces[3];
    for (SpaceRecord*& s : spaces) {
        s = SpaceCopy(g_document->spaceTemplate);
        for (uint32_t k = 0; k < g_document->spaces->count; k++) {
            int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            *cell = 0;
            ListAppend(s->relations, cell);
        }
        SpaceLink(s);
    }
    // Diamonds of half-diagonal 0.25 between the label tips: row i, cell j centred at
    // (5 + (j + 1) / 4, i / 2 - j / 4).
    struct {
        double x, y;
        SpaceRecord* space;
        int32_t kind, index;
    } cases[] = {
        {5.5, 0.8, spaces[2], 0, 1},    // third with first
        {5.25, 1.0, spaces[2], 0, 0},   // third with second
        {5.25, 0.55, spaces[1], 0, 0},  // second with first, off the centre
        {5.1, 0.8, spaces[1], 1, -1},   // the second space's label, beside its tip
        {6.5, 0.5, nullptr, 5, -1},     // past the last cell of the matrix
    };
    for (const auto& c : cases) {
        Vec4 p = Vec4Make(c.x, c.y, 0);
        ToolSnapCriteria(&p);
        EXPECT_EQ(g_document->pointed, static_cast<ElementHeader*>(c.space)) << c.x << ", " << c.y;
        EXPECT_EQ(g_document->snapKind, c.kind) << c.x << ", " << c.y;
        EXPECT_EQ(g_document->pickedVertex, c.index) << c.x << ", " << c.y;
        EXPECT_VEC2_NEAR(p, c.x, c.y);
    }
}

TEST_F(SnapTest, SolverPicksTheFirstSkillWhoseBoxHoldsThePoint)
{
    // The default project's skill: (0, 0) to (5, 1.5) for its two premises.
    SkillRecord* first = static_cast<SkillRecord*>(g_document->skills->head->item);
    SkillRecord* later = SkillCopy(g_document->skillTemplate);
    later->position = Vec4Make(10, 0, 0);
    later->premiseCount = 1;
    later->consequenceCount = 3;  // the taller column sets the height: (10, 0) to (15, 2)
    SkillLink(later);
    SkillRecord* over = SkillCopy(g_document->skillTemplate);
    over->position = Vec4Make(1, 1, 0);
    SkillLink(over);

    struct {
        double x, y;
        SkillRecord* skill;
    } cases[] = {{12, 1.9, later}, {12, 2.1, nullptr}, {1.5, 1.2, first}, {5.5, 2.0, over}, {-0.5, 1.0, nullptr}};
    for (const auto& c : cases) {
        Vec4 p = Vec4Make(c.x, c.y, 0);
        ToolSnapSolver(&p);
        EXPECT_EQ(g_document->pointed, static_cast<ElementHeader*>(c.skill)) << c.x << ", " << c.y;
        EXPECT_EQ(g_document->snapKind, c.skill ? 1 : 5) << c.x << ", " << c.y;
        EXPECT_VEC2_NEAR(p, c.x, c.y);
    }
}

TEST_F(SnapTest, LayoutAndSolverPickNothingAndLeaveThePoint)
{
    for (void (*snap)(Vec4*) : {ToolSnapLayout, ToolSnapSolver}) {
        g_document->pointed = first;
        g_document->pickedVertex = 1;
        Vec4 p = Vec4Make(1.23, 4.56, 0);
        snap(&p);
        EXPECT_VEC2_NEAR(p, 1.23, 4.56);
        EXPECT_EQ(g_document->pointed, nullptr);
        EXPECT_EQ(g_document->pickedVertex, -1);
        EXPECT_EQ(g_document->snapKind, 5);
    }
}

}  // namespace
