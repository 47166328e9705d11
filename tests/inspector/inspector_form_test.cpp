#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "inspector/inspector_form.h"
#include "model/camera.h"
#include "model/lamp.h"
#include "model/maquette.h"
#include "model/maquette_rebuild.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "base/work.h"
#include "bench/work_units.h"
#include "geometry/path.h"
#include "model/symbol.h"
#include "model/text.h"
#include "model/composite.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/space.h"
#include "model/text_element.h"
#include "script/script_cell.h"
#include "script/script_ports.h"
#include "script/script_runner.h"
#include "tests/inspector/inspector_fixture.h"
#include "tools/commit.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_views.h"
#include "base/view_bits.h"

namespace {

// The work units what f does charges the stop seam.
uint64_t WorkCharged(void (*f)())
{
    CountedWork counted;
    f();
    return CountedWork::Units();
}

std::set<int32_t> ReadOnlyRows(const InspectorForm& form)
{
    std::set<int32_t> rows;
    for (size_t k = 0; k < form.rows.size(); k++)
        if (form.rows[k].editor == EDITOR_READ_ONLY) rows.insert(static_cast<int32_t>(k) + 1);
    return rows;
}

std::set<int32_t> Span(int32_t from, int32_t to)
{
    std::set<int32_t> rows;
    for (int32_t k = from; k <= to; k++) rows.insert(k);
    return rows;
}

// Every content kind: the form it shows with the kind's template, its edit mode, rows,
// title and the rows that refuse edits.
TEST_F(InspectorTest, EveryContentKindShowsItsForm)
{
    struct Case {
        int32_t contentKind, editMode, rows, title;
        std::set<int32_t> readOnly;
    };
    const Case cases[] = {
        {TOOL_ANCHOR, 5, 5, 404, {4, 5}},
        {TOOL_BEAM, 6, 9, 252, Span(5, 9)},
        {TOOL_BEAM_HEIGHT, 6, 9, 252, Span(5, 9)},
        {TOOL_CAMERA, 7, 3, 425, {}},
        {TOOL_CAMERA_TARGET_HEIGHT, 7, 3, 425, {}},
        {TOOL_POST, 8, 8, 264, {7, 8}},
        {TOOL_POST_ANGLE, 8, 8, 264, {7, 8}},
        {TOOL_CURVE, 9, 6, 202, {5, 6}},
        {TOOL_DEPENDENCY, 10, 1, 361, {}},
        {TOOL_DIMENSION, 11, 2, 279, {}},
        {TOOL_ELEVATION, 13, 1, 448, {}},
        {TOOL_FLOOR, 14, 3, 437, {}},
        {TOOL_FLOOR_MINOR_SCALE, 14, 3, 437, {}},
        {TOOL_LAMP, 17, 2, 416, {}},
        {TOOL_OPENING, 18, 11, 221, {10, 11}},
        {TOOL_OPENING_HINGE, 18, 11, 221, {10, 11}},
        {TOOL_RASTER, 20, 6, 396, Span(2, 6)},
        {TOOL_SYMBOL, 21, 4, 289, {}},
        {TOOL_SKILL, 22, 6, 300, {6}},
        {TOOL_SLAB, 23, 14, 317, Span(9, 14)},
        {TOOL_SPACE, 24, 5, 330, {}},
        {TOOL_SPACE_RENAME, 24, 5, 330, {}},
        {TOOL_TASK, 25, 20, 343, Span(7, 20)},
        {TOOL_TEXT, 26, 5, 371, {}},
        {TOOL_WALL, 31, 10, 209, Span(6, 10)},
        {TOOL_WALL_INCLINATION, 31, 10, 209, Span(6, 10)},
        {TOOL_SELECTION, 53, 5, 59, {5}},  // the fifth row says that nothing is selected
        {TOOL_PANORAMIC, 54, 0, 168, {}},
        {TOOL_ENLARGEMENT, 55, 6, 173, {}},
        {TOOL_REDUCTION, 55, 6, 176, {}},
        {TOOL_EXHAUSTIVE, 55, 6, 179, {}},
        {TOOL_ATTRIBUTE_UPDATE, 0, 0, 59, {}},
        {TOOL_DELETION, 0, 0, 59, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentKind);
        g_document->pointed = nullptr;
        g_document->currentTool = c.contentKind;
        const InspectorForm form = InspectorFill(g_document);
        EXPECT_EQ(form.editMode, c.editMode);
        EXPECT_EQ(g_document->inspectorMode, c.editMode);
        EXPECT_EQ(static_cast<int32_t>(form.rows.size()), c.rows);
        EXPECT_EQ(form.title, c.title);
        EXPECT_EQ(ReadOnlyRows(form), c.readOnly);
        EXPECT_EQ(form.shownId, -1) << "a template has no attribute rows";
        EXPECT_EQ(g_document->currentTool, c.contentKind) << "a template leaves the tool in hand";
        // Typing into a read-only row changes nothing.
        const size_t journal = g_document->journal->count;
        for (int32_t row : c.readOnly) EXPECT_EQ(InspectorEdit(form, row, L"7"), 0);
        EXPECT_EQ(g_document->journal->count, journal);
    }
}

// Picking a selected element of each kind shows its form with its attribute rows, and
// the Selection tool stays the one in hand.
TEST_F(InspectorTest, PickedElementShowsItsFormAndAttributes)
{
    for (const auto& entry : one) {
        ElementHeader* e = entry.second;
        SCOPED_TRACE(ElementDescriptorFor(e)->name);
        Pick(e);
        const InspectorForm form = InspectorFill(g_document);
        EXPECT_NE(form.editMode, TOOL_SELECTION);
        EXPECT_EQ(form.shownId, e->id);
        EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
        const int32_t fields = e->group ? static_cast<int32_t>(std::min(e->group->fields->count, e->attributes->count)) : 0;
        EXPECT_EQ(form.attributeCount, fields);
        ASSERT_GE(form.rows.size(), static_cast<size_t>(fields + 1));
        EXPECT_TRUE(form.rows[form.rows.size() - 1 - fields].header);
    }
    // Repeated fills give the same rows.
    Pick(host);
    EXPECT_EQ(InspectorFill(g_document).rows.size(), InspectorFill(g_document).rows.size());
}

// An unselected picked element shows the Selection form; a picked part shows the variables
// and leaves the Selection tool current.
TEST_F(InspectorTest, UnselectedPickShowsSelectionForm)
{
    Pick(host);
    host->selected = 0;
    InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(form.editMode, TOOL_SELECTION);
    EXPECT_EQ(form.rows[1].value, L"8") << "the slab template's flooding colour";
    EXPECT_EQ(form.rows[2].value, L"0.00");
    EXPECT_EQ(form.rows[3].choices.size(), 18u);

    g_document->currentTool = TOOL_WALL;
    host->selected = 1;
    g_document->pointed = host;
    form = InspectorFill(g_document);
    EXPECT_EQ(form.shownId, host->id);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION) << "showing the selected wall hands over the Selection tool";
}

// The form of a wall that then leaves the model, whatever takes it out: it is no longer
// current, no edit of it changes anything (also once the wall is freed and its memory and
// id may serve a new wall), and the next fill shows the Selection form.
TEST_F(InspectorTest, AFormOfAWallThatLeftTheModelChangesNothing)
{
    auto createWall = [this] {
        Transaction* t = CommitBegin(TOOL_WALL);
        auto* wall = static_cast<WallRecord*>(NewCreated(TOOL_WALL));
        CommitAdd(t, wall);
        CommitPush(t);
        return wall;
    };
    const struct {
        const char* what;
        std::function<void()> remove;
    } removers[] = {
        {"an undo", UndoTransaction},
        {"an undo, then a step that frees it", [&] {
             UndoTransaction();
             createWall();
         }},
        {"a deletion", [] {
             g_document->currentTool = TOOL_DELETION;
             ToolDispatcher(0, 0, 2);
             g_document->currentTool = TOOL_SELECTION;
         }},
    };
    for (const auto& r : removers) {
        SCOPED_TRACE(r.what);
        WallRecord* wall = createWall();
        Pick(wall);
        const InspectorForm form = InspectorFill(g_document);
        ASSERT_EQ(form.shownElement, wall);
        ASSERT_TRUE(InspectorFormCurrent(form));
        r.remove();
        EXPECT_FALSE(InspectorFormCurrent(form));
        const uint32_t steps = g_document->journal->count;
        const double height = g_document->wallTemplate->height;
        for (int32_t row = 1; row <= static_cast<int32_t>(form.rows.size()); ++row) {
            EXPECT_EQ(InspectorEdit(form, row, L"5"), 0) << row;
            EXPECT_EQ(InspectorEditAttribute(form, row, L"5"), 0) << row;
        }
        EXPECT_EQ(g_document->journal->count, steps);
        EXPECT_DOUBLE_EQ(g_document->wallTemplate->height, height);
        const InspectorForm now = InspectorFill(g_document);
        EXPECT_EQ(now.shownElement, nullptr);
        EXPECT_EQ(now.editMode, TOOL_SELECTION);
    }
}

TEST_F(InspectorTest, WallMeasuresAndUValueAgainstItsZone)
{
    Pick(host);
    InspectorForm form = InspectorFill(g_document);
    // A 6 m wall of one 0.2 m layer, 3 m high.
    EXPECT_EQ(form.rows[3].value, L"3.00");
    EXPECT_EQ(form.rows[5].value, L"6.00");
    EXPECT_EQ(form.rows[6].value, L"0.20");
    EXPECT_EQ(form.rows[7].value, L"3.60");
    wchar_t weight[64];
    std::swprintf(weight, 64, L"%.2f", CompositeWeight(host->composite) * 3.0 * 6.0);
    EXPECT_EQ(form.rows[8].value, weight) << "gross: the opening is not deducted";
    EXPECT_EQ(form.rows[9].label, L"U↔ (w/m².k)");
    // The wall lies inside the zone, whose limit (1000) is above any U: grey.
    EXPECT_FALSE(form.rows[9].alarm);
    zone->attributes->tail->item = Owned("0.01");
    EXPECT_TRUE(InspectorFill(g_document).rows[9].alarm) << "a limit under U shows red";

    g_decimals = 0;
    EXPECT_EQ(InspectorFill(g_document).rows[3].value, L"3");
    g_decimals = 2;

    // Without a composite the measures are empty, not a crash.
    CompositeRecord* saved = host->composite;
    host->composite = nullptr;
    form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[6].value, L"");
    EXPECT_EQ(form.rows[9].value, L"");
    EXPECT_TRUE(form.rows[9].alarm);
    host->composite = saved;
}

TEST_F(InspectorTest, SlabUValueFollowsItsFlowAndZone)
{
    SlabRecord* slab = Get<SlabRecord>(KIND_SLAB);
    Pick(slab);
    InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[8].value, L"4.00") << "area";
    EXPECT_EQ(form.rows[12].value, L"4") << "contour points";
    EXPECT_EQ(form.rows[13].label, L"U↑ (w/m².k)");
    wchar_t u[64];
    std::swprintf(u, 64, L"%.2f", CompositeTransmittance(slab->composite, 1));
    EXPECT_EQ(form.rows[13].value, u);
    EXPECT_FALSE(form.rows[13].alarm) << "inside the zone, under its limit";
    slab->influence = 0.5;
    form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[13].label, L"U↓ (w/m².k)");
    // Moved out of the zone: red.
    Vec4 shift = Vec4Make(100, 0, 0);
    for (ListNode* n = static_cast<PathRecord*>(slab->contours->contours->head->item)->points->head; n; n = n->next)
        Vec4Add(static_cast<Vec4*>(n->item), static_cast<Vec4*>(n->item), &shift);
    EXPECT_TRUE(InspectorFill(g_document).rows[13].alarm);
}

// A slab's perimeter is the edge of what is built: the boundary of its caps, however its
// holes lie. Holes apart inside the outline count whole, as their contours; a stretch of a
// contour inside a hole or outside the outline is no edge of the slab. Each slab typed as
// the user types it, rebuilt, and read where the inspector shows it.
TEST_F(InspectorTest, SlabPerimeterIsTheEdgeOfWhatIsBuilt)
{
    ScriptInitKeywords();
    ScriptInstallServices();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    using Contour = std::vector<double>;
    const Contour outline = {0, 0, 10, 0, 10, 10, 0, 10};
    const Contour crossing[] = {{1, 1, 5, 1, 5, 5, 1, 5}, {3, 3, 7, 3, 7, 7, 3, 7}};
    const Contour inner = {5.5, 5.5, 6.5, 5.5, 6.5, 6.5, 5.5, 6.5}, notch = {8, 0, 9, 0, 9, 3, 8, 3},
                  across = {-2, 8, 1, 8, 1, 9, -2, 9};
    struct Case {
        const char* name;
        std::vector<Contour> holes;
        double perimeter;  // by hand, and GEOS's boundary of the outline less the holes' union
        double turn = 0;   // radians about (3, 4), the slab then moved off the origin and off the grid
    } cases[] = {
        {"holes apart", {{1, 1, 3, 1, 3, 3, 1, 3}, {5, 5, 5, 7, 7, 7, 7, 5}}, 40 + 8 + 8},
        {"crossing holes", {crossing[0], crossing[1]}, 40 + 24},
        {"a notch from the edge", {{4, 0, 6, 0, 6, 3, 4, 3}}, 40 - 2 + 3 + 2 + 3},
        {"a hole in a hole", {{2, 2, 8, 2, 8, 8, 2, 8}, {4, 4, 6, 4, 6, 6, 4, 6}}, 40 + 24},
        {"a hole partly outside", {{8, 4, 12, 4, 12, 6, 8, 6}}, 40 - 2 + 2 + 2 + 2},
        {"a hole wholly outside", {{20, 20, 22, 20, 22, 22, 20, 22}}, 40},
        {"all of them", {crossing[0], crossing[1], inner, notch, across}, 40 + 24 + (3 + 1 + 3 - 1) + (1 + 1 + 1 - 1)},
        {"all of them, turned", {crossing[0], crossing[1], inner, notch, across}, 72, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double dx = c.turn ? 1000.123 : 0, dy = c.turn ? -200.7 : 0;
        auto typed = [&](const Contour& contour) {
            std::string list = " (_";
            char number[64];
            for (size_t k = 0; k < contour.size(); k += 2) {
                const double x = contour[k] - 3, y = contour[k + 1] - 4;
                const double cs = std::cos(c.turn), sn = std::sin(c.turn);
                std::snprintf(number, sizeof number, " %.17g %.17g", 3 + dx + x * cs - y * sn, 4 + dy + x * sn + y * cs);
                list += number;
            }
            return list + ")";
        };
        std::string text = "(بلاطة 0 0 0 8 0" + typed(outline);
        for (const Contour& hole : c.holes) text += typed(hole);
        text += ")";
        const uint32_t slabs = floor->slabs->count;
        ScriptEvaluateScript(text.c_str(), 0);
        ASSERT_EQ(floor->slabs->count, slabs + 1);
        SlabRecord* slab = static_cast<SlabRecord*>(floor->slabs->tail->item);
        MaquetteRebuild();
        EXPECT_NEAR(SlabPerimeter(slab), c.perimeter, 1e-9);
        Pick(slab);
        const InspectorForm form = InspectorFill(g_document);
        wchar_t expected[64];
        std::swprintf(expected, 64, L"%.2f", c.perimeter);
        EXPECT_EQ(form.rows[9].value, expected);
    }
    g_scriptPorts.document = ScriptDocumentHooks{};
}

// A slab's Area is its net area as its solid has it: the outline less the union of its holes,
// never below zero, whichever way the outline runs and however the holes cross and overlap;
// also while its solids wait for the build of the outside source that made it, when it is
// small enough to cut for the area alone on the time of whoever selects it (nothing of its
// caps kept for that source). A larger one that waits, or that its source gave up, is not cut
// on that time: its Area, volume and weight are blank, the form charges nothing, and its net
// area for the others is never below zero. A 40 m slab cut by slits crossing in a grid, one
// slit twice, one over another by half and one past the outline: every corner lies on the
// quarter-metre grid, so the expected area is the count of the grid's cells whose middles lie
// in the outline and in no hole.
TEST_F(InspectorTest, SlabAreaIsTheOutlineLessTheUnionOfItsHoles)
{
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> holes;
    for (int i = 0; i < 10; ++i) {
        holes.push_back({3, 2 + 3.5 * i, 37, 2.5 + 3.5 * i});
        holes.push_back({2.5 + 3.5 * i, 1, 3 + 3.5 * i, 39});
    }
    holes.push_back(holes[0]);
    holes.push_back({3, 5.75, 37, 6.25});
    holes.push_back({-5, 38, 45, 38.5});
    // Two slits crossing, the first again, the one over it by half and the one past the outline.
    const std::vector<Box> few = {holes[0], holes[1], holes[20], holes[21], holes[22]};
    // 500 slits each way, whose areas summed pass the outline's.
    std::vector<Box> slits;
    for (int i = 0; i < 500; ++i) {
        const double a = 0.5 + 0.078 * i;
        slits.push_back({0.5, a, 39.5, a + 0.05});
        slits.push_back({a, 0.5, a + 0.05, 39.5});
    }
    const auto gridArea = [](const std::vector<Box>& cut) {
        double area = 0;
        for (int i = 0; i < 160; ++i) {
            for (int j = 0; j < 160; ++j) {
                const double x = 0.25 * i + 0.125, y = 0.25 * j + 0.125;
                bool open = false;
                for (const Box& h : cut) open = open || (h.x0 < x && x < h.x1 && h.y0 < y && y < h.y1);
                if (!open) area += 0.0625;
            }
        }
        return area;
    };
    const double expected = gridArea(holes);
    double summed = 1600;
    for (const Box& h : holes) summed -= (std::min(h.x1, 40.0) - std::max(h.x0, 0.0)) * (h.y1 - h.y0);
    ASSERT_GT(expected, 1000.0);
    ASSERT_LT(summed, expected - 40) << "the holes' areas summed count their crossings again";

    auto path = [](const Box& b, bool clockwise) {
        const Vec4 ccw[] = {Vec4Make(b.x0, b.y0, 0), Vec4Make(b.x1, b.y0, 0), Vec4Make(b.x1, b.y1, 0),
                            Vec4Make(b.x0, b.y1, 0)};
        const Vec4 cw[] = {ccw[0], ccw[3], ccw[2], ccw[1]};
        return PathCreateClosed(clockwise ? cw : ccw, 4);
    };
    enum State { BUILT, WAITS, GIVEN_UP };
    const struct {
        const char* name;
        const std::vector<Box>* cut;
        bool clockwise;
        State state;
        bool shown;
    } cases[] = {
        {"built", &holes, false, BUILT, true},
        {"its outline clockwise", &holes, true, BUILT, true},
        {"waiting, of few points", &few, false, WAITS, true},
        {"waiting, of few points, its outline clockwise", &few, true, WAITS, true},
        {"waiting, of more points", &holes, false, WAITS, false},
        {"given up, of many crossing slits", &slits, false, GIVEN_UP, false},
        {"given up, of many crossing slits, its outline clockwise", &slits, true, GIVEN_UP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlabRecord* slab = SlabCopy(g_document->slabTemplate);
        ListClear(slab->contours->contours);
        ListAppend(slab->contours->contours, path({0, 0, 40, 40}, c.clockwise));
        for (const Box& h : *c.cut) ListAppend(slab->contours->contours, path(h, false));
        slab->smooth = 1;
        SlabLink(slab);
        const int owner = 0;
        if (c.state != BUILT) {
            bool (*outer)(uint64_t) = g_workShouldStop;
            g_workShouldStop = [](uint64_t) { return true; };
            MaquetteRebuildOutside(&owner);
            g_workShouldStop = outer;
            if (c.state == GIVEN_UP) MaquetteAbandonDeferred(&owner);
            ASSERT_TRUE(SlabCapsWait(slab));
        }
        Pick(slab);
        static InspectorForm form;
        const uint64_t charged = WorkCharged([] { form = InspectorFill(g_document); });
        const double net = SlabNetArea(slab);
        EXPECT_FALSE(c.clockwise ? net > 0 : net < 0) << net;
        EXPECT_LE(std::fabs(net), 1600.0);
        if (c.shown) {
            const double area = gridArea(*c.cut);
            wchar_t text[64];
            std::swprintf(text, 64, L"%.2f", area);
            EXPECT_EQ(form.rows[8].value, text);
            EXPECT_NEAR(std::fabs(net), area, 1e-9);
        } else {
            EXPECT_EQ(charged, 0u) << "nothing of what its source left is cut on the selection's time";
            for (int row : {8, 10, 11}) EXPECT_EQ(form.rows[row].value, L"") << row;
        }
        if (c.state != BUILT) EXPECT_EQ(SlabCapsFind(slab), nullptr) << "the caps stay the source's to cut";
        if (c.state == WAITS) {
            MaquetteBuildDeferred(&owner);
            EXPECT_FALSE(SlabCapsWait(slab));
        }
        MaquetteElementFreed(slab);
        SlabUnlink(slab);
        SlabDestroy(&slab);
    }
}

TEST_F(InspectorTest, PostLoadCarriesThePostAbove)
{
    PostRecord* post = Get<PostRecord>(KIND_POST);
    Pick(post);
    InspectorForm form = InspectorFill(g_document);
    const double weight = PostWeight(post);
    EXPECT_GT(weight, 0.0);
    wchar_t expected[64];
    std::swprintf(expected, 64, L"%.2f", weight + PostWeight(upperPost));
    EXPECT_EQ(form.rows[7].value, expected);
    post->height = 2.999;
    std::swprintf(expected, 64, L"%.2f", PostWeight(post));
    EXPECT_EQ(InspectorFill(g_document).rows[7].value, expected) << "a post short of the floor above carries only itself";
}

// Dates are whole calendar days from the project start, across the spring clock change.
TEST_F(InspectorTest, TaskDatesAndCountsOfTheTree)
{
    Pick(child);
    InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[10].value, L"2026-03-27") << "start, offset 0";
    EXPECT_EQ(form.rows[13].value, L"2026-04-01") << "end, offset 5";
    EXPECT_EQ(form.rows[16].value, L"5") << "duration";
    EXPECT_EQ(form.rows[19].value, L"1") << "one task below it";
    EXPECT_EQ(form.rows[3].editor, EDITOR_READ_ONLY) << "a parent's completion comes from its children";
    EXPECT_EQ(form.rows[5].editor, EDITOR_NUMBER) << "a child's weight is typed";
    EXPECT_EQ(form.rows[4].value.find(L"[1] "), 0u) << "the root's entry";

    Pick(grandchild);
    form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[18].value, L"1") << "its dependency";
    EXPECT_EQ(form.rows[4].value, L"  [1.1] ") << "the parent's entry, indented by its depth";
    EXPECT_EQ(form.rows[11].value, L"2026-03-28") << "early start: its own start";
}

TEST_F(InspectorTest, RasterOfNoWidthShowsNoScale)
{
    RasterRecord* raster = Get<RasterRecord>(KIND_RASTER);
    raster->width = 0;
    Pick(raster);
    const InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[1].value, L"0");
    EXPECT_EQ(form.rows[3].value, L"0.00");
}

// One typed height reaches every selected wall in one undoable step; the wall that already
// has it is left alone.
TEST_F(InspectorTest, WallHeightEditAppliesToTheSelectionAndUndoes)
{
    WallRecord* other = AddWall(0, 3, 6, 3);
    other->height = 2.7;
    Pick(host);
    other->selected = 1;
    const InspectorForm form = InspectorFill(g_document);
    const size_t journal = g_document->journal->count;
    EXPECT_EQ(InspectorEdit(form, 4, L" 2.5 "), 0);
    EXPECT_EQ(host->height, 2.5);
    EXPECT_EQ(other->height, 2.5);
    EXPECT_EQ(g_document->wallTemplate->height, 2.5);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
    UndoTransaction();
    EXPECT_EQ(host->height, 3.0);
    EXPECT_EQ(other->height, 2.7);
}

// Refused texts leave the selection, the template and the journal as they were.
TEST_F(InspectorTest, RefusedNumbersChangeNothing)
{
    struct Case {
        uint32_t kind;
        int32_t row;
        const wchar_t* text;
        int32_t refusal;
    };
    const Case cases[] = {
        {KIND_WALL, 4, L"abc", INSPECTOR_REFUSED},
        {KIND_WALL, 4, L"", INSPECTOR_REFUSED},
        {KIND_WALL, 4, L"3m", INSPECTOR_REFUSED},
        {KIND_WALL, 4, L"0", INSPECTOR_REFUSED},
        {KIND_WALL, 4, L"-2", INSPECTOR_REFUSED},
        {KIND_POST, 3, L"0", INSPECTOR_REFUSED},
        {KIND_BEAM, 4, L"nan", INSPECTOR_REFUSED},
        {KIND_FLOOR, 2, L"0", INSPECTOR_REFUSED},
        {KIND_FLOOR, 3, L"-1", INSPECTOR_REFUSED},
        {KIND_SLAB, 6, L"85.01", INSPECTOR_REFUSED},
        {KIND_SLAB, 7, L"11", INSPECTOR_REFUSED},
        {KIND_SLAB, 7, L"3.9", INSPECTOR_REFUSED},
        {KIND_SLAB, 8, L"0", INSPECTOR_REFUSED},
        {KIND_TASK, 4, L"100.5", INSPECTOR_REFUSED},
        {KIND_SKILL, 3, L"11", INSPECTOR_REFUSED},
        {KIND_SKILL, 4, L"0", INSPECTOR_REFUSED},
        {KIND_SYMBOL, 4, L"16", INSPECTOR_REFUSED},
        {KIND_OPENING, 8, L"3", INSPECTOR_REFUSED},
        {KIND_OPENING, 9, L"Sideways", INSPECTOR_REFUSED},
        {KIND_TASK, 2, L"Holiday", INSPECTOR_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " row " << c.row << " '" << testing::PrintToString(std::wstring(c.text)) << "'");
        ElementHeader* e = c.kind == KIND_TASK ? grandchild : one.at(c.kind);
        Pick(e);
        const InspectorForm form = InspectorFill(g_document);
        const std::wstring before = form.rows[static_cast<size_t>(c.row - 1)].value;
        const size_t journal = g_document->journal->count;
        EXPECT_EQ(InspectorEdit(form, c.row, c.text), c.refusal);
        EXPECT_EQ(g_document->journal->count, journal);
        EXPECT_EQ(InspectorFill(g_document).rows[static_cast<size_t>(c.row - 1)].value, before);
    }
    EXPECT_EQ(g_document->wallTemplate->height, 3.0) << "the template keeps its value too";
}

// Accepted edits of each form reach the element through its tool.
TEST_F(InspectorTest, RowEditsReachTheElement)
{
    struct Case {
        uint32_t kind;
        int32_t row;
        const wchar_t* text;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {KIND_OPENING, 9, L"Double", [&] { return Get<OpeningRecord>(KIND_OPENING)->hinge == 2; }},
        {KIND_OPENING, 5, L"1.8", [&] { return Get<OpeningRecord>(KIND_OPENING)->height == 1.8; }},
        {KIND_POST, 6, L"15", [&] { return Get<PostRecord>(KIND_POST)->angle == 15.0; }},
        {KIND_SLAB, 6, L"85", [&] { return Get<SlabRecord>(KIND_SLAB)->inclination == 85.0; }},
        {KIND_SLAB, 7, L"3", [&] { return Get<SlabRecord>(KIND_SLAB)->width == 3; }},
        {KIND_FLOOR, 2, L"500", [&] { return floor->minorScale == 500.0; }},
        {KIND_TASK, 2, L"Activity", [&] { return child->type == 9; }},
        {KIND_TASK, 3, L"Minor", [&] { return child->priority == 4; }},
        {KIND_SPACE, 5, L"Hall", [&] { return std::strcmp(Get<SpaceRecord>(KIND_SPACE)->name, "Hall") == 0; }},
        {KIND_TEXT, 5, L"North", [&] { return std::strcmp(Get<TextRecord>(KIND_TEXT)->text, "North") == 0; }},
        {KIND_LAMP, 2, L"4", [&] { return Get<LampRecord>(KIND_LAMP)->position.z == 4.0; }},
        {KIND_SYMBOL, 4, L"15", [&] { return Get<SymbolRecord>(KIND_SYMBOL)->style == 15; }},
        {KIND_CAMERA, 2, L"1.6", [&] { return Get<CameraRecord>(KIND_CAMERA)->eye.z == 1.6; }},
        // The elevation's group row is applied like every other group row.
        {KIND_ELEVATION, 1, L"Zones", [&] { return one.at(KIND_ELEVATION)->group == zones; }},
        {KIND_WALL, 1, L"Zones", [&] { return host->group == zones; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " row " << c.row);
        Pick(one.at(c.kind));
        const InspectorForm form = InspectorFill(g_document);
        const size_t journal = g_document->journal->count;
        EXPECT_EQ(InspectorEdit(form, c.row, c.text), 0);
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(g_document->journal->count, journal + 1);
    }
}

// A name that matches no record applies nothing.
TEST_F(InspectorTest, UnknownReferenceNamesApplyNothing)
{
    Pick(host);
    const InspectorForm form = InspectorFill(g_document);
    const size_t journal = g_document->journal->count;
    GroupRecord* group = host->group;
    for (int32_t row : {1, 2, 3}) EXPECT_EQ(InspectorEdit(form, row, L"No such record"), INSPECTOR_REFUSED);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(host->group, group);
}

// A text longer than the record's field is cut after its last whole character.
TEST_F(InspectorTest, LongTextsAreCutOnACharacterBoundary)
{
    Pick(Get<SpaceRecord>(KIND_SPACE));
    const InspectorForm form = InspectorFill(g_document);
    std::wstring text(200, L'é');  // 400 bytes
    EXPECT_EQ(InspectorEdit(form, 5, text), 0);
    const char* name = Get<SpaceRecord>(KIND_SPACE)->name;
    EXPECT_EQ(std::strlen(name), 254u);
    EXPECT_TRUE(Utf8IsValid(name));

    char small[4];
    Utf8CopyBounded(small, sizeof small, "a\xE2\x82\xAC");  // "a€": the euro does not fit
    EXPECT_STREQ(small, "a");
}

TEST_F(InspectorTest, AttributeEditChangesOneValueAndUndoes)
{
    Pick(zone);
    const InspectorForm form = InspectorFill(g_document);
    ASSERT_EQ(form.attributeCount, 2);
    const int32_t last = static_cast<int32_t>(form.rows.size());
    EXPECT_EQ(form.rows.back().label, L"Thermal resistance");
    EXPECT_EQ(InspectorEdit(form, last, L"2.5"), 0);
    EXPECT_STREQ(static_cast<char*>(ListItemAt(zone->attributes, 1)), "2.5");
    UndoTransaction();
    EXPECT_STREQ(static_cast<char*>(ListItemAt(zone->attributes, 1)), "1000");
}

TEST_F(InspectorTest, SelectionRowsSelectByKindAndCloseness)
{
    g_document->pointed = nullptr;
    g_document->currentTool = TOOL_SELECTION;
    InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(InspectorEdit(form, 4, L"Wall"), 0);
    EXPECT_EQ(host->selected, 1);
    EXPECT_EQ(Get<SlabRecord>(KIND_SLAB)->selected, 0);
    EXPECT_EQ(InspectorEdit(form, 4, L"Nothing"), 0);
    EXPECT_EQ(host->selected, 0);

    // The closeness typed is the one the selection uses, not a value left by another row.
    SlabRecord* slab = Get<SlabRecord>(KIND_SLAB);
    slab->flood = 5;
    g_toolValue = 8;
    EXPECT_EQ(InspectorEdit(form, 3, L"5"), 0);
    EXPECT_EQ(slab->selected, 1);
    EXPECT_EQ(g_closeness, 5.0);
    EXPECT_EQ(InspectorFill(g_document).rows[2].value, L"5.00");
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
    g_closeness = 0;
}

// A view of 200 x 100 pixels showing 20 x 10 m: what the zoom page's fits scale by.
double g_viewScale = 1.0;
void InstallFakeView()
{
    g_viewScale = 1.0;
    g_toolViews.Unproject = [](Vec4* out, double x, double y) { *out = Vec4Make(x / 10.0, y / 10.0, 0); };
    g_toolViews.Project = [](double* x, double* y, const Vec4* p) {
        *x = p->x * 10.0;
        *y = p->y * 10.0;
    };
    g_toolViews.ViewSize = [](int32_t, int32_t* w, int32_t* h) {
        *w = 200;
        *h = 100;
    };
    g_toolViews.Translate = [](double, double, double) {};
    g_toolViews.Scale = [](double f, double, double) { g_viewScale *= f; };
}

// The typed window zooms both views with the page's own tool and keeps the corners as typed.
TEST_F(InspectorTest, ZoomWindowFitsThePlanAndFacade)
{
    InstallFakeView();
    for (int32_t tool : {TOOL_ENLARGEMENT, TOOL_REDUCTION}) {
        SCOPED_TRACE(tool);
        g_document->currentTool = tool;
        g_document->activeViewKind = VIEW_3D;
        g_viewScale = 1.0;
        InspectorForm form = InspectorFill(g_document);
        for (int32_t row = 1; row <= 6; row++) form.rows[static_cast<size_t>(row - 1)].value = L"0";
        form.rows[0].value = L"10";
        form.rows[1].value = L"8";
        form.rows[4].value = L"3";
        form.rows[5].value = L"4";
        EXPECT_EQ(InspectorEdit(form, 4, L"2"), 0);
        EXPECT_EQ(g_zoomCorners[0].x, 10.0);
        EXPECT_EQ(g_zoomCorners[1].x, 2.0);
        EXPECT_EQ(g_zoomCorners[1].z, 4.0);
        EXPECT_EQ(g_document->activeViewKind, VIEW_3D);
        EXPECT_EQ(g_document->currentTool, tool);
        if (tool == TOOL_ENLARGEMENT) EXPECT_GT(g_viewScale, 1.0);
        else EXPECT_LT(g_viewScale, 1.0) << "the Reduction page reduces";
        EXPECT_EQ(InspectorEdit(form, 2, L"x"), INSPECTOR_REFUSED);
    }
    ToolViewsReset();
    g_zoomCorners[0] = g_zoomCorners[1] = Vec4Make(0, 0, 0, 1);
}

// Values outside their lists show an empty cell, styles outside their pictures the first
// picture, and the form still fills.
TEST_F(InspectorTest, OutOfSetValuesShowEmptyCells)
{
    OpeningRecord* opening = Get<OpeningRecord>(KIND_OPENING);
    opening->hinge = 7;
    opening->style = -1;
    Pick(opening);
    InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[8].value, L"");
    EXPECT_EQ(form.rows[7].value, L"0");
    EXPECT_EQ(form.rows[7].editor, EDITOR_ICON);
    Get<SymbolRecord>(KIND_SYMBOL)->style = 16;
    Pick(one.at(KIND_SYMBOL));
    EXPECT_EQ(InspectorFill(g_document).rows[3].value, L"0");
    // A task missing from the document's list.
    host->task = g_document->taskTemplate;
    Pick(host);
    form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[1].value, L"");
    EXPECT_EQ(InspectorEdit(form, 2, L""), INSPECTOR_REFUSED);
}

// Dependencies that close a loop (from a file or a script) still give the task's dates.
TEST_F(InspectorTest, DependencyLoopStillFillsTheTaskForm)
{
    DependencyRecord* back = DependencyCopy(g_document->dependencyTemplate);
    back->predecessor = second;
    back->successor = grandchild;
    DependencyLink(back);
    Pick(grandchild);
    const InspectorForm form = InspectorFill(g_document);
    EXPECT_EQ(form.rows[18].value, L"2");
    EXPECT_FALSE(form.rows[11].value.empty());
    EXPECT_FALSE(form.rows[15].value.empty());
}

}  // namespace
