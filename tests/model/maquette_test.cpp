#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/work.h"
#include "geometry/solid_primitives.h"
#include "model/elevation.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/model_ports.h"
#include "model/messages.h"
#include "model/optimiser.h"
#include "model/palette.h"
#include "model/post.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/part.h"
#include "tests/geometry/planar_outlines.h"
#include "tests/geometry/slab_families.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/scene_builders.h"
#include "tests/support/section_charges.h"

namespace {

// What the fake interpreter does with a text: it records it and, while `makes` is set,
// appends one unit box at the origin as a script solid operation would (origin 8).
struct FakeScript {
    std::vector<std::string> texts;
    bool makes = false;
    std::vector<double> variablesSeen;
};
FakeScript* s_script = nullptr;

void FakeEvaluate(const char* text, int32_t)
{
    s_script->texts.push_back(text);
    if (g_variableCount > 0 && g_variables) s_script->variablesSeen.assign(g_variables, g_variables + g_variableCount);
    if (!s_script->makes) return;
    SolidRecord* box = SolidCreateBox(1, 1, 1, 0);
    box->originFlags = SOLID_ORIGIN_PROCEDURE;
    ListAppend(g_document->solids, box);
}

SolidRecord* AppendBox(double x0, double y0, double z0, double x1, double y1, double z1, int32_t origin)
{
    SolidRecord* s = SolidCreateBox(x1 - x0, y1 - y0, z1 - z0, 0);
    SolidTranslate(s, x0, y0, z0);
    s->originFlags = origin;
    ListAppend(g_document->solids, s);
    return s;
}

SolidRecord* SolidAt(uint32_t index) { return ListItemAs<SolidRecord>(g_document->solids, index); }

class MaquetteTest : public ModelTest {
protected:
    FakeServices fake;
    FakeScript script;
    int32_t savedLanguage = 1;

    void SetUp() override
    {
        ModelTest::SetUp();
        savedLanguage = g_language;
        g_language = 2;
        s_script = &script;
        g_services.EvaluateScript = FakeEvaluate;
        // Every element made here carries the procedure field ("Procedure" in English).
        char* field = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        std::strcpy(field, "Procedure");
        ListAppend(group->fields, field);
        DocumentSetCurrentGroup(group);
    }
    void TearDown() override
    {
        DisplayFlagsReset();
        g_language = savedLanguage;
        s_script = nullptr;
        ModelTest::TearDown();
    }

    // Records made before the field was added (the default project's) get its text first.
    void SetProcedure(void* element, const char* text)
    {
        auto* header = static_cast<ElementHeader*>(element);
        header->group = group;
        while (header->attributes->count < group->fields->count)
            ListAppend(header->attributes, std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        std::strcpy(ElementGetAttribute(element, "Procedure"), text);
    }
    // A window 1.2 m wide and high, 1 m along the wall and 0.9 m above its floor.
    OpeningRecord* AddOpening(WallRecord* wall, const char* procedure)
    {
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = wall;
        o->startOffset = 1;
        o->endOffset = 2.2;
        o->apron = 0.9;
        o->height = 1.2;
        OpeningLink(o);
        SetProcedure(o, procedure);
        return o;
    }
    static std::vector<SolidRecord*> Solids()
    {
        std::vector<SolidRecord*> all;
        for (SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) all.push_back(s);
        return all;
    }
    // The one solid the build made, checked to be the only one.
    static SolidRecord* Only()
    {
        EXPECT_EQ(g_document->solids->count, 1u);
        return g_document->solids->count ? SolidAt(0) : nullptr;
    }
};

#define EXPECT_BOX(s, x0, y0, z0, x1, y1, z1)     \
    do {                                         \
        EXPECT_NEAR((s)->box.min.x, (x0), 1e-9); \
        EXPECT_NEAR((s)->box.min.y, (y0), 1e-9); \
        EXPECT_NEAR((s)->box.min.z, (z0), 1e-9); \
        EXPECT_NEAR((s)->box.max.x, (x1), 1e-9); \
        EXPECT_NEAR((s)->box.max.y, (y1), 1e-9); \
        EXPECT_NEAR((s)->box.max.z, (z1), 1e-9); \
    } while (0)

TEST(MaquetteColours, SunHoursRamp)
{
    const struct {
        int32_t hours, index;
    } cases[] = {{3, 144}, {0, 174}, {11, 14}, {15, 14}, {-2, 174}, {6, 84}};
    for (const auto& c : cases) EXPECT_EQ(MaquetteSunHoursColour(c.hours), c.index) << c.hours;
}

TEST_F(MaquetteTest, TranslucentSolidsFollowTheOpaqueOnes)
{
    const double alphas[] = {1, 0.5, 1, 0.3};
    for (double a : alphas) {
        SolidRecord* s = SolidCreate();
        s->colour[3] = a;
        ListAppend(g_document->solids, s);
    }
    MaquetteSortTranslucent();
    std::vector<double> sorted;
    for (SolidRecord* s : Solids()) sorted.push_back(s->colour[3]);
    EXPECT_EQ(sorted, (std::vector<double>{1, 1, 0.3, 0.5}));
}

TEST_F(MaquetteTest, WallIsABoxOnItsFloor)
{
    floor->level = 1.5;
    composite = AddComposite(0.25);
    DocumentSetCurrentComposite(composite, 7);
    WallRecord* w = AddWall(0, 0, 4, 0);
    MaquetteBuild();
    SolidRecord* s = Only();
    ASSERT_NE(s, nullptr);
    EXPECT_BOX(s, 0, 0, 1.5, 4, 0.25, 4.5);
    EXPECT_NEAR(SolidVolume(s), 3.0, 1e-9);
    EXPECT_EQ(s->originFlags, SOLID_ORIGIN_MAQUETTE);
    EXPECT_EQ(s->ownerId, w->id);
}

// The plan draws walls and beams from their outline; the 3D solid must stand on exactly
// that outline whatever the justification, mitres included.
TEST_F(MaquetteTest, WallsAndBeamsStandOnTheirPlanOutline)
{
    for (int32_t justification = 0; justification <= 2; justification++) {
        for (bool beam : {false, true}) {
            ListClear(g_document->solids);
            const double x = 10.0 * justification;  // apart from the elements of the other cases
            const Vec4* corners;
            double base, height;
            int32_t id;
            if (beam) {
                BeamRecord* b = AddBeam(x + 1, 1, x + 4, 3, justification, 0.3);
                corners = b->corners;
                base = -0.3;
                height = 0.3;
                id = b->id;
            } else {
                // A second wall joined at the end mitres the first one's outline.
                WallRecord* w = AddWall(x + 1, 1, x + 4, 3, justification, 3.0);
                AddWall(x + 4, 3, x + 2, 6, justification, 3.0);
                corners = w->corners;
                base = 0.0;
                height = 3.0;
                id = w->id;
            }
            MaquetteBuild();
            // Junctions come before walls and beams: the element's own solid is its last one.
            SolidRecord* s = nullptr;
            for (SolidRecord* t : Solids())
                if (t->ownerId == id) s = t;
            ASSERT_NE(s, nullptr);
            SCOPED_TRACE(testing::Message() << (beam ? "beam" : "wall") << " justification " << justification);
            for (int k = 0; k < 4; k++) {
                int found = 0;
                for (PointNode* v : ListItems<PointNode>(s->vertices)) {
                    if (std::fabs(v->position.x - corners[k].x) < 1e-9 && std::fabs(v->position.y - corners[k].y) < 1e-9)
                        found |= std::fabs(v->position.z - base) < 1e-9 ? 1 : 2;
                }
                EXPECT_EQ(found, 3) << "corner " << k + 1;  // at the bottom and at the top
            }
            EXPECT_GT(SolidVolume(s), 0.0);  // faces outward
            EXPECT_NEAR(s->box.max.z - s->box.min.z, height, 1e-9);
        }
    }
}

TEST_F(MaquetteTest, InclinedWallTopSlopesAlongTheAxis)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    const double rise = 4 * std::tan(10 * PI / 180);
    const struct {
        double inclination, startTop, endTop;
    } cases[] = {{10, 3, 3 + rise}, {-10, 3 + rise, 3}, {0, 3, 3}};
    for (const auto& c : cases) {
        ListClear(g_document->solids);
        w->inclination = c.inclination;
        MaquetteBuild();
        SolidRecord* s = Only();
        ASSERT_NE(s, nullptr);
        double startTop = 0, endTop = 0;
        for (PointNode* v : ListItems<PointNode>(s->vertices)) {
            if (v->position.x < 2) startTop = std::fmax(startTop, v->position.z);
            else endTop = std::fmax(endTop, v->position.z);
        }
        EXPECT_NEAR(startTop, c.startTop, 1e-9) << c.inclination;
        EXPECT_NEAR(endTop, c.endTop, 1e-9) << c.inclination;
    }
}

TEST_F(MaquetteTest, BeamHangsBelowItsFloorLevel)
{
    floor->level = 3;
    BeamRecord* b = AddBeam(0, 0, 5, 0, 1, 0.3);
    b->start.z = b->end.z = 1;  // the ends' height does not lift it
    MaquetteBuild();
    SolidRecord* s = Only();
    ASSERT_NE(s, nullptr);
    EXPECT_BOX(s, 0, -0.1, 2.7, 5, 0.1, 3.0);
    EXPECT_EQ(s->ownerId, b->id);
}

TEST_F(MaquetteTest, PostIsAnEllipticPrismTurnedAsInThePlan)
{
    PostRecord* p = PostCopy(g_document->postTemplate);
    p->position = Vec4Make(2, 3, 0);
    p->length = 0.4;
    p->height = 2.5;
    p->angle = 90;
    PostLink(p);
    MaquetteBuild();
    SolidRecord* s = Only();
    ASSERT_NE(s, nullptr);
    EXPECT_BOX(s, 1.9, 2.8, 0, 2.1, 3.2, 2.5);
    EXPECT_EQ(s->material, material);
    EXPECT_EQ(s->ownerId, p->id);
}

TEST_F(MaquetteTest, OnlyVisibleElementsOfTheFloorsUpToTheCurrentOne)
{
    // Floors at 0, 3 and 6, one wall each; the middle floor current.
    std::vector<FloorRecord*> floors{floor};
    for (double level : {3.0, 6.0}) {
        FloorRecord* f = FloorCopy(floor);
        f->level = level;
        FloorLink(f);
        floors.push_back(f);
    }
    for (FloorRecord* f : floors) {
        DocumentSetCurrentFloor(f);
        AddWall(0, 0, 4, 0);
    }
    DocumentSetCurrentFloor(floors[1]);
    MaquetteBuild();
    ASSERT_EQ(g_document->solids->count, 2u);
    EXPECT_NEAR(SolidAt(0)->box.min.z, 0, 1e-9);
    EXPECT_NEAR(SolidAt(1)->box.min.z, 3, 1e-9);

    ListClear(g_document->solids);
    group->visible = 0;
    MaquetteBuild();
    EXPECT_EQ(g_document->solids->count, 0u);
}

TEST_F(MaquetteTest, ColourBySelectionSequenceRadiationOrMaterial)
{
    material->fillColour = 44;
    material->zeta = 0.8;
    material->texture = 3;
    WallRecord* w = AddWall(0, 0, 4, 0);
    const uint32_t sunny = static_cast<uint32_t>(MaquetteSunHoursColour(WallSunHours(w)));
    uint8_t r, g, b;
    struct Case {
        int32_t selected, sequence, radiation;
        double completion;
        uint32_t palette;  // 0: the selection colour
        double alpha;
        int32_t texture;
    } cases[] = {
        {0, 0, 0, 0, 44, 0.8, 3},     {1, 0, 0, 0, 0, 0.8, 0},       {0, 1, 0, 99.5, 44, 0.5, 3},
        {0, 1, 0, 100, 44, 0.8, 3},   {0, 0, 1, 0, sunny, 0.8, 0},   {1, 0, 1, 0, 0, 0.8, 0},
    };
    for (const Case& c : cases) {
        ListClear(g_document->solids);
        w->selected = c.selected;
        g_displayFlags.sequence = c.sequence;
        g_displayFlags.radiation = c.radiation;
        root->completion = c.completion;
        MaquetteBuild();
        SolidRecord* s = Only();
        ASSERT_NE(s, nullptr);
        if (c.palette) PaletteGetRgb(c.palette, &r, &g, &b);
        const double expected[4] = {c.palette ? r / 255.0 : 200 / 255.0, c.palette ? g / 255.0 : 1.0,
                                    c.palette ? b / 255.0 : 1.0, c.alpha};
        for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(s->colour[i], expected[i]) << i << " case " << &c - cases;
        EXPECT_EQ(s->texture, c.texture) << &c - cases;
    }
}

TEST_F(MaquetteTest, ProcedureTextsAndPlacementOfTheirSolids)
{
    OpeningRecord* o = AddOpening(AddWall(0, 0, 4, 0), "window");
    PostRecord* p = PostCopy(g_document->postTemplate);
    p->position = Vec4Make(8, 0, 0);
    p->length = 0.4;
    p->height = 2.5;
    PostLink(p);
    SetProcedure(p, "column");
    SymbolRecord* sym = SymbolCopy(g_document->symbolTemplate);
    sym->position = Vec4Make(5, 6, 1);
    SymbolLink(sym);
    SetProcedure(sym, "tree 2");
    SetProcedure(root, "grow");
    root->completion = 50;
    script.makes = true;
    MaquetteBuild();

    EXPECT_EQ(script.texts, (std::vector<std::string>{"(tree 2)", "(column 0.40 0.20 2.50)",
                                                      "(window 1.20 0.05 1.20 0.05)", "(grow 50.00)"}));
    int32_t fromProcedures = 0;
    for (SolidRecord* s : Solids()) {
        if (s->originFlags == SOLID_ORIGIN_ELEMENT_PROCEDURE) {
            fromProcedures++;
        } else {
            EXPECT_EQ(s->originFlags, SOLID_ORIGIN_MAQUETTE);
        }
    }
    EXPECT_EQ(fromProcedures, 4);
    for (SolidRecord* s : Solids()) {
        if (s->ownerId == sym->id) EXPECT_BOX(s, 5, 6, 1, 6, 7, 2);
        // The opening's solid starts at the frame's depth (0.2) in front of the wall's far
        // face (0.2 thick).
        if (s->ownerId == o->id) EXPECT_BOX(s, 1, 0, 0.9, 2, 1, 1.9);
        if (s->ownerId == root->id) EXPECT_BOX(s, 0, 0, 0, 1, 1, 1);
    }

    // Under "Demo" a task's progress follows the animation day over its dates.
    ListClear(g_document->solids);
    script.texts.clear();
    script.makes = false;
    SetProcedure(o, "");
    SetProcedure(p, "");
    SetProcedure(sym, "");
    g_displayFlags.demo = 1;
    root->start.x = 10;
    root->end.x = 20;
    g_animationDay = 25;
    MaquetteBuild();
    EXPECT_EQ(script.texts, (std::vector<std::string>{"(grow 150.00)"}));
}

// A rebuild removes what the build made, and only that: element procedures' solids are
// told apart from the model procedure's, and imports are never touched.
TEST_F(MaquetteTest, RebuildsKeepOneCopyOfEachSolid)
{
    WallRecord* w = AddWall(0, 0, 4, 0);
    SetProcedure(w, "");
    SymbolRecord* sym = SymbolCopy(g_document->symbolTemplate);
    SymbolLink(sym);
    SetProcedure(sym, "tree");
    SolidRecord* modelProcedure = AppendBox(0, 0, 0, 1, 1, 1, SOLID_ORIGIN_PROCEDURE);
    SolidRecord* imported = AppendBox(0, 0, 0, 1, 1, 1, SOLID_ORIGIN_3DS);
    script.makes = true;
    MaquetteBuild();
    const uint32_t count = g_document->solids->count;
    EXPECT_EQ(count, 4u);
    for (int i = 0; i < 10; i++) {
        MaquetteRemove();
        EXPECT_EQ(g_document->solids->count, 2u);
        MaquetteBuild();
        EXPECT_EQ(g_document->solids->count, count);
    }
    EXPECT_GE(ListIndexOf(g_document->solids, modelProcedure), 0);
    EXPECT_GE(ListIndexOf(g_document->solids, imported), 0);

    // A change of camera rebuilds the same way.
    for (int i = 0; i < 3; i++) DocumentSetCurrentCamera(g_document->currentCamera);
    EXPECT_EQ(g_document->solids->count, count);
    EXPECT_GE(ListIndexOf(g_document->solids, imported), 0);
}

TEST_F(MaquetteTest, LibraryPartRunsItsScriptWithItsValues)
{
    struct Hooks {
        int kept = 0, restored = 0;
    };
    static Hooks hooks;
    hooks = Hooks{};
    g_modelPorts.keepModelProcedure = []() -> void* {
        hooks.kept++;
        return &hooks;
    };
    g_modelPorts.restoreModelProcedure = [](void* token) {
        EXPECT_EQ(token, &hooks);
        hooks.restored++;
    };
    // The model procedure is the fake's: it makes the part's solid.
    g_services.RunModelProcedure = [] { FakeEvaluate("(model)", 0); };

    PartRecord* part = PartCreate();
    part->group = group;
    part->task = root;
    part->floor = floor;
    part->position = Vec4Make(3, 4, 0.5);
    part->script = strdup("(part script)");
    part->valueCount = 2;
    part->values = static_cast<double*>(std::malloc(2 * sizeof(double)));
    part->values[0] = 7;
    part->values[1] = 8;
    ListAppend(floor->parts, part);
    double* variables = g_variables;
    const int32_t variableCount = g_variableCount;
    script.makes = true;
    MaquetteBuild();

    EXPECT_EQ(script.texts, (std::vector<std::string>{"(part script)", "(model)"}));
    EXPECT_EQ(script.variablesSeen, (std::vector<double>{7, 8}));
    EXPECT_EQ(g_variables, variables);
    EXPECT_EQ(g_variableCount, variableCount);
    EXPECT_EQ(hooks.kept, 1);
    EXPECT_EQ(hooks.restored, 1);
    EXPECT_EQ(fake.projectScriptRuns, 0);  // the project's top-level effects are not repeated
    ASSERT_EQ(g_document->solids->count, 2u);
    for (SolidRecord* s : Solids()) {
        EXPECT_EQ(s->originFlags, SOLID_ORIGIN_PART_SCRIPT);
        EXPECT_EQ(s->ownerId, part->id);
        EXPECT_BOX(s, 3, 4, 0.5, 4, 5, 1.5);
    }
    g_modelPorts.keepModelProcedure = nullptr;
    g_modelPorts.restoreModelProcedure = nullptr;
    ListRemoveItemFromTail(floor->parts, part);
    PartDestroy(&part);
}

TEST_F(MaquetteTest, SlabSpansItsBuildUpBelowTheLevelAndAirTakesTheFloodColour)
{
    floor->level = 2;
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    PathRecord* contour = PathCreate();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 3.0}}) {
        PointNode* n = PointNodeCreate();
        n->position = Vec4Make(x, y, 0);
        ListAppend(contour->points, n);
    }
    ListAppend(slab->contours->contours, contour);
    slab->height = -0.5;
    slab->flood = 44;
    SlabLink(slab);
    material->fillColour = 12;
    uint8_t r, g, b;
    for (bool air : {false, true}) {
        if (air) static_cast<LayerRecord*>(composite->layers->head->item)->material =
            static_cast<MaterialRecord*>(g_document->materials->head->item);
        ListClear(g_document->solids);
        MaquetteBuild();
        SolidRecord* s = Only();
        ASSERT_NE(s, nullptr);
        EXPECT_BOX(s, 0, 0, 1.8, 4, 3, 2.5);
        EXPECT_EQ(s->ownerId, slab->id);
        PaletteGetRgb(air ? 44 : 12, &r, &g, &b);
        EXPECT_DOUBLE_EQ(s->colour[0], r / 255.0) << air;
        EXPECT_DOUBLE_EQ(s->colour[2], b / 255.0) << air;
    }
}

TEST_F(MaquetteTest, JunctionFillsTheJointOfItsWalls)
{
    floor->level = 1;
    // Three walls meeting at (4, 0): the joint between their mitres is a triangle.
    WallRecord* a = AddWall(0, 0, 4, 0);
    WallRecord* b = AddWall(4, 0, 4 + 4 * std::cos(PI / 3), 4 * std::sin(PI / 3));
    AddWall(4, 0, 4 + 4 * std::cos(-PI / 3), 4 * std::sin(-PI / 3));
    ASSERT_NE(a->endJunction, nullptr);
    MaquetteBuild();
    ASSERT_EQ(g_document->solids->count, 4u);
    SolidRecord* joint = SolidAt(0);  // junctions come before the walls
    const int32_t first = static_cast<ElementHeader*>(a->endJunction->walls->head->item)->id;
    EXPECT_EQ(joint->ownerId, first);
    EXPECT_TRUE(first == a->id || first == b->id);
    EXPECT_EQ(joint->originFlags, SOLID_ORIGIN_MAQUETTE);
    EXPECT_NEAR(joint->box.min.z, 1, 1e-9);
    EXPECT_NEAR(joint->box.max.z, 1 + a->endJunction->height, 1e-9);
    for (PointNode* corner : ListItems<PointNode>(a->endJunction->outline->points)) {
        bool found = false;
        for (PointNode* v : ListItems<PointNode>(joint->vertices))
            found |= std::fabs(v->position.x - corner->position.x) < 1e-9 &&
                     std::fabs(v->position.y - corner->position.y) < 1e-9 && std::fabs(v->position.z - 1) < 1e-9;
        EXPECT_TRUE(found);
    }
}

// The section keeps what lies on the side of the current elevation's normal, and the
// kept part is the same object to its readers: colour, owner, material and matrix.
TEST_F(MaquetteTest, SectionKeepsTheSideOfTheElevationsNormal)
{
    ElevationRecord* e = g_document->currentElevation;
    ASSERT_NE(e, nullptr);
    const struct {
        Vec4 a, b;
        double y0, y1;
    } cases[] = {
        {{0, 2, 0, 1}, {10, 2, 0, 1}, 2, 4},
        {{10, 2, 0, 1}, {0, 2, 0, 1}, 0, 2},
        {{0, -1, 0, 1}, {10, -1, 0, 1}, 0, 4},  // the new document's facade line: nothing behind
    };
    for (const auto& c : cases) {
        ListClear(g_document->solids);
        SolidRecord* s = AppendBox(0, 0, 0, 4, 4, 3, SOLID_ORIGIN_MAQUETTE);
        s->ownerId = 9;
        s->colour[0] = 0.25;
        s->colour[3] = 0.5;
        s->material = material;
        s->texture = 4;
        const Matrix4 matrix = s->matrix;
        e->a = c.a;
        e->b = c.b;
        MaquetteClipAtElevation();
        ASSERT_EQ(g_document->solids->count, 1u);
        SolidRecord* r = SolidAt(0);
        EXPECT_BOX(r, 0, c.y0, 0, 4, c.y1, 3);
        EXPECT_NEAR(SolidVolume(r), 12 * (c.y1 - c.y0), 1e-9);
        EXPECT_EQ(r->ownerId, 9);
        EXPECT_EQ(r->originFlags, SOLID_ORIGIN_MAQUETTE);
        EXPECT_EQ(r->colour[0], 0.25);
        EXPECT_EQ(r->colour[3], 0.5);
        EXPECT_EQ(r->texture, 4);
        EXPECT_EQ(r->material, material);
        EXPECT_EQ(std::memcmp(&r->matrix, &matrix, sizeof matrix), 0);
    }
}

// What lies wholly behind is emptied but stays listed; what no rebuild would make again
// (imports, script solids) and what is too flat to cut stay whole.
// In space-layout mode the shown chromosome's rectangles stand as half-transparent boxes;
// a space the chromosome has no genes for (added after the run) gets none.
TEST_F(MaquetteTest, SpaceLayoutBoxesOfTheShownChromosome)
{
    while (g_document->spaces->count < 3) SpaceLink(SpaceCopy(g_document->spaceTemplate));
    std::vector<SpaceRecord*> spaces;
    for (SpaceRecord* space : ListItems<SpaceRecord>(g_document->spaces)) {
        space->area = 12;
        space->height = 2.5;
        spaces.push_back(space);
    }
    int32_t genes[8] = {1, 2, 3, 2, 0, 0, 0, 5};  // the second space has no width
    Chromosome shown{genes, 0.0, 0, 8};
    g_document->currentChromosome = &shown;
    g_optimiserMode = 1;
    MaquetteBuild();
    g_document->currentChromosome = nullptr;
    g_optimiserMode = 0;
    SolidRecord* s = Only();
    ASSERT_NE(s, nullptr);
    EXPECT_BOX(s, 1, 2, 0, 4, 4, 2.5);  // the grid starts at the origin without a site slab
    EXPECT_EQ(s->ownerId, spaces[0]->id);
    EXPECT_EQ(s->colour[3], 0.5);
}

TEST_F(MaquetteTest, SectionEmptiesWhatLiesBehindAndSparesWhatIsNeverRebuilt)
{
    ElevationRecord* e = g_document->currentElevation;
    e->a = Vec4Make(0, 2, 0);
    e->b = Vec4Make(10, 2, 0);
    SolidRecord* behind = AppendBox(0, 0, 0, 4, 1, 3, SOLID_ORIGIN_MAQUETTE);
    SolidRecord* flat = SolidCreate();
    Vec4 corners[3] = {Vec4Make(0, 0, 1), Vec4Make(4, 0, 1), Vec4Make(0, 4, 1)};
    SolidAddFace(flat, SolidAddVertex(flat, &corners[0], 0), SolidAddVertex(flat, &corners[1], 0),
                 SolidAddVertex(flat, &corners[2], 0));
    flat->originFlags = SOLID_ORIGIN_MAQUETTE;
    ListAppend(g_document->solids, flat);
    SolidRecord* imported = AppendBox(0, 0, 0, 4, 4, 3, SOLID_ORIGIN_3DS);
    SolidRecord* scripted = AppendBox(0, 0, 0, 4, 1, 3, SOLID_ORIGIN_PROCEDURE);
    MaquetteClipAtElevation();
    ASSERT_EQ(Solids(), (std::vector<SolidRecord*>{behind, flat, imported, scripted}));
    EXPECT_EQ(behind->faces->count, 0u);
    EXPECT_EQ(behind->vertices->count, 0u);
    EXPECT_EQ(flat->faces->count, 1u);
    EXPECT_NEAR(SolidVolume(imported), 48, 1e-9);
    EXPECT_NEAR(SolidVolume(scripted), 12, 1e-9);
}

// The section of a slab of n and then 2n holes, cut through all of them or beside a star of
// them: the two sides it keeps for the two ways round of the plane make the whole slab, and
// the work charged for the cut about doubles with the holes. The cut's box once lay in the
// slab's caps and took in every edge of them as a cut, at the square of their number; the
// flood of the cut's pieces once looked for the faces of an edge among all those round its
// ends, and the star's middle is a corner of thousands.
TEST_F(MaquetteTest, SectionOfASlabOfManyHolesCostsInProportionToThem)
{
    static uint64_t units = 0;
    ElevationRecord* e = g_document->currentElevation;
    const struct {
        const char* name;
        SlabFamily (*family)(int);
        int holes;
        double x;  // of the plane
    } cases[] = {
        {"nested C-shaped holes", SlabFamilyNestedC, 150, 20.001},
        {"a star of holes", [](int n) { return SlabFamilySharedPoint(n, 1.0); }, RandomRounds(1000, 300), 30},
    };
    for (const auto& c : cases) {
        uint64_t work[2] = {0, 0};
        for (int pass = 0; pass < 2; pass++) {
            SlabFamily family = c.family(c.holes << pass);
            RegionRecord* region = RegionCreate();
            for (const auto& contour : family.contours)
                ListAppend(region->contours, PathCreateClosed(contour.data(), static_cast<uint32_t>(contour.size())));
            double kept = 0.0;
            for (int side = 0; side < 2; side++) {
                SCOPED_TRACE(testing::Message() << c.name << ": " << (c.holes << pass) << " holes, side " << side);
                ListClear(g_document->solids);
                SolidRecord* slab = SolidExtrude(region, 1, 1, 0);
                ASSERT_NE(slab, nullptr);
                slab->originFlags = SOLID_ORIGIN_MAQUETTE;
                ListAppend(g_document->solids, slab);
                e->a = Vec4Make(c.x, side ? 0 : 40, 0);
                e->b = Vec4Make(c.x, side ? 40 : 0, 0);
                bool (*outer)(uint64_t) = g_workShouldStop;
                units = 0;
                g_workShouldStop = [](uint64_t u) { return (units += u) == 0; };
                MaquetteClipAtElevation();
                g_workShouldStop = outer;
                work[pass] += units;
                const SolidRecord* r = SolidAt(0);
                EXPECT_TRUE(SolidIsClosed(r, true));  // the star's holes meet along an edge
                kept += SolidVolume(r);
            }
            EXPECT_NEAR(kept, family.area, 1e-6);
            RegionDestroy(&region);
        }
        EXPECT_LT(static_cast<double>(work[1]), 2.4 * static_cast<double>(work[0]))
            << c.name << ": " << work[0] << " then " << work[1];
    }
}

// The section's cut told to stop anywhere stops within a few batches of work, leaves the
// solid whole and keeps nothing half made; the flood of a star's pieces, which once charged
// its work in one lump up front and then looked round the star's middle unasked, asks as it
// goes, so that no one charge is large and a stop just before the largest is kept too.
TEST_F(MaquetteTest, SectionOfAStarOfHolesStopsWhereItIsTold)
{
    ElevationRecord* e = g_document->currentElevation;
    e->a = Vec4Make(30, 40, 0);
    e->b = Vec4Make(30, 0, 0);
    SolidRecord* star = SceneStarSlab(RandomRounds(1000, 300));
    ASSERT_NE(star, nullptr);
    const double volume = SolidVolume(star);
    const uint32_t faces = star->faces->count;
    // The star's slab alone in the maquette, then the section stopped at `at`.
    auto section = [&](uint64_t at) {
        ListClear(g_document->solids);
        SolidRecord* slab = SolidCopy(star);
        slab->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(g_document->solids, slab);
        return SectionStoppedAt(at);
    };
    const SectionCharges whole = section(UINT64_MAX);
    ASSERT_LT(SolidVolume(SolidAt(0)), volume - 1);
    ASSERT_GE(whole.charged, 8 * kWorkMeterBatch);
    EXPECT_LT(whole.largest, 4 * kWorkMeterBatch);
    for (uint64_t at : whole.Stops(8)) {
        SCOPED_TRACE(at);
        EXPECT_LT(section(at).charged, at + 4 * kWorkMeterBatch);
        const SolidRecord* r = SolidAt(0);
        EXPECT_EQ(r->faces->count, faces);
        EXPECT_NEAR(SolidVolume(r), volume, 1e-9);
    }
    SolidDestroy(&star);
}

// An opening cuts its wall whatever the wall's justification, and its frame and glazing
// come before the wall in the list.
TEST_F(MaquetteTest, OpeningsCutTheirWallAndPrecedeIt)
{
    const double tw = 0.2, w = 1.2, h = 1.2, n = 32;
    const double ellipse = n / 2 * std::sin(2 * PI / n) * (w / 2) * (h / 2);
    const struct {
        int32_t style, justification;
        double cutArea;
    } cases[] = {
        {0, 0, w * h}, {0, 1, w * h}, {0, 2, w * h}, {1, 0, ellipse}, {1, 2, ellipse}, {2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " justification " << c.justification);
        ListClear(g_document->solids);
        WallRecord* wall = AddWall(0, 10.0 * (&c - cases), 4, 10.0 * (&c - cases), c.justification);
        OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
        o->wall = wall;
        o->startOffset = 1;
        o->endOffset = 1 + w;
        o->apron = 0.9;
        o->height = h;
        o->style = c.style;
        OpeningLink(o);
        const double cutArea = c.cutArea > 0 ? c.cutArea : OpeningArea(o);
        MaquetteBuild();
        std::vector<SolidRecord*> all;
        for (SolidRecord* s : Solids())
            if (s->ownerId == o->id || s->ownerId == wall->id) all.push_back(s);
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[0]->ownerId, o->id);  // the frame
        EXPECT_EQ(all[1]->ownerId, o->id);  // the glazing
        EXPECT_EQ(all[2]->ownerId, wall->id);
        // Arched tops are polygons of 32 sides; the exact area differs a little.
        EXPECT_NEAR(SolidVolume(all[2]), 4 * tw * 3 - cutArea * tw, c.style == 2 ? 5e-3 : 1e-9);
        for (SolidRecord* s : {all[0], all[1]}) {
            EXPECT_GE(s->box.min.x, 1 - 1e-9);
            EXPECT_LE(s->box.max.x, 1 + w + 1e-9);
            EXPECT_GE(s->box.min.z, 0.9 - 1e-9);
            EXPECT_LE(s->box.max.z, 0.9 + h + 1e-9);
            EXPECT_GE(s->box.min.y, all[2]->box.min.y - 1e-9);
            EXPECT_LE(s->box.max.y, all[2]->box.max.y + 1e-9);
        }
    }

    // An opening without width makes nothing and cuts nothing.
    ListClear(g_document->solids);
    WallRecord* wall = AddWall(0, 100, 4, 100);
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->wall = wall;
    o->startOffset = o->endOffset = 1;
    OpeningLink(o);
    MaquetteBuild();
    for (SolidRecord* s : Solids()) {
        EXPECT_NE(s->ownerId, o->id);
        if (s->ownerId == wall->id) {
            EXPECT_NEAR(SolidVolume(s), 4 * tw * 3, 1e-9);
        }
    }
}

// How often the part scripts' runs kept and gave back the project's model procedure.
struct ModelProcedureHooks {
    int kept = 0, restored = 0;
};
ModelProcedureHooks s_hooks;

// A document of plain walls beside elements whose solids procedures make: symbols, a
// post, a window, a part with a procedure, a part with a script and the root task's.
class MaquetteOutsideTest : public MaquetteTest {
public:
    using MaquetteTest::SetProcedure;
    using ModelTest::AddWall;
    using ModelTest::floor;
    using ModelTest::root;
    std::vector<WallRecord*> ring;
    WallRecord* lone = nullptr;        // a plain wall apart from the others
    WallRecord* windowWall = nullptr;  // holds the window with a procedure
    OpeningRecord* window = nullptr;
    std::vector<SymbolRecord*> symbols;
    PostRecord* post = nullptr;
    PartRecord* scripted = nullptr;
    SlabRecord* slab = nullptr;
    std::vector<void*> removed;  // unlinked in a case, destroyed at the end

    void SetUp() override
    {
        MaquetteTest::SetUp();
        s_hooks = ModelProcedureHooks{};
        g_modelPorts.keepModelProcedure = []() -> void* {
            s_hooks.kept++;
            return &s_hooks;
        };
        g_modelPorts.restoreModelProcedure = [](void*) { s_hooks.restored++; };
        g_services.RunModelProcedure = [] { FakeEvaluate("(model)", 0); };
        script.makes = true;

        const double corners[5][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
        for (int k = 0; k < 4; k++)
            ring.push_back(AddWall(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1]));
        AddOpening(ring[0], "");
        lone = AddWall(0, -10, 4, -10);
        windowWall = AddWall(0, 20, 4, 20);
        window = AddOpening(windowWall, "window");
        slab = AddSlab(10, 0, 14, 3);
        for (int k = 0; k < 3; k++) symbols.push_back(AddSymbol(20.0 + 2 * k, 0, "tree"));
        post = PostCopy(g_document->postTemplate);
        post->position = Vec4Make(8, 8, 0);
        post->length = 0.4;
        post->height = 2.5;
        PostLink(post);
        SetProcedure(post, "column");
        AddPart(Vec4Make(30, 0, 0), nullptr, "chair");
        scripted = AddPart(Vec4Make(32, 0, 0), "(part script)", "");
        SetProcedure(root, "grow");
    }
    void TearDown() override
    {
        g_modelPorts.keepModelProcedure = nullptr;
        g_modelPorts.restoreModelProcedure = nullptr;
        for (void* element : removed) {
            switch (static_cast<ElementHeader*>(element)->kind) {
            case KIND_WALL: {
                auto* w = static_cast<WallRecord*>(element);
                WallDestroy(&w);
                break;
            }
            case KIND_SYMBOL: {
                auto* s = static_cast<SymbolRecord*>(element);
                SymbolDestroy(&s);
                break;
            }
            default: ADD_FAILURE() << "unexpected kind";
            }
        }
        MaquetteTest::TearDown();
    }

    SlabRecord* AddSlab(double x0, double y0, double x1, double y1)
    {
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        PathRecord* contour = PathCreate();
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
            PointNode* n = PointNodeCreate();
            n->position = Vec4Make(x, y, 0);
            ListAppend(contour->points, n);
        }
        ListAppend(s->contours->contours, contour);
        SlabLink(s);
        SetProcedure(s, "");
        return s;
    }
    SymbolRecord* AddSymbol(double x, double y, const char* procedure)
    {
        SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
        s->position = Vec4Make(x, y, 0);
        SymbolLink(s);
        SetProcedure(s, procedure);
        return s;
    }
    PartRecord* AddPart(const Vec4& position, const char* text, const char* procedure)
    {
        PartRecord* part = PartCreate();
        part->group = group;
        part->task = root;
        part->floor = floor;
        part->position = position;
        if (text) {
            part->script = strdup(text);
            part->valueCount = 1;
            part->values = static_cast<double*>(std::malloc(sizeof(double)));
            part->values[0] = 7;
        }
        ListAppend(floor->parts, part);
        SetProcedure(part, procedure);
        return part;
    }
    void MoveWall(WallRecord* w, double dx, double dy)
    {
        Vec4 a = w->start, b = w->end;
        a.x += dx, b.x += dx, a.y += dy, b.y += dy;
        WallDetachJunctions(w);
        WallSetEnds(w, &a, &b);
        WallJoinEnds(w);
    }
    void RemoveWall(WallRecord* w)
    {
        UndoWall(w);
        removed.push_back(w);
    }

    static bool FromProcedure(const SolidRecord* s)
    {
        return (s->originFlags & (SOLID_ORIGIN_ELEMENT_PROCEDURE | SOLID_ORIGIN_PART_SCRIPT)) != 0;
    }
    // A procedure solid as a reader sees it.
    struct Seen {
        SolidRecord* solid;
        int32_t owner, origin;
        Matrix4 matrix;
        BoundingBox box;
        uint32_t faces;
    };
    static std::vector<Seen> ProcedureSolids()
    {
        std::vector<Seen> seen;
        for (SolidRecord* s : Solids())
            if (FromProcedure(s)) seen.push_back({s, s->ownerId, s->originFlags, s->matrix, s->box, s->faces->count});
        return seen;
    }
    static void ExpectUntouched(const std::vector<Seen>& before)
    {
        const std::vector<SolidRecord*> now = Solids();
        size_t procedures = 0;
        for (SolidRecord* s : now) procedures += FromProcedure(s);
        EXPECT_EQ(procedures, before.size());
        for (const Seen& b : before) {
            ASSERT_NE(std::find(now.begin(), now.end(), b.solid), now.end()) << "owner " << b.owner;
            EXPECT_EQ(b.solid->ownerId, b.owner);
            EXPECT_EQ(b.solid->originFlags, b.origin);
            EXPECT_EQ(std::memcmp(&b.solid->matrix, &b.matrix, sizeof b.matrix), 0) << "owner " << b.owner;
            EXPECT_EQ(std::memcmp(&b.solid->box, &b.box, sizeof b.box), 0) << "owner " << b.owner;
            EXPECT_EQ(b.solid->faces->count, b.faces);
        }
    }
    // The solids of the list that no procedure made, printed exactly in list order.
    static std::string ElementSolids(const List* solids)
    {
        std::string printed;
        char line[160];
        for (const SolidRecord* s : ListItems<SolidRecord>(solids)) {
            if (FromProcedure(s)) continue;
            std::snprintf(line, sizeof line, "solid %d %d %a %a %a %a faces %u\n", s->ownerId, s->originFlags,
                          s->colour[0], s->colour[1], s->colour[2], s->colour[3], s->faces->count);
            printed += line;
            for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
                std::snprintf(line, sizeof line, " %a %a %a\n", v->position.x, v->position.y, v->position.z);
                printed += line;
            }
        }
        return printed;
    }
    // What a full build of the present document makes, besides the procedures' solids.
    static std::string FullBuildElementSolids()
    {
        List* kept = g_document->solids;
        g_document->solids = ListCreate(ListComparePointer, ListFreeAs<SolidRecord, SolidDestroy>);
        MaquetteBuild();
        std::string printed = ElementSolids(g_document->solids);
        ListDestroy(&g_document->solids);
        g_document->solids = kept;
        return printed;
    }
    // What procedures ran: their texts, and the part scripts' keeping of the model procedure.
    size_t Evaluations() const { return script.texts.size() + static_cast<size_t>(s_hooks.kept + s_hooks.restored); }
    void ForgetEvaluations()
    {
        script.texts.clear();
        s_hooks = ModelProcedureHooks{};
    }
};

TEST_F(MaquetteOutsideTest, RunsNoProcedureKeepsTheirSolidsAndTellsWhetherTheyAreStale)
{
    struct Case {
        const char* change;
        std::function<void(MaquetteOutsideTest*)> apply;
        int32_t stale;
    };
    const Case cases[] = {
        {"nothing", [](MaquetteOutsideTest*) {}, 0},
        {"a plain wall added", [](MaquetteOutsideTest* t) { t->AddWall(0, -20, 5, -20); }, 0},
        {"a plain wall moved", [](MaquetteOutsideTest* t) { t->MoveWall(t->lone, 0, -1); }, 0},
        {"a ring wall moved", [](MaquetteOutsideTest* t) { t->MoveWall(t->ring[2], 0, 0.5); }, 0},
        {"a plain wall deleted", [](MaquetteOutsideTest* t) { t->RemoveWall(t->lone); }, 0},
        {"a slab raised", [](MaquetteOutsideTest* t) { t->slab->height += 0.2; }, 0},
        {"a symbol with a procedure added",
         [](MaquetteOutsideTest* t) { t->symbols.push_back(t->AddSymbol(40, 0, "tree")); }, 1},
        {"a symbol moved", [](MaquetteOutsideTest* t) { t->symbols[0]->position.x += 1; }, 1},
        {"a symbol's procedure text", [](MaquetteOutsideTest* t) { t->SetProcedure(t->symbols[1], "bush"); }, 1},
        {"a symbol deleted",
         [](MaquetteOutsideTest* t) {
             SymbolUnlink(t->symbols[2]);
             t->removed.push_back(t->symbols[2]);
         },
         1},
        {"the floor's level", [](MaquetteOutsideTest* t) { t->floor->level = 0.5; }, 1},
        {"an opening's procedure", [](MaquetteOutsideTest* t) { t->SetProcedure(t->window, "door"); }, 1},
        {"the wall of a window with a procedure moved",
         [](MaquetteOutsideTest* t) { t->MoveWall(t->windowWall, 1, 0); }, 1},
        {"a post's height", [](MaquetteOutsideTest* t) { t->post->height = 2; }, 1},
        {"a part script's value", [](MaquetteOutsideTest* t) { t->scripted->values[0] = 8; }, 1},
        {"a symbol selected", [](MaquetteOutsideTest* t) { t->symbols[0]->selected = 1; }, 1},
        {"the root task's completion", [](MaquetteOutsideTest* t) { t->root->completion = 30; }, 1},
    };
    MaquetteRebuild();
    // Three symbols, the post, the window, the parts (the scripted one makes two) and the task.
    ASSERT_EQ(ProcedureSolids().size(), 9u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::vector<Seen> before = ProcedureSolids();
        ForgetEvaluations();
        c.apply(this);
        EXPECT_EQ(MaquetteRebuildOutside(), c.stale);
        EXPECT_EQ(Evaluations(), 0u);
        ExpectUntouched(before);
        EXPECT_EQ(ElementSolids(g_document->solids), FullBuildElementSolids());
        // The user's rebuild brings the procedures' solids up to date; with nothing changed
        // since, they are current.
        MaquetteRebuild();
        EXPECT_GT(Evaluations(), 0u);
        ForgetEvaluations();
        const std::vector<Seen> rebuilt = ProcedureSolids();
        EXPECT_EQ(MaquetteRebuildOutside(), 0);
        EXPECT_EQ(Evaluations(), 0u);
        ExpectUntouched(rebuilt);
    }
}

// Until a full rebuild has recorded the procedures' elements, nothing says their solids
// are current; nor once one of them has left the list, nor after a full rebuild that a
// stop cut short.
TEST_F(MaquetteOutsideTest, CurrentOnlyAfterAFullRebuildThatRanToItsEnd)
{
    EXPECT_EQ(MaquetteRebuildOutside(), 1);
    MaquetteRebuild();
    EXPECT_EQ(MaquetteRebuildOutside(), 0);
    // A script destroys a symbol's solid.
    for (ListNode* node = g_document->solids->head; node; node = node->next) {
        SolidRecord* s = static_cast<SolidRecord*>(node->item);
        if (s->ownerId != symbols[1]->id) continue;
        ListRemoveNode(g_document->solids, node);
        SolidDestroy(&s);
        break;
    }
    EXPECT_EQ(MaquetteRebuildOutside(), 1);
    MaquetteRebuild();
    EXPECT_EQ(MaquetteRebuildOutside(), 0);
    MaquetteRemove();
    EXPECT_EQ(MaquetteRebuildOutside(), 1);
    MaquetteRebuild();
    static int stops;
    stops = 0;
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = [](uint64_t) { return ++stops > 0; };
    slab->smooth = 64;
    MaquetteRebuild();
    g_workShouldStop = outer;
    ASSERT_GT(stops, 0);
    EXPECT_EQ(MaquetteRebuildOutside(), 1);
}

// Told to stop half way, the outside rebuild keeps what it has: the procedures' solids and
// those of the elements the change left alone; what it had still to make goes without
// until the next rebuild.
TEST_F(MaquetteOutsideTest, StoppedHalfWayItKeepsTheProcedureAndUnchangedSolids)
{
    MaquetteRebuild();
    const std::vector<Seen> procedures = ProcedureSolids();
    std::vector<SolidRecord*> unchanged;
    for (SolidRecord* s : Solids())
        if (!FromProcedure(s) && s->ownerId != slab->id && s->ownerId != lone->id) unchanged.push_back(s);
    // A finely smoothed slab asks the seam while its caps are cut into ears; the lone wall
    // comes after it in the build.
    slab->smooth = 64;
    MoveWall(lone, 0, -1);
    static uint64_t seamCalls;
    seamCalls = 0;
    bool (*outer)(uint64_t) = g_workShouldStop;
    g_workShouldStop = [](uint64_t) { return ++seamCalls > 0; };
    ForgetEvaluations();
    EXPECT_EQ(MaquetteRebuildOutside(), 0);
    g_workShouldStop = outer;
    ASSERT_GT(seamCalls, 0u);
    EXPECT_EQ(Evaluations(), 0u);
    ExpectUntouched(procedures);
    const std::vector<SolidRecord*> now = Solids();
    for (SolidRecord* s : unchanged) EXPECT_NE(std::find(now.begin(), now.end(), s), now.end());
    for (SolidRecord* s : now) {
        EXPECT_NE(s->ownerId, slab->id);
        EXPECT_NE(s->ownerId, lone->id);
    }
    // Nothing stops the next one: it makes what is missing.
    EXPECT_EQ(MaquetteRebuildOutside(), 0);
    EXPECT_EQ(ElementSolids(g_document->solids), FullBuildElementSolids());
    ExpectUntouched(procedures);
}

}  // namespace
