// A text every copy of a shared document applies reads only what every copy shares: two
// copies (two forked children on the real entry point of a peer's texts) that differ in all a
// copy holds of its own (its refreshes, its interface language, the user's variables, the
// tools' templates, the current task, its site date and clock, a field edit the user tried
// while connected) apply the same peer's texts and end with the same document, element by
// element.
#include "tests/script/copies_compare.h"
#include "tests/script/peer_text_draw.h"
#include "tests/script/runaway_harness.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "geometry/point_node.h"
#include "model/camera.h"
#include "model/element.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/element_id.h"
#include "model/element_kind.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/shared_session.h"
#include "model/slab.h"
#include "model/task.h"
#include "script/script_primitive_table.h"
#include "tools/property_tools.h"
#include "base/tool_ids.h"
#include "tests/support/work_clock.h"

namespace {

using namespace runaway_test;
using namespace copies_compare;


// What a copy holds of its own, set on copy 1 only; copy 0 keeps the defaults.
struct Own {
    bool refreshes = false;  // refreshes of its own after each text (the user's Display > Floor)
    bool french = false;     // the interface language
    bool variables = false;  // the user sets variable 1 to 5 while connected (refused)
    bool templates = false;  // the wall tool's slope and height, other tools' values
    bool task = false;       // a task of its own current
    bool date = false;       // its clock
    bool edit = false;       // the user edits the first wall's height in the inspector while connected
    bool selection = false;  // the user's selection: the first wall
    bool views = false;      // a floor, an elevation and a camera of its own current
    bool procedure = false;  // the user's own model procedure makes a solid and a wall on each refresh
};

constexpr Own kAll{true, true, true, true, true, true, true, true, true, true};

int32_t s_lastPrompt = 0;


void SelectFirstWall()
{
    SelectionClear();
    if (g_document->currentFloor->walls->head) static_cast<WallRecord*>(g_document->currentFloor->walls->head->item)->selected = 1;
}

// The document both copies hold when the session begins, and what copy 1 then holds of its own.
void MakeCopy(const Own& own)
{
    g_document->connected = 1;
    g_scriptPorts.document.variables = Variables;
    g_scriptPorts.document.siteDate = [](int32_t* y, int32_t* m, int32_t* d) {
        *y = g_siteSun.year;
        *m = g_siteSun.month;
        *d = g_siteSun.day;
    };
    g_scriptClock = WorkClock;
    g_services.ShowPrompt = [](int32_t message, const char*) { s_lastPrompt = message; };
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    // A second task in both documents; copy 1 makes it current.
    TaskRecord* task = TaskCopy(g_document->taskTemplate);
    ListAppend(task->group->members, task);
    ListAppend(g_document->tasks, task);
    // And a second floor, elevation and camera; copy 1 shows them.
    FloorRecord* floor = FloorCopy(g_document->floorTemplate);
    floor->level = 3;
    ListAppend(floor->group->members, floor);
    ListAppend(g_document->floors, floor);
    ElevationRecord* elevation = ElevationCopy(g_document->elevationTemplate);
    ListAppend(elevation->group->members, elevation);
    ListAppend(g_document->elevations, elevation);
    CameraRecord* camera = CameraCopy(g_document->cameraTemplate);
    ListAppend(camera->group->members, camera);
    ListAppend(g_document->cameras, camera);
    g_siteSun.year = 2026, g_siteSun.month = 3, g_siteSun.day = 4;
    g_services.Now = [] { return static_cast<time_t>(1700000000); };
    g_language = own.french ? 3 : 2;
    if (own.variables) ScriptEvaluateScript("(بدول 1 5)", 0);
    if (own.templates) {
        g_document->wallTemplate->inclination = 10;
        g_document->wallTemplate->height = 7;
        g_document->postTemplate->height = 9;
        g_document->slabTemplate->height = 0.6;
        g_document->openingTemplate->height = 1.1;
        g_document->openingTemplate->apron = 0.3;
    }
    if (own.task) DocumentSetCurrentTask(task);
    // The site's date is the project's and changes through the session alone; the clock is
    // the copy's own.
    if (own.date) g_services.Now = [] { return static_cast<time_t>(1900000000); };
    if (own.edit) {
        const double height = g_document->wallTemplate->height;
        SelectFirstWall();
        g_document->wallTemplate->height = 5;
        g_document->currentTool = TOOL_WALL_HEIGHT;
        g_document->toolPhase = 2;
        ToolPropertyEdit();
        g_document->wallTemplate->height = height;
        SelectionClear();
    }
    if (own.selection) SelectFirstWall();
    if (own.procedure)
        ScriptEvaluateScript("(state (model) (مكعب 1) (جدار 0 0 1 0 3 0 9 1 9)) (state (maquette) (مكعب 1) (جدار 0 0 1 0 3 0 9 1 9))", 0);
    if (own.views) {
        DocumentSetCurrentFloor(floor);
        DocumentSetCurrentElevation(elevation);
        DocumentSetCurrentCamera(camera);
    }
}

void OwnRefreshes(const Own& own)
{
    if (!own.refreshes) return;
    for (int k = 0; k < 3; ++k) UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
}

using peer_text_draw::Text;
using peer_text_draw::TextDraw;

// Between the documents a copy reports, which no note holds.
constexpr char kBetween = '\x1e';

// Runs `texts` on a copy holding `own`, in a forked child: the document after each text, then
// what the copy's prompt line last said and its console.
class CopiesShareTest : public RunawayTest {
protected:
    static std::string InCopy(const Own& own, const std::vector<Text>& texts)
    {
        return copies_compare::InForkedCopy([&] {
            MakeCopy(own);
            ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
            std::string out;
            for (const Text& t : texts) {
                if (t.once) ScriptEvaluateRestricted(t.text.c_str(), 0);
                else ScriptEvaluateFrom(peer, t.text.c_str(), 0);
                OwnRefreshes(own);
                out += DocumentNow() + kBetween;
            }
            out += "prompt " + std::to_string(s_lastPrompt) + "\n" + Joined();
            ScriptSourceEnd(peer);
            return out;
        });
    }

    static std::vector<std::string> Split(const std::string& all)
    {
        std::vector<std::string> parts;
        size_t from = 0;
        for (size_t at; (at = all.find(kBetween, from)) != std::string::npos; from = at + 1) parts.push_back(all.substr(from, at - from));
        parts.push_back(all.substr(from));
        return parts;
    }

    // The same texts on a copy with nothing of its own and on one holding `own`: the same
    // document after each text; the documents of the copy with nothing of its own.
    static std::vector<std::string> Alike(const Own& own, const std::vector<Text>& texts)
    {
        const std::vector<std::string> plain = Split(InCopy(Own{}, texts));
        const std::vector<std::string> other = Split(InCopy(own, texts));
        EXPECT_EQ(plain.size(), texts.size() + 1) << plain.back();
        EXPECT_EQ(other.size(), texts.size() + 1) << other.back();
        for (size_t k = 0; k < texts.size() && k < plain.size() && k < other.size(); ++k)
            if (plain[k] != other[k]) {
                ADD_FAILURE() << "the copies part after text " << k << ": " << texts[k].text << "\nplain copy:\n"
                              << plain[k] << "\nthe other:\n"
                              << other[k];
                break;
            }
        return plain;
    }
};

size_t Walls(const std::string& document)
{
    size_t n = 0;
    for (size_t at = document.find(" wall group"); at != std::string::npos; at = document.find(" wall group", at + 1)) ++n;
    return n;
}

// The reported texts, each on a copy that differs in one thing of its own.
struct Row {
    const char* name;
    Own own;
    std::vector<Text> texts;
    size_t walls;  // on both copies at the end, the fixture's own wall included
};

const std::string kCounterWalls =
    "(state (h k) (جدار 0 0 1 0 3 0 (* 2 k) 1 (* 2 k)) (g (+ k 1))) (state (g k) (if (< k n) (h k) k)) (g 0)";

TEST_F(CopiesShareTest, TheReportedTextsLeaveTheSameDocumentOnBothCopies)
{
    Own refreshes, french, variables, slope, edit, procedure;
    refreshes.refreshes = true;
    procedure.refreshes = procedure.procedure = true;
    french.french = true;
    variables.variables = true;
    slope.templates = true;
    edit.edit = true;
    const Row rows[] = {
        {"a counting model procedure, then walls as many as it counted", refreshes,
         {{"(state n 0) (state (model) (change n (+ n 1)) n)"}, {kCounterWalls}}, 1},
        {"a model procedure that makes a wall", refreshes, {{"(state (model) (جدار 0 0 1 0 3 0 20 1 20))"}}, 1},
        {"the model procedure under two names, then a refresh", french,
         {{"(state (model) (جدار 0 0 1 0 3 0 3 1 3)) (retiens (maquette) (جدار 0 0 1 0 3 0 -3 1 -3))"}, {"(تجديد)"}}, 2},
        {"walls as many as the user's variable 1", variables,
         {{"(state (h k) (جدار 0 0 1 0 3 0 (* 2 k) 1 (* 2 k)) (g (+ k 1))) (state (g k) (if (< k (بدول 1)) (h k) k)) (g 0)"}},
         2},
        {"a wall made while the wall tool slopes", slope, {{"(جدار 0 0 1 0 3 0 5 1 5)"}}, 2},
        {"a peer's wall and undo after the user's field edit", edit, {{"(جدار 0 0 1 0 3 0 5 1 5)"}, {"(إلغاء)"}}, 1},
        {"walls at a peer's solid's number and at the volume of the first solids, beside the user's procedure solids",
         procedure,
         {{"(+ 1 1)"},
          {"(state b (مكعب 2))"},
          {"(جدار 0 0 1 0 3 0 (قبل b) 1 (قبل b)) (جدار 0 0 1 0 3 0 (حجم (_ 1 2 3 4 5 6 7 8 9 10)) 1 (حجم (_ 1 2 3 4 5 6 7 8 9 10)))"}},
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> documents = Alike(row.own, row.texts);
        ASSERT_GE(documents.size(), 2u);
        EXPECT_EQ(Walls(documents[documents.size() - 2]), row.walls) << documents[documents.size() - 2] << documents.back();
    }
    // The peer's wall stands at y = 3 on both copies, whatever each user's language.
    const std::vector<std::string> named = Split(InCopy(french, rows[2].texts));
    ASSERT_EQ(named.size(), 3u);
    EXPECT_NE(named[1].find("at 0.5 3 "), std::string::npos) << named[1];
    // The inspector's edit is refused while connected, with its alert, and so is the wall the
    // user's own model procedure would make on a refresh.
    for (const auto& [refused, texts] : {std::pair<Own, std::vector<Text>>{edit, {}}, {procedure, {{"(+ 1 1)"}}}}) {
        const std::string said = Split(InCopy(refused, texts)).back();
        EXPECT_EQ(said.substr(0, said.find('\n')), "prompt " + std::to_string(PROPERTY_EDIT_WHILE_CONNECTED));
    }
}

TEST_F(CopiesShareTest, RandomPeerTextsOverEveryPrimitiveLeaveTheSameDocument)
{
    const int rounds = SCRIPT_SLOWER_BUILD > 1 ? 12 : 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TextDraw draw(1000 + static_cast<uint32_t>(round), 1);
        ASSERT_GT(draw.PrimitiveCount(), 100u);
        std::vector<Text> texts;
        while (!draw.EveryPrimitiveDrawn()) texts.push_back(draw.Next());
        Alike(kAll, texts);
        if (HasFailure()) break;
    }
}

// What every copy shares beyond the elements and the journal: the users in order with their
// fields, the variables, the site's date, the solids the texts every copy applied made, and
// where the connection's random stream stands.
std::string SharedNow(const ScriptState* peer)
{
    std::string out = DocumentNow() + "users";
    for (const UserRecord* u : ListItems<const UserRecord>(g_document->users))
        out += " '" + std::string(u->name) + "' " + std::to_string(u->status) + " " + std::to_string(u->value) + " " +
               std::to_string(u->floorId) + " " + std::to_string(u->elevationId) + " " + std::to_string(u->cameraId);
    uint32_t count = 0;
    const double* values = Variables(&count);
    out += "\nvariables";
    for (uint32_t k = 0; k < count; ++k) out += " " + std::to_string(values[k]);
    out += "\ndate " + std::to_string(g_siteSun.year) + "-" + std::to_string(g_siteSun.month) + "-" +
           std::to_string(g_siteSun.day) + "\nsolids";
    char one[160];
    for (const SolidRecord* s : ListItems<const SolidRecord>(g_document->solids)) {
        if (!s->everyCopy) continue;
        double x = 0;
        for (const PointNode* v : ListItems<const PointNode>(s->vertices)) x += v->position.x;
        std::snprintf(one, sizeof one, " [%u %u tag %d '%.20s' texture %d colour %.3g %.3g %.3g %.3g x %.9g]",
                      s->vertices->count, s->faces->count, s->tag, s->name, s->texture, s->colour[0], s->colour[1],
                      s->colour[2], s->colour[3], x);
        out += one;
    }
    return out + "\nstream " + std::to_string(peer->random.state) + "\n";
}

// The numbers a text of this copy gives the solids the texts every copy applied made.
std::string SharedSolidNumbers()
{
    std::string numbers;
    int32_t n = 0;
    for (const SolidRecord* s : ListItems<const SolidRecord>(g_document->solids)) {
        ++n;
        if (s->everyCopy) numbers += " " + std::to_string(n);
    }
    return numbers.empty() ? " 1" : numbers;
}

// What a copy's own text tries on what every copy shares: the solids the peer made moved,
// smashed, combined, coloured, named and mirrored away, a user added and one's status set, a
// variable, a wall and an undo.
std::string OwnChanges()
{
    const std::string solids = "(_" + SharedSolidNumbers() + ")";
    return "(إزاحة 5 0 0 " + solids + ") (دوران 0 0 30 " + solids + ") (تحاك 2 2 2 " + solids + ") (صبغ 3 50 " +
           solids + ") (تعيين 1 \"x\" " + solids + ") (مادة 2 " + solids + ") (تناظر 1 0 0 1 " + solids +
           ") (دمج " + solids + " (_ 1)) (تحطيم " + solids +
           ") (ربط_مستخدم \"zed\" 3 0 0 0) (ربط_مستخدم \"carol\" 1 0 0 0) (تحديث_مستخدم 0 9) (بدول 1 5) "
           "(جدار 0 0 1 0 3 0 0 5 0) (إلغاء) (إعادة)";
}

// Every primitive of the table at work, each by its sample.
std::string EverySample()
{
    size_t count = 0;
    const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
    std::string text;
    for (size_t k = 0; k < count; ++k)
        if (table[k].sample) text += std::string(table[k].sample) + " ";
    return text;
}

// The copy's own texts while connected: a link's, Run's, and its model procedure's on a refresh.
void OwnTexts()
{
    const std::string samples = EverySample();
    ScriptEvaluateLink((samples + OwnChanges()).c_str());
    ScriptEvaluateScript((samples + OwnChanges()).c_str(), 0);
    ScriptEvaluateScript(("(state (model) " + OwnChanges() + ")").c_str(), 0);
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    ScriptEvaluateScript("(state (model) 0)", 0);
}

// A copy connected under `name`; with `own`, it runs its own texts after each peer's text.
std::string InNamedCopy(const char* name, bool own, const std::vector<std::string>& texts)
{
    return copies_compare::InForkedCopy([&] {
        MakeCopy(Own{});
        std::strcpy(g_document->currentUser->name, name);
        SharedSessionDocumentBegins();
        ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        std::string out;
        for (const std::string& text : texts) {
            ScriptEvaluateFrom(peer, text.c_str(), 0);
            if (own) OwnTexts();
            out += SharedNow(peer) + kBetween;
        }
        ScriptSourceEnd(peer);
        return out;
    });
}

TEST_F(CopiesShareTest, CopiesUnderOtherNamesWithTheirOwnTextsHoldTheSameSharedState)
{
    // The peer names bob, the name one copy is connected under, gives him a floor, and deletes
    // it; makes a cube its next wall is measured by; sets statuses, a user's camera by his
    // place, and draws from its stream.
    const std::vector<std::string> texts = {
        "(طابق 0 6 1 1) (طابق 0 9 1 1) (ربط_مستخدم \"bob\" 0 12 0 0) (حذف 12) (جدار 0 1 1 0 3 0 0 4 0)",
        "(مكعب 2)",
        "(جدار 0 0 1 0 3 0 0 (+ 1 (حجم (_ 1))) 0)",
        "(ربط_مستخدم \"alice\" 1 0 0 0) (تحديث_مستخدم 0 4) (هندسي 0 4 2 2) (عشوائي)",
        "(ربط_مستخدم \"zed\" 3 0 0 0) (تحديث_مستخدم 1 9) (جدار 0 0 1 0 3 0 0 5 0) (بدول 1 3)",
    };
    const std::vector<std::string> alice = Split(InNamedCopy("alice", false, texts));
    const std::vector<std::string> bob = Split(InNamedCopy("bob", true, texts));
    const std::vector<std::string> carol = Split(InNamedCopy("carol", true, texts));
    ASSERT_EQ(alice.size(), texts.size() + 1) << alice.back();
    for (const auto* other : {&bob, &carol}) {
        ASSERT_EQ(other->size(), texts.size() + 1) << other->back();
        for (size_t k = 0; k < texts.size(); ++k)
            if (alice[k] != (*other)[k]) {
                ADD_FAILURE() << "the copies part after text " << k << ": " << texts[k] << "\nalice's copy:\n"
                              << alice[k] << "\nthe other:\n"
                              << (*other)[k];
                break;
            }
    }
    // The floor the peer gave bob (id 12 beside the fixture's elements) is his on every copy,
    // and stays; the peer's wall is as long as the cube's volume and 1, on every copy.
    EXPECT_NE(alice[0].find("users 'bob' 0 0 12 0 0"), std::string::npos) << alice[0];
    EXPECT_NE(alice[0].find("\n12 floor"), std::string::npos) << alice[0];
    EXPECT_NE(alice[2].find("end= (9 0 0)"), std::string::npos) << alice[2];
}

}  // namespace
