#include "script/script_account.h"

#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "script/script_eval.h"
#include "script/script_runner.h"

ScriptAccount* g_scriptAccount = nullptr;

namespace {

// What the allocator adds to each block it hands out.
constexpr uint64_t kBlockHeader = 16;
constexpr uint64_t kListLink = sizeof(ListNode) + kBlockHeader;
// A vertex is its node, its (empty) neighbour list and its link in the solid's list.
constexpr uint64_t kVertexBytes = sizeof(PointNode) + kBlockHeader + sizeof(List) + kBlockHeader + kListLink;
constexpr uint64_t kFaceBytes = sizeof(FaceRecord) + kBlockHeader + kListLink;

uint64_t Count(const List* list) { return list ? list->count : 0; }

}  // namespace

uint64_t ScriptSolidWork(const SolidRecord* solid)
{
    return solid ? 1 + SCRIPT_WORK_PER_SOLID_ITEM * (Count(solid->vertices) + Count(solid->faces)) : 0;
}

uint64_t ScriptSolidBytes(const SolidRecord* solid)
{
    if (!solid) return 0;
    return sizeof(SolidRecord) + kBlockHeader + 2 * (sizeof(List) + kBlockHeader) + kListLink +
           kVertexBytes * Count(solid->vertices) + kFaceBytes * Count(solid->faces);
}

bool ScriptCharge(uint64_t work, uint64_t bytes)
{
    ScriptAccount* account = g_scriptAccount;
    if (!account) return true;
    if (account->spent) return false;
    account->work += work;
    account->bytes += bytes;
    const bool overWork = account->workLimit && account->work > account->workLimit;
    const bool overBytes = account->byteLimit && account->bytes > account->byteLimit;
    if (!overWork && !overBytes) return true;
    account->spent = true;
    // The evaluations under way see the spent account at their next step.
    ReportInterpreterMessage(overBytes ? SCRIPT_MEMORY_BUDGET_NOTE : SCRIPT_STEP_BUDGET_NOTE, nullptr);
    return false;
}

bool ScriptChargeSolid(const SolidRecord* solid) { return ScriptCharge(ScriptSolidWork(solid), ScriptSolidBytes(solid)); }
