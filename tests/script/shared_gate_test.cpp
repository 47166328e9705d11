// Every function that writes what every copy of a shared document holds asks one gate: while
// connected, run from anything but a text every copy applies, each is refused there, says
// "Disconnect from server", and leaves its record as it was; a text every copy applies passes.
// The table below holds one row per writer the gate knows, and fails when a writer has none.
#include "tests/script/copies_compare.h"

#include <cstring>
#include <functional>
#include <string>

#include "geometry/point_node.h"
#include "model/shared_session.h"
#include "script/script_primitive_table.h"
#include "tools/commit.h"
#include "tools/journal.h"

namespace {

using namespace runaway_test;

std::string Users()
{
    std::string out;
    for (const UserRecord* u : ListItems<const UserRecord>(g_document->users))
        out += std::string(u->name) + " " + std::to_string(u->status) + " " + std::to_string(u->floorId) + " " +
               std::to_string(u->elevationId) + " " + std::to_string(u->cameraId) + ";";
    return out;
}

std::string JournalNow()
{
    std::string out;
    for (const Transaction* t : ListItems<const Transaction>(g_document->journal))
        out += std::to_string(t->type) + (t->applied ? "+" : "-");
    return out;
}

std::string SolidsNow()
{
    std::string out;
    char one[160];
    for (const SolidRecord* s : ListItems<const SolidRecord>(g_document->solids)) {
        double x = 0;
        for (const PointNode* v : ListItems<const PointNode>(s->vertices)) x += v->position.x;
        std::snprintf(one, sizeof one, "%u faces %u tag %d texture %d colour %.3g %.3g x %.6g;", s->vertices->count,
                      s->faces->count, s->tag, s->texture, s->colour[0], s->colour[3], x);
        out += one;
    }
    return out;
}

std::string VariablesNow()
{
    uint32_t count = 0;
    const double* values = copies_compare::Variables(&count);
    std::string out;
    for (uint32_t k = 0; k < count; ++k) out += std::to_string(values[k]) + " ";
    return out;
}

std::string DateNow()
{
    return std::to_string(g_siteSun.year) + "-" + std::to_string(g_siteSun.month) + "-" + std::to_string(g_siteSun.day);
}

ScriptState* s_peer = nullptr;

// A draw from the connection's stream, made by whatever runs now.
void DrawFromPeer()
{
    size_t count = 0;
    const ScriptPrimitiveEntry* table = ScriptPrimitiveTable(&count);
    for (size_t k = 0; k < count; ++k)
        if (std::wcscmp(table[k].name, L"عشوائي") == 0) {
            ScriptState* previous = ScriptStateSelect(s_peer);
            table[k].function(g_scriptEmptyList);
            ScriptStateSelect(previous);
        }
}

std::string RandomNow() { return std::to_string(s_peer->random.state); }

// One writer: what the peer's texts make first, the write, and the record it changes.
struct Writer {
    SharedWriter writer;
    const char* peer;
    std::function<void()> write;
    std::string (*record)();
};

// A cube of 2 at the origin, another moved by 1: what the solids' writers work on.
constexpr const char* kTwoCubes = "(مكعب 2) (إزاحة 1 0 0 (مكعب 2))";

const Writer kWriters[] = {
    {SHARED_WRITER_JOURNAL_PUSH, nullptr, [] { JournalPush(TransactionCreate()); }, JournalNow},
    {SHARED_WRITER_JOURNAL_REDO, "(جدار 0 0 1 0 3 0 0 4 0) (إلغاء)", [] { ApplyTransaction(); }, JournalNow},
    {SHARED_WRITER_JOURNAL_UNDO, "(جدار 0 0 1 0 3 0 0 4 0)", [] { UndoTransaction(); }, JournalNow},
    {SHARED_WRITER_JOURNAL_DROP, "(جدار 0 0 1 0 3 0 0 4 0)",
     [] { CommitDrop(static_cast<Transaction*>(g_document->journal->tail->item)); }, JournalNow},
    {SHARED_WRITER_USER_APPEND, nullptr,
     [] {
         UserRecord* user = UserCreate();
         std::strcpy(user->name, "zed");
         if (!UserAppend(user)) UserDestroy(&user);
     },
     Users},
    {SHARED_WRITER_USER_STATUS, "(ربط_مستخدم \"bob\" 0 0 0 0)", [] { UserSetStatus(0, 9); }, Users},
    {SHARED_WRITER_VARIABLE, nullptr, [] { ScriptEvaluateScript("(بدول 1 5)", 0); }, VariablesNow},
    {SHARED_WRITER_PAGE, nullptr, [] { if (!SharedChangeRefused()) g_siteSun.day = 9; }, DateNow},
    {SHARED_WRITER_SOLID_MOVE, kTwoCubes, [] { ScriptEvaluateLink("(إزاحة 5 0 0 (_ 1))"); }, SolidsNow},
    {SHARED_WRITER_SOLID_COMBINE, kTwoCubes, [] { ScriptEvaluateLink("(دمج (_ 1) (_ 2))"); }, SolidsNow},
    {SHARED_WRITER_SOLID_ATTRIBUTE, kTwoCubes, [] { ScriptEvaluateLink("(صبغ 3 50 (_ 1))"); }, SolidsNow},
    {SHARED_WRITER_SOLID_SMASH, kTwoCubes, [] { ScriptEvaluateLink("(تحطيم (_ 1))"); }, SolidsNow},
    {SHARED_WRITER_SOLID_REMOVE, kTwoCubes, [] { ScriptEvaluateLink("(تناظر 1 0 0 1 (_ 2))"); }, SolidsNow},
    {SHARED_WRITER_RANDOM_DRAW, "(عشوائي)", DrawFromPeer, RandomNow},
};

class SharedGateTest : public RunawayTest {};

TEST_F(SharedGateTest, EveryWriterOfASharedRecordIsRefusedAtTheGateUnlessEveryCopyAppliesTheText)
{
    size_t count = 0;
    const SharedWriterEntry* table = SharedWriterTable(&count);
    ASSERT_EQ(count, static_cast<size_t>(SHARED_WRITER_COUNT));
    for (size_t w = 0; w < count; ++w) {
        SCOPED_TRACE(table[w].name);
        ASSERT_EQ(table[w].writer, static_cast<SharedWriter>(w));
        const Writer* row = nullptr;
        for (const Writer& r : kWriters)
            if (r.writer == table[w].writer) row = &r;
        ASSERT_NE(row, nullptr) << "a writer of a shared record without a row here";
        const std::string report = copies_compare::InForkedCopy([&] {
            g_document->connected = 1;
            g_scriptPorts.document.variables = copies_compare::Variables;
            s_peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
            if (row->peer) ScriptEvaluateFrom(s_peer, row->peer, 0);
            const std::string before = row->record();
            const uint64_t asked = SharedGateAsked(row->writer), refused = SharedGateRefused(row->writer);
            fake.prompts.clear();
            // This copy's own: nothing of the session runs.
            row->write();
            std::string out = std::string(row->record() == before ? "unchanged" : "CHANGED: " + row->record()) +
                              " asked " + std::to_string(SharedGateAsked(row->writer) - asked) + " refused " +
                              std::to_string(SharedGateRefused(row->writer) - refused) + " said " +
                              std::to_string(fake.prompts.empty() ? 0 : fake.prompts.back().message);
            // The same write while a text every copy applies runs passes the gate.
            {
                const SessionTextApplied session;
                row->write();
            }
            out += row->record() == before ? " and unchanged from the session" : " and changed from the session";
            return out;
        });
        EXPECT_EQ(report, "unchanged asked 1 refused 1 said " + std::to_string(SHARED_CHANGE_REFUSED) +
                              " and changed from the session");
    }
}

// Alone, every text of the user stays as it was: the gate asks but refuses nothing.
TEST_F(SharedGateTest, AloneTheGateRefusesNothing)
{
    for (const Writer& row : kWriters) {
        SCOPED_TRACE(std::to_string(row.writer));
        const std::string report = copies_compare::InForkedCopy([&] {
            g_scriptPorts.document.variables = copies_compare::Variables;
            s_peer = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
            if (row.peer) ScriptEvaluateFrom(s_peer, row.peer, 0);
            const std::string before = row.record();
            const uint64_t refused = SharedGateRefused(row.writer);
            row.write();
            return std::string(row.record() == before ? "unchanged" : "changed") + " refused " +
                   std::to_string(SharedGateRefused(row.writer) - refused);
        });
        EXPECT_EQ(report, "changed refused 0");
    }
}

}  // namespace
