#include "model/maquette.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/work.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid_primitives.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/maquette_build.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/model_ports.h"
#include "model/opening.h"
#include "model/optimiser.h"
#include "model/palette.h"
#include "model/part.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text.h"
#include "model/wall.h"

void (*g_maquetteSolidMade)(const SolidRecord* solid) = nullptr;

const int32_t g_sunHoursRamp[12] = {14, 34, 44, 54, 64, 84, 124, 134, 144, 154, 164, 174};

int32_t MaquetteSunHoursColour(int32_t hours)
{
    int32_t i = 11 - hours;
    if (i < 0) i = 0;
    if (i > 11) i = 11;
    return g_sunHoursRamp[i];
}

namespace maquette {

MaterialRecord* FirstMaterial(const CompositeRecord* composite)
{
    if (!composite || !composite->layers || !composite->layers->head) return nullptr;
    const LayerRecord* layer = static_cast<const LayerRecord*>(composite->layers->head->item);
    return layer ? layer->material : nullptr;
}

bool Sequenced(const TaskRecord* task) { return g_displayFlags.sequence && task && task->completion != 100.0; }

double Opacity(const TaskRecord* task, const MaterialRecord* material)
{
    if (Sequenced(task)) return 0.5;
    return material ? material->zeta : 1.0;
}

void SetRgb(SolidRecord* solid, int32_t paletteIndex, double alpha)
{
    uint8_t r = 0, g = 0, b = 0;
    if (paletteIndex >= 0) PaletteGetRgb(static_cast<uint32_t>(paletteIndex), &r, &g, &b);
    solid->colour[0] = r / 255.0;
    solid->colour[1] = g / 255.0;
    solid->colour[2] = b / 255.0;
    solid->colour[3] = alpha;
}

void SetSelectionColour(SolidRecord* solid, double alpha)
{
    solid->colour[0] = 200.0 / 255.0;
    solid->colour[1] = 1.0;
    solid->colour[2] = 1.0;
    solid->colour[3] = alpha;
}

void SetMaterialColour(SolidRecord* solid, const MaterialRecord* material, double alpha)
{
    if (!material) {
        solid->colour[0] = solid->colour[1] = solid->colour[2] = 1.0;
        solid->colour[3] = alpha;
        return;
    }
    SetRgb(solid, static_cast<int32_t>(material->fillColour), alpha);
    solid->texture = static_cast<int32_t>(material->texture);
    solid->textureScale = material->textureScale;
}

void Place(SolidRecord* solid, double azimuth, double x, double y, double z)
{
    if (azimuth != 0.0) SolidRotate(solid, 0.0, 0.0, azimuth);
    SolidTranslate(solid, x, y, z);
}

}  // namespace maquette

using namespace maquette;

namespace {

// The name of the procedure field in the interface language, looked up once per build.
std::string ProcedureField()
{
    const wchar_t* name = GetMessageRaw(772);
    if (!name || !*name) return std::string();
    return Utf8FromWide(name);
}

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

struct Cache {
    bool active = false;  // a keeping rebuild is running
    const void* document = nullptr;
    const List* list = nullptr;  // the solid list of the last rebuild
    std::unordered_map<const void*, CachedUnit> units;  // by element
    Detached detached;
    std::unordered_set<SolidRecord*> altered;  // changed since they were made (the section)
    uint64_t rebuilds = 0;
    uint64_t visits = 0;  // keys made and solids of the list looked at, for the tests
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
    bool unknown = true;
    // What every key reads besides the element (switches, floors, the current elevation):
    // a rebuild that looks only at the noted elements needs it as the last rebuild left it.
    std::string digest;
    std::string digestScratch;
    // The first translucent solid of the maquette after the last sort: new opaque solids go
    // before it, so that translucent ones still blend over everything.
    ListNode* translucent = nullptr;
    // The nodes of the solids the last rebuild made when it looked only at noted elements.
    std::vector<ListNode*> made;
    bool patched = false;

    // What rebuilds for texts from outside left unmade when they were told to stop, by whose
    // they are (the owner the rebuild was given): those elements wait, without solids, for
    // MaquetteBuildDeferred, and every other build passes them over, so that the work a
    // source's account stopped is never done on another's time. `out` while a step has taken
    // the element out of the model; `abandoned` once a build of them with a whole share was
    // stopped too. Junctions carry no cost of their own: they are only noted again.
    struct Deferred {
        Note note;
        const void* owner;
        bool out;
        bool abandoned;
    };
    std::unordered_map<const void*, Deferred> deferred;
    std::vector<std::pair<const JunctionRecord*, const void*>> deferredJunctions;
    // The owner of the outside rebuild running now (null: its stops are not deferred), and
    // whether it is the one that builds that owner's deferred elements.
    const void* owner = nullptr;
    bool buildsDeferred = false;

    void Forget()
    {
        notes.clear();
        junctions.clear();
        unknown = true;
        translucent = nullptr;
        made.clear();
        patched = false;
        units.clear();
        procedures.clear();
        proceduresKnown = false;
        altered.clear();
        detached.solids.clear();
        detached.kept.clear();
        rebuilds++;
    }
};
Cache s_cache;

// The bytes of the values an element's solids are made from.
struct Key {
    std::string& bytes;
    Key() : bytes(s_cache.scratch) { bytes.clear(); }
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

// The solid is gone from the list: the section no longer counts it as kept.
void Forgotten(const SolidRecord* solid)
{
    const ptrdiff_t at = s_cache.detached.Find(solid);
    if (at >= 0) s_cache.detached.kept[at] = 0;
    if (!s_cache.altered.empty()) s_cache.altered.erase(const_cast<SolidRecord*>(solid));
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

// Takes the unit's solids out of the list, through the nodes it keeps, and destroys them.
void RemoveUnitSolids(List* solids, CachedUnit& unit)
{
    for (size_t k = 0; k < unit.nodes.size(); k++) {
        ListNode* node = unit.nodes[k];
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        Forgotten(unit.solids[k]);
        Forgotten(solid);
        if (node == s_cache.translucent) {
            ListNode* next = node->next;
            s_cache.translucent = next && static_cast<SolidRecord*>(next->item)->colour[3] != 1.0 &&
                                          static_cast<SolidRecord*>(next->item)->originFlags == SOLID_ORIGIN_MAQUETTE
                                      ? next
                                      : nullptr;
        }
        ListRemoveNode(solids, node);
        SolidDestroy(&solid);
    }
    unit.solids.clear();
    unit.nodes.clear();
    unit.contents.clear();
}

// The unit's solids are in the list as they were made (no section cut them since).
bool Intact(const CachedUnit& unit)
{
    for (size_t k = 0; k < unit.solids.size(); k++) {
        SolidRecord* s = unit.solids[k];
        if (unit.nodes[k]->item != s || (!s_cache.altered.empty() && s_cache.altered.count(s))) return false;
        if (Contents(s) != unit.contents[k]) return false;
    }
    return true;
}

bool Reusable(const CachedUnit& unit)
{
    for (size_t k = 0; k < unit.solids.size(); k++) {
        SolidRecord* s = unit.solids[k];
        // Only solids still in the list are alive; their content must be as it was made.
        const ptrdiff_t at = s_cache.detached.Find(s);
        if (at < 0 || s_cache.detached.kept[at] || (!s_cache.altered.empty() && s_cache.altered.count(s))) return false;
        if (Contents(s) != unit.contents[k]) return false;
    }
    return true;
}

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

    // An element whose solids its procedure makes, with describe(key) adding every value
    // those solids depend on. A full keeping rebuild records the key; an outside one
    // compares it with the record. True when the procedure is to run.
    template <typename Describe>
    bool Runs(const void* element, Describe describe)
    {
        if (!s_cache.active) return true;
        s_cache.visits++;
        if (patch) compared.insert(element);
        if (outside && stale) return false;
        Key key(s_cache.procedureScratch);
        describe(key);
        if (!outside) {
            s_cache.recording[element] = key.bytes;
            return true;
        }
        auto it = s_cache.procedures.find(element);
        if (it != s_cache.procedures.end() && it->second == key.bytes) matched++;
        else stale = true;
        return false;
    }

    std::string Procedure(const void* element) const
    {
        if (field.empty()) return std::string();
        const char* text = ElementGetAttribute(element, field.c_str());
        return text ? std::string(text) : std::string();
    }

    // Calls f on the node of every solid appended since the count was `before`, oldest first.
    template <typename F>
    void ForNewNodes(uint32_t before, F f) const
    {
        if (solids->count <= before) return;
        ListNode* node = solids->tail;
        for (uint32_t k = solids->count - before; k > 1 && node->prev; --k) node = node->prev;
        for (; node; node = node->next) f(node);
    }
    // Calls f on every solid appended since the count was `before`, oldest first.
    template <typename F>
    void ForNew(uint32_t before, F f) const
    {
        ForNewNodes(before, [&f](ListNode* node) { f(static_cast<SolidRecord*>(node->item)); });
    }

    // Records the solids appended since `before` as the unit's.
    void Record(CachedUnit& unit, uint32_t before, bool ownOnly) const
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
                if (!s_cache.altered.empty()) s_cache.altered.erase(s);
            }
        });
    }

    // Evaluates a procedure expression and tags what it made as the element's.
    uint32_t Evaluate(const std::string& text, int32_t ownerId) const
    {
        uint32_t before = solids->count;
        EvaluateScript(text.c_str(), 0);
        ForNew(before, [ownerId](SolidRecord* s) {
            s->ownerId = ownerId;
            s->originFlags = SOLID_ORIGIN_ELEMENT_PROCEDURE;
        });
        return before;
    }

    void Append(SolidRecord* solid, int32_t ownerId) const
    {
        solid->ownerId = ownerId;
        solid->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(solids, solid);
    }

    // Whether the element waits for its owner's deferred build, which alone makes it.
    static bool Waits(const void* element)
    {
        if (s_cache.deferred.empty()) return false;
        auto it = s_cache.deferred.find(element);
        if (it == s_cache.deferred.end()) return false;
        const Cache::Deferred& d = it->second;
        return !s_cache.buildsDeferred || d.owner != s_cache.owner || d.abandoned;
    }

    // Takes the element's solids of an earlier rebuild out of a patched list: an element
    // that waits shows nothing rather than what it was before the change.
    void Unmake(const void* element) const
    {
        if (!patch) return;
        auto it = s_cache.units.find(element);
        if (it == s_cache.units.end()) return;
        RemoveUnitSolids(solids, it->second);
        s_cache.units.erase(it);
    }

    // Told to stop before the element was made: a rebuild run for an owner leaves it to that
    // owner's deferred build. False when nobody takes it (the next rebuild walks everything).
    bool Defer(const void* element, bool joint) const
    {
        if (!outside || !s_cache.owner) return false;
        if (joint) {
            s_cache.deferredJunctions.emplace_back(static_cast<const JunctionRecord*>(element), s_cache.owner);
        } else {
            const auto* e = static_cast<const ElementHeader*>(element);
            s_cache.deferred[element] = Cache::Deferred{Note{element, e->id, e->kind, LINK_NEIGHBOUR}, s_cache.owner, false, false};
        }
        Unmake(element);
        return true;
    }

    // Appends the element's solids: those of the last rebuild when its key is unchanged,
    // else those that make() appends. A junction (`joint`) never waits: it costs little,
    // and is made with whatever it joins.
    template <typename Make>
    void Unit(const void* element, Key& key, Make make, bool joint = false) const
    {
        if (!s_cache.active) {
            if (joint || !Waits(element)) make();
            return;
        }
        key << level;
        s_cache.visits++;
        if (!joint && Waits(element)) {
            Unmake(element);
            return;
        }
        if (patch) {
            // The element's solids stay where they are in the list when its key is unchanged.
            auto it = s_cache.units.find(element);
            if (it != s_cache.units.end() && it->second.seen != s_cache.rebuilds && it->second.key == key.bytes &&
                Intact(it->second)) {
                it->second.seen = s_cache.rebuilds;
                return;
            }
            if (g_workStops != stops) {
                Defer(element, joint);
                return;
            }
            if (it != s_cache.units.end()) RemoveUnitSolids(solids, it->second);
        }
        CachedUnit& unit = s_cache.units[element];
        if (!patch && unit.seen != s_cache.rebuilds && unit.key == key.bytes && Reusable(unit)) {
            unit.nodes.resize(unit.solids.size());
            for (size_t k = 0; k < unit.solids.size(); k++) {
                SolidRecord* s = unit.solids[k];
                unit.nodes[k] = ListAppend(solids, s);
                s_cache.detached.kept[s_cache.detached.Find(s)] = 1;
            }
            unit.seen = s_cache.rebuilds;
            return;
        }
        // Told to stop, the rest of the build keeps what the elements left alone had and
        // makes nothing: an element that must be made again goes without until the next
        // rebuild, or its owner's deferred build, makes it.
        if (g_workStops != stops) {
            Defer(element, joint);
            return;
        }
        uint32_t before = solids->count;
        make();
        if (g_workStops != stops) {
            // Stopped half way through the element: none of its pieces is kept.
            while (solids->count > before) {
                SolidRecord* made = static_cast<SolidRecord*>(solids->tail->item);
                ListRemoveNode(solids, solids->tail);
                SolidDestroy(&made);
            }
            unit.key.clear();
            unit.solids.clear();
            unit.nodes.clear();
            unit.contents.clear();
            Defer(element, joint);
            return;
        }
        unit.key = key.bytes;
        unit.solids.clear();
        unit.nodes.clear();
        unit.contents.clear();
        unit.seen = s_cache.rebuilds;
        Record(unit, before, false);
    }

    // Makes the element whatever its key, as a full rebuild does when procedures make some
    // of its pieces, and records the solids of its own under the key for a rebuild that runs
    // none (Unit then keeps them).
    template <typename Make>
    void Remake(const void* element, Key& key, Make make) const
    {
        key << level;
        s_cache.visits++;
        if (Waits(element)) return;
        uint32_t before = solids->count;
        make();
        CachedUnit& unit = s_cache.units[element];
        unit.solids.clear();
        unit.nodes.clear();
        unit.contents.clear();
        if (g_workStops != stops) {
            unit.key.clear();
            return;
        }
        unit.key = key.bytes;
        unit.seen = s_cache.rebuilds;
        Record(unit, before, true);
    }

    // Each element's own part of the build; false when the full build passes it over.
    bool Wall(WallRecord* wall);
    void Openings(WallRecord* wall, SolidRecord** box, const MaquetteAxisFrame& frame);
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

bool Visible(const ElementHeader* element) { return !element->group || element->group->visible == 1; }

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The selection colour, else the sunlit hours' under "Radiation"; false when neither applies.
template <typename E>
bool SelectedOrSunlit(SolidRecord* solid, const E* element, int32_t (*sunHours)(const E*), double alpha)
{
    if (element->selected) SetSelectionColour(solid, alpha);
    else if (g_displayFlags.radiation) SetRgb(solid, MaquetteSunHoursColour(sunHours(element)), alpha);
    else return false;
    return true;
}

// A wall's or beam's box from its axis, outline, thickness and height.
template <typename E>
SolidRecord* AxisBoxOf(const E* element, MaquetteAxisFrame* frame)
{
    double t = element->composite ? CompositeThickness(element->composite) : 0.0;
    return MaquetteAxisBox(element->start, element->end, element->corners, t, element->height, frame);
}

// A wall's or beam's box, coloured once it has its final shape.
template <typename E>
void ColourAxisBox(SolidRecord* box, const E* element, int32_t (*sunHours)(const E*))
{
    MaterialRecord* material = FirstMaterial(element->composite);
    double alpha = Opacity(element->task, material);
    if (!SelectedOrSunlit(box, element, sunHours, alpha)) SetMaterialColour(box, material, alpha);
}

// A wall's key, with its visible openings'; false when an opening runs a procedure,
// whose solids no key can tell, unless the build runs none: then the key tells the
// wall's own solids. The openings' procedures are described to the build on the way.
bool WallKey(Build& build, const WallRecord* wall, Key* key)
{
    key->Element(wall) << wall->start << wall->end << wall->height << wall->inclination;
    for (const Vec4& corner : wall->corners) *key << corner;
    if (g_displayFlags.radiation) key->Palette(MaquetteSunHoursColour(WallSunHours(wall)));
    bool plain = true;
    for (const OpeningRecord* o : ListItems<OpeningRecord>(wall->openings)) {
        if (!Visible(o)) continue;
        const std::string procedure = build.Procedure(o);
        *key << procedure.empty() << o->id << o->selected << o->style << o->startOffset << o->endOffset
             << o->frameWidth << o->apron << o->height << (o->task ? o->task->completion : -1.0)
             << (o->task != nullptr);
        for (const CompositeRecord* c : {o->frame, o->glazing}) {
            *key << c << (c ? CompositeThickness(c) : 0.0);
            key->Material(FirstMaterial(c));
        }
        if (procedure.empty()) continue;
        plain = false;
        if (o->style < 0 || o->style > 2) continue;  // Openings makes nothing of it
        // What places the procedure's solids: the opening in the wall's frame.
        build.Runs(o, [&](Key& k) {
            k.Text(procedure) << o->id << o->selected << o->startOffset << o->endOffset << o->apron << o->height
                              << o->frame << (o->frame ? CompositeThickness(o->frame) : 0.0);
            k << wall->id << wall->start << wall->end << wall->composite
              << (wall->composite ? CompositeThickness(wall->composite) : 0.0) << build.level;
            for (const Vec4& corner : wall->corners) k << corner;
        });
    }
    return plain || build.outside;
}

void Build::Walls(FloorRecord* floor)
{
    for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) Wall(wall);
}

bool Build::Wall(WallRecord* wall)
{
    if (!Visible(wall)) return false;
    auto make = [&] {
        MaquetteAxisFrame frame;
        SolidRecord* box = AxisBoxOf(wall, &frame);
        if (!box) return;
        MaquetteIncline(box, frame, wall->inclination);
        Openings(wall, &box, frame);
        ColourAxisBox(box, wall, WallSunHours);
        Place(box, frame.azimuth, wall->start.x, wall->start.y, level + wall->start.z);
        Append(box, wall->id);
    };
    Key key;
    if (!s_cache.active) {
        if (!Waits(wall)) make();
    } else if (WallKey(*this, wall, &key)) {
        Unit(wall, key, make);
    } else {
        Remake(wall, key, make);
    }
    return true;
}

void Build::Openings(WallRecord* wall, SolidRecord** box, const MaquetteAxisFrame& frame)
{
    const double tw = frame.thickness;
    // Every opening's cut is taken out of the box at once, after the loop: one at a time,
    // each would split again the faces the ones before it left.
    std::vector<SolidRecord*> cuts;
    for (OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings)) {
        if (!Visible(opening)) continue;
        if (opening->style < 0 || opening->style > 2) continue;
        std::string procedure = Procedure(opening);
        SolidRecord *cut = nullptr, *frameSolid = nullptr, *glazing = nullptr;
        OpeningSolidBuilders[opening->style](opening, &cut, &frameSolid, &glazing);
        if (!procedure.empty()) {
            SolidDestroy(&frameSolid);
            SolidDestroy(&glazing);
        }
        // The opening's solids are made against a box whose near face is y = 0; the
        // wall's box lies where its justification puts it.
        const double across = frame.nearSide;
        if (cut) {
            SolidTranslate(cut, opening->startOffset, across, opening->apron);
            cuts.push_back(cut);
        }
        const double x = wall->start.x, y = wall->start.y, z = level + wall->start.z;
        if (!procedure.empty()) {
            if (outside) continue;
            double width = opening->endOffset - opening->startOffset;
            double tf = opening->frame ? CompositeThickness(opening->frame) : 0.0;
            std::string text = "(" + procedure + " " + Number(width) + " 0.05 " + Number(opening->height) + " 0.05)";
            uint32_t before = Evaluate(text, opening->id);
            ForNew(before, [&](SolidRecord* s) {
                SolidTranslate(s, opening->startOffset, across + tw - tf, opening->apron);
                Place(s, frame.azimuth, x, y, z);
                if (opening->selected) SetSelectionColour(s, s->colour[3]);
            });
            continue;
        }
        for (SolidRecord* part : {frameSolid, glazing}) {
            if (!part) continue;
            SolidTranslate(part, opening->startOffset, across, opening->apron);
            Place(part, frame.azimuth, x, y, z);
            Append(part, opening->id);
        }
    }
    MaquetteCutAll(box, cuts);
    for (SolidRecord* cut : cuts) SolidDestroy(&cut);
}

void Build::Beams(FloorRecord* floor)
{
    for (BeamRecord* beam : ListItems<BeamRecord>(floor->beams)) Beam(beam);
}

bool Build::Beam(BeamRecord* beam)
{
    if (!Visible(beam)) return false;
    Key key;
    key.Element(beam) << beam->start << beam->end << beam->height;
    for (const Vec4& corner : beam->corners) key << corner;
    if (g_displayFlags.radiation) key.Palette(MaquetteSunHoursColour(BeamSunHours(beam)));
    Unit(beam, key, [&] {
        MaquetteAxisFrame frame;
        SolidRecord* box = AxisBoxOf(beam, &frame);
        if (!box) return;
        ColourAxisBox(box, beam, BeamSunHours);
        // A beam hangs below its floor's level whatever the height of its ends.
        Place(box, frame.azimuth, beam->start.x, beam->start.y, level - beam->height);
        Append(box, beam->id);
    });
    return true;
}

// The air layer: the materials' first.
MaterialRecord* Air()
{
    return g_document->materials ? static_cast<MaterialRecord*>(ListItemAt(g_document->materials, 0)) : nullptr;
}

void Build::Slabs(FloorRecord* floor)
{
    MaterialRecord* air = Air();
    for (SlabRecord* slab : ListItems<SlabRecord>(floor->slabs)) Slab(slab, air);
}

bool Build::Slab(SlabRecord* slab, MaterialRecord* air)
{
    if (!Visible(slab) || !slab->contours) return false;
    Key key;
    key.Element(slab) << slab->smooth << slab->height << slab->inclination << air;
    key.Palette(slab->flood);
    if (g_displayFlags.radiation) key.Palette(MaquetteSunHoursColour(SlabSunHours(slab)));
    key << (slab->contours->contours ? slab->contours->contours->count : 0u);
    if (slab->contours->contours)
        for (const PathRecord* contour : ListItems<PathRecord>(slab->contours->contours)) key.Path(contour);
    Unit(slab, key, [&] {
        double t = slab->composite ? CompositeThickness(slab->composite) : 0.0;
        double smooth = slab->smooth > 0 ? slab->smooth : 1;
        SolidRecord* solid = SolidExtrude(slab->contours, static_cast<uint32_t>(smooth), std::fabs(slab->height) + t,
                                          slab->inclination);
        if (!solid) return;
        SolidTranslate(solid, 0.0, 0.0, level - t);
        MaterialRecord* material = FirstMaterial(slab->composite);
        double alpha = Opacity(slab->task, material);
        if (!SelectedOrSunlit(solid, slab, SlabSunHours, alpha)) {
            // The air layer stands for no build-up: the slab shows its fill colour.
            if (material && material == air) SetRgb(solid, slab->flood, alpha);
            else SetMaterialColour(solid, material, alpha);
        }
        Append(solid, slab->id);
    });
    return true;
}

void Build::Junctions(FloorRecord* floor)
{
    for (JunctionRecord* junction : ListItems<JunctionRecord>(floor->junctions)) Junction(junction);
}

bool Build::Junction(JunctionRecord* junction)
{
    if (!junction->walls || !junction->walls->head || !junction->outline) return false;
    // Walls and beams share the leading fields the junction needs.
    auto* first = static_cast<ElementTaskFloorComposite*>(junction->walls->head->item);
    if (!first || !Visible(first)) return false;
    Key key;
    key.Element(first) << junction->height << ElementKindOf(first);
    if (ElementKindOf(first) == KIND_BEAM) key << static_cast<BeamRecord*>(first)->height;
    key.Path(junction->outline);
    for (ElementHeader* member : ListItems<ElementHeader>(junction->walls)) key << member->selected;
    auto make = [&] {
        SolidRecord* solid = SolidExtrudeSloped(junction->outline, junction->height, 0.0);
        if (!solid) return;
        MaterialRecord* material = FirstMaterial(first->composite);
        double alpha = Opacity(first->task, material);
        SetMaterialColour(solid, material, alpha);
        double z = level;
        if (ElementKindOf(first) == KIND_BEAM) z -= static_cast<BeamRecord*>(first)->height;
        SolidTranslate(solid, 0.0, 0.0, z);
        for (ElementHeader* member : ListItems<ElementHeader>(junction->walls)) {
            if (member->selected) SetSelectionColour(solid, alpha);
        }
        Append(solid, first->id);
    };
    Unit(junction, key, make, true);
    return true;
}

void Build::Posts(FloorRecord* floor)
{
    for (PostRecord* post : ListItems<PostRecord>(floor->posts)) Post(post);
}

bool Build::Post(PostRecord* post)
{
    if (!Visible(post)) return false;
    std::string procedure = Procedure(post);
    auto make = [&] {
        double w = post->composite ? CompositeThickness(post->composite) : 0.0;
        uint32_t before = solids->count;
        if (!procedure.empty()) {
            Evaluate("(" + procedure + " " + Number(post->length) + " " + Number(w) + " " +
                         Number(post->height) + ")",
                     post->id);
        } else {
            if (post->length <= EPSILON || w <= EPSILON) return;
            SolidRecord* prism = SolidCreateCylinder(post->height, post->length / 2.0, 32);
            if (!prism) return;
            SolidScale(prism, 1.0, w / post->length, 1.0);
            SolidTranslate(prism, post->length / 2.0, w / 2.0, 0.0);
            Append(prism, post->id);
        }
        MaterialRecord* material = FirstMaterial(post->composite);
        double alpha = Opacity(post->task, material);
        ForNew(before, [&](SolidRecord* s) {
            SolidTranslate(s, -post->length / 2.0, -w / 2.0, 0.0);
            Place(s, DegToRad(post->angle), post->position.x, post->position.y, level + post->position.z);
            if (post->selected) SetSelectionColour(s, alpha);
            else SetMaterialColour(s, material, alpha);
            s->material = material;
        });
    };
    auto describe = [&](Key& key) {
        key.Element(post) << post->length << post->height << post->angle << post->position;
    };
    if (!procedure.empty()) {
        if (Runs(post, [&](Key& key) {
                describe(key);
                key.Text(procedure) << level;
            }))
            make();
        return true;
    }
    Key key;
    describe(key);
    Unit(post, key, make);
    return true;
}

void Build::Symbols(FloorRecord* floor)
{
    for (SymbolRecord* symbol : ListItems<SymbolRecord>(floor->symbols)) Symbol(symbol);
}

bool Build::Symbol(SymbolRecord* symbol)
{
    if (!Visible(symbol)) return false;
    std::string procedure = Procedure(symbol);
    if (procedure.empty()) return false;
    if (!Runs(symbol, [&](Key& key) {
            key.Text(procedure) << symbol->id << symbol->selected << Sequenced(symbol->task)
                                << symbol->position << level;
            key.Palette(symbol->flood);
        }))
        return true;
    double alpha = Sequenced(symbol->task) ? 0.5 : 1.0;
    uint32_t before = Evaluate("(" + procedure + ")", symbol->id);
    ForNew(before, [&](SolidRecord* s) {
        SolidTranslate(s, symbol->position.x, symbol->position.y, level + symbol->position.z);
        if (symbol->selected) SetSelectionColour(s, alpha);
        else SetRgb(s, symbol->flood, alpha);
    });
    return true;
}

void Build::Parts(FloorRecord* floor)
{
    for (PartRecord* part : ListItems<PartRecord>(floor->parts)) Part(part);
}

bool Build::Part(PartRecord* part)
{
    if (!Visible(part)) return false;
    std::string procedure = Procedure(part);
    if (procedure.empty() && !part->script) return false;
    if (!Runs(part, [&](Key& key) {
            if (!procedure.empty()) key.Text(procedure);
            else key.Text(part->script, std::strlen(part->script));
            const int32_t count = part->valueCount > 0 && part->values ? part->valueCount : 0;
            key << count;
            for (int32_t k = 0; k < count; k++) key << part->values[k];
            key << part->id << part->selected << Sequenced(part->task) << part->position << level;
        }))
        return true;
    uint32_t before = solids->count;
    if (!procedure.empty()) {
        Evaluate("(" + procedure + ")", part->id);
    } else {
        // The part's script defines a model procedure of its own: run it with the
        // part's values as the script variables, then give the project its own
        // definition back. Re-running the project's script instead would repeat its
        // top-level effects on every rebuild.
        if (!g_modelPorts.keepModelProcedure || !g_modelPorts.restoreModelProcedure) return true;
        void* kept = g_modelPorts.keepModelProcedure();
        int32_t savedCount = g_variableCount;
        double* saved = g_variables;
        int32_t count = part->valueCount > 0 && part->values ? part->valueCount : 0;
        double* values = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(count > 0 ? count : 1)));
        if (!values) {
            g_modelPorts.restoreModelProcedure(kept);
            return true;
        }
        if (count) std::memcpy(values, part->values, sizeof(double) * static_cast<size_t>(count));
        g_variableCount = count;
        g_variables = values;
        EvaluateScript(part->script, 0);
        RunModelProcedure();
        // Whatever array the script left in place is the build's to free.
        std::free(g_variables);
        g_variables = saved;
        g_variableCount = savedCount;
        g_modelPorts.restoreModelProcedure(kept);
        ForNew(before, [&](SolidRecord* s) { s->originFlags = SOLID_ORIGIN_PART_SCRIPT; });
    }
    ForNew(before, [&](SolidRecord* s) {
        SolidTranslate(s, part->position.x, part->position.y, level + part->position.z);
        s->ownerId = part->id;
        s->selected = part->selected;
        if (part->selected) SetSelectionColour(s, Sequenced(part->task) ? 0.5 : 1.0);
    });
    return true;
}

void Build::Tasks()
{
    for (TaskRecord* task : ListItems<TaskRecord>(g_document->tasks)) {
        std::string procedure = Procedure(task);
        if (procedure.empty()) continue;
        double v = task->completion;
        if (g_displayFlags.demo) v = LinearMap(g_animationDay, task->start.x, task->end.x, 0.0, 100.0);
        if (!Runs(task, [&](Key& key) { key.Text(procedure) << task->id << v; })) continue;
        Evaluate("(" + procedure + " " + Number(v) + ")", task->id);
    }
}

}  // namespace

void MaquetteSpaceBoxes(const int32_t* genes, int32_t geneCount)
{
    if (!g_document || !g_document->spaces || !genes) return;
    double totalArea = 0.0;
    int32_t columns = 0, rows = 0;
    BoundingBox grid{};
    SpaceLayoutGrid(&totalArea, &columns, &rows, &grid);
    const double c = g_layoutCellSize;
    int32_t i = 0;
    for (SpaceRecord* space : ListItems<SpaceRecord>(g_document->spaces)) {
        if (4 * i + 3 >= geneCount) break;
        const int32_t* gene = genes + 4 * i++;
        double w = gene[2] * c, d = gene[3] * c;
        if (w * d * space->height == 0.0) continue;
        SolidRecord* box = SolidCreateBox(w, d, space->height, 0.0);
        if (!box) continue;
        SolidTranslate(box, gene[0] * c + grid.min.x, gene[1] * c + grid.min.y, 0.0);
        SetRgb(box, space->flood, 0.5);
        box->ownerId = space->id;
        box->originFlags = SOLID_ORIGIN_MAQUETTE;
        ListAppend(g_document->solids, box);
    }
}

namespace {

// Appends the solids of the floors up to the current one, the space boxes and the tasks'.
void BuildAll(Build& build)
{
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
    MaquetteSortTranslucent();
}

// The solids procedures make: a rebuild that runs none leaves them where they are.
constexpr int32_t PROCEDURE_ORIGINS = SOLID_ORIGIN_ELEMENT_PROCEDURE | SOLID_ORIGIN_PART_SCRIPT;

// What every key reads besides the elements themselves and the steps of the journal.
const std::string& Digest()
{
    Key key(s_cache.digestScratch);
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
    s_cache.translucent = nullptr;
    for (ListNode* node = solids->tail; node; node = node->prev) {
        const SolidRecord* solid = static_cast<const SolidRecord*>(node->item);
        if (solid->colour[3] == 1.0) break;
        if (solid->originFlags == SOLID_ORIGIN_MAQUETTE) s_cache.translucent = node;
    }
}

// A rebuild ran to its end: the notes are spent, and what it read is the reference.
void Settle()
{
    s_cache.notes.clear();
    s_cache.junctions.clear();
    s_cache.unknown = false;
    s_cache.digest = Digest();
}

// Walls and beams share the fields of their junctions.
template <typename T>
void NoteJoins(const T* e)
{
    for (const JunctionRecord* j : {e->startJunction, e->endJunction}) {
        if (!j) continue;
        s_cache.junctions.push_back(j);
        if (!j->walls) continue;
        for (const ElementHeader* member : ListItems<ElementHeader>(j->walls))
            if (member != e) s_cache.notes.push_back(Note{member, member->id, member->kind, LINK_NEIGHBOUR});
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
        // An opening is cut into its wall and built with it.
        const WallRecord* wall = static_cast<const OpeningRecord*>(element)->wall;
        if (wall) s_cache.notes.push_back(Note{wall, wall->id, wall->kind, LINK_NEIGHBOUR});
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
    default: s_cache.unknown = true; return;
    }
    s_cache.notes.push_back(Note{element, e->id, e->kind, linkage});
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
    return !s_cache.unknown && s_cache.document == g_document && s_cache.list == solids &&
           s_cache.notes.size() + s_cache.junctions.size() <= NOTES_MAX && s_cache.digest == Digest();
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
    for (const Note& note : s_cache.notes) {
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
    s_cache.rebuilds++;
    s_cache.active = true;
    s_cache.made.clear();
    Build build;
    build.outside = true;
    build.patch = true;
    build.made = &s_cache.made;
    build.solids = solids;
    build.field = ProcedureField();
    std::unordered_set<const FloorRecord*> floors;
    for (const FloorRecord* floor : ListItems<FloorRecord>(g_document->floors)) {
        floors.insert(floor);
        if (floor == g_document->currentFloor) break;
    }
    // Where an element's solids go when the build passes it over.
    auto drop = [solids](const void* element) {
        auto it = s_cache.units.find(element);
        if (it == s_cache.units.end()) return;
        RemoveUnitSolids(solids, it->second);
        s_cache.units.erase(it);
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
    for (const JunctionRecord* j : s_cache.junctions) {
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
    s_cache.active = false;
    // A procedure element the notes name that the build no longer reached was taken out.
    for (const Noted& n : noted)
        if (!build.compared.count(n.element) && s_cache.procedures.count(n.element)) build.stale = true;
    // Opaque solids go before the translucent ones, which blend over them.
    ListNode* translucent = s_cache.translucent;
    for (ListNode* node : s_cache.made) {
        if (static_cast<SolidRecord*>(node->item)->colour[3] != 1.0) {
            if (!translucent) translucent = node;
        } else if (translucent) {
            MoveBefore(solids, node, translucent);
        }
    }
    s_cache.translucent = translucent;
    s_cache.patched = true;
    Settle();
    // An element a stop left unmade is in no note any more, unless its owner's deferred build
    // has it: else the next rebuild walks them all.
    if (g_workStops != build.stops && !s_cache.owner) s_cache.unknown = true;
    return s_cache.proceduresKnown && !build.stale ? 0 : 1;
}

int32_t Rebuild(bool outside, bool noted = false)
{
    if (!g_document || !g_document->solids) return 0;
    if (s_cache.document != g_document) {
        s_cache.Forget();
        s_cache.deferred.clear();
        s_cache.deferredJunctions.clear();
    }
    s_cache.document = g_document;
    List* solids = g_document->solids;
    if (s_cache.list != solids) s_cache.Forget();
    s_cache.list = solids;
    if (noted && Patchable(solids)) return Patch(solids);
    s_cache.patched = false;
    s_cache.made.clear();
    Detached& detached = s_cache.detached;
    detached.solids.clear();
    size_t procedureSolids = 0;
    for (ListNode* node = solids->head; node;) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        s_cache.visits++;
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
    s_cache.rebuilds++;
    s_cache.recording.clear();
    s_cache.active = true;
    // A rebuild runs under the stop seam when a text from outside sets it off; told to stop,
    // it keeps what it has and makes nothing more (Build::Unit).
    Build build;
    build.outside = outside;
    BuildAll(build);
    s_cache.active = false;
    // What was not kept goes; what was stays listed, still sorted, for MaquetteKept.
    size_t left = 0;
    for (size_t k = 0; k < detached.solids.size(); k++) {
        SolidRecord* solid = detached.solids[k];
        if (detached.kept[k]) detached.solids[left++] = solid;
        else SolidDestroy(&solid);
    }
    detached.solids.resize(left);
    detached.kept.assign(left, 1);
    s_cache.altered.clear();
    // Elements the build did not reach (deleted, hidden, on a floor above, or left unmade by
    // a stop) are forgotten.
    for (auto it = s_cache.units.begin(); it != s_cache.units.end();)
        it = it->second.seen == s_cache.rebuilds ? std::next(it) : s_cache.units.erase(it);
    FindTranslucent(solids);
    Settle();
    // An element a stop left unmade is in no note, unless its owner's deferred build has it:
    // else the next rebuild walks them all again.
    if (g_workStops != build.stops && !(outside && s_cache.owner)) s_cache.unknown = true;
    if (outside) {
        // Unchanged only when every element of the record was found as it was, and no other,
        // and none of their solids was taken out of the list since (by a script, say).
        const bool current = s_cache.proceduresKnown && !build.stale &&
                             build.matched == s_cache.procedures.size() && procedureSolids == s_cache.procedureSolids;
        return current ? 0 : 1;
    }
    s_cache.procedures.swap(s_cache.recording);
    s_cache.recording.clear();
    // A procedure that a stop cut short may have left its solids half made.
    s_cache.proceduresKnown = g_workStops == build.stops;
    for (const SolidRecord* solid : ListItems<SolidRecord>(solids))
        procedureSolids += (solid->originFlags & PROCEDURE_ORIGINS) != 0;
    s_cache.procedureSolids = procedureSolids;
    return 0;
}

}  // namespace

void MaquetteBuild()
{
    if (!g_document || !g_document->solids) return;
    // A build outside a keeping rebuild makes solids the kept record knows nothing of.
    if (!s_cache.active && g_document->solids == s_cache.list) s_cache.Forget();
    Build build;
    BuildAll(build);
}

void MaquetteRebuild() { Rebuild(false); }

namespace {

// A rebuild for a text from outside run for `owner`, which takes what a stop leaves unmade.
int32_t RebuildFor(const void* owner, bool noted, bool buildsDeferred)
{
    s_cache.owner = owner;
    s_cache.buildsDeferred = buildsDeferred;
    const int32_t stale = Rebuild(true, noted);
    s_cache.owner = nullptr;
    s_cache.buildsDeferred = false;
    return stale;
}

template <typename F>
void ForDeferredOf(const void* owner, F f)
{
    for (auto& entry : s_cache.deferred)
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
    for (const Note& note : taken) {
        if (!s_cache.unknown) NoteElement(note.element, LINK_NEIGHBOUR);
        s_cache.deferred.erase(note.element);
    }
    for (auto it = s_cache.deferredJunctions.begin(); it != s_cache.deferredJunctions.end();) {
        if (it->second != owner) {
            ++it;
            continue;
        }
        s_cache.junctions.push_back(it->first);
        it = s_cache.deferredJunctions.erase(it);
    }
    return RebuildFor(owner, true, true);
}

void MaquetteAbandonDeferred(const void* owner)
{
    for (auto& entry : s_cache.deferred)
        if (entry.second.owner == owner) entry.second.abandoned = true;
}

void MaquetteElementFreed(const void* element)
{
    if (!s_cache.deferred.empty()) s_cache.deferred.erase(element);
}

uint64_t MaquetteRebuildCount() { return s_cache.rebuilds; }

uint64_t MaquetteVisits() { return s_cache.visits; }

const std::vector<ListNode*>* MaquettePatchedNodes() { return s_cache.patched ? &s_cache.made : nullptr; }

void MaquetteNoteStep(int32_t type, const List* objects, int32_t applied, int32_t done)
{
    if (!objects) return;
    const Reach reach = ReachOf(type);
    // An element that waits for its owner's deferred build is followed out of the model and
    // back, whatever else the rebuild knows.
    if (!s_cache.deferred.empty() && (reach == REACH_CREATED || reach == REACH_DELETED)) {
        const bool in = reach == REACH_CREATED ? (done ? applied : !applied) : (done ? !applied : applied);
        for (const void* item : ListItems<const void>(objects)) {
            auto it = s_cache.deferred.find(item);
            if (it != s_cache.deferred.end()) it->second.out = !in;
        }
    }
    if (reach == REACH_NOTHING || s_cache.unknown) return;
    if (reach == REACH_UNKNOWN || s_cache.notes.size() > NOTES_MAX) {
        s_cache.unknown = true;
        return;
    }
    // Which state the step leaves its elements in, before its handler runs and after.
    const bool in = reach == REACH_CREATED ? (done ? applied : !applied)
                    : reach == REACH_DELETED ? (done ? !applied : applied)
                                             : true;
    const Linkage linkage = in ? LINK_IN : LINK_OUT;
    uint32_t k = 0;
    for (const void* item : ListItems<const void>(objects)) {
        const bool element = reach == REACH_PAIRS ? (k % 2) == 1 : reach == REACH_CREATED || reach == REACH_EDITED ? k == 0 : true;
        k++;
        if (element) NoteElement(item, reach == REACH_CREATED || reach == REACH_DELETED ? linkage : LINK_IN);
    }
}

void MaquetteNoteUnknown() { s_cache.unknown = true; }

const List* MaquetteKeptList() { return s_cache.list; }

bool MaquetteKept(const SolidRecord* solid)
{
    const ptrdiff_t at = s_cache.detached.Find(solid);
    return at >= 0 && s_cache.detached.kept[at];
}

void MaquetteAltered(SolidRecord* solid)
{
    if (solid) s_cache.altered.insert(solid);
}

void MaquetteRemove()
{
    if (!g_document || !g_document->solids) return;
    s_cache.Forget();
    List* solids = g_document->solids;
    for (ListNode* node = solids->head; node;) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        if (solid->originFlags & MAQUETTE_ORIGINS) {
            ListRemoveNode(solids, node);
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
