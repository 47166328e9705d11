// The primitives' table against the real interpreter, journal and handlers: every primitive
// a state binds is the table's, with a class, a price and a sample call that runs; every
// primitive a text every copy applies may not call is refused from a peer's text, by its
// class, with the restricted note; and what such a text reads of a copy's own is the value
// every copy shares.
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/solar.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_primitive_table.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "tests/support/work_clock.h"
#include "tests/tools/handler_fixture.h"
#include "tools/posted_steps.h"

namespace {

std::vector<std::wstring> s_lines;

std::wstring Joined()
{
    std::wstring all;
    for (size_t i = 0; i < s_lines.size(); ++i) all += (i ? L"|" : L"") + s_lines[i];
    return all;
}

std::wstring Wide(const char* utf8) { return Utf8ToWide(utf8); }

std::wstring Refused(const wchar_t* name) { return L"[Note 1027] Not allowed in a text from outside: " + std::wstring(name); }

class PrimitiveTableTest : public HandlerTest {
protected:
    WorkClockInPlace clock;
    char savedHost[SETTING_TEXT_SIZE] = {};
    std::string savedPath;
    char savedViewer[SETTING_TEXT_SIZE] = {};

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
        DocumentInstallScriptHooks();
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_scriptPorts.document.journalStep = PostedJournalStep;
        std::memcpy(savedHost, g_pluginHost, sizeof savedHost);
        savedPath = g_pluginPath;
        std::memcpy(savedViewer, g_pdfViewer, sizeof savedViewer);
    }
    void TearDown() override
    {
        std::memcpy(g_pluginHost, savedHost, sizeof savedHost);
        g_pluginPath = savedPath;
        std::memcpy(g_pdfViewer, savedViewer, sizeof savedViewer);
        g_pluginFlag = 0;
        DocumentRemoveScriptHooks();
        g_scriptConsoleSink = nullptr;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_language = 1;
        HandlerTest::TearDown();
    }
    std::wstring From(ScriptState* source, const std::string& text, int32_t print = 0)
    {
        s_lines.clear();
        ScriptEvaluateFrom(source, text.c_str(), print);
        return Joined();
    }
    std::wstring User(const std::string& text)
    {
        s_lines.clear();
        ScriptEvaluateScript(text.c_str(), 1);
        return Joined();
    }
    static std::vector<const ScriptPrimitiveEntry*> Entries()
    {
        size_t count = 0;
        const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
        std::vector<const ScriptPrimitiveEntry*> entries;
        for (size_t i = 0; i < count; ++i) entries.push_back(&table[i]);
        return entries;
    }
};

// A state binds every primitive through the table: a primitive bound without its entry, an
// entry bound to another name or function, or one whose class, price or sample is missing,
// fails here.
TEST_F(PrimitiveTableTest, EveryPrimitiveAStateBindsIsTheTablesWithItsClassPriceAndSample)
{
    ScriptState* fresh = ScriptStateCreate();
    ScriptState* previous = ScriptStateSelect(fresh);
    std::map<std::wstring, const ScriptCell*> bound;
    ScriptCell* frame = g_scriptGlobalEnv->pair.car;
    for (ScriptCell *vars = frame->pair.car, *vals = frame->pair.cdr; vars->type == SCRIPT_PAIR;
         vars = vars->pair.cdr, vals = vals->pair.cdr) {
        const ScriptCell* value = vals->pair.car;
        if (value->type != SCRIPT_PRIMITIVE) continue;
        const std::wstring name = vars->pair.car->symbol.name;
        SCOPED_TRACE(std::string(Utf8FromWide(name.c_str())));
        const ScriptPrimitiveEntry* e = ScriptPrimitiveEntryOf(value);
        ASSERT_NE(e, nullptr) << "bound without its entry";
        EXPECT_EQ(name, e->name);
        EXPECT_EQ(value->primitive.function, e->function);
        EXPECT_EQ(value->primitive.borrowsOperands, e->borrows);
        bound[name] = value;
    }
    ScriptStateSelect(previous);
    ScriptStateDestroy(fresh);

    std::set<std::wstring> names;
    for (const ScriptPrimitiveEntry* e : Entries()) {
        SCOPED_TRACE(std::string(Utf8FromWide(e->name)));
        EXPECT_TRUE(names.insert(e->name).second) << "two entries of one name";
        EXPECT_EQ(bound.count(e->name), 1u) << "an entry no state binds";
        EXPECT_GE(e->kind, SCRIPT_CLASS_PURE) << "an entry without its class";
        EXPECT_LE(e->kind, SCRIPT_CLASS_USER_ONLY) << "an entry without its class";
        if (e->kind == SCRIPT_CLASS_SHARED_VALUE) {
            EXPECT_NE(e->shared, nullptr) << "which value every copy shares";
        }
        ASSERT_NE(e->pricing, nullptr);
        EXPECT_TRUE(e->pricing->work && *e->pricing->work && e->pricing->memory && *e->pricing->memory);
        EXPECT_GT(e->pricing->priceCount, 0u);
        ASSERT_NE(e->sample, nullptr);
        // The sample, and the dearest call the window's benchmark and tests run of it.
        for (const char* text : {e->sample, ScriptPrimitiveDearestCall(*e)}) {
            const std::wstring sample = Wide(text), call = L"(" + std::wstring(e->name);
            bool calls = false;
            for (size_t at = sample.find(call); at != std::wstring::npos && !calls; at = sample.find(call, at + 1)) {
                const wchar_t after = at + call.size() < sample.size() ? sample[at + call.size()] : L'\0';
                calls = after == L' ' || after == L')';
            }
            EXPECT_TRUE(calls) << "a sample that does not call it: " << text;
        }
    }
    EXPECT_EQ(names.size(), bound.size());
}

// Each entry's sample call runs in a state of its own, made for it, as the user's text: no
// note (an unbound name, a bad call, a refusal, a count past the limits) comes of it.
TEST_F(PrimitiveTableTest, EverySampleCallRunsWithoutANoteInAFreshState)
{
    for (const ScriptPrimitiveEntry* e : Entries())
        for (const char* text : {e->sample, ScriptPrimitiveDearestCall(*e)}) {
            SCOPED_TRACE(text);
            ScriptState* fresh = ScriptStateCreate();
            fresh->consoleSink = [](const wchar_t* line) { s_lines.push_back(line); };
            s_lines.clear();
            ScriptStateEvaluate(fresh, text, 1);
            ScriptStateDestroy(fresh);
            ASSERT_FALSE(s_lines.empty());
            for (const std::wstring& line : s_lines) EXPECT_EQ(line.find(L"[Note"), std::wstring::npos) << Joined();
        }
}

// From a peer's text the table refuses, with the restricted note and the name, every
// primitive that reads or changes a copy's own (and every one kept for the user), and
// nothing else; a script link, which acts for the user, keeps the copy's own.
TEST_F(PrimitiveTableTest, APeersTextIsRefusedExactlyTheCopysOwnByClass)
{
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ScriptState* link = ScriptDocumentSource(SCRIPT_SOURCE_LINK);
    size_t refused = 0;
    for (const ScriptPrimitiveEntry* e : Entries()) {
        SCOPED_TRACE(e->sample);
        const bool copysOwn = e->kind == SCRIPT_CLASS_COPY_LOCAL || e->kind == SCRIPT_CLASS_USER_ONLY;
        const std::wstring note = Refused(e->name);
        const std::wstring fromPeer = From(peer, e->sample);
        EXPECT_EQ(fromPeer.find(note) != std::wstring::npos, copysOwn) << fromPeer;
        if (copysOwn) {
            ++refused;
            // The note once, for the one call.
            EXPECT_EQ(fromPeer.find(note), fromPeer.rfind(note)) << fromPeer;
        }
        // Undo and redo have a finer check of their own: a link undoes only what its text did.
        const bool ownSteps = std::wstring(e->name) == L"إلغاء" || std::wstring(e->name) == L"إعادة";
        const std::wstring fromLink = From(link, e->sample);
        EXPECT_EQ(fromLink.find(note) != std::wstring::npos, e->kind == SCRIPT_CLASS_USER_ONLY || ownSteps)
            << fromLink;
    }
    ScriptSourceEnd(peer);
    // The selection, the legend and web form, the optimiser's fitness, and the settings,
    // servers and commands kept for the user.
    EXPECT_GE(refused, 15u);
}

// What decides is the class the cell was bound with, whatever name reaches it: another name
// given to a refused primitive, or the apply primitive, is refused alike.
TEST_F(PrimitiveTableTest, ARefusedPrimitiveIsRefusedUnderAnyNameAndThroughApply)
{
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    for (const char* text : {"(state clear ترك) (clear)", "(تطبيق ترك (_))", "((قبل (_ ترك)))"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(From(peer, text).find(Refused(L"ترك")), std::wstring::npos);
    }
    ScriptSourceEnd(peer);
    EXPECT_EQ(User("(ترك)").find(Refused(L"ترك")), std::wstring::npos);
}

// A peer's text that asks whether a user is known, or sets a user's status by the number of
// users, answers alike on every copy, whatever this copy's user is called and however many
// users it has: both answer true, and its branch makes the same walls everywhere.
TEST_F(PrimitiveTableTest, APeersUserBranchIsTheSameWhateverThisCopysUser)
{
    const std::string branch = "(if (ربط_مستخدم \"bob\" 0 0 0 0) " + std::string("(جدار 0 0 1 0 3 0 3 4 3)") + " 0)"
                               "(if (تحديث_مستخدم 1 5) (جدار 0 0 1 0 3 0 6 4 6) 0)";
    std::vector<uint32_t> walls;
    for (const char* name : {"bob", "ali"}) {
        SCOPED_TRACE(name);
        std::strcpy(g_document->currentUser->name, name);
        const uint32_t users = g_document->users->count;
        const uint32_t before = g_document->currentFloor->walls->count;
        ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        const std::wstring lines = From(peer, branch);
        ScriptSourceEnd(peer);
        EXPECT_EQ(lines.find(Refused(L"ربط_مستخدم")), std::wstring::npos) << lines;
        EXPECT_EQ(lines.find(Refused(L"تحديث_مستخدم")), std::wstring::npos) << lines;
        EXPECT_GE(g_document->users->count, users);
        walls.push_back(g_document->currentFloor->walls->count - before);
    }
    EXPECT_EQ(walls[0], 2u);
    EXPECT_EQ(walls[1], 2u);
}

// The trajectory a peer's text asks for is thrown from a new document's settings, time step,
// heading, altitude and origin, whatever this copy's user set: the same points on every copy.
// The user's own text reads this copy's settings, as ever.
TEST_F(PrimitiveTableTest, APeersTrajectoryReadsNoSettingOfThisCopy)
{
    const char* kTexts[] = {"(مسار)", "(مسار 5 0.1 45 20 3)", "(مسار 0 0.2 30)"};
    auto fromPeer = [&](const char* text) {
        ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
        const std::wstring lines = From(peer, text, 1);
        ScriptSourceEnd(peer);
        return lines;
    };
    // This copy's values as a new document has them.
    SettingsReset();
    g_document->grid.w = 0.01;
    g_siteHeading = 0;
    const double altitude = g_siteAltitude;
    g_siteAltitude = 0;
    g_document->currentUser->origin = Vec4{0, 0, 0, 1};
    std::vector<std::wstring> shared;
    for (const char* text : kTexts) shared.push_back(fromPeer(text));
    std::vector<std::wstring> userNew;
    for (const char* text : kTexts) userNew.push_back(User(text));
    EXPECT_EQ(shared, userNew);
    // Every one of this copy's own values changed.
    g_document->grid.w = 1;
    g_siteHeading = 0.7;
    g_siteAltitude = 3000;
    g_projectileMass = 50;
    g_projectileDiameter = 0.5;
    g_launchAngle = 60;
    g_launchSpeed = 30;
    g_flightDuration = 4;
    g_document->currentUser->origin = Vec4{5, 6, 7, 1};
    for (size_t i = 0; i < std::size(kTexts); ++i) {
        SCOPED_TRACE(kTexts[i]);
        EXPECT_EQ(fromPeer(kTexts[i]), shared[i]);
        EXPECT_NE(User(kTexts[i]), shared[i]);
    }
    g_siteAltitude = altitude;
    SettingsReset();
}

}  // namespace
