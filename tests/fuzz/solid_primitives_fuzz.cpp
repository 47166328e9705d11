// libFuzzer target of the script primitives that build or list by count, as a remote text
// reaches them (the restricted evaluation): whatever the numbers, a call ends, builds no
// more vertices than the count limits allow, copies no more than the copy limit allows,
// and leaves the model's records alone; an extrusion comes out closed, its holes touching,
// sharing a point, inside one another or a hair apart.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "base/services.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/document.h"
#include "model/messages.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"

namespace {

// Each call with its numbers in place of %s; the lists they need are fixed.
const char* const kCalls[] = {
    "(كرة %s)",
    "(طارة %s)",
    "(أنبوب %s)",
    "(قبو %s)",
    "(قبة %s)",
    "(مخروط %s)",
    "(حنيرة %s)",
    "(أسطوانة %s)",
    "(أسطوانة '(0 0 0) '(0 0 1) %s)",
    "(صدفة '(0 0 0) %s)",
    "(تضاريس %s '((0 0 0) (5 0 1) (5 5 2)))",
    "(ملتف %s '(1 0 2 0 2 1))",
    "(باثق %s '(0 0 4 0 4 3 0 3))",
    // A square whose holes line up on a lattice of 0.1: bridges along holes' edges.
    "(باثق %s '(0 0 2 0 2 2 0 2) '(0.3 0.2 0.7 0.2 0.7 0.7 0.3 0.7) '(1.2 0.3 1.6 0.3 1.6 0.9 1.2 0.9) "
    "'(0.3 1.3 0.7 1.3 0.7 1.9 0.3 1.9) '(1.4 1.4 1.9 1.4 1.9 1.8 1.4 1.8))",
    // Holes that share one point, a hole inside another sharing two of its edges, and holes
    // a hair apart and from the outline: closed, whatever the height and slope.
    "(باثق %s '(0 0 2 0 2 2 0 2) '(1 1 1.6 1.1 1.6 1.2) '(1 1 1.1 1.6 1.2 1.6) '(1 1 0.4 0.9 0.4 0.8) "
    "'(1 1 0.9 0.4 0.8 0.4))",
    "(باثق %s '(0 0 2 0 2 2 0 2) '(0.5 0.5 1.5 0.5 1.5 1.5 0.5 1.5) '(0.5 0.5 1 0.5 1 1 0.5 1))",
    "(باثق %s '(0 0 2 0 2 2 0 2) '(0.5 0.5 1 0.5 1 1 0.5 1) '(1.000000001 0.5 1.5 0.5 1.5 1 1.000000001 1) "
    "'(0.5 0.0000000001 1 0.0000000001 1 0.4 0.5 0.4))",
    "(متسق %s '((0 0 0) (1 0 0) (1 1 0)) '((0 0 1) (1 0 1) (1 1 1)))",
    "(إهليلج %s)",
    "(لفيف %s)",
    "(إنكماش %s)",
    "(خط '((0 0 0) (1 0 0) (2 1 0) (3 0 0)) %s)",
    "(صفيف %s (كرة 1 16))",
    "(شعاعي %s (مكعب))",
    "(نسخ (كرة 1 %s))",
    "(تناظر %s (كرة 1 %s))",
};
constexpr size_t kCallCount = sizeof kCalls / sizeof kCalls[0];

// The first solid is the one the call built; those after it are its copies.
uint64_t BuiltVertices()
{
    const List* solids = g_document->solids;
    return solids->count ? static_cast<const SolidRecord*>(solids->head->item)->vertices->count : 0;
}

// Every edge of the built solid's faces, its corners taken by position, is used as often in
// one direction as in the other: walls and caps meet everywhere. Only for a solid of an
// ordinary height: a wall face millions of times taller than wide (its area is taken from
// the angle at a corner), or of less than EPSILON of area, is refused as flat.
bool BuiltClosed()
{
    const List* solids = g_document->solids;
    if (!solids->count) return true;
    const SolidRecord* solid = static_cast<const SolidRecord*>(solids->head->item);
    const double height = solid->box.max.z - solid->box.min.z;
    if (!(height >= 1e-3 && height <= 1e3)) return true;
    // By the bits of the coordinates: a position read twice is the same, whatever its value.
    auto key = [](const PointNode* p) {
        std::array<uint64_t, 3> k;
        std::memcpy(&k[0], &p->position.x, 8);
        std::memcpy(&k[1], &p->position.y, 8);
        std::memcpy(&k[2], &p->position.z, 8);
        return k;
    };
    std::map<std::pair<std::array<uint64_t, 3>, std::array<uint64_t, 3>>, int64_t> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const PointNode* corners[3] = {f->a, f->b, f->c};
        for (int k = 0; k < 3; k++) {
            auto from = key(corners[k]), to = key(corners[(k + 1) % 3]);
            uses[{from, to}]++;
            uses[{to, from}]--;
        }
    }
    for (const auto& use : uses)
        if (use.second != 0) return false;
    return true;
}

uint64_t CopiesCost()
{
    uint64_t cost = 0;
    for (ListNode* n = g_document->solids->head; n && n->next; n = n->next)
        cost += SolidCopyCost(static_cast<const SolidRecord*>(n->next->item));
    return cost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        started = true;
        ServicesReset();
        g_scriptPorts.messageSource = GetMessageRaw;
        g_scriptConsoleSink = [](const wchar_t*) {};
        ScriptInitKeywords();
        ScriptInstallServices();
        DocumentCreate(0);
    }
    if (size == 0) return 0;
    const char* call = kCalls[data[0] % kCallCount];
    // Up to five numbers of four bytes each: a signed integer, or with the top bit of the
    // next byte a power of ten.
    std::string numbers;
    for (size_t at = 1; at + 4 <= size && at < 21; at += 4) {
        int32_t v;
        std::memcpy(&v, data + at, 4);
        char text[32];
        if (data[at] & 0x80) std::snprintf(text, sizeof text, "%de%d", v % 10, (v >> 8) % 320);
        else std::snprintf(text, sizeof text, "%d", v);
        numbers += numbers.empty() ? "" : " ";
        numbers += text;
    }
    std::string text(call);
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + numbers.size()))
        text.replace(at, 2, numbers);

    ListClear(g_document->solids);
    const uint32_t ids = g_document->elementIds->count;
    ScriptEvaluateRestricted(text.c_str(), 0);
    // A shell's grids and an extrusion's two faces stand a little past the product of the
    // counts; nothing stands far past it.
    if (BuiltVertices() > 2 * static_cast<uint64_t>(SOLID_VERTEX_LIMIT) + 8 * SOLID_SEGMENT_LIMIT) std::abort();
    if (CopiesCost() > static_cast<uint64_t>(SOLID_COPY_LIMIT)) std::abort();
    if (g_document->elementIds->count != ids) std::abort();
    if (std::strncmp(call, "(باثق", std::strlen("(باثق")) == 0 && !BuiltClosed()) std::abort();
    return 0;
}
