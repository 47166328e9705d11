#pragma once
// A small project for the plan view's tests: two walls with a door and a window, a
// selected wall, a slab with a hole, a beam, a post, a curve, a symbol, and a wall on the
// floor below and one on the floor above, seen at 60 pixels a metre with the model origin in the middle of a
// 600 x 400 view.
#include <cstdlib>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/palette.h"
#include "model/post.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "tests/model/model_fixture.h"

class PlanScene : public ModelTest {
protected:
    static constexpr int kWidth = 600, kHeight = 400;
    static constexpr double kPixelsPerMetre = 60.0;
    static constexpr int kSlabFlood = 34, kCurveColour = 14;

    DocumentState* savedDocument = nullptr;
    DisplayFlags savedFlags{};
    WallRecord* doorWall = nullptr;
    WallRecord* windowWall = nullptr;
    WallRecord* selectedWall = nullptr;
    WallRecord* lowerWall = nullptr;
    WallRecord* upperWall = nullptr;
    SlabRecord* slab = nullptr;

    void SetUp() override
    {
        // The overlays have tests of their own: the element probes see the elements alone.
        savedFlags = g_displayFlags;
        g_displayFlags.grid = 0;
        g_displayFlags.heliodon = 0;
        savedDocument = g_document;
        g_document = nullptr;
        ModelTest::SetUp();
        // 0.1 of the model's metres per unit of the projection (-1..1 across 600 pixels).
        Matrix4& view = g_document->transforms[0].view;
        Mat4Identity(&view);
        Mat4Scaling(&view, 0.2, 0.2, 0.2);
        Mat4Identity(&g_document->transforms[0].inverse);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        g_document = savedDocument;
        g_displayFlags = savedFlags;
    }

    // Window pixel (column, row from the top) of a model point.
    static int Column(double x) { return static_cast<int>(kWidth / 2 + x * kPixelsPerMetre); }
    static int Row(double y) { return kHeight - 1 - static_cast<int>(kHeight / 2 + y * kPixelsPerMetre); }

    OpeningRecord* AddOpening(WallRecord* wall, double from, double to, double apron)
    {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = wall;
        o->startOffset = from;
        o->endOffset = to;
        o->apron = apron;
        o->angle = 90.0;
        o->hinge = 0;
        o->frame = AddComposite(0.1);
        o->glazing = AddComposite(0.02);
        OpeningLink(o);
        return o;
    }

    static PathRecord* Rectangle(double x0, double y0, double x1, double y1)
    {
        const Vec4 corners[] = {Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0), Vec4Make(x0, y1, 0)};
        return PathCreateClosed(corners, 4);
    }

    void BuildScene()
    {
        DocumentSetCurrentComposite(AddComposite(0.3), 7);
        doorWall = AddWall(-4.5, 2, 0, 2, 1);
        windowWall = AddWall(0, 2, 4.5, 2, 1);
        AddOpening(doorWall, 1.0, 2.0, 0.0);
        AddOpening(windowWall, 1.5, 3.0, 1.1);
        selectedWall = AddWall(4.5, -3, 4.5, 1.5, 1);
        selectedWall->selected = 1;

        slab = SlabCopy(g_document->slabTemplate);
        RegionRecord* region = RegionCreate();
        ListAppend(region->contours, Rectangle(-4.5, -3, -1, -0.5));
        ListAppend(region->contours, Rectangle(-3.5, -2.2, -2.5, -1.3));
        slab->contours = region;
        slab->flood = kSlabFlood;
        slab->colour = 0;
        slab->width = 1;
        slab->smooth = 1;
        slab->stipple = 0;
        SlabLink(slab);

        AddBeam(0.5, -2.8, 3.5, -2.8);

        PostRecord* post = PostCopy(g_document->postTemplate);
        post->position = Vec4Make(0, 0, 0);
        post->length = 0.4;
        post->angle = 0.0;
        PostLink(post);

        CurveRecord* curve = CurveCopy(g_document->curveTemplate);
        PathDestroy(&curve->path);
        curve->path = PathCreate();
        for (const Vec4& p : {Vec4Make(0.5, -1.5, 0), Vec4Make(2, -1, 0), Vec4Make(3.5, -1.5, 0)}) {
            PointNode* node = PointNodeCreate();
            node->position = p;
            ListAppend(curve->path->points, node);
        }
        curve->colour = kCurveColour;
        curve->width = 3;
        curve->smooth = 1;
        curve->stipple = 0;
        CurveLink(curve);

        SymbolRecord* symbol = SymbolCopy(g_document->symbolTemplate);
        symbol->position = Vec4Make(-0.5, -2, 0);
        symbol->style = 0;
        symbol->flood = 0;
        SymbolLink(symbol);

        // A floor below the current one, with one wall.
        FloorRecord* current = g_document->currentFloor;
        ASSERT_EQ(g_document->wallTemplate->floor, current);
        FloorRecord* lower = FloorCopy(g_document->floorTemplate);
        lower->level = current->level - 3.0;
        FloorLink(lower);
        FloorRecord* templateFloor = g_document->wallTemplate->floor;
        g_document->wallTemplate->floor = lower;
        lowerWall = AddWall(0.8, 1.0, 3.5, 1.0, 1);
        g_document->wallTemplate->floor = templateFloor;
        ASSERT_EQ(g_document->currentFloor, current);

        // And one above it, which is not drawn.
        FloorRecord* upper = FloorCopy(g_document->floorTemplate);
        upper->level = current->level + 3.0;
        FloorLink(upper);
        g_document->wallTemplate->floor = upper;
        upperWall = AddWall(-4.5, 0.3, -1.5, 0.3, 1);
        g_document->wallTemplate->floor = templateFloor;
    }
};
