/*
 * Meters what an evaluation costs and stops it when a limit of work or memory, a deadline or
 * Escape says so. The charging functions work out units and bytes and pass them to ScriptCharge,
 * which books them on the open account and calls ScriptPoll whenever the poll credit runs out. A
 * stop is held in two flags, the account's spent and the state's interrupted, and the caller
 * learns of it by a false result. The account, the clocks, the credit and the Escape timing are
 * globals shared by these functions.
 */
#include "script/script_account.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/services.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "script/script_eval.h"
#include "script/script_runner.h"
#include "script/script_state.h"

ScriptAccount* g_scriptAccount = nullptr;

uint64_t ScriptThreadClock()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t (*g_scriptClock)() = ScriptThreadClock;

uint64_t ScriptMonotonicClock()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t (*g_scriptSourceClock)() = ScriptMonotonicClock;
int64_t g_scriptPollCredit = SCRIPT_POLL_UNITS;
uint64_t g_scriptEscapeStops = 0;

namespace {

// What the allocator adds to each block it hands out.
constexpr uint64_t kBlockHeader = 16;
constexpr uint64_t kListLink = sizeof(ListNode) + kBlockHeader;
// A vertex is its node, its (empty) neighbour list and its link in the solid's list.
constexpr uint64_t kVertexBytes = sizeof(PointNode) + kBlockHeader + sizeof(List) + kBlockHeader + kListLink;
constexpr uint64_t kFaceBytes = sizeof(FaceRecord) + kBlockHeader + kListLink;

uint64_t Count(const List* list) { return list ? list->count : 0; }

// When Escape was last read; none since the outermost text began.
uint64_t s_escapeReadAt = 0;
// True at the start because a reading time of 0 says nothing about when Escape was last read.
bool s_escapeReadDue = true;

}  // namespace

uint64_t ScriptDeadlineSpan(uint64_t workLimit, uint64_t shortest)
{
    // The cap at a quarter of the 64-bit range keeps the product below from overflowing. In a
    // plain build 90,000,000 units give 1.8 s, while 1,000 units give 20 microseconds and are
    // raised to `shortest`.
    if (workLimit > (~0ull >> 2) / SCRIPT_NS_PER_UNIT) return ~0ull >> 2;
    const uint64_t span = workLimit * SCRIPT_NS_PER_UNIT;
    return span < shortest ? shortest : span;
}

uint64_t ScriptDeadline(uint64_t workLimit)
{
    const uint64_t now = g_scriptClock();
    // The test leaves room for the current time and the shortest span as well, so the sum returned
    // below cannot wrap.
    if (!workLimit || workLimit > (~0ull - now - SCRIPT_SHORTEST_DEADLINE_NS) / SCRIPT_NS_PER_UNIT) return 0;
    return now + ScriptDeadlineSpan(workLimit, SCRIPT_SHORTEST_DEADLINE_NS);
}

void ScriptSetDeadline(ScriptAccount* account, uint64_t now, uint64_t workLimit, uint64_t shortest)
{
    uint64_t span = ScriptDeadlineSpan(workLimit, shortest);
    // The division tests for overflow before multiplying; a span too long for the factor becomes
    // the same cap that ScriptDeadlineSpan uses.
    if (account->everyCopy) span = span > (~0ull >> 2) / SCRIPT_GUARD_FACTOR ? ~0ull >> 2 : span * SCRIPT_GUARD_FACTOR;
    account->deadline = now + span;
}

void ScriptGrantLength(uint64_t bytes)
{
    ScriptAccount* account = g_scriptAccount;
    // A work limit of 0 means unlimited, so adding to it would create a limit. A spent account
    // gains nothing, as it is already stopping.
    if (!account || !account->workPerByte || account->spent || !account->workLimit) return;
    const uint64_t units = bytes * account->workPerByte;
    account->workLimit += units;
    account->granted += units;
    // The deadline moves with the limit: in a plain build, 35 bytes at 64 units each add 2,240
    // units and 44,800 ns.
    if (account->deadline) account->deadline += units * SCRIPT_NS_PER_UNIT;
}

void ScriptPollRestart()
{
    // With no credit left, even a charge of 0 units makes ScriptCharge poll.
    g_scriptPollCredit = 0;
    s_escapeReadDue = true;
}

void ScriptPoll()
{
    g_scriptPollCredit = SCRIPT_POLL_UNITS;
    ScriptState* state = g_scriptState;
    if (!state) return;
    const uint64_t now = g_scriptClock();
    ScriptAccount* account = g_scriptAccount;
    // Testing `spent` keeps a passed deadline from writing a second note after a limit has already
    // stopped the account.
    if (account && account->deadline && now > account->deadline && !account->spent) {
        account->spent = true;
        ReportInterpreterMessage(account->everyCopy ? SCRIPT_COPY_MAY_DIFFER_NOTE : SCRIPT_STEP_BUDGET_NOTE, nullptr);
    }
    // This also carries over an account that ScriptCharge marked spent before the poll.
    if (account && account->spent) state->interrupted = true;
    // Returning here keeps the Escape note from being written again, and keeps the keyboard out of
    // texts that every copy applies.
    if (state->interrupted || (account && account->everyCopy)) return;
    if (!s_escapeReadDue && now - s_escapeReadAt < SCRIPT_ESCAPE_READ_NS) return;
    s_escapeReadDue = false;
    s_escapeReadAt = now;
    if (IsKeyDown(1)) {
        state->interrupted = true;
        ++g_scriptEscapeStops;
        ReportInterpreterMessage(SCRIPT_INTERRUPT_NOTE, nullptr);
    }
}

uint64_t ScriptSolidItems(const SolidRecord* solid)
{
    return solid ? Count(solid->vertices) + Count(solid->faces) : 0;
}

uint64_t ScriptSolidWork(const SolidRecord* solid)
{
    return solid ? 1 + SCRIPT_WORK_PER_SOLID_ITEM * ScriptSolidItems(solid) + ScriptFreshMemoryWork(ScriptSolidBytes(solid))
                 : 0;
}

namespace {

uint64_t SolidBytes(uint64_t vertices, uint64_t faces)
{
    // The fixed part covers the solid, its vertex and face lists, and the link that holds the
    // solid in a list of its own.
    return sizeof(SolidRecord) + kBlockHeader + 2 * (sizeof(List) + kBlockHeader) + kListLink + kVertexBytes * vertices +
           kFaceBytes * faces;
}

}  // namespace

uint64_t ScriptSolidBytes(const SolidRecord* solid)
{
    return solid ? SolidBytes(Count(solid->vertices), Count(solid->faces)) : 0;
}

// Its sides and caps in triangles, as the maquette makes them.
uint64_t ScriptPrismBytes(uint64_t corners) { return SolidBytes(2 * corners, corners >= 2 ? 4 * corners - 4 : 0); }

bool ScriptCharge(uint64_t work, uint64_t bytes)
{
    ScriptAccount* account = g_scriptAccount;
    // Without an open account nothing is counted and no poll credit is used.
    if (!account) return true;
    uint64_t taken = 0;
    if (!account->spent) {
        account->work += work;
        const bool overWork = account->workLimit && account->work > account->workLimit;
        // Subtracting from the limit avoids an overflow in bytes + account->bytes. The first
        // comparison comes before it so that the subtraction cannot wrap when the account is
        // already over.
        const bool overBytes = account->byteLimit &&
                               (account->bytes > account->byteLimit || bytes > account->byteLimit - account->bytes);
        if (overWork || overBytes) {
            // Memory refused is never taken, not even for a moment: the note and the poll
            // below read the account as it stays (a source's share of memory lasts across its
            // texts).
            account->spent = true;
            // When both limits are passed at once, memory decides the flag and the note.
            account->memoryStop = overBytes;
            // The evaluations under way see the spent account at their next step.
            ReportInterpreterMessage(overBytes ? SCRIPT_MEMORY_BUDGET_NOTE : SCRIPT_STEP_BUDGET_NOTE, nullptr);
        } else {
            account->bytes += bytes;
            taken = bytes;
        }
    }
    // One charge takes at most a full credit: a million units take off 4,096 and poll at once, and
    // the credit cannot sink far below zero.
    g_scriptPollCredit -= static_cast<int64_t>(work > SCRIPT_POLL_UNITS ? SCRIPT_POLL_UNITS : work);
    if (g_scriptPollCredit <= 0) ScriptPoll();
    ScriptState* state = g_scriptState;
    // Both flags are read again because the poll above may just have set them.
    if (account->spent || (state && state->interrupted)) {
        if (state && account->spent) state->interrupted = true;
        // Stopped after it fitted (Escape, the deadline): what it was to take is not taken.
        account->bytes -= std::min(taken, account->bytes);
        return false;
    }
    return true;
}

bool ScriptChargeRecord(uint64_t bytes, uint64_t work)
{
    const uint64_t kept = bytes + kBlockHeader + kListLink;
    return ScriptCharge(work + SCRIPT_WORK_PER_RECORD + kept / SCRIPT_KEPT_RECORD_BYTES_PER_UNIT, kept);
}

uint64_t ScriptNumberWriteWork(double value)
{
    const double size = std::fabs(value);
    // "-", the point and two decimals besides the digits before the point.
    const uint64_t digits = 4 + (std::isfinite(size) && size >= 1 ? static_cast<uint64_t>(std::log10(size)) + 1 : 1);
    // An infinite value, or one below 1, counts one digit before the point, so 5 in all and 10
    // units. A value of 1.5e308 has 309 digits, 313 in all: 626 units plus 97,969 / 128 = 765,
    // together 1,391.
    return 2 * digits + digits * digits / 128;
}

uint64_t ScriptPathPointBytes() { return 2 * kVertexBytes; }

uint64_t ScriptListLinkBytes() { return kListLink; }

uint64_t ScriptCharactersBytes(size_t characters)
{
    return (static_cast<uint64_t>(characters) + 1) * sizeof(wchar_t) + kBlockHeader;
}

bool ScriptChargeCharacters(size_t characters)
{
    const uint64_t bytes = ScriptCharactersBytes(characters);
    if (!ScriptCharge(1 + bytes / SCRIPT_STRING_BYTES_PER_UNIT, bytes)) return false;
    // Added after the charge has been accepted, so refused bytes do not count as passing.
    if (g_scriptAccount) g_scriptAccount->passing += bytes;
    return true;
}

// A null solid costs nothing, yet the result can still be false when the evaluation is already
// stopping.
bool ScriptChargeSolid(const SolidRecord* solid) { return ScriptCharge(ScriptSolidWork(solid), ScriptSolidBytes(solid)); }
