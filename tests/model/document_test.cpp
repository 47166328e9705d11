#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "base/tool_ids.h"
#include "geometry/solar.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/legend.h"
#include "model/material.h"
#include "model/part.h"
#include "model/raster.h"
#include "model/resource.h"
#include "model/rule.h"
#include "model/skill.h"
#include "model/space.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/task.h"
#include "model/wall.h"
#include "tests/support/fake_services.h"

namespace {

class DocumentTest : public ::testing::Test {
protected:
    FakeServices fake;
    void SetUp() override { DocumentCreate(0); }
    void TearDown() override { DocumentDestroy(); }
};

// The default project, checked the same way after DocumentCreate and after NewDocument.
void ExpectDefaultProject()
{
    DocumentState* d = g_document;
    for (const List* one : {d->groups, d->composites, d->materials, d->namedLists, d->floors, d->elevations,
                            d->cameras, d->lamps, d->tasks, d->resources, d->users, d->concepts, d->rules,
                            d->skills, d->spaces})
        EXPECT_EQ(one->count, 1u);
    for (const List* none : {d->journal, d->csgTrees, d->dependencies, d->views, d->solids, d->segments1,
                             d->segments2, d->segments3, d->segments4, d->paths, d->generations,
                             d->webFormFields, d->facts})
        EXPECT_EQ(none->count, 0u);

    // Ids by creation order: floor, elevation, camera, lamp, task, skill, space.
    ASSERT_EQ(d->elementIds->count, 7u);
    EXPECT_EQ(ElementFromId(0), static_cast<ElementHeader*>(d->currentFloor));
    EXPECT_EQ(ElementFromId(1), static_cast<ElementHeader*>(d->currentElevation));
    EXPECT_EQ(ElementFromId(2), static_cast<ElementHeader*>(d->currentCamera));
    EXPECT_EQ(ElementFromId(3), d->lamps->head->item);
    EXPECT_EQ(ElementFromId(4), static_cast<ElementHeader*>(d->currentTask));
    EXPECT_EQ(ElementFromId(5), static_cast<ElementHeader*>(d->currentSkill));
    EXPECT_EQ(ElementFromId(6), static_cast<ElementHeader*>(d->currentSpace));
    EXPECT_EQ(d->currentRule, d->rules->head->item);
    EXPECT_STREQ(d->currentRule->name, "-");
    EXPECT_STREQ(static_cast<ConceptRecord*>(d->concepts->head->item)->name, "-");

    GroupRecord* group = d->currentGroup;
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, "-");
    EXPECT_EQ(group->members->count, 7u);
    CompositeRecord* composite = d->currentComposite;
    EXPECT_STREQ(composite->name, "-");
    ASSERT_EQ(composite->layers->count, 1u);
    LayerRecord* layer = static_cast<LayerRecord*>(composite->layers->head->item);
    EXPECT_EQ(layer->thickness, 0.25);
    EXPECT_STREQ(layer->material->name, "| |");
    EXPECT_EQ(layer->material->layers->head->item, layer);
    EXPECT_EQ(d->wallTemplate->composite, composite);
    EXPECT_EQ(d->slabTemplate->composite, composite);
    EXPECT_EQ(d->slabTemplate->floor, d->currentFloor);
    EXPECT_EQ(d->slabTemplate->task, d->currentTask);
    EXPECT_EQ(d->legendTemplate->group, group);
    EXPECT_STREQ(d->currentResource->name, "-");
    EXPECT_STREQ(d->currentNamedList->name, "-");
    EXPECT_EQ(d->currentUser, d->users->head->item);
    EXPECT_EQ(d->currentUser->cameraId, 2);

    const CameraRecord* camera = d->currentCamera;
    EXPECT_EQ(camera->eye.x, 16);
    EXPECT_EQ(camera->target.y, 4.5);
    EXPECT_NEAR(camera->distance, std::sqrt(49 + 42.25 + 0.25), 1e-12);
    const LampRecord* lamp = static_cast<const LampRecord*>(d->lamps->head->item);
    EXPECT_EQ(lamp->position.y, -5);
    EXPECT_EQ(d->currentElevation->b.x, 10);
    EXPECT_EQ(d->currentTask->end.x, 10);
    EXPECT_EQ(d->currentChromosome, nullptr);

    EXPECT_EQ(d->pickTolerance, 0.01);
    EXPECT_EQ(d->snapStep.x, 0.5);
    EXPECT_EQ(d->grid.w, 0.01);
    EXPECT_EQ(d->currentTool, 53);
    EXPECT_EQ(d->returnTool, 53);
    EXPECT_EQ(d->toolPhase, 3);
    EXPECT_EQ(d->markerView, 4);
    EXPECT_EQ(d->pickedVertex, -1);
    EXPECT_EQ(d->pointed, nullptr);
    EXPECT_EQ(d->activeViewKind, 0x10);
    EXPECT_EQ(d->documentPath[0], L'\0');
    EXPECT_EQ(d->saveMark, nullptr);
    EXPECT_EQ(d->scriptText[0], '\0');

    EXPECT_EQ(g_variableCount, 12);
    EXPECT_EQ(g_variables[11], 1.0);
    EXPECT_EQ(g_styleIndexes[0], 1);
    EXPECT_EQ(g_styleIndexes[3], 0);
    EXPECT_EQ(g_outsideTemp, -5.0);
    EXPECT_EQ(g_insideTemp, 18.5);
    EXPECT_EQ(g_windVelocity, 0);
    EXPECT_EQ(g_windRose[0], 2.5);
    EXPECT_EQ(g_windRose[7], 1.3);
    EXPECT_EQ(g_climateMonthly[0], 2.6);                       // minimal temperature, January
    EXPECT_EQ(g_climateMonthly[CLIMATE_MONTHS * 1 + 6], 34.6);  // maximal temperature, July
    EXPECT_EQ(g_climateMonthly[CLIMATE_MONTHS * 9 + 11], 151);  // maximal insolation, December
    EXPECT_EQ(g_optimiserPopulation, 12);
    EXPECT_EQ(g_optimiserGeneCount, 8);
    EXPECT_EQ(g_optimiserGenerations, 5);
    EXPECT_EQ(g_optimiserMode, 0);
    EXPECT_EQ(g_launchAngle, 45.0);
    EXPECT_EQ(g_flightDuration, 1.0);
    EXPECT_EQ(g_placementSegments, 1);
    EXPECT_EQ(g_siteHeading, 0.0);
    ASSERT_NE(g_distribution.title, nullptr);
    EXPECT_STREQ(g_distribution.title, "");
    EXPECT_STREQ(g_distribution.intervalLabels, "");
    EXPECT_EQ(g_siteSun.hour, 10);
    EXPECT_EQ(g_siteSun.latitude, 0.0);
}

TEST_F(DocumentTest, CreateInstallsTheDefaultProject)
{
    ExpectDefaultProject();
    // Today comes from the clock service, in local time.
    struct tm t = {};
    localtime_r(&fake.now, &t);
    EXPECT_EQ(g_document->startDate.x, t.tm_year + 1900);
    EXPECT_EQ(g_document->startDate.y, t.tm_mon + 1);
    EXPECT_EQ(g_document->startDate.z, t.tm_mday);
    EXPECT_EQ(g_siteSun.year, t.tm_year + 1900);
    EXPECT_EQ(g_document->sunTable[5][12].month, 6);  // the sun table was filled
}

TEST_F(DocumentTest, ViewMatricesShowTheOriginArea)
{
    for (int i : {0, 2, 3, 4, 9}) {
        Vec4 p = Vec4Make(10, 5, 2);
        Vec4Transform(&p, &g_document->transforms[i].view);
        EXPECT_NEAR(p.x, 0.2, 1e-12) << i;
        EXPECT_NEAR(p.y, 0.2, 1e-12) << i;
        EXPECT_NEAR(p.z, 0.2, 1e-12) << i;
    }
}

TEST_F(DocumentTest, NewDocumentTwiceGivesTheSameProjectWithTheSameRecords)
{
    DocumentState* d = g_document;
    void* wallTemplate = d->wallTemplate;
    List* floors = d->floors;
    // Work that the new document must wipe, held in every kind of list.
    WallRecord* w = WallCopy(d->wallTemplate);
    Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(4, 0, 0);
    WallSetEnds(w, &a, &b);
    WallLink(w);
    WallJoinEnds(w);
    SlabRecord* s = SlabCopy(d->slabTemplate);
    SlabLink(s);
    RasterRecord* r = RasterCopy(d->rasterTemplate);
    RasterLink(r);
    AnchorRecord* anchor = AnchorCopy(d->anchorTemplate);
    anchor->raster = r;
    AnchorLink(anchor);
    ListAppend(d->legendTemplate->entries, strdup("1\tBrick"));
    std::strcpy(d->scriptText, "(+ 1 2)");
    d->currentTool = TOOL_CAMERA;
    g_styleIndexes[0] = 5;
    g_launchAngle = 10;
    g_outsideTemp = 3;
    std::strcpy(d->legendTemplate->name, "Walls");
    PartRecord* library = PartCreate();
    std::strcpy(library->name, "Stair");
    ListAppend(g_parts, library);
    g_siteAltitude = 250;

    NewDocument();
    ExpectDefaultProject();
    NewDocument();
    ExpectDefaultProject();
    EXPECT_EQ(d, g_document);
    EXPECT_EQ(wallTemplate, d->wallTemplate);
    EXPECT_EQ(floors, d->floors);
    EXPECT_EQ(d->elementIds->count, 7u);
    EXPECT_STREQ(d->legendTemplate->name, "Unnamed");
    // The parts library stays and takes the new defaults.
    ASSERT_EQ(g_parts->count, 1u);
    EXPECT_EQ(library->group, d->currentGroup);
    EXPECT_EQ(library->floor, d->currentFloor);
    EXPECT_EQ(library->task, d->currentTask);
    // The site altitude is not a new document's to reset.
    EXPECT_EQ(g_siteAltitude, 250);
    g_siteAltitude = 0;
}

TEST(DocumentCycles, CreateNewAndDestroyLeaveNothingBehind)
{
    FakeServices fake;
    for (int i = 0; i < 100; i++) {
        DocumentCreate(0);  // a new document inside
        ASSERT_NE(g_document, nullptr);
        if (i % 10 == 0) NewDocument();
        DocumentDestroy();
        ASSERT_EQ(g_document, nullptr);
        ASSERT_EQ(g_replyBuffer, nullptr);
        ASSERT_EQ(g_parts, nullptr);
    }
}

}  // namespace
