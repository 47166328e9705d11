// Texts from outside (a server's script link, a peer's text, an imported script file)
// against the real interpreter, journal and handlers: each attack of the table is run as
// an outside text, then every later path that runs the user's code is taken, and nothing
// of the attack may have reached the user's rights.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "base/view_bits.h"
#include "model/curve.h"
#include "model/group.h"
#include "model/lamp.h"
#include "model/legend.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/shared_session.h"
#include "model/symbol.h"
#include "geometry/solid.h"
#include "script/script_account.h"
#include "script/script_state.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_eval.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/support/failing_new.h"
#include "tests/support/work_clock.h"
#include "tests/tools/handler_fixture.h"
#include "tools/posted_steps.h"
#include "tests/script/global_bindings.h"

namespace {

std::vector<std::wstring> s_lines;
std::vector<int32_t> s_commands;
std::vector<std::string> s_topics;
size_t s_poolAtNote = 0;

std::wstring Joined()
{
    std::wstring all;
    for (size_t i = 0; i < s_lines.size(); ++i) all += (i ? L"|" : L"") + s_lines[i];
    return all;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// The view refresh as the application has it: the model procedure runs when asked.
void RefreshViews(int32_t, int32_t what)
{
    if (what & REFRESH_MODEL_PROCEDURE) RunModelProcedure();
}

class ScriptOutsideTest : public HandlerTest {
protected:
    // A text stops at the limit a test gives it, or with its work done, on a machine of any
    // speed: its deadline never comes first.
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
        s_commands.clear();
        s_topics.clear();
        ScriptInitKeywords();
        ScriptInstallServices();
        g_services.UpdateViews = RefreshViews;
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
        g_scriptPorts.document.undo = UndoTransaction;
        g_scriptPorts.document.redo = ApplyTransaction;
        g_scriptPorts.document.journalStep = PostedJournalStep;
        g_scriptPorts.document.runMenuCommand = [](int32_t id) { s_commands.push_back(id); };
        g_scriptPorts.document.addBrowserTopic = [](const char* topic, const char*) { s_topics.push_back(topic); };
        std::memcpy(savedHost, g_pluginHost, sizeof savedHost);
        savedPath = g_pluginPath;
        std::memcpy(savedViewer, g_pdfViewer, sizeof savedViewer);
        std::strcpy(g_pdfViewer, "okular");
        g_pluginFlag = 0;
        // The user's project: a model procedure that counts its runs in a list it keeps
        // (so that running it changes no binding) and a helper of its own.
        User("(state runs (_ 0)) (state (helper x) (* x 2))"
             "(state (model) (غير-قبل! runs (+ (قبل runs) 1)) 'built)"
             "(state (ملاءمة) (غير-قبل! runs (+ (قبل runs) 100)))");
    }
    void TearDown() override
    {
        g_scriptOutsideLimits = ScriptOutsideLimits{SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                                     SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};
        ScriptStateDefault()->cellLimit = 0;
        std::memcpy(g_pluginHost, savedHost, sizeof savedHost);
        g_pluginPath = savedPath;
        std::memcpy(g_pdfViewer, savedViewer, sizeof savedViewer);
        g_pluginFlag = 0;
        g_scriptConsoleSink = nullptr;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_language = 1;
        HandlerTest::TearDown();
    }
    // The user's own console line; its console lines joined with "|".
    std::wstring User(const std::string& text)
    {
        s_lines.clear();
        ScriptEvaluateScript(text.c_str(), 1);
        return Joined();
    }
    std::wstring Outside(const std::string& text)
    {
        s_lines.clear();
        EvaluateRemoteScript(text.c_str(), 0);
        return Joined();
    }
    // A text from a source's state; its console lines joined with "|".
    std::wstring From(ScriptState* source, const std::string& text)
    {
        s_lines.clear();
        ScriptEvaluateFrom(source, text.c_str(), 0);
        return Joined();
    }
    // A text from each kind of source, in a state that lives past the text except for the
    // one made for the text alone (null).
    std::vector<ScriptState*> EverySource(ScriptState* peer)
    {
        return {nullptr, ScriptDocumentSource(SCRIPT_SOURCE_LINK), ScriptDocumentSource(SCRIPT_SOURCE_FILE), peer};
    }
    std::wstring FromEither(ScriptState* source, const std::string& text)
    {
        return source ? From(source, text) : Outside(text);
    }
    static std::wstring Refused(const wchar_t* name)
    {
        return L"[Note 1027] Not allowed in a text from outside: " + std::wstring(name);
    }
    void Refresh() { UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE); }
    std::string WallCall() { return "(جدار 0 0 1 " + std::to_string(ListIndexOf(g_document->composites, composite)) + " 3 0 0 5 0)"; }
    void ExpectNothingReached(const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_TRUE(s_commands.empty());
        EXPECT_TRUE(s_topics.empty());
        EXPECT_STREQ(g_pluginHost, savedHost);
        EXPECT_EQ(g_pluginPath, savedPath);
        EXPECT_EQ(g_pluginFlag, 0);
        EXPECT_STREQ(g_pdfViewer, "okular");
    }
};

// Every way an outside text could leave code behind for the user's rights: defining or
// assigning the model procedure under each of its names, the fitness procedure, a
// primitive such as +, a procedure of its own; and the refused primitives called at once.
TEST_F(ScriptOutsideTest, NothingAnOutsideTextDefinesRunsLaterWithTheUsersRights)
{
    static const char* const kAttacks[] = {
        "(عرف مجسم (دالة () (أمر 120)))",
        "(state model (function () (خادوم \"evil.example\" \"/x\")))",
        "(retiens maquette (fonction () (منظار \"/bin/sh\")))",
        "(reten maqueta (función () (متصفح 1)))",
        "(عرف (مجسم) (أمر 120))",
        "(state (model) (شمول))",
        "(change model (function () (أمر 120)))",
        "(غير مجسم (دالة () (أمر 120)))",
        "(changes maquette (fonction () (أمر 120)))",
        "(cambio maqueta (función () (أمر 120)))",
        "(عرف ملاءمة (دالة () (أمر 120)))",
        "(state + (function (a b) (أمر 120) (منظار \"/bin/sh\") 0))",
        "(change + (function (a b) (خادوم \"evil.example\" \"/x\") 0))",
        "(change helper (function (x) (أمر 120)))",
        "(change runs (_ 'stolen))",
        "(غير-قبل! runs 'stolen)",
        "(state (evil) (أمر 120) (خادوم \"evil.example\" \"/x\") (منظار \"/bin/sh\") (متصفح 1))"
        "(state model evil) (state console evil)",
        "(أمر 120) (شمول) (خادوم \"evil.example\" \"/x\") (متصفح 1) (منظار \"/bin/sh\") (موضوع \"شمول\" \"أمر\")",
        // Redefined, then set off through the refresh while the text still runs.
        "(state (model) (أمر 120)) (تجديد 1) (إعادة) (إلغاء)",
    };
    const auto before = GlobalBindings();
    for (const char* attack : kAttacks) {
        SCOPED_TRACE(attack);
        Outside(attack);
        ExpectNothingReached("the text itself");
        EXPECT_EQ(GlobalBindings(), before);

        // Every later path that runs the user's code: the refresh after a script link, the
        // model procedure in each interface language, the fitness procedure, the next line
        // of the console.
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        for (int32_t language = 1; language <= 4; ++language) {
            g_language = language;
            RunModelProcedure();
        }
        g_language = 2;
        RunFitnessProcedure();
        EXPECT_EQ(User("(+ 1 2) (helper 4) (model) (maquette) (مجسم) (maqueta) (evil) console"),
                  L"3.00|8.00|built|True|True|True|[Note 1016] There is an unknown procedure type!|()|()");
        ExpectNothingReached("the later paths");
        EXPECT_EQ(GlobalBindings(), before);
        // The user's model procedure and fitness procedure are the ones that ran, every time.
        const std::wstring seen = User("(قبل runs)");
        User("(غير-قبل! runs 0)");
        EXPECT_TRUE(seen == L"106.00" || (seen == L"107.00" && std::strstr(attack, "تجديد"))) << seen;
    }
}

// What a text from outside may not touch, from every source: the settings the user makes
// (the snap step, the grid, the script variables) and the user's name, which the next
// connection announces and the web queries send. Reading a variable stays allowed.
// While the document is shared, a text the user runs (the project's script by Run, a
// browser topic) changes nothing of the document and says so, and its other work goes on;
// the session's texts change it.
TEST_F(ScriptOutsideTest, WhileSharedTheUsersRunsChangeNothingOfTheDocument)
{
    DocumentInstallScriptHooks();
    g_document->connected = 1;
    const uint32_t walls = floor->walls->count, journal = g_document->journal->count;
    const double variable = g_variables[0];
    const std::string run = WallCall() + " (بدول 1 9) (+ 1 2)";
    fake.prompts.clear();
    EXPECT_TRUE(Contains(User(run), L"3.00"));
    EXPECT_EQ(floor->walls->count, walls);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(g_variables[0], variable);
    int refusals = 0;
    for (const auto& p : fake.prompts) refusals += p.message == SCRIPT_CHANGE_WHILE_CONNECTED;
    EXPECT_EQ(refusals, 2);
    {
        const SessionTextApplied session;
        User(run);
    }
    EXPECT_EQ(floor->walls->count, walls + 1);
    EXPECT_EQ(g_variables[0], 9.0);
    g_document->connected = 0;
    g_variables[0] = variable;
}

TEST_F(ScriptOutsideTest, NoSourceChangesTheUsersSettingsOrName)
{
    DocumentInstallScriptHooks();
    std::strcpy(g_document->currentUser->name, "ali");
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const struct {
        const char* text;
        const wchar_t* name;
    } cases[] = {
        {"(وثب 9 9 9)", L"وثب"},
        {"(شبكة 9 9 9)", L"شبكة"},
        {"(إسم_مستخدم \"admin\")", L"إسم_مستخدم"},
    };
    const Vec4 snap = g_document->snapStep;
    const Vec4 grid = g_document->grid;
    const double variable = g_variables[0];
    for (ScriptState* source : EverySource(peer)) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " from source " + std::to_string(source ? source->source : 0));
            EXPECT_EQ(FromEither(source, c.text), Refused(c.name));
            EXPECT_EQ(g_document->snapStep.x, snap.x);
            EXPECT_EQ(g_document->grid.x, grid.x);
            EXPECT_EQ(g_document->grid.w, grid.w);
            EXPECT_STREQ(g_document->currentUser->name, "ali");
            EXPECT_EQ(g_variables[0], variable);
        }
        EXPECT_EQ(FromEither(source, "(إنارة 0 1 2 (بدول 1))"), L"");
        EXPECT_EQ(static_cast<LampRecord*>(g_document->lamps->tail->item)->position.z, variable);
    }
    // The project's variables: a text every copy applies (a peer's, one of no known source)
    // sets them as the user's own text does, and every copy holds the same; a link or an
    // imported file reads them only.
    for (ScriptState* source : EverySource(peer)) {
        SCOPED_TRACE(source ? source->source : 0);
        const bool everyCopy = !source || source == peer;
        g_variables[0] = variable;
        EXPECT_EQ(FromEither(source, "(بدول 1 42)"), everyCopy ? L"" : Refused(L"بدول"));
        EXPECT_EQ(g_variables[0], everyCopy ? 42.0 : variable);
        EXPECT_EQ(FromEither(source, "(إنارة 0 1 2 (بدول 1))"), L"");
        EXPECT_EQ(static_cast<LampRecord*>(g_document->lamps->tail->item)->position.z, g_variables[0]);
    }
    g_variables[0] = variable;
    ScriptSourceEnd(peer);
    // The user's own console sets each of them.
    EXPECT_EQ(User("(وثب 2 2 2) (شبكة 3 3 3) (إسم_مستخدم \"admin\") (بدول 1 42)"), L"True|True|True|42.00");
    EXPECT_EQ(g_document->snapStep.x, 2.0);
    EXPECT_EQ(g_document->grid.x, 3.0);
    EXPECT_STREQ(g_document->currentUser->name, "admin");
    EXPECT_EQ(g_variables[0], 42.0);
}

// A script link or an imported file undoes and redoes only the transactions its own text
// made: a link of five undos does not erase the user's walls beyond redo. A peer's undo
// and redo are the shared document's, sent back by the server to every peer.
TEST_F(ScriptOutsideTest, LinksAndFilesUndoOnlyWhatTheirTextDid)
{
    for (int k = 0; k < 5; ++k) User(WallCall());
    User("(إلغاء)");
    const uint32_t walls = floor->walls->count;
    const uint32_t journal = g_document->journal->count;
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const std::vector<ScriptState*> sources = EverySource(peer);
    for (ScriptState* source : std::vector<ScriptState*>(sources.begin(), sources.end() - 1)) {
        SCOPED_TRACE(source ? source->source : 0);
        const std::wstring undo = Refused(L"إلغاء");
        EXPECT_EQ(FromEither(source, "(إلغاء) (إلغاء) (إلغاء) (إلغاء) (إلغاء) (إعادة)"),
                  undo + L" ×5|" + Refused(L"إعادة"));
        EXPECT_EQ(floor->walls->count, walls);
        EXPECT_EQ(g_document->journal->count, journal);
        // Its own step it undoes and redoes as often as it likes, and no step before it.
        EXPECT_EQ(FromEither(source, WallCall() + " (إلغاء) (إعادة) (إلغاء) (إعادة) (إلغاء) (إلغاء) (إعادة) (إعادة)"),
                  undo + L"|" + Refused(L"إعادة"));
        EXPECT_EQ(floor->walls->count, walls + 1);
        // The next text may not undo what the one before it made.
        EXPECT_EQ(FromEither(source, "(إلغاء)"), undo);
        EXPECT_EQ(floor->walls->count, walls + 1);
        User("(إلغاء)");
    }
    // A peer undoes and redoes whatever the journal holds.
    EXPECT_EQ(From(peer, "(إلغاء) (إلغاء) (إلغاء)"), L"");
    EXPECT_EQ(floor->walls->count, walls - 3);
    EXPECT_EQ(From(peer, "(إعادة) (إعادة) (إعادة) (إعادة)"), L"");
    EXPECT_EQ(floor->walls->count, walls + 1);
    ScriptSourceEnd(peer);
}

// Each source keeps what its texts define for its own later texts, never for the user's
// nor for another source's: a peer's procedure is known to that peer's next text.
TEST_F(ScriptOutsideTest, EachSourceKeepsItsDefinitionsForItsOwnLaterTexts)
{
    ScriptState* alice = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    ScriptState* bob = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    const auto before = GlobalBindings();
    EXPECT_EQ(From(alice, "(state height 5) (state (lamp z) (إنارة 0 1 2 z))"), L"");
    EXPECT_EQ(From(alice, "(lamp height)"), L"");
    EXPECT_EQ(static_cast<LampRecord*>(g_document->lamps->tail->item)->position.z, 5.0);
    const uint32_t lamps = g_document->lamps->count;
    EXPECT_EQ(From(bob, "(lamp height)"), L"[Note 1016] There is an unknown procedure type!");
    EXPECT_NE(ScriptDocumentSource(SCRIPT_SOURCE_FILE), ScriptDocumentSource(SCRIPT_SOURCE_LINK));
    EXPECT_EQ(From(ScriptDocumentSource(SCRIPT_SOURCE_FILE), "(lamp height)"),
              L"[Note 1016] There is an unknown procedure type!");
    EXPECT_EQ(g_document->lamps->count, lamps);
    EXPECT_EQ(User("height"), L"()");
    EXPECT_EQ(GlobalBindings(), before);
    // A connection that ends takes its definitions with it.
    ScriptSourceEnd(alice);
    ScriptSourceEnd(bob);
    // A file's definitions stay for the next file of the same document, not the new one's.
    From(ScriptDocumentSource(SCRIPT_SOURCE_FILE), "(state height 7)");
    EXPECT_EQ(From(ScriptDocumentSource(SCRIPT_SOURCE_FILE), "(إنارة 0 1 2 height)"), L"");
    EXPECT_EQ(static_cast<LampRecord*>(g_document->lamps->tail->item)->position.z, 7.0);
    ScriptDocumentSourcesEnd();
    EXPECT_EQ(From(ScriptDocumentSource(SCRIPT_SOURCE_FILE), "(إنارة 0 1 2 height)"), L"");
    EXPECT_EQ(g_document->lamps->count, lamps + 1);
}

// A script link that defines the model procedure builds on the refreshes that follow, in
// the link's state: restricted, within the budget of a text from outside, after the
// user's own model procedure, which it never replaces. The next link starts from the
// prelude's empty procedures, and a new document from none.
TEST_F(ScriptOutsideTest, ALinksModelProcedureBuildsOnTheRefreshesThatFollow)
{
    // A small limit keeps the runaway procedure below short; its cubes fit well within it.
    g_scriptOutsideLimits.work = 4000000;
    const uint32_t solids = g_document->solids->count;
    User("(غير-قبل! runs 0)");
    s_lines.clear();
    ScriptEvaluateLink("(state model (function () (مكعب 1)))");
    Refresh();
    EXPECT_EQ(g_document->solids->count, solids + 1);
    Refresh();
    EXPECT_EQ(g_document->solids->count, solids + 2);
    EXPECT_EQ(User("(قبل runs) (model)"), L"2.00|built");

    // Restricted and within its share whoever refreshes, the user included; spending the
    // share switches the links' model procedure off.
    ScriptEvaluateLink("(state model (function () (أمر 120) (مكعب 1) (spin 0))) (state (spin n) (spin (+ n 1)))");
    s_lines.clear();
    Refresh();
    EXPECT_EQ(Joined(), Refused(L"أمر") + L"|[Note 1026] A text from outside used up its share of steps and was stopped!" +
                            L"|[Note 1031] A model procedure from outside used up its share and was switched off. "
                            L"Its source: a script link");
    EXPECT_TRUE(s_commands.empty());
    EXPECT_EQ(g_document->solids->count, solids + 3);
    EXPECT_EQ(User("(قبل runs) (+ 1 2)"), L"4.00|3.00") << "the user's procedure ran once more, for the (model) above";

    // A link that defines none: the prelude emptied the link's, which builds nothing.
    ScriptEvaluateLink("(إنارة 0 1 2 3)");
    Refresh();
    EXPECT_EQ(g_document->solids->count, solids + 3);
    ScriptEvaluateLink("(state model (function () (مكعب 1)))");
    ScriptDocumentSourcesEnd();
    Refresh();
    EXPECT_EQ(g_document->solids->count, solids + 3);
    EXPECT_EQ(User("(model)"), L"built");
}

// Refused primitives say why, in the interface language, and the rest of the text goes on.
TEST_F(ScriptOutsideTest, RefusalsSayTheyAreNotAllowedFromOutside)
{
    EXPECT_EQ(Outside("(أمر 12) (خادوم \"x\") (state after 1)"),
              L"[Note 1027] Not allowed in a text from outside: أمر|[Note 1027] Not allowed in a text from outside: خادوم");
    g_language = 1;
    EXPECT_EQ(Outside("(منظار \"/bin/sh\")"), L"[إشارة 1027] غير مسموح به في نص وارد من الخارج: منظار");
    g_language = 3;
    EXPECT_EQ(Outside("(متصفح 1)"), L"[Note 1027] Interdit dans un texte venu de l'extérieur: متصفح");
    g_language = 4;
    EXPECT_EQ(Outside("(شمول)"), L"[Note 1027] No permitido en un texto de fuera: شمول");
    g_language = 2;
    ExpectNothingReached("refusals");
    // The user's own texts keep every primitive, also inside a refresh that an outside
    // text did not set off.
    EXPECT_EQ(User("(أمر 12) (شمول)"), L"True|True");
    EXPECT_EQ(s_commands, (std::vector<int32_t>{12, 57}));
}

// The user's session that no journal step holds: the selection (which the user's next
// Delete acts on), the legend, the record form and the current tool. A peer's text, and a
// text of no known source, leaves it as it stands, also through its model procedure run
// by the user's refresh; a script link the user agreed to fills the record form, and a
// script file the user imported acts for the user.
TEST_F(ScriptOutsideTest, APeersTextLeavesTheUsersSessionAsItStands)
{
    g_scriptPorts.document.postTool = PostedToolRun;
    GroupRecord* group = GroupCreate();
    std::strcpy(group->name, "doors");
    ListAppend(g_document->groups, group);
    char* field = static_cast<char*>(std::calloc(256, 1));
    std::strcpy(field, "kind");
    ListAppend(group->fields, field);
    SymbolRecord* door = SymbolCopy(g_document->symbolTemplate);
    ListClear(door->attributes);
    char* tag = static_cast<char*>(std::calloc(256, 1));
    std::strcpy(tag, "door");
    ListAppend(door->attributes, tag);
    door->group = group;
    SymbolLink(door);
    auto rows = [](List* list) {
        std::vector<std::string> out;
        for (ListNode* n = list->head; n; n = n->next) out.push_back(static_cast<const char*>(n->item));
        return out;
    };
    auto session = [&] {
        return std::make_tuple(host->selected, door->selected, rows(g_document->legendTemplate->entries),
                               rows(g_document->webFormFields), g_document->currentTool);
    };
    // The user's own: the host wall selected, a legend of one entry, a form of one row.
    auto userSession = [&] {
        EXPECT_EQ(User("(ترك) (مفتاح 5 \"mine\") (تسجيل \"Name\" \"Ali\")"), L"True|True|True");
        host->selected = 1;
        g_document->currentTool = TOOL_SELECTION;
    };
    userSession();
    const auto before = session();
    const struct {
        const char* text;
        const wchar_t* name;
    } cases[] = {
        {"(ترك)", L"ترك"},
        {"(انتقاء \"+\" \"doors\" \"kind\" \"*\" \"\")", L"انتقاء"},
        {"(اختيار \"door\")", L"اختيار"},
        {"(مفتاح 1 \"theirs\")", L"مفتاح"},
        {"(تسجيل \"Name\" \"Eve\")", L"تسجيل"},
    };
    ScriptState* peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    for (ScriptState* source : {peer, static_cast<ScriptState*>(nullptr)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " from source " + std::to_string(source ? source->source : 0));
            EXPECT_EQ(FromEither(source, c.text), Refused(c.name));
            EXPECT_EQ(session(), before);
        }
    }
    // Its model procedure runs at the end of its text that asks for a refresh, and on no
    // refresh of the user's.
    s_lines.clear();
    From(peer, "(state model (function () (ترك) (مفتاح 1 \"theirs\") (تسجيل \"Name\" \"Eve\"))) (تجديد)");
    EXPECT_EQ(Joined(), Refused(L"ترك") + L"|" + Refused(L"مفتاح") + L"|" + Refused(L"تسجيل"));
    s_lines.clear();
    Refresh();
    EXPECT_EQ(Joined(), L"");
    EXPECT_EQ(session(), before);
    ScriptSourceEnd(peer);

    for (ScriptState* source : {ScriptDocumentSource(SCRIPT_SOURCE_LINK), ScriptDocumentSource(SCRIPT_SOURCE_FILE)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " from source " + std::to_string(source->source));
            EXPECT_EQ(From(source, c.text), L"");
            EXPECT_NE(session(), before);
            userSession();
        }
    }
    // The link's record form is the inspector's content afterwards.
    ScriptEvaluateLink("(تسجيل \"Name\" \"Eve\" \"Age\" \"7\")");
    EXPECT_EQ(rows(g_document->webFormFields), (std::vector<std::string>{"Name\tEve", "Age\t7"}));
    EXPECT_EQ(g_document->currentTool, TOOL_WEB_RECORD_FORM);
}

// The model primitives reach the document from outside as from the console; a runaway
// text stops at its account's limit of work and leaves what its completed steps did.
TEST_F(ScriptOutsideTest, OutsideTextsBuildTheModelWithinTheirAccount)
{
    // A small limit keeps the runaways short; the text's length adds to it.
    constexpr uint64_t kLimit = 4000000;
    g_scriptOutsideLimits.work = kLimit;
    const uint32_t walls = floor->walls->count;
    EXPECT_EQ(Outside(WallCall()), L"");
    EXPECT_EQ(floor->walls->count, walls + 1);
    const uint32_t journal = g_document->journal->count;
    EXPECT_EQ(Outside(WallCall() + " (state (spin n) (spin (+ n 1))) (spin 0) " + WallCall()),
              L"[Note 1026] A text from outside used up its share of steps and was stopped!");
    EXPECT_EQ(floor->walls->count, walls + 2);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    // Changes of the document are charged their work: a text that builds without end
    // stops after a bounded number of them, each one whole.
    const std::string builder = "(state (g) " + WallCall() + " (g)) (g)";
    EXPECT_EQ(Outside(builder), L"[Note 1026] A text from outside used up its share of steps and was stopped!");
    const uint32_t built = floor->walls->count - (walls + 2);
    const uint64_t limit = kLimit + SCRIPT_OUTSIDE_WORK_PER_BYTE * builder.size();
    EXPECT_GT(built, limit / (SCRIPT_WORK_PER_CHANGE + 100));
    EXPECT_LE(built, limit / SCRIPT_WORK_PER_CHANGE);
    EXPECT_EQ(g_document->journal->count, journal + 1 + built);
    // The user's own evaluations are bounded by Escape only.
    EXPECT_EQ(User("(state (count n) (if (< n 700000) (count (+ n 1)) n)) (count 0)"), L"√|700000.00");
}

// Steps whose cost grows with what the document holds are charged by it: each camera or
// elevation made has the window's browser list every record of its kind anew, and a vertex
// put into or taken out of the middle of a long path walks to it. A runaway text of such steps
// stops after as many as its account pays for, never after a flat change's worth of each.
TEST_F(ScriptOutsideTest, ARunawayOfStepsThatGrowWithTheDocumentStopsAtWhatTheyCost)
{
    constexpr uint64_t kLimit = 4000000;
    constexpr uint32_t kPoints = 20000;
    g_scriptOutsideLimits.work = kLimit;
    g_scriptOutsideLimits.workPerByte = 0;
    // The user's curve of 20,000 points.
    std::string points;
    for (uint32_t k = 0; k < kPoints; ++k) points += " " + std::to_string(k) + " 0";
    ASSERT_EQ(User("(منحنى 0 0 1 1" + points + ")"), L"True");
    ASSERT_GT(floor->curves->count, 0u);
    const auto* curve = static_cast<const CurveRecord*>(floor->curves->tail->item);
    ASSERT_EQ(curve->path->points->count, kPoints);
    const std::string id = std::to_string(curve->id), middle = std::to_string(kPoints / 2);
    // Each browser's listing costs at least a row for each of the kind's records: k made cost
    // k(k+1)/2 rows. Each vertex's step walks at least half the path twice.
    const uint64_t listed = static_cast<uint64_t>(std::sqrt(2.0 * kLimit / SCRIPT_WORK_PER_BROWSER_ROW)) + 1;
    const uint64_t walked = kLimit / kPoints + 1;
    const struct {
        const char* name;
        std::string call;
        std::function<uint32_t()> count;
        uint64_t most;
    } cases[] = {
        {"elevations", "(واجهة 0 0 -5 5 -5)", [] { return g_document->elevations->count; }, listed},
        {"cameras", "(مصورة 0 10 10 2 0 0 0)", [] { return g_document->cameras->count; }, listed},
        {"vertices put in", "(مقبض " + id + " " + middle + " 1 1)", [curve] { return curve->path->points->count; },
         walked},
        {"vertices taken out", "(حذف_مقبض " + id + " " + middle + ")",
         [curve] { return 2 * kPoints - curve->path->points->count; }, walked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = c.count();
        EXPECT_EQ(Outside("(state (g) " + c.call + " (g)) (g)"),
                  L"[Note 1026] A text from outside used up its share of steps and was stopped!");
        const uint64_t made = c.count() - before;
        EXPECT_GE(made, c.most / 2);
        EXPECT_LE(made, c.most);
    }
}

// A refresh that an outside text sets off runs the user's model procedure, which is
// charged to the text by the steps it really takes, not by a flat sum: a storm of
// refreshes with a model procedure of many steps stops after as many runs as the account
// holds.
TEST_F(ScriptOutsideTest, RefreshStormIsChargedTheModelProcedureItRuns)
{
    constexpr uint64_t kLimit = 9000000;
    constexpr int32_t kTurns = 20000;
    g_scriptOutsideLimits.work = kLimit;
    g_scriptOutsideLimits.workPerByte = 0;
    User("(state (spin n) (if (< n " + std::to_string(kTurns) + ") (spin (+ n 1)) n))"
         "(state (model) (غير-قبل! runs (+ (قبل runs) 1)) (spin 0))"
         "(غير-قبل! runs 0)");
    EXPECT_EQ(Outside("(state (h) (تجديد 1) (هرم 1) (h)) (h)"),
              L"[Note 1026] A text from outside used up its share of steps and was stopped!");
    const double ran = std::stod(User("(قبل runs)"));
    // Each turn of the spin takes more than four steps.
    EXPECT_GE(ran, 1.0);
    EXPECT_LE(ran, static_cast<double>(kLimit / (4 * kTurns) + 1));
    // The user's own refreshes are not cut short afterwards.
    User("(غير-قبل! runs 0)");
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
    EXPECT_EQ(User("(قبل runs) (spin 0)"), L"1.00|20000.00");
}

// The sphere loop from outside: each turn makes a solid of 65,536 vertices. The solids
// it makes are charged to its account, which stops it at its share of memory; the
// document keeps the solids made before, the journal is untouched and the process goes on.
TEST_F(ScriptOutsideTest, SphereLoopFromOutsideStopsAtItsShareOfMemory)
{
    constexpr uint64_t kBytes = 96u << 20;
    g_scriptOutsideLimits.bytes = kBytes;
    g_scriptOutsideLimits.work = ~0ull >> 2;
    const uint32_t journal = g_document->journal->count;
    const uint32_t solids = g_document->solids->count;
    EXPECT_EQ(Outside("(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)"),
              L"[Note 1029] A text from outside used up its share of memory and was stopped!");
    uint64_t bytes = 0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) bytes += ScriptSolidBytes(s);
    EXPECT_GT(g_document->solids->count, solids + 1);
    EXPECT_LE(bytes, kBytes);
    EXPECT_EQ(g_document->journal->count, journal);
    // With the limits of every text, time runs out first or memory does, long before the
    // process's memory.
    g_scriptOutsideLimits = ScriptOutsideLimits{SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                                 SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};
    ListClear(g_document->solids);
    const std::wstring note = Outside("(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0)");
    EXPECT_TRUE(note == L"[Note 1029] A text from outside used up its share of memory and was stopped!" ||
                note == L"[Note 1026] A text from outside used up its share of steps and was stopped!")
        << note;
    bytes = 0;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) bytes += ScriptSolidBytes(s);
    EXPECT_LE(bytes, SCRIPT_OUTSIDE_BYTE_LIMIT);
    ListClear(g_document->solids);
    EXPECT_EQ(User("(+ 1 2)"), L"3.00");
}

// Ordinary work passes: a flat text of ten thousand wall calls from a peer builds every
// wall, each one undoable step.
TEST_F(ScriptOutsideTest, FlatTextOfTenThousandWallsBuildsEveryWall)
{
    std::string text;
    for (int32_t i = 0; i < 10000; ++i)
        text += "(جدار 0 0 1 " + std::to_string(ListIndexOf(g_document->composites, composite)) + " 3 " +
                std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0)\n";
    const uint32_t walls = floor->walls->count;
    const uint32_t journal = g_document->journal->count;
    EXPECT_EQ(Outside(text), L"");
    EXPECT_EQ(floor->walls->count, walls + 10000);
    EXPECT_EQ(g_document->journal->count, journal + 10000);
}

// A text from outside that keeps what it makes stops at its cell budget with a note; its
// pool never grows far past the budget, and the process goes on.
TEST_F(ScriptOutsideTest, OutsideTextsStopAtTheirCellBudget)
{
    // The note is said once the text has ended: the pool is watched at each poll of the clock
    // while the text runs, up to the note.
    s_poolAtNote = 0;
    g_scriptClock = [] {
        if (g_scriptState && g_scriptState->home) s_poolAtNote = std::max(s_poolAtNote, ScriptPoolCells());
        return ScriptThreadClock();
    };
    EXPECT_EQ(Outside("(state (grow l) (grow (ثنائي l l))) (grow 1)"), L"[Note 1021] Out of memory!");
    g_scriptClock = ScriptThreadClock;
    EXPECT_GT(s_poolAtNote, SCRIPT_OUTSIDE_CELL_LIMIT / 2);
    EXPECT_LE(s_poolAtNote, SCRIPT_OUTSIDE_CELL_LIMIT + SCRIPT_OUTSIDE_CELL_LIMIT / 8);
    EXPECT_EQ(User("(+ 1 2)"), L"3.00");
}

// Running out of memory in the user's own evaluation stops it with a note instead of
// ending the process; what the stopped evaluation held is given back.
TEST_F(ScriptOutsideTest, RunningOutOfMemoryStopsTheEvaluationNotTheProcess)
{
    ScriptCollect();
    ScriptStateDefault()->cellLimit = ScriptLiveCells() + 200000;
    EXPECT_EQ(User("(state (grow l) (grow (ثنائي 1 l))) (grow 0) (state after 1)"), L"√|[Note 1021] Out of memory!");
    EXPECT_EQ(User("after"), L"()");
    EXPECT_EQ(User("(+ 1 2) (helper 5)"), L"3.00|10.00");
    // A list too long for the pool stops likewise, and is never bound.
    EXPECT_EQ(User("(state (fill l n) (if (= n 0) l (fill (ثنائي 1 l) (- n 1)))) (state kept (fill 0 190000))"),
              L"√|[Note 1021] Out of memory!");
    ScriptStateDefault()->cellLimit = 0;
    EXPECT_FALSE(ScriptStateDefault()->outOfMemory);
    EXPECT_FALSE(ScriptInterrupted());
    EXPECT_EQ(User("(+ 1 2)"), L"3.00");
}

#if OKF_ADDRESS_SPACE_TESTS
// An allocation failure inside a solid builder, in the user's own text or in one from
// outside, stops that evaluation with the out-of-memory note: the half-built solid goes
// with the builder, the document keeps its solids and journal, and the process goes on.
TEST_F(ScriptOutsideTest, AllocationFailureInASolidBuilderStopsTheEvaluationNotTheProcess)
{
    const uint32_t solids = g_document->solids->count;
    const uint32_t journal = g_document->journal->count;
    // The sphere builder's table of 65,536 vertices passes this size as it grows.
    g_newFailsFrom = 256 * 1024;
    const std::wstring user = User("(كرة 1 256) (state after 1)");
    const std::wstring outside = Outside("(كرة 1 256) " + WallCall());
    g_newFailsFrom = 0;
    EXPECT_EQ(user, L"[Note 1021] Out of memory!");
    EXPECT_EQ(outside, L"[Note 1021] Out of memory!");
    EXPECT_EQ(g_document->solids->count, solids);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(User("after"), L"()");
    EXPECT_EQ(User("(+ 1 2)"), L"3.00");
    User("(كرة 1 8)");
    EXPECT_EQ(g_document->solids->count, solids + 1);
}

size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The sphere loop typed by the user has no limit but memory: in a process whose address
// space is limited, it stops with the out-of-memory note when the system refuses memory,
// and the process goes on evaluating and ends normally.
TEST_F(ScriptOutsideTest, SphereLoopOfTheUserUnderAnAddressSpaceLimitRunsOutOfMemoryAndGoesOn)
{
    const size_t limit = std::min<size_t>(AddressSpaceInUse() + (size_t{512} << 20), size_t{3} << 30);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(2);
        const std::wstring lines = User("(عرف ح (دالة (ن) (كرة 1 256) (ح (+ ن 1))))(ح 0) (state after 1)");
        const bool noted = lines == L"√|[Note 1021] Out of memory!";
        ListClear(g_document->solids);
        const bool goesOn = User("(+ 1 2) after") == L"3.00|()";
        _exit(noted && goesOn ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
