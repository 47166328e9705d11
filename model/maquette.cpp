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
#include "base/work.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid_primitives.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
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
    std::vector<uint64_t> contents;  // Contents() of each solid as it was made
    uint64_t seen = 0;               // the rebuild that last built or kept it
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
    std::string scratch;  // the key being made, kept for its capacity
    // The keys of the elements whose solids their procedures made at the last full rebuild,
    // and whether those solids are all in the list as that rebuild left them: a rebuild
    // that runs no procedure compares with them.
    std::unordered_map<const void*, std::string> procedures;
    bool proceduresKnown = false;
    size_t procedureSolids = 0;  // how many that rebuild left in the list
    std::unordered_map<const void*, std::string> recording;  // a full rebuild's, as it goes
    std::string procedureScratch;  // made while an element's own key is being made

    void Forget()
    {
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

    // An element whose solids its procedure makes, with describe(key) adding every value
    // those solids depend on. A full keeping rebuild records the key; an outside one
    // compares it with the record. True when the procedure is to run.
    template <typename Describe>
    bool Runs(const void* element, Describe describe)
    {
        if (!s_cache.active) return true;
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

    // Calls f on every solid appended since the count was `before`, oldest first.
    template <typename F>
    void ForNew(uint32_t before, F f) const
    {
        if (solids->count <= before) return;
        ListNode* node = solids->tail;
        for (uint32_t k = solids->count - before; k > 1 && node->prev; --k) node = node->prev;
        for (; node; node = node->next) f(static_cast<SolidRecord*>(node->item));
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

    // Appends the element's solids: those of the last rebuild when its key is unchanged,
    // else those that make() appends.
    template <typename Make>
    void Unit(const void* element, Key& key, Make make) const
    {
        if (!s_cache.active) {
            make();
            return;
        }
        key << level;
        CachedUnit& unit = s_cache.units[element];
        if (unit.seen != s_cache.rebuilds && unit.key == key.bytes && Reusable(unit)) {
            for (SolidRecord* s : unit.solids) {
                ListAppend(solids, s);
                s_cache.detached.kept[s_cache.detached.Find(s)] = 1;
            }
            unit.seen = s_cache.rebuilds;
            return;
        }
        // Told to stop, the rest of the build keeps what the elements left alone had and
        // makes nothing: an element that must be made again goes without until the next
        // rebuild, which makes it.
        if (g_workStops != stops) return;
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
            unit.contents.clear();
            return;
        }
        unit.key = key.bytes;
        unit.solids.clear();
        unit.contents.clear();
        unit.seen = s_cache.rebuilds;
        ForNew(before, [&unit](SolidRecord* s) {
            unit.solids.push_back(s);
            unit.contents.push_back(Contents(s));
        });
    }

    // Makes the element whatever its key, as a full rebuild does when procedures make some
    // of its pieces, and records the solids of its own under the key for a rebuild that runs
    // none (Unit then keeps them).
    template <typename Make>
    void Remake(const void* element, Key& key, Make make) const
    {
        key << level;
        uint32_t before = solids->count;
        make();
        CachedUnit& unit = s_cache.units[element];
        unit.solids.clear();
        unit.contents.clear();
        if (g_workStops != stops) {
            unit.key.clear();
            return;
        }
        unit.key = key.bytes;
        unit.seen = s_cache.rebuilds;
        ForNew(before, [&unit](SolidRecord* s) {
            if (s->originFlags != SOLID_ORIGIN_MAQUETTE) return;
            unit.solids.push_back(s);
            unit.contents.push_back(Contents(s));
        });
    }

    void Walls(FloorRecord* floor);
    void Openings(WallRecord* wall, SolidRecord** box, const MaquetteAxisFrame& frame);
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
    for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
        if (!Visible(wall)) continue;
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
        if (!s_cache.active) make();
        else if (WallKey(*this, wall, &key)) Unit(wall, key, make);
        else Remake(wall, key, make);
    }
}

void Build::Openings(WallRecord* wall, SolidRecord** box, const MaquetteAxisFrame& frame)
{
    const double tw = frame.thickness;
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
            MaquetteCutInto(box, cut);
            SolidDestroy(&cut);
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
}

void Build::Beams(FloorRecord* floor)
{
    for (BeamRecord* beam : ListItems<BeamRecord>(floor->beams)) {
        if (!Visible(beam)) continue;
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
    }
}

void Build::Slabs(FloorRecord* floor)
{
    MaterialRecord* air = g_document->materials ? static_cast<MaterialRecord*>(ListItemAt(g_document->materials, 0))
                                                : nullptr;
    for (SlabRecord* slab : ListItems<SlabRecord>(floor->slabs)) {
        if (!Visible(slab) || !slab->contours) continue;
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
    }
}

void Build::Junctions(FloorRecord* floor)
{
    for (JunctionRecord* junction : ListItems<JunctionRecord>(floor->junctions)) {
        if (!junction->walls || !junction->walls->head || !junction->outline) continue;
        // Walls and beams share the leading fields the junction needs.
        auto* first = static_cast<ElementTaskFloorComposite*>(junction->walls->head->item);
        if (!first || !Visible(first)) continue;
        Key key;
        key.Element(first) << junction->height << ElementKindOf(first);
        if (ElementKindOf(first) == KIND_BEAM) key << static_cast<BeamRecord*>(first)->height;
        key.Path(junction->outline);
        for (ElementHeader* member : ListItems<ElementHeader>(junction->walls)) key << member->selected;
        Unit(junction, key, [&] {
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
        });
    }
}

void Build::Posts(FloorRecord* floor)
{
    for (PostRecord* post : ListItems<PostRecord>(floor->posts)) {
        if (!Visible(post)) continue;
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
            continue;
        }
        Key key;
        describe(key);
        Unit(post, key, make);
    }
}

void Build::Symbols(FloorRecord* floor)
{
    for (SymbolRecord* symbol : ListItems<SymbolRecord>(floor->symbols)) {
        if (!Visible(symbol)) continue;
        std::string procedure = Procedure(symbol);
        if (procedure.empty()) continue;
        if (!Runs(symbol, [&](Key& key) {
                key.Text(procedure) << symbol->id << symbol->selected << Sequenced(symbol->task)
                                    << symbol->position << level;
                key.Palette(symbol->flood);
            }))
            continue;
        double alpha = Sequenced(symbol->task) ? 0.5 : 1.0;
        uint32_t before = Evaluate("(" + procedure + ")", symbol->id);
        ForNew(before, [&](SolidRecord* s) {
            SolidTranslate(s, symbol->position.x, symbol->position.y, level + symbol->position.z);
            if (symbol->selected) SetSelectionColour(s, alpha);
            else SetRgb(s, symbol->flood, alpha);
        });
    }
}

void Build::Parts(FloorRecord* floor)
{
    for (PartRecord* part : ListItems<PartRecord>(floor->parts)) {
        if (!Visible(part)) continue;
        std::string procedure = Procedure(part);
        if (procedure.empty() && !part->script) continue;
        if (!Runs(part, [&](Key& key) {
                if (!procedure.empty()) key.Text(procedure);
                else key.Text(part->script, std::strlen(part->script));
                const int32_t count = part->valueCount > 0 && part->values ? part->valueCount : 0;
                key << count;
                for (int32_t k = 0; k < count; k++) key << part->values[k];
                key << part->id << part->selected << Sequenced(part->task) << part->position << level;
            }))
            continue;
        uint32_t before = solids->count;
        if (!procedure.empty()) {
            Evaluate("(" + procedure + ")", part->id);
        } else {
            // The part's script defines a model procedure of its own: run it with the
            // part's values as the script variables, then give the project its own
            // definition back. Re-running the project's script instead would repeat its
            // top-level effects on every rebuild.
            if (!g_modelPorts.keepModelProcedure || !g_modelPorts.restoreModelProcedure) continue;
            void* kept = g_modelPorts.keepModelProcedure();
            int32_t savedCount = g_variableCount;
            double* saved = g_variables;
            int32_t count = part->valueCount > 0 && part->values ? part->valueCount : 0;
            double* values = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(count > 0 ? count : 1)));
            if (!values) {
                g_modelPorts.restoreModelProcedure(kept);
                continue;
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
    }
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

int32_t Rebuild(bool outside)
{
    if (!g_document || !g_document->solids) return 0;
    if (s_cache.document != g_document) s_cache.Forget();
    s_cache.document = g_document;
    List* solids = g_document->solids;
    if (s_cache.list != solids) s_cache.Forget();
    s_cache.list = solids;
    Detached& detached = s_cache.detached;
    detached.solids.clear();
    size_t procedureSolids = 0;
    for (ListNode* node = solids->head; node;) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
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

int32_t MaquetteRebuildOutside() { return Rebuild(true); }

uint64_t MaquetteRebuildCount() { return s_cache.rebuilds; }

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
