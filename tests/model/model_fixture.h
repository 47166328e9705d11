#pragma once
// The default project (one group, one root task, one floor at level 0, ...) with a
// composite of a single 0.2 m layer made current, and helpers that create linked and joined walls, beams and openings the
// way the creation tools do.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/path.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/slab.h"
#include "model/task.h"
#include "model/wall.h"

class ModelTest : public ::testing::Test {
protected:
    GroupRecord* group = nullptr;
    TaskRecord* root = nullptr;
    FloorRecord* floor = nullptr;
    CompositeRecord* composite = nullptr;
    MaterialRecord* material = nullptr;

    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        // The default project's group, root task and floor; a composite of our own.
        group = g_document->currentGroup;
        root = g_document->currentTask;
        floor = g_document->currentFloor;
        composite = AddComposite(0.2);
        DocumentSetCurrentComposite(composite, 7);
    }

    void TearDown() override { DocumentDestroy(); }

    // A composite of one layer of a fresh material (the first material made is the air layer,
    // so a placeholder goes first).
    CompositeRecord* AddComposite(double thickness)
    {
        if (g_document->materials->count == 0) ListAppend(g_document->materials, MaterialCreate());
        CompositeRecord* c = CompositeCreate();
        ListAppend(g_document->composites, c);
        material = MaterialCreate();
        ListAppend(g_document->materials, material);
        LayerRecord* layer = LayerCreate();
        layer->thickness = thickness;
        layer->composite = c;
        layer->material = material;
        ListAppend(c->layers, layer);
        ListAppend(material->layers, layer);
        return c;
    }

    // A slab 0.2 m thick of these contours (the outline, then its holes), linked, its caps not
    // yet cut.
    SlabRecord* AddSlabOf(const std::vector<std::vector<Vec4>>& contours)
    {
        SlabRecord* slab = SlabCopy(g_document->slabTemplate);
        for (const auto& contour : contours)
            ListAppend(slab->contours->contours, PathCreateClosed(contour.data(), static_cast<uint32_t>(contour.size())));
        slab->height = 0.2;
        SlabLink(slab);
        return slab;
    }

    WallRecord* AddWall(double x1, double y1, double x2, double y2, int32_t justification = 0, double height = 3.0)
    {
        WallRecord* w = WallCopy(g_document->wallTemplate);
        w->justification = justification;
        w->height = height;
        Vec4 a = Vec4Make(x1, y1, 0), b = Vec4Make(x2, y2, 0);
        WallSetEnds(w, &a, &b);
        WallLink(w);
        WallJoinEnds(w);
        return w;
    }

    BeamRecord* AddBeam(double x1, double y1, double x2, double y2, int32_t justification = 1, double height = 0.3)
    {
        BeamRecord* b = BeamCopy(g_document->beamTemplate);
        b->justification = justification;
        b->height = height;
        Vec4 p = Vec4Make(x1, y1, 0), q = Vec4Make(x2, y2, 0);
        BeamSetEnds(b, &p, &q);
        BeamLink(b);
        BeamJoinEnds(b);
        return b;
    }

    // The undo of a creation: out of the model, alive in its transaction.
    static void UndoWall(WallRecord* w)
    {
        WallUnlink(w);
        WallDetachJunctions(w);
    }
};

#define EXPECT_VEC2_NEAR(v, ex, ey)       \
    do {                                  \
        EXPECT_NEAR((v).x, (ex), 1e-9);   \
        EXPECT_NEAR((v).y, (ey), 1e-9);   \
    } while (0)
