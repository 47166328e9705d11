// Two copies of a shared document that differ in every input a copy holds of its own apply the
// same peer's texts, drawn over every primitive of the language, and end with the same document,
// the same values and the same solids, element by element. One copy keeps all it can at the
// defaults. The other, before connecting (which saves and clears the document), set its
// variables, its site date, its time step and a task of its own; after connecting it has
// settings and a time step of its own, its user named and a second user, another interface
// language, the tools' templates, another task current, the view, and after each of the peer's
// texts another floor, elevation (its section made after every build) and camera current of
// those the document has, a selection, its own model procedure run and a Run that builds all
// the peer's texts left without 3D, which the plain copy never builds. Each copy is a forked
// child on the real entry point of a peer's texts (tests/script/runaway_harness.h).
#include "tests/script/copies_compare.h"
#include "tests/script/peer_text_draw.h"
#include "tests/script/runaway_harness.h"

#include <algorithm>
#include <random>

#include "model/camera.h"
#include "model/elevation.h"
#include "model/element_id.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/task.h"

namespace {

using namespace runaway_test;
using copies_compare::PrimitiveNames;
using copies_compare::Variables;


// Every element by id (kind, group, centre, each field of its kind), the journal's length, and
// the solids a peer's text numbers, in its order: each one's counts, vertices, look and names.
std::string DocumentNow()
{
    std::string out = copies_compare::DocumentNow();
    char one[320];
    std::vector<const SolidRecord*> shared;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->everyCopy && s->originFlags == SOLID_ORIGIN_PROCEDURE) shared.push_back(s);
    std::sort(shared.begin(), shared.end(), [](const SolidRecord* a, const SolidRecord* b) { return a->everyCopy < b->everyCopy; });
    int32_t number = 0;
    for (const SolidRecord* s : shared) {
        double sum = 0;
        for (const PointNode* p : ListItems<PointNode>(s->vertices)) sum += p->position.x + 3 * p->position.y + 7 * p->position.z;
        std::snprintf(one, sizeof one, "solid %d: %u faces %u vertices %.9g, colour %.4g %.4g %.4g %.4g texture %d tag %d '%.60s'\n",
                      ++number, s->faces->count, s->vertices->count, sum, s->colour[0], s->colour[1], s->colour[2],
                      s->colour[3], s->texture, s->tag, s->name);
        out += one;
    }
    return out;
}


// The copy with inputs of its own: its user's acts before connecting, which connecting clears
// with the document, and after.
void BeforeConnecting()
{
    DocumentState* d = g_document;
    ScriptEvaluateScript("(بدول 1 5) (بدول 2 -3)", 0);
    g_siteSun.year = 2031, g_siteSun.month = 11, g_siteSun.day = 30;
    d->grid.w = 1;
    TaskRecord* task = TaskCopy(d->taskTemplate);
    ListAppend(task->group->members, task);
    ListAppend(d->tasks, task);
    DocumentSetCurrentTask(task);
}

// A second task in the session's document, on both copies.
TaskRecord* SecondTask()
{
    TaskRecord* task = TaskCopy(g_document->taskTemplate);
    ListAppend(task->group->members, task);
    ListAppend(g_document->tasks, task);
    return task;
}

void AfterConnecting(TaskRecord* task)
{
    DocumentState* d = g_document;
    // Settings, the time step among them.
    d->grid = Vec4{2, 2, 2, 1};
    d->snapStep = Vec4{0.25, 0.25, 0.25, 1};
    g_siteHeading = 0.7;
    g_siteAltitude = 2500;
    g_launchAngle = 30, g_launchSpeed = 40, g_projectileMass = 2, g_projectileDiameter = 0.3, g_flightDuration = 9;
    g_placementLength = 3, g_placementAngle = 1, g_placementSegments = 5;
    g_decimals = 4;
    // The user and another one.
    std::snprintf(d->currentUser->name, sizeof d->currentUser->name, "bob");
    d->currentUser->origin = Vec4{5, -3, 1, 1};
    if (UserRecord* other = UserCreate()) {
        std::snprintf(other->name, sizeof other->name, "carol");
        ListAppend(d->users, other);
    }
    g_language = 3;
    // The tools' templates.
    d->wallTemplate->inclination = 10;
    d->wallTemplate->height = 7;
    d->postTemplate->height = 9;
    d->slabTemplate->height = 0.6;
    d->openingTemplate->height = 1.1;
    d->openingTemplate->apron = 0.3;
    DocumentSetCurrentTask(task);
    d->activeViewKind = VIEW_3D;
    // The user's own model procedure.
    ScriptEvaluateScript("(state (model) (مكعب 1) (مكعب 3)) (state (maquette) (هرم 2))", 0);
}

template <typename T>
T* Last(const List* list)
{
    return list && list->tail ? static_cast<T*>(list->tail->item) : nullptr;
}

// After each of the peer's texts, what the copy does of its own: the first floor, the last
// elevation (its section made after every build) and camera current, the first wall and
// solid selected, its refreshes, and a Run that builds all its peers' texts left without 3D.
void OwnActs()
{
    DocumentState* d = g_document;
    if (d->floors->head && d->currentFloor != d->floors->head->item)
        DocumentSetCurrentFloor(static_cast<FloorRecord*>(d->floors->head->item));
    if (ElevationRecord* elevation = Last<ElevationRecord>(d->elevations)) DocumentSetCurrentElevation(elevation);
    if (CameraRecord* camera = Last<CameraRecord>(d->cameras); camera && camera != d->currentCamera)
        DocumentSetCurrentCamera(camera);
    SelectionClear();
    if (const ListNode* first = d->currentFloor->walls->head) static_cast<WallRecord*>(first->item)->selected = 1;
    if (const ListNode* first = d->solids->head) static_cast<SolidRecord*>(first->item)->selected = 1;
    RunModelProcedure();
    MaquetteChooseGivenUp();
    MaquetteRebuild();
    MaquetteClipAtElevation();
}

// What the texts asked of the views: done after each text, as the application does, in an
// evaluation of the user's own.
int32_t s_asked = 0;

void AskedAfterText()
{
    if (s_asked & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
    s_asked = 0;
}

using peer_text_draw::Text;
using peer_text_draw::TextDraw;

constexpr char kBetween = '\x1e';

using peer_text_draw::kValues;

// A value as every copy would write it: numbers to nine digits, whatever the copy's decimals,
// and no more than `budget` cells of it (a list may be long or closed on itself).
void Write(const ScriptCell* c, int* budget, std::string* out)
{
    if (--*budget < 0) {
        *out += "...";
        return;
    }
    char one[64];
    switch (c->type) {
    case SCRIPT_NUMBER: std::snprintf(one, sizeof one, "%.9g", c->number); *out += one; break;
    case SCRIPT_BOOLEAN: *out += c->boolean ? "#t" : "#f"; break;
    case SCRIPT_EMPTY: *out += "()"; break;
    case SCRIPT_STRING: *out += "\"" + Narrow(c->string ? c->string : L"") + "\""; break;
    case SCRIPT_SYMBOL: *out += Narrow(c->symbol.name ? c->symbol.name : L""); break;
    case SCRIPT_CHARACTER: *out += "#\\" + Narrow(std::wstring(1, c->character)); break;
    case SCRIPT_PAIR:
        *out += "(";
        Write(c->pair.car, budget, out);
        *out += " . ";
        Write(c->pair.cdr, budget, out);
        *out += ")";
        break;
    default: *out += "<" + std::to_string(c->type) + ">"; break;
    }
}

// The values the peer's last text kept.
std::string Values(ScriptState* peer)
{
    ScriptState* previous = ScriptStateSelect(peer);
    std::string out = "values";
    for (int k = 0; k < kValues; ++k) {
        const std::wstring name = L"v" + std::to_wstring(k);
        ScriptCell* value = ScriptLookupVariable(ScriptIntern(name.c_str()), g_scriptGlobalEnv);
        int budget = 400;
        out += " ";
        if (value) Write(value, &budget, &out);
    }
    ScriptStateSelect(previous);
    return out + "\n";
}

// Runs the texts on a copy, in a forked child: the document and the values kept after each
// text, then the console.
std::string InCopy(bool own, const std::vector<Text>& texts)
{
    return copies_compare::InForkedCopy([&] {
        g_services.Now = [] { return static_cast<time_t>(1700000000); };
        g_scriptPorts.document.variables = Variables;
        g_scriptPorts.document.siteDate = [](int32_t* y, int32_t* m, int32_t* d) {
            *y = g_siteSun.year;
            *m = g_siteSun.month;
            *d = g_siteSun.day;
        };
        g_scriptClock = WorkClock;
        g_services.UpdateViews = [](int32_t, int32_t what) { s_asked |= what; };
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 40;
        if (own) BeforeConnecting();
        // Connecting saves and clears the document.
        NewDocument();
        g_document->connected = 1;
        TaskRecord* task = SecondTask();
        if (own) AfterConnecting(task);
        ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        std::string out;
        for (const Text& t : texts) {
            if (t.once) ScriptEvaluateRestricted(t.text.c_str(), 0);
            else ScriptEvaluateFrom(peer, t.text.c_str(), 0);
            AskedAfterText();
            if (own) OwnActs();
            out += DocumentNow() + Values(peer) + kBetween;
        }
        out += Joined();
        ScriptSourceEnd(peer);
        return out;
    });
}

std::vector<std::string> Split(const std::string& all)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = all.find(kBetween, from)) != std::string::npos; from = at + 1) parts.push_back(all.substr(from, at - from));
    parts.push_back(all.substr(from));
    return parts;
}

// The same texts on both copies: the same document after each text; the plain copy's documents.
std::vector<std::string> Alike(const std::vector<Text>& texts)
{
    const std::vector<std::string> plain = Split(InCopy(false, texts));
    const std::vector<std::string> other = Split(InCopy(true, texts));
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

size_t Count(const std::string& document, const char* what)
{
    size_t n = 0;
    for (size_t at = document.find(what); at != std::string::npos; at = document.find(what, at + 1)) ++n;
    return n;
}

using EveryLocalInputTest = RunawayTest;

// The reported texts that measure and number solids, one of them translucent (which a build
// puts last in the list): the same walls on both copies, at the places the peer's own solids
// give.
TEST_F(EveryLocalInputTest, APeersWallsFromItsSolidsStandAlikeWhateverTheCopyBuiltOrCut)
{
    const std::vector<Text> texts = {
        {"(جدار 0 0 1 0 3 0 0 10 0) (واجهة 0 5 -5 5 5) (واجهة 0 -20 0 20 0) (طابق 0 3 1 1) (مصورة 0 5 0 2 0 0 1)"},
        {"(مكعب 2) (صبغ 3 50 (_ 1))"},
        {"(جدار 0 0 1 0 3 0 10 (+ 1 (حجم (_ 1))) 10)"},
        {"(جدار 0 0 1 0 3 30 30 (+ 31 (قبل (مكعب 1))) 30)"},
        {"(جدار 0 0 1 0 3 0 20 (مساحة (_ 2)) 20) (إزاحة 1 0 0 (_ 1 2)) (جدار 0 0 1 0 3 0 25 (قبل (قبل (مركز (_ 1)))) 25)"},
    };
    const std::vector<std::string> documents = Alike(texts);
    ASSERT_EQ(documents.size(), texts.size() + 1);
    const std::string& last = documents[texts.size() - 1];
    EXPECT_EQ(Count(last, " wall group"), 5u) << last;
    // The volume of the peer's first solid (8), the number of its second (2), the area of its
    // unit cube (6) and the centre of its cube moved 1 along x (2).
    for (const char* at : {"at 4.5 10 ", "at 31.5 30 ", "at 3 20 ", "at 1 25 "}) EXPECT_NE(last.find(at), std::string::npos) << at << "\n" << last;
    EXPECT_EQ(Count(last, "solid "), 2u) << last;
}


TEST_F(EveryLocalInputTest, RandomPeerTextsOverEveryPrimitiveLeaveTheSameDocumentAndSolids)
{
    const int rounds = SCRIPT_SLOWER_BUILD > 1 ? 4 : 12;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TextDraw draw(7000 + static_cast<uint32_t>(round), 2);
        ASSERT_GT(draw.PrimitiveCount(), 100u);
        std::vector<Text> texts = {{"(جدار 0 0 1 0 3 0 0 10 0) (مكعب 2) (هرم 1) (بلاطة 0 0 0 0 0.2 (_ -5 -5 5 -5 5 5 -5 5)) "
                                    "(واجهة 0 -20 0 20 0) (طابق 0 3 1 1) (مصورة 0 5 0 2 0 0 1)"}};
        while (!draw.EveryPrimitiveDrawn()) texts.push_back(draw.Next());
        Alike(texts);
        if (HasFailure()) break;
    }
}

}  // namespace
