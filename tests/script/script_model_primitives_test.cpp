// The model-building primitives against the real journal and handlers: the default
// project, the interpreter's seams installed as the application installs them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/curve.h"
#include "model/junction.h"
#include "model/wall.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/lamp.h"
#include "model/slab.h"
#include "geometry/region.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "script/script_account.h"
#include "model/opening.h"
#include "model/selection.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_printer.h"
#include "script/script_runner.h"
#include "bench/work_units.h"
#include "tests/geometry/solid_checks.h"
#include "tests/tools/handler_fixture.h"
#include "tools/posted_steps.h"

namespace {

std::vector<std::wstring> s_lines;

class ScriptModelTest : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        g_language = 2;
        g_decimals = 2;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_scriptConsoleSink = [](const wchar_t* line) { s_lines.push_back(line); };
        s_lines.clear();
        ScriptInitKeywords();
        ScriptInstallServices();
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_scriptPorts.document.journalStep = PostedJournalStep;
    }
    void TearDown() override
    {
        g_scriptConsoleSink = nullptr;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_language = 1;
        HandlerTest::TearDown();
    }
    // The printed value of the last expression of a text.
    std::wstring Eval(const std::string& text)
    {
        s_lines.clear();
        ScriptEvaluateScript(text.c_str(), 1);
        return s_lines.empty() ? L"" : s_lines.back();
    }
    int32_t CompositeIndex() { return ListIndexOf(g_document->composites, composite); }
    uint32_t JournalCount() { return g_document->journal->count; }
    int LastPrompt() { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
};

TEST_F(ScriptModelTest, WallInEveryKeywordLanguage)
{
    std::string c = std::to_string(CompositeIndex());
    static const char* const kWrappers[] = {"(عرف w %s)", "(state w %s)", "(retiens w %s)", "(reten w %s)"};
    for (const char* wrapper : kWrappers) {
        SCOPED_TRACE(wrapper);
        uint32_t walls = floor->walls->count;
        GroupRecord* keptGroup = g_document->currentGroup;
        FloorRecord* keptFloor = g_document->currentFloor;
        CompositeRecord* keptComposite = g_document->currentComposite;
        char text[200];
        std::string call = "(جدار 0 0 1 " + c + " 3 0 0 5 0)";
        std::snprintf(text, sizeof text, wrapper, call.c_str());
        Eval(text);
        EXPECT_EQ(Eval("w"), L"True");
        ASSERT_EQ(floor->walls->count, walls + 1);
        WallRecord* w = static_cast<WallRecord*>(floor->walls->tail->item);
        EXPECT_DOUBLE_EQ(w->end.x - w->start.x, 5.0);
        EXPECT_DOUBLE_EQ(w->height, 3.0);
        EXPECT_EQ(w->justification, 1);
        EXPECT_EQ(LastPrompt(), 213);
        const Transaction* last = JournalFindLastApplied();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->type, TOOL_WALL);
        EXPECT_EQ(last->objects->head->item, w);
        EXPECT_EQ(g_document->currentGroup, keptGroup);
        EXPECT_EQ(g_document->currentFloor, keptFloor);
        EXPECT_EQ(g_document->currentComposite, keptComposite);
        UndoTransaction();
        EXPECT_EQ(floor->walls->count, walls);
    }
}

// K and then 2K walls ending at one point, made by the user's own text, mitred there or
// centred on it: each finds its place round the point and cuts again its neighbours and the
// closing pair alone, and finds the first wall ending there without a walk of all of them,
// so that the text's work about doubles; the junction is cut as cutting it whole cuts it.
// The user's undoing of them one by one leaves as cheaply.
TEST_F(ScriptModelTest, WallsEndingAtOnePointCostInProportionToTheirNumber)
{
    static uint64_t s_work = 0;
    void (*outer)(int32_t, int32_t) = g_services.UpdateViews;
    g_services.UpdateViews = [](int32_t, int32_t) { s_work = g_scriptAccount ? g_scriptAccount->work : 0; };
    const std::string c = std::to_string(CompositeIndex());
    double hub = 100.0;
    for (int justification : {0, 1}) {
        uint64_t work[2] = {0, 0}, undoing[2] = {0, 0};
        for (int pass = 0; pass < 2; pass++, hub += 100.0) {
            const int count = 400 << pass;
            SCOPED_TRACE(testing::Message() << "justification " << justification << ", " << count << " walls");
            // Round the whole point, long enough that every pair's faces meet within the walls.
            const std::string h = std::to_string(hub), turn = "(* n (/ 360.0 " + std::to_string(count) + "))";
            const std::string text = "(state (w n) (جدار 0 0 " + std::to_string(justification) + " " + c + " 3 " + h + " " +
                                     h + " (+ " + h + " (* 40 (جتا " + turn + "))) (+ " + h + " (* 40 (جيب " + turn +
                                     "))))) (state (g n) (if (= n " + std::to_string(count) +
                                     ") 0 (g (+ n (if (w n) 1 1))))) (g 0) (تجديد)";
            s_work = 0;
            Eval(text);
            work[pass] = s_work;
            JunctionRecord* j = nullptr;
            for (JunctionRecord* k : ListItems<JunctionRecord>(floor->junctions))
                if (k->point.x == hub && k->point.y == hub) j = k;
            ASSERT_NE(j, nullptr);
            ASSERT_EQ(j->walls->count, static_cast<uint32_t>(count));
            std::vector<WallRecord> joined;
            for (WallRecord* w : ListItems<WallRecord>(j->walls)) joined.push_back(*w);
            std::vector<Vec4> outline;
            for (PointNode* p : ListItems<PointNode>(j->outline->points)) outline.push_back(p->position);
            EXPECT_EQ(outline.size(), justification == 0 ? joined.size() : 0u);
            const double height = j->height;
            WallJunctionReset(j);
            WallJunctionCut(j);
            EXPECT_EQ(j->height, height);
            size_t k = 0;
            for (WallRecord* w : ListItems<WallRecord>(j->walls)) {
                const WallRecord& was = joined[k++];
                EXPECT_EQ(std::memcmp(w->corners, was.corners, sizeof was.corners), 0) << "wall " << k;
                EXPECT_EQ(w->startCap, was.startCap) << "wall " << k;
                EXPECT_EQ(w->endCap, was.endCap) << "wall " << k;
            }
            ASSERT_EQ(j->outline->points->count, outline.size());
            k = 0;
            for (PointNode* p : ListItems<PointNode>(j->outline->points))
                EXPECT_EQ(std::memcmp(&p->position, &outline[k++], sizeof(Vec4)), 0) << "outline point " << k;
            const uint32_t junctions = floor->junctions->count;
            {
                CountedWork counted;
                for (int n = 0; n < count; n++) UndoTransaction();
                undoing[pass] = CountedWork::Units();
            }
            EXPECT_EQ(floor->junctions->count, junctions - 1);
        }
        EXPECT_GT(work[0], static_cast<uint64_t>(400));
        EXPECT_LT(static_cast<double>(work[1]), 2.4 * static_cast<double>(work[0])) << work[0] << " then " << work[1];
        EXPECT_GT(undoing[0], static_cast<uint64_t>(400));
        EXPECT_LT(static_cast<double>(undoing[1]), 2.4 * static_cast<double>(undoing[0]))
            << undoing[0] << " then " << undoing[1];
    }
    g_services.UpdateViews = outer;
}

// Missing operands and indexes past the end of their lists refuse without a change.
TEST_F(ScriptModelTest, RefusalsChangeNothing)
{
    std::string c = std::to_string(CompositeIndex());
    const std::string kCalls[] = {
        "(جدار 0 0 1 " + c + " 3 0 0 5)",        // eight operands
        "(جدار 0 0 1 " + c + " 3 0 0 5 \"x\")",  // not a number
        "(جدار 9 0 1 " + c + " 3 0 0 5 0)",      // group past the end
        "(جدار 0 9 1 " + c + " 3 0 0 5 0)",      // floor past the end
        "(جدار 0 0 1 99 3 0 0 5 0)",             // composite past the end
        "(جدار -1 0 1 " + c + " 3 0 0 5 0)",
        "(عمود 0 5 " + c + " 3 1 1)",
        "(مصورة 4 0 0 0 1 1 1)",
        "(منحنى 0 0 1 1)",
        "(منحنى 0 0 1 1 0 0 5)",
        "(بلاطة 0 0 " + c + " 1 0 (_ 0 0 1 0))",        // two points
        "(بلاطة 0 0 " + c + " 1 0 (_ 0 0 2 2 2 0 0 2))",  // bow tie
        "(حذف)",
        "(حذف 999999)",
        "(هندسي 0 128 999999 0)",
        "(هندسي 0 5 1 0)",
        "(هندسي 0 128 " + std::to_string(floor->id) + " 999999)",
        "(فتحة 0 " + c + " " + c + " 999999 0.5 1.5 0.9 1.2 0)",
    };
    for (const std::string& call : kCalls) {
        SCOPED_TRACE(call);
        uint32_t steps = JournalCount();
        uint32_t walls = floor->walls->count;
        EXPECT_EQ(Eval(call), L"False");
        EXPECT_EQ(JournalCount(), steps);
        EXPECT_EQ(floor->walls->count, walls);
    }
}

TEST_F(ScriptModelTest, CreationsOfEveryKind)
{
    std::string c = std::to_string(CompositeIndex());
    uint32_t lamps = g_document->lamps->count;
    EXPECT_EQ(Eval("(عمود 0 0 " + c + " 2.5 1 2)"), L"True");
    EXPECT_EQ(floor->posts->count, 1u);
    EXPECT_EQ(Eval("(إنارة 0 1 2 3)"), L"True");
    EXPECT_EQ(g_document->lamps->count, lamps + 1);
    EXPECT_EQ(Eval("(رمز 0 0 2 5 1 1)"), L"True");
    EXPECT_EQ(floor->symbols->count, 1u);
    EXPECT_EQ(Eval("(بعد 0 0 0.5 0 0 4 0)"), L"True");
    EXPECT_EQ(floor->dimensions->count, 1u);
    EXPECT_EQ(Eval("(منحنى 0 0 1 1 0 0 5 0 5 5)"), L"True");
    ASSERT_EQ(floor->curves->count, 1u);
    const CurveRecord* curve = static_cast<const CurveRecord*>(floor->curves->head->item);
    EXPECT_EQ(curve->path->points->count, 3u);
    EXPECT_EQ(curve->path->open, 0);
    EXPECT_EQ(Eval("(بلاطة 0 0 " + c + " 1 0 (_ 0 0 6 0 6 6 0 6) (_ 2 2 3 2 3 3))"), L"True");
    ASSERT_EQ(floor->slabs->count, 1u);
    EXPECT_EQ(static_cast<SlabRecord*>(floor->slabs->head->item)->contours->contours->count, 2u);
    uint32_t cameras = g_document->cameras->count;
    EXPECT_EQ(Eval("(مصورة 0 10 10 2 0 0 1)"), L"True");
    EXPECT_EQ(g_document->cameras->count, cameras + 1);
    uint32_t elevations = g_document->elevations->count;
    EXPECT_EQ(Eval("(واجهة 0 0 -5 10 -5)"), L"True");
    EXPECT_EQ(g_document->elevations->count, elevations + 1);
}

// A floor already at the level is made current and refused: no step, and no "true".
TEST_F(ScriptModelTest, FloorAtAnExistingLevelIsRefused)
{
    uint32_t floors = g_document->floors->count;
    uint32_t steps = JournalCount();
    EXPECT_EQ(Eval("(طابق 0 3 1 1000000)"), L"True");
    ASSERT_EQ(g_document->floors->count, floors + 1);
    FloorRecord* atThree = static_cast<FloorRecord*>(ListItemAt(g_document->floors, floors));
    DocumentSetCurrentFloor(floor);
    EXPECT_EQ(Eval("(طابق 0 3 1 1000000)"), L"False");
    EXPECT_EQ(LastPrompt(), 443);
    EXPECT_EQ(g_document->currentFloor, atThree);
    EXPECT_EQ(g_document->floors->count, floors + 1);
    EXPECT_EQ(JournalCount(), steps + 1);
    EXPECT_EQ(Eval("(طابق 0 3.0001 1 1000000)"), L"True");
}

// The opening's frame composite goes to the opening only, not to the template.
TEST_F(ScriptModelTest, OpeningLeavesTheTemplateFrameAlone)
{
    CompositeRecord* frame = AddComposite(0.05);
    std::string f = std::to_string(ListIndexOf(g_document->composites, frame));
    std::string c = std::to_string(CompositeIndex());
    CompositeRecord* keptFrame = ElementGetComposite(g_document->openingTemplate, 2);
    EXPECT_EQ(Eval("(فتحة 0 " + f + " " + c + " " + std::to_string(host->id) + " 1 2 0.9 1.2 0)"), L"True");
    ASSERT_EQ(host->openings->count, 1u);
    EXPECT_EQ(ElementGetComposite(host->openings->head->item, 2), frame);
    EXPECT_EQ(ElementGetComposite(g_document->openingTemplate, 2), keptFrame);
    EXPECT_EQ(LastPrompt(), 225);
}

// Deletion goes through the one protection check; the operands stop at a non-number.
TEST_F(ScriptModelTest, DeletionRefusesProtectedRecords)
{
    WallRecord* a = AddWall(0, 5, 4, 5);
    WallRecord* b = AddWall(0, 8, 4, 8);
    std::string ids = std::to_string(a->id) + " \"x\" " + std::to_string(b->id);
    EXPECT_EQ(Eval("(حذف " + ids + ")"), L"True");
    EXPECT_EQ(ListIndexOf(floor->walls, a), -1);
    EXPECT_NE(ListIndexOf(floor->walls, b), -1);
    EXPECT_EQ(LastPrompt(), 138);
    // The current floor is the document's to keep: refused with its note, nothing recorded.
    uint32_t steps = JournalCount();
    EXPECT_EQ(Eval("(حذف " + std::to_string(floor->id) + ")"), L"False");
    EXPECT_EQ(JournalCount(), steps);
    EXPECT_NE(ListIndexOf(g_document->floors, floor), -1);
    UndoTransaction();
    EXPECT_NE(ListIndexOf(floor->walls, a), -1);
}

TEST_F(ScriptModelTest, GeometralMakesAnotherFloorCurrent)
{
    ASSERT_EQ(Eval("(طابق 0 3 1 1000000)"), L"True");
    FloorRecord* upper = g_document->currentFloor;
    DocumentSetCurrentFloor(floor);
    std::string call = "(هندسي 0 128 " + std::to_string(upper->id) + " " + std::to_string(floor->id) + ")";
    EXPECT_EQ(Eval(call), L"True");
    EXPECT_EQ(g_document->currentFloor, upper);
    UndoTransaction();
    EXPECT_EQ(g_document->currentFloor, floor);
}

TEST_F(ScriptModelTest, VertexInsertionAndDeletion)
{
    ASSERT_EQ(Eval("(منحنى 0 0 1 1 0 0 5 0 5 5)"), L"True");
    const CurveRecord* curve = static_cast<const CurveRecord*>(floor->curves->head->item);
    std::string id = std::to_string(curve->id);
    auto pointAt = [&](uint32_t i) { return static_cast<PointNode*>(ListItemAt(curve->path->points, i))->position; };
    EXPECT_EQ(Eval("(مقبض " + id + " 1 2.5 0)"), L"True");
    ASSERT_EQ(curve->path->points->count, 4u);
    EXPECT_DOUBLE_EQ(pointAt(1).x, 2.5);
    EXPECT_EQ(LastPrompt(), 393);
    UndoTransaction();
    EXPECT_EQ(curve->path->points->count, 3u);
    // Past the end of the points, or on a wall: refused, nothing recorded.
    uint32_t steps = JournalCount();
    EXPECT_EQ(Eval("(مقبض " + id + " 4 1 1)"), L"False");
    EXPECT_EQ(Eval("(مقبض " + std::to_string(host->id) + " 0 1 1)"), L"False");
    EXPECT_EQ(Eval("(حذف_مقبض " + id + " 3)"), L"False");
    EXPECT_EQ(JournalCount(), steps);
    EXPECT_EQ(Eval("(مقبض " + id + " 3 1 1)"), L"True");  // the count appends
    EXPECT_DOUBLE_EQ(pointAt(3).x, 1.0);
    EXPECT_EQ(Eval("(حذف_مقبض " + id + " 0)"), L"True");
    EXPECT_EQ(curve->path->points->count, 3u);
    EXPECT_EQ(LastPrompt(), 149);
    UndoTransaction();
    EXPECT_EQ(curve->path->points->count, 4u);
    EXPECT_DOUBLE_EQ(pointAt(0).x, 0.0);
}

// A model typed at survey coordinates comes out as the same model typed at the origin: a
// slab, a wall with a window, and the section of the elevation line through them, each
// solid of the same volume, surface and closedness. The booleans once took a tolerance of a
// millionth of the distance from the origin, a metre at 1e6 m: the section kept an open
// slab of no volume there.
TEST_F(ScriptModelTest, AModelFarFromTheOriginIsBuiltAndCutAsAtTheOrigin)
{
    struct Measure {
        double volume, area;
        bool closed;
    };
    const std::string c = std::to_string(CompositeIndex());
    std::vector<Measure> atOrigin;
    for (double d : {0.0, 3e5, 1e6, 5e6, 1e7}) {
        SCOPED_TRACE(testing::Message() << "at " << d);
        auto at = [d](double offset) {
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", d + offset);
            return std::string(text);
        };
        ASSERT_EQ(Eval("(بلاطة 0 0 " + c + " 0 0.2 (_ " + at(0) + " " + at(0) + " " + at(10) + " " + at(0) + " " +
                       at(10) + " " + at(10) + " " + at(0) + " " + at(10) + "))"),
                  L"True");
        ASSERT_EQ(Eval("(جدار 0 0 1 " + c + " 3 " + at(1) + " " + at(8) + " " + at(9) + " " + at(8) + ")"), L"True");
        const ElementHeader* slab = static_cast<const ElementHeader*>(floor->slabs->tail->item);
        const WallRecord* wall = static_cast<const WallRecord*>(floor->walls->tail->item);
        ASSERT_EQ(Eval("(فتحة 0 " + c + " " + c + " " + std::to_string(wall->id) + " 3 5.5 0.9 1.2 0)"), L"True");
        ASSERT_EQ(Eval("(واجهة 0 " + at(5) + " " + at(-5) + " " + at(5) + " " + at(15) + ")"), L"True");
        // The user makes the new elevation current, and the section is kept in the views.
        DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
        MaquetteRebuild();
        MaquetteClipAtElevation();
        const std::unordered_set<int32_t> made = {slab->id, wall->id, static_cast<const OpeningRecord*>(wall->openings->tail->item)->id};
        std::vector<Measure> measures;
        for (const SolidRecord* solid : ListItems<SolidRecord>(g_document->solids))
            if (made.count(solid->ownerId))
                measures.push_back({SolidVolume(solid), SolidArea(solid), static_cast<bool>(SolidIsClosed(solid))});
        if (d == 0.0) {
            // Half the slab, and the half of the wall with a metre of the window.
            atOrigin = measures;
            ASSERT_EQ(atOrigin.size(), 4u);
            EXPECT_NEAR(atOrigin[0].volume, 10 * 10 * 0.2 / 2, 1e-9);
            EXPECT_NEAR(atOrigin[3].volume, 4 * 3 * 0.2 - 1 * 1.2 * 0.2, 1e-9);
        }
        ASSERT_EQ(measures.size(), atOrigin.size());
        for (size_t i = 0; i < measures.size(); i++) {
            SCOPED_TRACE(testing::Message() << "solid " << i);
            EXPECT_NEAR(measures[i].volume, atOrigin[i].volume, 1e-6);
            EXPECT_NEAR(measures[i].area, atOrigin[i].area, 1e-6);
            EXPECT_EQ(measures[i].closed, atOrigin[i].closed);
        }
    }
}

}  // namespace
