#pragma once
// What the element builders share with the rebuild that keeps their solids: the record of
// the last rebuild, the key an element's solids are made from, and the build that makes an
// element's solids again only when its key changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/services.h"
#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/element.h"
#include "model/maquette_build.h"
#include "model/material.h"
#include "model/palette.h"
#include "model/task.h"

class BuildProgress;
struct BeamRecord;
struct FloorRecord;
struct JunctionRecord;
struct PartRecord;
struct PostRecord;
struct SlabRecord;
struct SymbolRecord;
struct WallRecord;

namespace maquette {

// The solids of the last rebuild, kept per element with the inputs they were made from,
// so that a rebuild makes again only what changed. An element's key holds every value its
// solids depend on (its geometry, its joins' corners, its openings, materials, colours,
// display switches, the floor's level): equal keys make equal solids.
struct CachedUnit {
    std::string key;
    std::vector<SolidRecord*> solids;
    std::vector<ListNode*> nodes;    // each solid's node in the list, which outlives a section's cut
    std::vector<uint64_t> contents;  // Contents() of each solid as it was made
    uint64_t seen = 0;               // the rebuild that last built or kept it
    bool joint = false;              // a junction's: it only waits to be noted again
    // The section cut (or emptied) its solids at this plane since they were made: a rebuild
    // at the same plane keeps them as cut, one at another makes the element again.
    bool cut = false;
    Matrix4 cutFrame{};
};

// What a step of the journal acted on, for a rebuild that makes only what changed: the
// element with its id (a freed element's id no longer leads to it) and whether the step
// left it in the model; a neighbour (a member of a junction it joins, an opening's wall)
// is noted without a say on that.
enum Linkage : uint8_t { LINK_NEIGHBOUR, LINK_IN, LINK_OUT };
struct Note {
    const void* element;
    int32_t id;
    uint32_t kind;
    Linkage linkage;
};

// The previous maquette, taken out of the list: sorted, so that a rebuild looks a solid
// up without a table of its own, each with whether this rebuild kept it.
struct Detached {
    std::vector<SolidRecord*> solids;
    std::vector<char> kept;
    // The solid's place, or -1 when it is not among them.
    ptrdiff_t Find(const SolidRecord* solid) const
    {
        auto it = std::lower_bound(solids.begin(), solids.end(), solid);
        return it != solids.end() && *it == solid ? it - solids.begin() : -1;
    }
};

// The solids of the document's list whose openings' cuts could not be made (a wall's box, a
// junction's fill), left whole: the user is told how many while any stays so. A solid is
// forgotten when it is made again or destroyed, so that none is counted past its life.
struct Uncut {
    const void* document = nullptr;
    const List* list = nullptr;
    std::unordered_set<const SolidRecord*> solids;
    // The builder appended the solid to `into`, cut by all its openings or not.
    void Mark(const List* into, const SolidRecord* solid, bool uncut);
    void Forget(const SolidRecord* solid)
    {
        if (!solids.empty()) solids.erase(solid);
    }
    size_t Count() const;
};

struct Cache {
    bool active = false;  // a keeping rebuild is running
    const void* document = nullptr;
    const List* list = nullptr;  // the solid list of the last rebuild
    std::unordered_map<const void*, CachedUnit> units;  // by element
    Detached detached;
    std::unordered_set<SolidRecord*> altered;  // changed since they were made (the section)
    // Each solid of the units, for the section to tell its unit what it cut; made when the
    // section first asks after a rebuild.
    std::unordered_map<const SolidRecord*, std::pair<CachedUnit*, size_t>> unitOf;
    uint64_t unitOfRebuild = ~0ull;
    uint64_t rebuilds = 0;
    uint64_t visits = 0;  // keys made and solids of the list looked at, for the tests
    uint64_t jointMembers = 0;  // members of joints walked, for the tests
    std::string scratch;  // the key being made, kept for its capacity
    // The keys of the elements whose solids their procedures made at the last full rebuild,
    // and whether those solids are all in the list as that rebuild left them: a rebuild
    // that runs no procedure compares with them.
    std::unordered_map<const void*, std::string> procedures;
    bool proceduresKnown = false;
    size_t procedureSolids = 0;  // how many that rebuild left in the list
    std::unordered_map<const void*, std::string> recording;  // a full rebuild's, as it goes
    std::string procedureScratch;  // made while an element's own key is being made

    // What the steps since the last rebuild acted on; `unknown` when one of them (or a
    // change outside the journal) cannot be told element by element: the next rebuild then
    // looks at every element.
    std::vector<Note> notes;
    std::vector<const JunctionRecord*> junctions;
    // The joints whose members the notes hold, with how many they had then: a joint of
    // thousands of walls is walked once, not once for each of its walls that changed.
    std::unordered_map<const JunctionRecord*, uint32_t> notedJoints;
    bool unknown = true;
    // What every key reads besides the element (switches, floors, the current elevation):
    // a rebuild that looks only at the noted elements needs it as the last rebuild left it.
    std::string digest;
    std::string digestScratch;
    // The first translucent solid of the maquette after the last sort: new opaque solids go
    // before it, so that translucent ones still blend over everything.
    ListNode* translucent = nullptr;
    // The nodes of the solids the last rebuild for a text from outside made, whether it
    // looked only at noted elements (`patched`) or walked everything.
    std::vector<ListNode*> made;
    bool patched = false;

    // What rebuilds for texts from outside left unmade when they were told to stop, by whose
    // they are (the owner the rebuild was given): those elements wait, without solids, for
    // MaquetteBuildDeferred, and every other build passes them over, so that the work a
    // source's account stopped is never done on another's time. `out` while a step has taken
    // the element out of the model; `abandoned` once a build of them with a whole share was
    // stopped too; `chosen` once a change to the given-up element, or the user's Run, asks
    // for it to be made. Junctions carry no cost of their own: they are only noted again.
    struct Deferred {
        Note note;
        const void* owner;
        bool out;
        bool abandoned;
        bool chosen;
    };
    std::unordered_map<const void*, Deferred> deferred;
    std::vector<std::pair<const JunctionRecord*, const void*>> deferredJunctions;
    // The owner of the outside rebuild running now (null: its stops are not deferred), and
    // whether it is the one that builds that owner's deferred elements.
    const void* owner = nullptr;
    bool buildsDeferred = false;
    // Set while a rebuild of the user's passes over what was given up (MaquetteRebuildLeavingGivenUp).
    bool leavesGivenUp = false;
    // The user chose the next rebuild whole (MaquetteChooseGivenUp): it tells its progress.
    bool wholeChosen = false;
    // Kept through Forget: the solids stay in the list until a rebuild makes them again.
    Uncut uncut;

    void Forget()
    {
        notes.clear();
        junctions.clear();
        notedJoints.clear();
        unknown = true;
        translucent = nullptr;
        made.clear();
        patched = false;
        units.clear();
        procedures.clear();
        proceduresKnown = false;
        altered.clear();
        unitOf.clear();
        unitOfRebuild = ~0ull;
        detached.solids.clear();
        detached.kept.clear();
        rebuilds++;
    }
};
extern Cache g_cache;

// The bytes of the values an element's solids are made from.
struct Key {
    std::string& bytes;
    Key() : bytes(g_cache.scratch) { bytes.clear(); }
    explicit Key(std::string& into) : bytes(into) { bytes.clear(); }
    template <typename T>
    Key& operator<<(const T& value)
    {
        static_assert(std::is_arithmetic<T>::value || std::is_pointer<T>::value, "plain values only");
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    Key& operator<<(const Vec4& v) { return *this << v.x << v.y << v.z << v.w; }
    Key& Text(const char* text, size_t length)
    {
        *this << length;
        bytes.append(text, length);
        return *this;
    }
    Key& Text(const std::string& text) { return Text(text.data(), text.size()); }
    Key& Path(const PathRecord* path)
    {
        if (!path) return *this << -1;
        *this << path->open << (path->points ? path->points->count : 0u);
        if (path->points)
            for (const PointNode* p : ListItems<PointNode>(path->points)) *this << p->position;
        return *this;
    }
    Key& Material(const MaterialRecord* m)
    {
        *this << m;
        if (!m) return *this;
        uint8_t r = 0, g = 0, b = 0;
        PaletteGetRgb(static_cast<uint32_t>(static_cast<int32_t>(m->fillColour)), &r, &g, &b);
        return *this << m->fillColour << r << g << b << m->texture << m->textureScale << m->zeta;
    }
    Key& Palette(int32_t index)
    {
        uint8_t r = 0, g = 0, b = 0;
        if (index >= 0) PaletteGetRgb(static_cast<uint32_t>(index), &r, &g, &b);
        return *this << index << r << g << b;
    }
    // What every element's colour reads: the selection, its task under "Sequence", its
    // composite's thickness and outside material, and the switches.
    Key& Element(const ElementTaskFloorComposite* e)
    {
        *this << e->id << e->selected << g_displayFlags.sequence << g_displayFlags.radiation;
        *this << (e->task ? e->task->completion : -1.0) << (e->task != nullptr);
        *this << e->composite << (e->composite ? CompositeThickness(e->composite) : 0.0);
        return Material(FirstMaterial(e->composite));
    }
};

// A digest of the solid's record: a script or a tool that moved, scaled, recoloured or
// reshaped a kept solid since it was made changes its matrix and box, its colour or its
// counts, and has it made again. Read in constant time: it runs over every kept solid on
// every rebuild.
uint64_t Contents(const SolidRecord* s);
// Takes the unit's solids out of the list, through the nodes it keeps, and destroys them.
void RemoveUnitSolids(List* solids, CachedUnit& unit);
// The unit's solids are in the list as they were made (no section cut them since).
bool Intact(const CachedUnit& unit);
// The unit's solids are among those this rebuild took out of the list and has not kept yet,
// as they were made.
bool Reusable(const CachedUnit& unit);

// One build of the maquette's solids into the list: each element's builder makes its solids
// through Unit, Remake or Runs, which keep those whose key is unchanged.
struct Build {
    List* solids;
    std::string field;
    double level = 0.0;
    // The stop seam's count when the build began: once it has said stop, the build makes
    // nothing more.
    uint64_t stops = g_workStops;
    // A rebuild for a text from outside runs no procedure: it leaves their solids as they
    // are and only tells whether their elements are as the last full rebuild found them.
    bool outside = false;
    size_t matched = 0;  // procedure elements found unchanged
    bool stale = false;  // one was added or changed
    // A rebuild of the noted elements alone: an element's solids are taken out and made
    // again in place of the list's walk, and what it makes is listed in `made`.
    bool patch = false;
    std::vector<ListNode*>* made = nullptr;
    std::unordered_set<const void*> compared;  // procedure elements Runs looked at
    // The given-up elements chosen to be made, which the user's build makes after all the
    // rest (BuildLater), so that Escape on their long build leaves the user's own change
    // made; null: made where they stand.
    struct Later {
        void* element;
        uint32_t kind;
        double level;
    };
    std::vector<Later>* later = nullptr;
    bool late = false;  // making them now
    uint64_t lateStops = 0;  // stops told while making them
    // A build the user chose whole (Run, a project opened or reverted) tells its progress by
    // the elements it walks, of `walkTotal`, and the work of each; none when zero.
    size_t walkTotal = 0;
    BuildProgress* gauge = nullptr;
    void Walked(const void* element) const;
    // The members of each joint of walls that have openings, gathered the first time one of
    // its walls is built, with how many members it had then: the walls of a joint of
    // thousands each look at those few, not at all the joint's members again.
    struct JointOpenings {
        uint32_t members;
        std::vector<const WallRecord*> walls;
    };
    std::unordered_map<const JunctionRecord*, JointOpenings> joints;

    // An element whose solids its procedure makes, with describe(key) adding every value
    // those solids depend on. A full keeping rebuild records the key; an outside one
    // compares it with the record. True when the procedure is to run.
    template <typename Describe>
    bool Runs(const void* element, Describe describe)
    {
        if (!g_cache.active) return true;
        g_cache.visits++;
        if (patch) compared.insert(element);
        if (outside && stale) return false;
        Key key(g_cache.procedureScratch);
        describe(key);
        if (!outside) {
            g_cache.recording[element] = key.bytes;
            return true;
        }
        auto it = g_cache.procedures.find(element);
        if (it != g_cache.procedures.end() && it->second == key.bytes) matched++;
        else stale = true;
        return false;
    }

    std::string Procedure(const void* element) const;

    // Calls f on the node of every solid appended since the count was `before`, oldest first.
    template <typename F>
    void ForNewNodes(uint32_t before, F f) const
    {
        if (solids->count <= before) return;
        ListNode* node = solids->tail;
        for (uint32_t k = solids->count - before; k > 1 && node->prev; --k) node = node->prev;
        for (; node; node = node->next) f(node);
    }
    // Takes out of the list, and destroys, every solid appended since the count was `before`.
    void DropSince(uint32_t before) const
    {
        while (solids->count > before) {
            SolidRecord* made = static_cast<SolidRecord*>(solids->tail->item);
            ListRemoveNode(solids, solids->tail);
            g_cache.uncut.Forget(made);
            SolidDestroy(&made);
        }
    }
    // Calls f on every solid appended since the count was `before`, oldest first.
    template <typename F>
    void ForNew(uint32_t before, F f) const
    {
        ForNewNodes(before, [&f](ListNode* node) { f(static_cast<SolidRecord*>(node->item)); });
    }

    // Records the solids appended since `before` as the unit's.
    void Record(CachedUnit& unit, uint32_t before, bool ownOnly) const;
    // Evaluates a procedure expression and tags what it made as the element's.
    uint32_t Evaluate(const std::string& text, int32_t ownerId) const;
    // Appends an element's solid as the maquette's; `uncut` when its openings could not be cut
    // out of it.
    void Append(SolidRecord* solid, int32_t ownerId, bool uncut = false) const;
    // Whether the element waits for its owner's deferred build, which alone makes it, or for
    // the user's choice (given up), or for the end of the user's build (chosen).
    bool Waits(const void* element) const;
    // The element's solids were made whole: one its owner gave up is no longer without them.
    void Made(const void* element) const;
    // Takes the element's solids of an earlier rebuild out of a patched list: an element
    // that waits shows nothing rather than what it was before the change.
    void Unmake(const void* element) const;
    // Told to stop before the element was made: a rebuild run for an owner leaves it to that
    // owner's deferred build. False when nobody takes it (the next rebuild walks everything).
    bool Defer(const void* element, bool joint) const;

    // The work of an element made again besides its own solids: its key's bytes gathered and
    // compared, its entry in the cache, and the record of its solids (each one's contents
    // hashed) once made.
    static constexpr uint64_t UNIT_WORK = MAQUETTE_UNIT_WORK;
    static constexpr uint64_t UNIT_KEY_BYTES_PER_UNIT = MAQUETTE_UNIT_KEY_BYTES_PER_UNIT;

    // Appends the element's solids: those of the last rebuild when its key is unchanged,
    // else those that make() appends. A junction (`joint`) never waits: it costs little,
    // and is made with whatever it joins.
    template <typename Make>
    void Unit(const void* element, Key& key, Make make, bool joint = false) const
    {
        if (!g_cache.active) {
            if (!joint && Waits(element)) return;
            const uint32_t before = solids->count;
            // What a build the system refused memory for made of the element goes with it.
            if (!WorkOrOutOfMemory(make)) DropSince(before);
            if (!joint && g_workStops == stops) Made(element);
            return;
        }
        key << level;
        g_cache.visits++;
        if (!joint) Walked(element);
        if (!joint && Waits(element)) {
            Unmake(element);
            return;
        }
        if (patch) {
            // The element's solids stay where they are in the list when its key is unchanged.
            auto it = g_cache.units.find(element);
            if (it != g_cache.units.end() && it->second.seen != g_cache.rebuilds && it->second.key == key.bytes &&
                Intact(it->second)) {
                it->second.seen = g_cache.rebuilds;
                return;
            }
            if (g_workStops != stops) {
                Defer(element, joint);
                return;
            }
            if (it != g_cache.units.end()) RemoveUnitSolids(solids, it->second);
        }
        CachedUnit& unit = g_cache.units[element];
        if (!patch && unit.seen != g_cache.rebuilds && unit.key == key.bytes && Reusable(unit)) {
            unit.nodes.resize(unit.solids.size());
            for (size_t k = 0; k < unit.solids.size(); k++) {
                SolidRecord* s = unit.solids[k];
                unit.nodes[k] = ListAppend(solids, s);
                g_cache.detached.kept[g_cache.detached.Find(s)] = 1;
            }
            unit.seen = g_cache.rebuilds;
            if (!joint) Made(element);
            return;
        }
        // Told to stop, the rest of the build keeps what the elements left alone had and
        // makes nothing: an element that must be made again goes without until the next
        // rebuild, or its owner's deferred build, makes it.
        WorkShouldStop(UNIT_WORK + key.bytes.size() / UNIT_KEY_BYTES_PER_UNIT);
        if (g_workStops != stops) {
            Defer(element, joint);
            return;
        }
        uint32_t before = solids->count;
        WorkOrOutOfMemory(make);
        if (g_workStops != stops) {
            // Stopped half way through the element: none of its pieces is kept.
            DropSince(before);
            unit.key.clear();
            unit.solids.clear();
            unit.nodes.clear();
            unit.contents.clear();
            unit.cut = false;
            Defer(element, joint);
            return;
        }
        unit.key = key.bytes;
        unit.joint = joint;
        unit.cut = false;
        unit.solids.clear();
        unit.nodes.clear();
        unit.contents.clear();
        unit.seen = g_cache.rebuilds;
        Record(unit, before, false);
        if (!joint) Made(element);
    }

    // Makes the element whatever its key, as a full rebuild does when procedures make some
    // of its pieces, and records the solids of its own under the key for a rebuild that runs
    // none (Unit then keeps them).
    template <typename Make>
    void Remake(const void* element, Key& key, Make make) const
    {
        key << level;
        g_cache.visits++;
        Walked(element);
        if (Waits(element)) return;
        uint32_t before = solids->count;
        WorkOrOutOfMemory(make);
        CachedUnit& unit = g_cache.units[element];
        unit.solids.clear();
        unit.nodes.clear();
        unit.contents.clear();
        unit.cut = false;
        if (g_workStops != stops) {
            unit.key.clear();
            return;
        }
        unit.key = key.bytes;
        unit.seen = g_cache.rebuilds;
        Record(unit, before, true);
        Made(element);
    }

    // Each element's own part of the build; false when the full build passes it over.
    bool Wall(WallRecord* wall);
    // Cuts the wall's own openings out of its box; *uncut when the cut could not be made.
    void Openings(WallRecord* wall, SolidRecord** box, const MaquetteAxisFrame& frame, bool* uncut);
    bool Beam(BeamRecord* beam);
    bool Slab(SlabRecord* slab, MaterialRecord* air);
    bool Junction(JunctionRecord* junction);
    bool Post(PostRecord* post);
    bool Symbol(SymbolRecord* symbol);
    bool Part(PartRecord* part);

    void Walls(FloorRecord* floor);
    void Beams(FloorRecord* floor);
    void Slabs(FloorRecord* floor);
    void Junctions(FloorRecord* floor);
    void Posts(FloorRecord* floor);
    void Symbols(FloorRecord* floor);
    void Parts(FloorRecord* floor);
    void Tasks();
};

// The air layer: the materials' first.
MaterialRecord* Air();

}  // namespace maquette
