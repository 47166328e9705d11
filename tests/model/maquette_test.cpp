#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/services.h"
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
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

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
    WallRecord* w = AddWall(0, 0, 4, 0);
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->wall = w;
    o->startOffset = 1;
    o->endOffset = 2.2;
    o->apron = 0.9;
    o->height = 1.2;
    OpeningLink(o);
    SetProcedure(o, "window");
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

}  // namespace
