// The rebuild of the maquette that keeps what did not change: the solids of the last rebuild
// kept per element, the notes of the journal's steps, the rebuild of the noted elements alone,
// and the elements a stopped rebuild leaves to their owners.
#include "model/maquette.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/work.h"
#include "model/beam.h"
#include "model/build_progress.h"
#include "model/document.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette_build.h"
#include "model/maquette_rebuild.h"
#include "model/messages.h"
#include "model/model_ports.h"
#include "model/opening.h"
#include "model/optimiser.h"
#include "model/settings.h"
#include "model/slab_caps_cache.h"
#include "model/text.h"
#include "model/wall.h"

void (*g_maquetteSolidMade)(const SolidRecord* solid) = nullptr;
void (*g_maquetteSolidGone)(const SolidRecord* solid, const SolidRecord* by) = nullptr;
void (*g_maquetteGivenUp)(const void* element) = nullptr;

using namespace maquette;

namespace {

// The name of the procedure field in the interface language, looked up once per build.
std::string ProcedureField()
{
    const wchar_t* name = GetMessageRaw(772);
    if (!name || !*name) return std::string();
    return Utf8FromWide(name);
}

// The solid is gone from the list: the section no longer counts it as kept.
void Forgotten(const SolidRecord* solid)
{
    const ptrdiff_t at = g_cache.detached.Find(solid);
    if (at >= 0) g_cache.detached.kept[at] = 0;
    if (!g_cache.altered.empty()) g_cache.altered.erase(const_cast<SolidRecord*>(solid));
    g_cache.uncut.Forget(solid);
}

// Inserts the node before `before` in the same list.
void MoveBefore(List* list, ListNode* node, ListNode* before)
{
    if (node == before || node->next == before) return;
    if (node->prev) node->prev->next = node->next;
    else list->head = node->next;
    if (node->next) node->next->prev = node->prev;
    else list->tail = node->prev;
    node->prev = before->prev;
    node->next = before;
    if (before->prev) before->prev->next = node;
    else list->head = node;
    before->prev = node;
}

}  // namespace

namespace maquette {

Cache g_cache;

void Uncut::Mark(const List* into, const SolidRecord* solid, bool uncut)
{
    // A build into another list (a copy for comparison) tells the user nothing.
    if (!g_document || into != g_document->solids) return;
    if (document != g_document || list != into) {
        solids.clear();
        document = g_document;
        list = into;
    }
    if (uncut) solids.insert(solid);
    else Forget(solid);
}

size_t Uncut::Count() const
{
    return g_document && document == g_document && list == g_document->solids ? solids.size() : 0;
}

uint64_t Contents(const SolidRecord* s)
{
    uint64_t h = 1469598103934665603ull;
    auto word = [&h](uint64_t w) { h = (h ^ w) * 1099511628211ull ^ (h >> 29); };
    auto real = [&word](double d) {
        uint64_t w;
        std::memcpy(&w, &d, sizeof w);
        word(w);
    };
    auto pointer = [&word](const void* p) { word(reinterpret_cast<uintptr_t>(p)); };
    word(static_cast<uint32_t>(s->ownerId) | static_cast<uint64_t>(static_cast<uint32_t>(s->originFlags)) << 32);
    word(static_cast<uint32_t>(s->shapeCode) | static_cast<uint64_t>(static_cast<uint32_t>(s->selected)) << 32);
    word(static_cast<uint32_t>(s->texture) | static_cast<uint64_t>(static_cast<uint32_t>(s->tag)) << 32);
    for (const char* c = s->name; c < s->name + sizeof s->name && *c; c++) word(static_cast<unsigned char>(*c));
    for (double c : s->colour) real(c);
    real(s->textureScale);
    pointer(s->material);
    for (double m : s->matrix.m) real(m);
    for (const Vec4* corner : {&s->box.min, &s->box.max}) {
        real(corner->x);
        real(corner->y);
        real(corner->z);
    }
    word(s->vertices->count | static_cast<uint64_t>(s->faces->count) << 32);
    pointer(s->vertices->head ? s->vertices->head->item : nullptr);
    pointer(s->vertices->tail ? s->vertices->tail->item : nullptr);
    pointer(s->faces->head ? s->faces->head->item : nullptr);
    pointer(s->faces->tail ? s->faces->tail->item : nullptr);
    return h;
}

void RemoveUnitSolids(List* solids, CachedUnit& unit)
{
    for (size_t k = 0; k < unit.nodes.size(); k++) {
        ListNode* node = unit.nodes[k];
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        Forgotten(unit.solids[k]);
        Forgotten(solid);
        if (node == g_cache.translucent) {
            ListNode* next = node->next;
            g_cache.translucent = next && static_cast<SolidRecord*>(next->item)->colour[3] != 1.0 &&
                                          static_cast<SolidRecord*>(next->item)->originFlags == SOLID_ORIGIN_MAQUETTE
                                      ? next
                                      : nullptr;
        }
        ListRemoveNode(solids, node);
        if (g_maquetteSolidGone) g_maquetteSolidGone(solid, nullptr);
        SolidDestroy(&solid);
    }
    unit.solids.clear();
    unit.nodes.clear();
    unit.contents.clear();
}

// Whether the current elevation's plane is the one the unit's solids were cut at.
bool CutHere(const CachedUnit& unit)
{
    if (!unit.cut) return true;
    if (!g_document || !g_document->currentElevation) return false;
    Matrix4 frame;
    ElevationViewMatrix(&frame, g_document->currentElevation);
    return std::memcmp(&frame, &unit.cutFrame, sizeof frame) == 0;
}

bool Intact(const CachedUnit& unit)
{
    if (!CutHere(unit)) return false;
    for (size_t k = 0; k < unit.solids.size(); k++) {
        SolidRecord* s = unit.solids[k];
        if (unit.nodes[k]->item != s || (!g_cache.altered.empty() && g_cache.altered.count(s))) return false;
        if (Contents(s) != unit.contents[k]) return false;
    }
    return true;
}

bool Reusable(const CachedUnit& unit)
{
    if (!CutHere(unit)) return false;
    for (size_t k = 0; k < unit.solids.size(); k++) {
        SolidRecord* s = unit.solids[k];
        // Only solids still in the list are alive; their content must be as it was made.
        const ptrdiff_t at = g_cache.detached.Find(s);
        if (at < 0 || g_cache.detached.kept[at] || (!g_cache.altered.empty() && g_cache.altered.count(s))) return false;
        if (Contents(s) != unit.contents[k]) return false;
    }
    return true;
}

void Build::Record(CachedUnit& unit, uint32_t before, bool ownOnly) const
{
    ForNewNodes(before, [&](ListNode* node) {
        SolidRecord* s = static_cast<SolidRecord*>(node->item);
        if (ownOnly && s->originFlags != SOLID_ORIGIN_MAQUETTE) return;
        unit.solids.push_back(s);
        unit.nodes.push_back(node);
        unit.contents.push_back(Contents(s));
        if (g_maquetteSolidMade) g_maquetteSolidMade(s);
        if (made) {
            made->push_back(node);
            if (!g_cache.altered.empty()) g_cache.altered.erase(s);
        }
    });
}

namespace {

// The element's record among those waiting for their owner's build or given up; null when
// it waits for nothing.
const Cache::Deferred* DeferredOf(const void* element)
{
    if (g_cache.deferred.empty()) return nullptr;
    auto it = g_cache.deferred.find(element);
    return it == g_cache.deferred.end() ? nullptr : &it->second;
}

// An element its owner gave up is given up no more: its solids were made, or a new change
// to it is built as any change is.
void NoLongerGivenUp(const void* element)
{
    auto it = g_cache.deferred.find(element);
    if (it != g_cache.deferred.end() && it->second.abandoned) g_cache.deferred.erase(it);
}

}  // namespace

bool Build::Waits(const void* element) const
{
    const Cache::Deferred* d = DeferredOf(element);
    if (!d) return false;
    if (d->abandoned) {
        // What its owner gave up waits for the user's choice: a change to it, or Run. The
        // user's other actions pass it over, and so does what a source sets off.
        if (!d->chosen || g_cache.leavesGivenUp) return true;
        if (outside || late || !later) return false;
        later->push_back(Later{const_cast<void*>(element), static_cast<const ElementHeader*>(element)->kind, level});
        return true;
    }
    return !g_cache.buildsDeferred || d->owner != g_cache.owner;
}

void Build::Walked(const void* element) const
{
    if (gauge) gauge->Begin(element);
}

void Build::Made(const void* element) const
{
    // A build into another list (a copy for comparison) leaves the document's without them.
    if (g_cache.list && solids != g_cache.list) return;
    NoLongerGivenUp(element);
}

void Build::Unmake(const void* element) const
{
    if (!patch) return;
    auto it = g_cache.units.find(element);
    if (it == g_cache.units.end()) return;
    RemoveUnitSolids(solids, it->second);
    g_cache.units.erase(it);
}

namespace {

// Records the element (a junction when `joint`) as waiting for the owner's deferred build.
void DeferFor(const void* owner, const void* element, bool joint)
{
    if (joint) {
        g_cache.deferredJunctions.emplace_back(static_cast<const JunctionRecord*>(element), owner);
    } else {
        const auto* e = static_cast<const ElementHeader*>(element);
        g_cache.deferred[element] = Cache::Deferred{Note{element, e->id, e->kind, LINK_NEIGHBOUR}, owner, false, false, false};
    }
}

}  // namespace

bool Build::Defer(const void* element, bool joint) const
{
    // The user's own build stopped by the user's Escape gives up what it leaves unmade, as an
    // owner's does: said, passed over by the user's ordinary actions, and made by a change to
    // it, Run or opening. What the user's procedures set off for a source leaves nothing.
    if (!outside && !joint && g_workShouldStop && g_workUsersEscape && !g_cache.leavesGivenUp &&
        (!g_cache.list || solids == g_cache.list)) {
        const auto* e = static_cast<const ElementHeader*>(element);
        g_cache.deferred[element] = Cache::Deferred{Note{element, e->id, e->kind, LINK_NEIGHBOUR}, nullptr, false, true, false};
        if (g_maquetteGivenUp) g_maquetteGivenUp(element);
        return true;
    }
    if (!outside || !g_cache.owner) return false;
    DeferFor(g_cache.owner, element, joint);
    Unmake(element);
    return true;
}

}  // namespace maquette

namespace {

// Escape, read now and then, for the user's build of what a text from outside gave up when
// nothing else asks: that build can be long.
constexpr uint64_t ESCAPE_READ_UNITS = uint64_t{1} << 18;

// Makes the given-up elements chosen to be made, once everything else is, with their
// progress in the gauge and under Escape (or whatever stop seam is in place). A stop leaves
// them, and those after them, given up for the user's next choice.
void BuildLater(Build& build, std::vector<Build::Later>& later)
{
    if (!later.empty() && g_workStops == build.stops) {
        const uint64_t stops = g_workStops;
        WorkEscapeStops escape(ESCAPE_READ_UNITS, false);
        BuildProgress gauge(later.size());
        MaterialRecord* air = Air();
        build.late = true;
        for (size_t k = 0; k < later.size() && g_workStops == stops; k++) {
            const Build::Later& l = later[k];
            gauge.Begin(l.element);
            build.level = l.level;
            switch (l.kind) {
            case KIND_WALL: build.Wall(static_cast<WallRecord*>(l.element)); break;
            case KIND_BEAM: build.Beam(static_cast<BeamRecord*>(l.element)); break;
            case KIND_SLAB: build.Slab(static_cast<SlabRecord*>(l.element), air); break;
            case KIND_POST: build.Post(static_cast<PostRecord*>(l.element)); break;
            default: break;
            }
        }
        ShowProgress(0);
        build.late = false;
        build.lateStops = g_workStops - stops;
    }
    // The user's choice is for this build alone: what it did not reach (on a floor above the
    // current one) waits for the next choice, else a text's rebuild would make it.
    if (!build.outside)
        for (auto& entry : g_cache.deferred) entry.second.chosen = false;
    later.clear();
}

// Appends the solids of the floors up to the current one, the space boxes and the tasks',
// then the given-up elements chosen to be made.
void BuildAll(Build& build)
{
    std::vector<Build::Later> later;
    if (!build.outside) build.later = &later;
    build.solids = g_document->solids;
    build.field = ProcedureField();
    for (FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        build.level = floor->level;
        build.Parts(floor);
        build.Symbols(floor);
        build.Posts(floor);
        build.Junctions(floor);
        build.Slabs(floor);
        build.Beams(floor);
        build.Walls(floor);
        if (floor == g_document->currentFloor) break;
    }
    const Chromosome* shown = g_document->currentChromosome;
    if (g_optimiserMode == 1 && shown) MaquetteSpaceBoxes(shown->genes, shown->count);
    build.Tasks();
    BuildLater(build, later);
    build.later = nullptr;
    MaquetteSortTranslucent();
}

// The solids procedures make: a rebuild that runs none leaves them where they are.
constexpr int32_t PROCEDURE_ORIGINS = SOLID_ORIGIN_ELEMENT_PROCEDURE | SOLID_ORIGIN_PART_SCRIPT;

// What every key reads besides the elements themselves and the steps of the journal.
const std::string& Digest()
{
    Key key(g_cache.digestScratch);
    key << g_document << g_document->solids << g_document->currentFloor << g_document->currentElevation
        << g_document->currentChromosome << g_optimiserMode << Air();
    key << g_displayFlags.sequence << g_displayFlags.radiation << g_displayFlags.demo << g_animationDay;
    key.Text(ProcedureField());
    // The section cuts what stays in place against the plane it was made for.
    if (g_document->currentElevation) {
        Matrix4 frame;
        ElevationViewMatrix(&frame, g_document->currentElevation);
        for (double m : frame.m) key << m;
    }
    for (const FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        key << floor << floor->level;
        if (floor == g_document->currentFloor) break;
    }
    // The sunlit hours of every element follow the site's sun.
    if (g_displayFlags.radiation)
        key.Text(reinterpret_cast<const char*>(g_document->sunTable), sizeof g_document->sunTable);
    return key.bytes;
}

// Where the translucent solids begin after a sort: the first of the maquette's own among
// those the sort left at the end.
void FindTranslucent(List* solids)
{
    g_cache.translucent = nullptr;
    for (ListNode* node = solids->tail; node; node = node->prev) {
        const SolidRecord* solid = static_cast<const SolidRecord*>(node->item);
        if (solid->colour[3] == 1.0) break;
        if (solid->originFlags == SOLID_ORIGIN_MAQUETTE) g_cache.translucent = node;
    }
}

// A rebuild ran to its end: the notes are spent, and what it read is the reference.
void Settle()
{
    g_cache.notes.clear();
    g_cache.junctions.clear();
    g_cache.notedJoints.clear();
    g_cache.unknown = false;
    g_cache.digest = Digest();
}

// Walls and beams share the fields of their junctions. A joint's members are noted once
// while it keeps them: every element noted through it is noted itself, so the members the
// first left out are in the notes all the same.
template <typename T>
void NoteJoins(const T* e)
{
    for (const JunctionRecord* j : {e->startJunction, e->endJunction}) {
        if (!j) continue;
        const uint32_t members = j->walls ? j->walls->count : 0;
        auto noted = g_cache.notedJoints.emplace(j, members);
        if (!noted.second && noted.first->second == members) continue;
        noted.first->second = members;
        g_cache.junctions.push_back(j);
        if (!j->walls) continue;
        g_cache.jointMembers += members;
        for (const ElementHeader* member : ListItems<ElementHeader>(j->walls))
            if (member != e) g_cache.notes.push_back(Note{member, member->id, member->kind, LINK_NEIGHBOUR});
    }
}

void NoteElement(const void* element, Linkage linkage)
{
    if (!element) return;
    const ElementHeader* e = static_cast<const ElementHeader*>(element);
    switch (e->kind) {
    case KIND_WALL: NoteJoins(static_cast<const WallRecord*>(element)); break;
    case KIND_BEAM: NoteJoins(static_cast<const BeamRecord*>(element)); break;
    case KIND_OPENING: {
        // An opening is cut into its wall and built with it, and into the fills of its joints
        // and the walls joined there, whose ends may stand in it.
        const WallRecord* wall = static_cast<const OpeningRecord*>(element)->wall;
        if (!wall) break;
        g_cache.notes.push_back(Note{wall, wall->id, wall->kind, LINK_NEIGHBOUR});
        NoteJoins(wall);
        break;
    }
    case KIND_POST:
    case KIND_SLAB:
    case KIND_SYMBOL:
    case KIND_PART: break;
    // What the maquette does not show.
    case KIND_LAMP:
    case KIND_CURVE:
    case KIND_DIMENSION:
    case KIND_TEXT:
    case KIND_CAMERA:
    case KIND_ANCHOR:
    case KIND_RASTER:
    case KIND_VIEW:
    case KIND_ELEVATION: return;
    default: g_cache.unknown = true; return;
    }
    g_cache.notes.push_back(Note{element, e->id, e->kind, linkage});
}

// How a type of step reaches its elements through its objects.
enum Reach { REACH_NOTHING, REACH_CREATED, REACH_EDITED, REACH_DELETED, REACH_MOVED, REACH_PAIRS, REACH_UNKNOWN };

Reach ReachOf(int32_t type)
{
    switch (type) {
    case TOOL_ANCHOR:
    case TOOL_CAMERA:
    case TOOL_CURVE:
    case TOOL_DIMENSION:
    case TOOL_ELEVATION:
    case TOOL_LAMP:
    case TOOL_RASTER:
    case TOOL_TEXT:
    case TOOL_VIEW:
    case TOOL_ANCHOR_ABSCISSA:
    case TOOL_ANCHOR_ORDINATE:
    case TOOL_CAMERA_VIEWER_HEIGHT:
    case TOOL_CAMERA_TARGET_HEIGHT:
    case TOOL_DIMENSION_DISTANCE:
    case TOOL_LAMP_HEIGHT:
    case TOOL_TEXT_HEIGHT:
    case TOOL_TEXT_ANGLE:
    case TOOL_TEXT_RENAME:
    case TOOL_SYMBOL_STYLE: return REACH_NOTHING;
    case TOOL_WALL:
    case TOOL_BEAM:
    case TOOL_POST:
    case TOOL_OPENING:
    case TOOL_SLAB:
    case TOOL_SYMBOL:
    case TOOL_PART: return REACH_CREATED;
    case TOOL_VERTEX:
    case TOOL_DELETE_VERTEX: return REACH_EDITED;
    case TOOL_DELETION: return REACH_DELETED;
    case TOOL_DISPLACEMENT: return REACH_MOVED;
    case TOOL_WALL_HEIGHT:
    case TOOL_WALL_INCLINATION:
    case TOOL_BEAM_HEIGHT:
    case TOOL_POST_LENGTH:
    case TOOL_POST_HEIGHT:
    case TOOL_POST_ANGLE:
    case TOOL_SLAB_HEIGHT:
    case TOOL_SLAB_INCLINATION:
    case TOOL_OPENING_APRON:
    case TOOL_OPENING_HEIGHT:
    case TOOL_OPENING_ANGLE:
    case TOOL_OPENING_STYLE:
    case TOOL_OPENING_HINGE:
    case TOOL_SYMBOL_HEIGHT: return REACH_PAIRS;
    default: return REACH_UNKNOWN;
    }
}

// More notes than this between two rebuilds cost about what a walk costs.
constexpr size_t NOTES_MAX = 1 << 16;

// Whether a rebuild for a text from outside may look at the noted elements alone.
bool Patchable(const List* solids)
{
    return !g_cache.unknown && g_cache.document == g_document && g_cache.list == solids &&
           g_cache.notes.size() + g_cache.junctions.size() <= NOTES_MAX && g_cache.digest == Digest();
}

// The elements the notes name, each once, as the last note that has a say left it.
struct Noted {
    const void* element;
    int32_t id;
    uint32_t kind;
    bool in;
};

std::vector<Noted> NotedElements()
{
    std::vector<Noted> noted;
    std::unordered_map<const void*, size_t> at;
    for (const Note& note : g_cache.notes) {
        auto found = at.emplace(note.element, noted.size());
        if (found.second) noted.push_back(Noted{note.element, note.id, note.kind, true});
        Noted& n = noted[found.first->second];
        n.id = note.id;
        n.kind = note.kind;
        if (note.linkage != LINK_NEIGHBOUR) n.in = note.linkage == LINK_IN;
    }
    return noted;
}

// The rebuild of a text from outside when nothing but noted elements changed: each is made
// again (or kept, when its key is as it was) in place of a walk over the elements and the
// list; the solids it makes go where the full rebuild's order would put them as far as the
// drawing goes: opaque before translucent.
int32_t Patch(List* solids)
{
    std::vector<Noted> noted = NotedElements();
    g_cache.rebuilds++;
    g_cache.active = true;
    g_cache.made.clear();
    Build build;
    build.outside = true;
    build.patch = true;
    build.made = &g_cache.made;
    build.solids = solids;
    build.field = ProcedureField();
    std::unordered_set<const FloorRecord*> floors;
    for (const FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        floors.insert(floor);
        if (floor == g_document->currentFloor) break;
    }
    // Where an element's solids go when the build passes it over.
    auto drop = [solids](const void* element) {
        auto it = g_cache.units.find(element);
        if (it == g_cache.units.end()) return;
        RemoveUnitSolids(solids, it->second);
        g_cache.units.erase(it);
    };
    std::unordered_set<const JunctionRecord*> joined;
    MaterialRecord* air = Air();
    for (const Noted& n : noted) {
        // A freed element's slot no longer leads to it.
        const bool in = n.in && ElementFromId(n.id) == n.element;
        void* element = const_cast<void*>(n.element);
        FloorRecord* floor = in && n.kind != KIND_OPENING ? static_cast<ElementTaskFloor*>(element)->floor : nullptr;
        const bool shown = floor && floors.count(floor);
        if (shown) build.level = floor->level;
        bool made = false;
        switch (n.kind) {
        case KIND_WALL: {
            auto* wall = static_cast<WallRecord*>(element);
            if (in) joined.insert({wall->startJunction, wall->endJunction});
            made = shown && build.Wall(wall);
            break;
        }
        case KIND_BEAM: {
            auto* beam = static_cast<BeamRecord*>(element);
            if (in) joined.insert({beam->startJunction, beam->endJunction});
            made = shown && build.Beam(beam);
            break;
        }
        case KIND_POST: made = shown && build.Post(static_cast<PostRecord*>(element)); break;
        case KIND_SLAB: made = shown && build.Slab(static_cast<SlabRecord*>(element), air); break;
        case KIND_SYMBOL: made = shown && build.Symbol(static_cast<SymbolRecord*>(element)); break;
        case KIND_PART: made = shown && build.Part(static_cast<PartRecord*>(element)); break;
        default: break;
        }
        if (!made) drop(n.element);
    }
    joined.erase(nullptr);
    std::unordered_set<const JunctionRecord*> done;
    for (const JunctionRecord* j : g_cache.junctions) {
        if (!done.insert(j).second) continue;
        // A junction no noted element still ends at was destroyed with its last join.
        bool made = false;
        if (joined.count(j)) {
            auto* junction = const_cast<JunctionRecord*>(j);
            const auto* first = junction->walls && junction->walls->head
                                    ? static_cast<const ElementTaskFloorComposite*>(junction->walls->head->item)
                                    : nullptr;
            if (first && floors.count(first->floor)) {
                build.level = first->floor->level;
                made = build.Junction(junction);
            }
        }
        if (!made) drop(j);
    }
    g_cache.active = false;
    // A procedure element the notes name that the build no longer reached was taken out.
    for (const Noted& n : noted)
        if (!build.compared.count(n.element) && g_cache.procedures.count(n.element)) build.stale = true;
    // Opaque solids go before the translucent ones, which blend over them.
    ListNode* translucent = g_cache.translucent;
    for (ListNode* node : g_cache.made) {
        if (static_cast<SolidRecord*>(node->item)->colour[3] != 1.0) {
            if (!translucent) translucent = node;
        } else if (translucent) {
            MoveBefore(solids, node, translucent);
        }
    }
    g_cache.translucent = translucent;
    g_cache.patched = true;
    Settle();
    // An element a stop left unmade is in no note any more, unless its owner's deferred build
    // has it: else the next rebuild walks them all.
    if (g_workStops != build.stops && !g_cache.owner) g_cache.unknown = true;
    return g_cache.proceduresKnown && !build.stale ? 0 : 1;
}

// The elements a full build walks: those of the floors up to the current one.
size_t ElementsToWalk()
{
    size_t n = 0;
    for (const FloorRecord* floor : ListItems<const FloorRecord>(g_document->floors)) {
        for (const List* list : {floor->walls, floor->beams, floor->posts, floor->slabs, floor->symbols, floor->parts})
            n += list ? list->count : 0;
        if (floor == g_document->currentFloor) break;
    }
    return n;
}

int32_t Rebuild(bool outside, bool noted = false)
{
    if (!g_document || !g_document->solids) return 0;
    if (g_cache.document != g_document) {
        g_cache.Forget();
        g_cache.deferred.clear();
        g_cache.deferredJunctions.clear();
        g_cache.uncut = Uncut{};
    }
    g_cache.document = g_document;
    List* solids = g_document->solids;
    if (g_cache.list != solids) g_cache.Forget();
    g_cache.list = solids;
    if (noted && Patchable(solids)) return Patch(solids);
    g_cache.patched = false;
    g_cache.made.clear();
    Detached& detached = g_cache.detached;
    detached.solids.clear();
    size_t procedureSolids = 0;
    for (ListNode* node = solids->head; node;) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        g_cache.visits++;
        if (outside && (solid->originFlags & PROCEDURE_ORIGINS)) {
            procedureSolids++;
        } else if (solid->originFlags & MAQUETTE_ORIGINS) {
            ListRemoveNode(solids, node);
            // Procedures' solids are made again on every build: only element solids are kept.
            if (solid->originFlags == SOLID_ORIGIN_MAQUETTE) detached.solids.push_back(solid);
            else SolidDestroy(&solid);
        }
        node = next;
    }
    std::sort(detached.solids.begin(), detached.solids.end());
    detached.kept.assign(detached.solids.size(), 0);
    // A solid left uncut that is no longer in the list went behind the maquette's back.
    std::unordered_set<const SolidRecord*>& uncut = g_cache.uncut.solids;
    for (auto it = uncut.begin(); it != uncut.end();) it = detached.Find(*it) >= 0 ? std::next(it) : uncut.erase(it);
    g_cache.rebuilds++;
    g_cache.recording.clear();
    g_cache.active = true;
    // A rebuild runs under the stop seam when a text from outside sets it off; told to stop,
    // it keeps what it has and makes nothing more (Build::Unit).
    Build build;
    build.outside = outside;
    // What a text's rebuild makes is told apart, for a section its account stops.
    if (outside) build.made = &g_cache.made;
    if (!outside && g_cache.wholeChosen) build.walkTotal = ElementsToWalk();
    g_cache.wholeChosen = false;
    {
        std::optional<BuildProgress> gauge;
        if (build.walkTotal) build.gauge = &gauge.emplace(build.walkTotal);
        BuildAll(build);
        build.gauge = nullptr;
    }
    if (build.walkTotal) ShowProgress(0);
    g_cache.active = false;
    // What was not kept goes; what was stays listed, still sorted, for MaquetteKept.
    size_t left = 0;
    for (size_t k = 0; k < detached.solids.size(); k++) {
        SolidRecord* solid = detached.solids[k];
        if (detached.kept[k]) {
            detached.solids[left++] = solid;
            continue;
        }
        if (g_maquetteSolidGone) g_maquetteSolidGone(solid, nullptr);
        g_cache.uncut.Forget(solid);
        SolidDestroy(&solid);
    }
    detached.solids.resize(left);
    detached.kept.assign(left, 1);
    g_cache.altered.clear();
    // Elements the build did not reach (deleted, hidden, on a floor above, or left unmade by
    // a stop) are forgotten.
    for (auto it = g_cache.units.begin(); it != g_cache.units.end();)
        it = it->second.seen == g_cache.rebuilds ? std::next(it) : g_cache.units.erase(it);
    FindTranslucent(solids);
    Settle();
    // An element a stop left unmade is in no note, unless its owner's deferred build has it:
    // else the next rebuild walks them all again.
    const bool walkStopped = g_workStops - build.lateStops != build.stops;
    if (walkStopped && !(outside && g_cache.owner)) g_cache.unknown = true;
    if (outside) {
        // Unchanged only when every element of the record was found as it was, and no other,
        // and none of their solids was taken out of the list since (by a script, say).
        const bool current = g_cache.proceduresKnown && !build.stale &&
                             build.matched == g_cache.procedures.size() && procedureSolids == g_cache.procedureSolids;
        return current ? 0 : 1;
    }
    g_cache.procedures.swap(g_cache.recording);
    g_cache.recording.clear();
    // A procedure that a stop cut short may have left its solids half made.
    g_cache.proceduresKnown = !walkStopped;
    for (const SolidRecord* solid : ListItems<SolidRecord>(solids))
        procedureSolids += (solid->originFlags & PROCEDURE_ORIGINS) != 0;
    g_cache.procedureSolids = procedureSolids;
    return 0;
}

// Calls f on each element among a step's objects.
template <typename F>
void ForElements(Reach reach, const List* objects, F f)
{
    uint32_t k = 0;
    for (const void* item : ListItems<const void>(objects)) {
        const bool element = reach == REACH_PAIRS ? (k % 2) == 1 : reach == REACH_CREATED || reach == REACH_EDITED ? k == 0 : true;
        k++;
        if (element) f(item);
    }
}

// A new change to an element that its owner gave up (an opening's, to its wall). The user's
// own change chooses it for the user's build, which makes it after the rest. A text from
// outside that changes it takes it on as its own deferred element: its share builds it, or
// gives it up again; choosing it would hand it to whoever builds next, the user. Taken out
// of the model by that text, it stays given up: whoever brings it back chooses it so. Which
// of the two is known once the step's handler has run (`settled`).
void Retry(const void* item, bool settled)
{
    const auto* e = static_cast<const ElementHeader*>(item);
    if (e->kind == KIND_OPENING) item = static_cast<const OpeningRecord*>(item)->wall;
    auto it = g_cache.deferred.find(item);
    if (it == g_cache.deferred.end() || !it->second.abandoned) return;
    const void* source = g_modelPorts.outsideSource ? g_modelPorts.outsideSource() : nullptr;
    if (!source) {
        it->second.chosen = true;
        return;
    }
    if (!settled || it->second.out) return;
    it->second.owner = source;
    it->second.abandoned = false;
    it->second.chosen = false;
}

}  // namespace

void MaquetteBuild()
{
    if (!g_document || !g_document->solids) return;
    // A build outside a keeping rebuild makes solids the kept record knows nothing of.
    if (!g_cache.active && g_document->solids == g_cache.list) g_cache.Forget();
    Build build;
    BuildAll(build);
}

void MaquetteRebuild() { Rebuild(false); }

void MaquetteChooseGivenUp()
{
    g_cache.wholeChosen = true;
    for (auto& entry : g_cache.deferred)
        if (entry.second.abandoned) entry.second.chosen = true;
}

void MaquetteRebuildLeavingGivenUp()
{
    g_cache.leavesGivenUp = true;
    Rebuild(false);
    g_cache.leavesGivenUp = false;
}

bool MaquetteWaits(const void* element)
{
    const Cache::Deferred* d = DeferredOf(element);
    return d && (!g_cache.buildsDeferred || d->owner != g_cache.owner || d->abandoned);
}

size_t MaquetteOpeningsUncutCount() { return g_cache.uncut.Count(); }

size_t MaquetteGivenUpCount()
{
    // What another document's texts gave up went with it: its records go at this one's
    // first rebuild.
    if (g_cache.document != g_document) return 0;
    size_t count = 0;
    for (const auto& entry : g_cache.deferred) count += entry.second.abandoned && !entry.second.out;
    return count;
}

namespace {

// A rebuild for a text from outside run for `owner`, which takes what a stop leaves unmade.
int32_t RebuildFor(const void* owner, bool noted, bool buildsDeferred)
{
    g_cache.owner = owner;
    g_cache.buildsDeferred = buildsDeferred;
    const int32_t stale = Rebuild(true, noted);
    g_cache.owner = nullptr;
    g_cache.buildsDeferred = false;
    return stale;
}

template <typename F>
void ForDeferredOf(const void* owner, F f)
{
    for (auto& entry : g_cache.deferred)
        if (entry.second.owner == owner && !entry.second.abandoned) f(entry.second);
}

}  // namespace

int32_t MaquetteRebuildOutside(const void* owner) { return RebuildFor(owner, false, false); }

int32_t MaquetteRebuildNoted(const void* owner) { return RebuildFor(owner, true, false); }

size_t MaquetteDeferredCount(const void* owner)
{
    size_t count = 0;
    ForDeferredOf(owner, [&count](const Cache::Deferred& d) { count += !d.out; });
    return count;
}

int32_t MaquetteBuildDeferred(const void* owner)
{
    // Noted again, with what they join: the rebuild looks at them alone. Those a stop leaves
    // unmade again come back to the list as it goes.
    std::vector<Note> taken;
    ForDeferredOf(owner, [&taken](const Cache::Deferred& d) {
        if (!d.out) taken.push_back(d.note);
    });
    // In the order of their ids, whatever the table's.
    std::sort(taken.begin(), taken.end(), [](const Note& a, const Note& b) { return a.id < b.id; });
    const uint64_t members = g_cache.jointMembers;
    for (const Note& note : taken) {
        if (!g_cache.unknown) NoteElement(note.element, LINK_NEIGHBOUR);
        g_cache.deferred.erase(note.element);
    }
    // Noting them walks their joints' members once each: the owner's work, as the build is.
    WorkMeter meter;
    meter.StepInBatches(taken.size() + (g_cache.jointMembers - members) / MAQUETTE_JOINT_MEMBERS_PASSED_PER_UNIT);
    meter.Flush();
    for (auto it = g_cache.deferredJunctions.begin(); it != g_cache.deferredJunctions.end();) {
        if (it->second != owner) {
            ++it;
            continue;
        }
        g_cache.junctions.push_back(it->first);
        it = g_cache.deferredJunctions.erase(it);
    }
    return RebuildFor(owner, true, true);
}

void MaquetteDeferElementsOf(const void* owner, const std::vector<ListNode*>& nodes,
                             std::vector<const SolidRecord*>* removed)
{
    if (!owner || nodes.empty() || !g_document || g_document->solids != MaquetteKeptList()) return;
    const std::unordered_set<const ListNode*> wanted(nodes.begin(), nodes.end());
    for (auto it = g_cache.units.begin(); it != g_cache.units.end();) {
        CachedUnit& unit = it->second;
        if (std::none_of(unit.nodes.begin(), unit.nodes.end(), [&](const ListNode* n) { return wanted.count(n) != 0; })) {
            ++it;
            continue;
        }
        DeferFor(owner, it->first, unit.joint);
        const std::unordered_set<const ListNode*> gone(unit.nodes.begin(), unit.nodes.end());
        g_cache.made.erase(std::remove_if(g_cache.made.begin(), g_cache.made.end(),
                                          [&](const ListNode* n) { return gone.count(n) != 0; }),
                           g_cache.made.end());
        for (const ListNode* node : unit.nodes) removed->push_back(static_cast<const SolidRecord*>(node->item));
        RemoveUnitSolids(g_document->solids, unit);
        it = g_cache.units.erase(it);
        g_cache.unitOfRebuild = ~0ull;
    }
}

void MaquetteSectionCut(const SolidRecord* was, SolidRecord* now, const Matrix4& frame)
{
    // The section's part of a solid its openings left whole still stands in them.
    if (was != now && g_cache.uncut.solids.erase(was)) g_cache.uncut.solids.insert(now);
    if (!g_document || g_document->solids != MaquetteKeptList()) return;
    if (g_cache.unitOfRebuild != g_cache.rebuilds) {
        g_cache.unitOf.clear();
        for (auto& [element, unit] : g_cache.units)
            for (size_t k = 0; k < unit.solids.size(); k++) g_cache.unitOf[unit.solids[k]] = {&unit, k};
        g_cache.unitOfRebuild = g_cache.rebuilds;
    }
    auto it = g_cache.unitOf.find(was);
    if (it == g_cache.unitOf.end()) return;
    auto [unit, k] = it->second;
    if (unit->cut && std::memcmp(&frame, &unit->cutFrame, sizeof frame) != 0) return;
    g_cache.unitOf.erase(it);
    if (g_maquetteSolidGone && was != now) g_maquetteSolidGone(was, now);
    unit->solids[k] = now;
    unit->contents[k] = Contents(now);
    unit->cut = true;
    unit->cutFrame = frame;
    g_cache.unitOf[now] = {unit, k};
    if (!g_cache.altered.empty()) g_cache.altered.erase(now);
}

void MaquetteAbandonDeferred(const void* owner)
{
    bool given = false;
    for (auto& [element, d] : g_cache.deferred) {
        if (d.owner != owner || d.abandoned) continue;
        d.abandoned = true;
        given = true;
        // Its caps wait for whoever builds it next, the user: they are cut again then.
        if (d.note.kind == KIND_SLAB) SlabCapsForget(static_cast<const SlabRecord*>(element));
        if (g_maquetteGivenUp) g_maquetteGivenUp(element);
    }
    // What the stopped builds took and dropped stays with the process otherwise, for the
    // next document; nothing here takes it again soon.
    if (given) MemoryGiveBack();
}

void MaquetteElementFreed(const void* element)
{
    if (!g_cache.deferred.empty()) g_cache.deferred.erase(element);
}

uint64_t MaquetteRebuildCount() { return g_cache.rebuilds; }

uint64_t MaquetteVisits() { return g_cache.visits; }

uint64_t MaquetteJointMembersWalked() { return g_cache.jointMembers; }

const std::vector<ListNode*>* MaquettePatchedNodes() { return g_cache.patched ? &g_cache.made : nullptr; }

const std::vector<ListNode*>& MaquetteMadeNodes() { return g_cache.made; }

void MaquetteNoteStep(int32_t type, const List* objects, int32_t applied, int32_t done)
{
    if (!objects) return;
    const Reach reach = ReachOf(type);
    // An element that waits for its owner's deferred build is followed out of the model and
    // back, whatever else the rebuild knows.
    if (!g_cache.deferred.empty() && (reach == REACH_CREATED || reach == REACH_DELETED)) {
        const bool in = reach == REACH_CREATED ? (done ? applied : !applied) : (done ? !applied : applied);
        for (const void* item : ListItems<const void>(objects)) {
            auto it = g_cache.deferred.find(item);
            if (it != g_cache.deferred.end()) it->second.out = !in;
        }
    }
    if (!g_cache.deferred.empty() && reach != REACH_NOTHING && reach != REACH_UNKNOWN)
        ForElements(reach, objects, [done](const void* item) { Retry(item, done != 0); });
    if (reach == REACH_NOTHING || g_cache.unknown) return;
    if (reach == REACH_UNKNOWN || g_cache.notes.size() > NOTES_MAX) {
        g_cache.unknown = true;
        return;
    }
    // Which state the step leaves its elements in, before its handler runs and after.
    const bool in = reach == REACH_CREATED ? (done ? applied : !applied)
                    : reach == REACH_DELETED ? (done ? !applied : applied)
                                             : true;
    const Linkage linkage = in ? LINK_IN : LINK_OUT;
    ForElements(reach, objects, [reach, linkage](const void* item) {
        NoteElement(item, reach == REACH_CREATED || reach == REACH_DELETED ? linkage : LINK_IN);
    });
}

void MaquetteNoteUnknown() { g_cache.unknown = true; }

const List* MaquetteKeptList() { return g_cache.list; }

bool MaquetteKept(const SolidRecord* solid)
{
    const ptrdiff_t at = g_cache.detached.Find(solid);
    return at >= 0 && g_cache.detached.kept[at];
}

void MaquetteAltered(SolidRecord* solid)
{
    if (solid) g_cache.altered.insert(solid);
}

void MaquetteRemove()
{
    if (!g_document || !g_document->solids) return;
    g_cache.Forget();
    List* solids = g_document->solids;
    for (ListNode* node = solids->head; node;) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        if (solid->originFlags & MAQUETTE_ORIGINS) {
            ListRemoveNode(solids, node);
            g_cache.uncut.Forget(solid);
            SolidDestroy(&solid);
        }
        node = next;
    }
}

void MaquetteSortTranslucent()
{
    if (!g_document || !g_document->solids) return;
    List* solids = g_document->solids;
    for (ListNode* node = solids->tail; node;) {
        ListNode* previous = node->prev;
        const SolidRecord* solid = static_cast<const SolidRecord*>(node->item);
        if (solid->colour[3] != 1.0 && node != solids->tail) ListMoveToTail(solids, node);
        node = previous;
    }
}
