// The maquette's element builders: the solids of walls, beams, slabs, junctions, posts,
// symbols, parts and tasks, their colours, and the keys that tell when they change.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/solid_primitives.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/maquette_build.h"
#include "model/maquette_neighbours.h"
#include "model/maquette_rebuild.h"
#include "model/material.h"
#include "model/model_ports.h"
#include "model/opening.h"
#include "model/palette.h"
#include "model/part.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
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

bool Visible(const ElementHeader* element) { return !element->group || element->group->visible == 1; }

uint64_t SolidItems(const SolidRecord* solid)
{
    return solid ? SOLID_EXTRUDE_ITEM_WORK * (solid->vertices->count + solid->faces->count) : 0;
}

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
    return MaquetteAxisBox(element->start, element->end, element->corners, t, element->justification, element->height, frame);
}

// A wall's or beam's box, coloured once it has its final shape.
template <typename E>
void ColourAxisBox(SolidRecord* box, const E* element, int32_t (*sunHours)(const E*))
{
    MaterialRecord* material = FirstMaterial(element->composite);
    double alpha = Opacity(element->task, material);
    if (!SelectedOrSunlit(box, element, sunHours, alpha)) SetMaterialColour(box, material, alpha);
}

// The openings of the wall's neighbours at its joints that reach into its box; looked for only
// where a neighbour has openings. Telling whether one has passes every member of the joint, a
// record scattered in memory each: charged, and done once for the joint in a build (`joints`),
// since a joint of thousands of walls would make each of its walls' builds walk them all.
std::vector<MaquetteNeighbourCuts> NeighbourReach(const WallRecord* wall, std::unordered_map<const JunctionRecord*, Build::JointOpenings>& joints)
{
    bool any = false;
    uint64_t members = 0;
    const std::vector<const WallRecord*>* withOpenings[2] = {nullptr, nullptr};
    for (int end = 0; end < 2; ++end) {
        const JunctionRecord* j = end ? wall->endJunction : wall->startJunction;
        if (!j || !j->walls || !j->walls->head || ElementKindOf(j->walls->head->item) != KIND_WALL) continue;
        auto found = joints.find(j);
        if (found == joints.end() || found->second.members != j->walls->count) {
            Build::JointOpenings& gathered = joints[j];
            gathered.members = j->walls->count;
            gathered.walls.clear();
            for (const WallRecord* n : ListItems<const WallRecord>(j->walls))
                if (n->openings && n->openings->count) gathered.walls.push_back(n);
            members += j->walls->count;
            g_cache.jointMembers += j->walls->count;
            found = joints.find(j);
        }
        withOpenings[end] = &found->second.walls;
        for (const WallRecord* n : found->second.walls) any = any || n != wall;
    }
    WorkMeter meter;
    meter.Step((members + MAQUETTE_JOINT_MEMBERS_PASSED_PER_UNIT - 1) / MAQUETTE_JOINT_MEMBERS_PASSED_PER_UNIT);
    if (!any) {
        meter.Flush();
        return {};
    }
    std::vector<MaquetteNeighbourCuts> reach;
    MaquetteAxisFrame frame;
    SolidRecord* box = AxisBoxOf(wall, &frame);
    if (box) {
        MaquetteIncline(box, frame, wall->inclination);
        reach = MaquetteNeighbourReach(wall, frame, box, withOpenings, &meter);
        SolidDestroy(&box);
    }
    meter.Flush();
    return reach;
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

}  // namespace

namespace maquette {

std::string Build::Procedure(const void* element) const
{
    if (field.empty()) return std::string();
    const char* text = ElementGetAttribute(element, field.c_str());
    return text ? std::string(text) : std::string();
}

uint32_t Build::Evaluate(const std::string& text, int32_t ownerId) const
{
    uint32_t before = solids->count;
    ++g_maquetteUserProcedures;
    EvaluateScript(text.c_str(), 0);
    --g_maquetteUserProcedures;
    ForNew(before, [ownerId](SolidRecord* s) {
        s->ownerId = ownerId;
        s->originFlags = SOLID_ORIGIN_ELEMENT_PROCEDURE;
    });
    return before;
}

void Build::Append(SolidRecord* solid, int32_t ownerId, bool uncut) const
{
    solid->ownerId = ownerId;
    solid->originFlags = SOLID_ORIGIN_MAQUETTE;
    ListAppend(solids, solid);
    g_cache.uncut.Mark(solids, solid, uncut);
}

void Build::Walls(FloorRecord* floor)
{
    for (WallRecord* wall : ListItems<WallRecord>(floor->walls)) Wall(wall);
}

bool Build::Wall(WallRecord* wall)
{
    if (!Visible(wall)) return false;
    const std::vector<MaquetteNeighbourCuts> reach = NeighbourReach(wall, joints);
    auto make = [&] {
        MaquetteAxisFrame frame;
        SolidRecord* box = AxisBoxOf(wall, &frame);
        if (!box) return;
        // The box's outline, its solid and its place are the wall's work, charged as any
        // build's: told to stop, the wall is not made.
        if (WorkShouldStop(MAQUETTE_WALL_WORK + MAQUETTE_WALL_ITEM_WORK * (box->vertices->count + box->faces->count))) {
            SolidDestroy(&box);
            return;
        }
        MaquetteIncline(box, frame, wall->inclination);
        // Neighbours' openings reaching in are cut after the wall's own; the box is kept whole
        // for a cut by all at once where its own openings leave it touching itself.
        SolidRecord* whole = reach.empty() ? nullptr : SolidCopy(box);
        bool uncut = false;
        Openings(wall, &box, frame, &uncut);
        if (box && !reach.empty()) {
            const uint64_t stopsBefore = g_workStops;
            WorkMeter meter;
            MaquetteNeighbourCut(&box, whole, wall, frame, reach, &meter, &uncut);
            if (meter.Flush() || g_workStops != stopsBefore) SolidDestroy(&box);
        }
        SolidDestroy(&whole);
        if (!box) return;
        ColourAxisBox(box, wall, WallSunHours);
        Place(box, frame.azimuth, wall->start.x, wall->start.y, level + wall->start.z);
        Append(box, wall->id, uncut);
    };
    Key key;
    if (!g_cache.active) {
        if (!Waits(wall)) {
            const uint32_t before = solids->count;
            const uint64_t stopsBefore = g_workStops;
            WorkOrOutOfMemory(make);
            // Stopped half way through the wall: none of its openings' pieces is kept.
            while (g_workStops != stopsBefore && solids->count > before) {
                SolidRecord* made = static_cast<SolidRecord*>(solids->tail->item);
                ListRemoveNode(solids, solids->tail);
                g_cache.uncut.Forget(made);
                SolidDestroy(&made);
            }
            if (g_workStops == stops) Made(wall);
        }
    } else {
        const bool plain = WallKey(*this, wall, &key);
        for (const MaquetteNeighbourCuts& r : reach) {
            key << r.wall << r.frame.ux << r.frame.uy << r.frame.along << r.frame.dx << r.frame.dy << r.frame.dz
                << r.sides[0] << r.sides[1];
            for (const OpeningRecord* o : r.openings)
                key << o << o->style << o->startOffset << o->endOffset << o->apron << o->height;
        }
        if (plain) Unit(wall, key, make);
        else Remake(wall, key, make);
    }
    return true;
}

void Build::Openings(WallRecord* wall, SolidRecord** box, const MaquetteAxisFrame& frame, bool* uncut)
{
    const double tw = frame.thickness;
    // Every opening's cut is taken out of the box at once, after the loop: one at a time,
    // each would split again the faces the ones before it left.
    std::vector<SolidRecord*> cuts;
    // Each opening's solids are charged as they are made, placed and listed (a wall may hold
    // thousands); told to stop, the wall is not made.
    const uint64_t stopsBefore = g_workStops;
    WorkMeter meter;
    for (OpeningRecord* opening : ListItems<OpeningRecord>(wall->openings)) {
        if (!Visible(opening)) continue;
        if (opening->style < 0 || opening->style > 2) continue;
        std::string procedure = Procedure(opening);
        SolidRecord *cut = nullptr, *frameSolid = nullptr, *glazing = nullptr;
        OpeningSolidBuilders[opening->style](opening, &cut, &frameSolid, &glazing);
        if (meter.Step(MAQUETTE_OPENING_WORK + SolidItems(cut) + SolidItems(frameSolid) + SolidItems(glazing))) {
            for (SolidRecord* part : {cut, frameSolid, glazing}) SolidDestroy(&part);
            break;
        }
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
    if (!meter.Flush()) *uncut = !MaquetteCutAll(box, cuts);
    for (SolidRecord* cut : cuts) SolidDestroy(&cut);
    if (g_workStops != stopsBefore) SolidDestroy(box);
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
        // One cut of the caps serves the solid, the plan's fill and the net area, made here
        // within the account of whoever runs the build.
        std::shared_ptr<const SlabCapsMade> caps = SlabCapsMake(slab);
        SolidRecord* solid =
            caps && caps->framed ? SolidExtrudeCaps(caps->caps, SlabCapsHeight(slab), &caps->frame, level - t) : nullptr;
        if (!solid) return;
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
    // The openings of its walls that reach the fill cut it too, in their wall's frame.
    const std::vector<MaquetteFillCuts> reach = MaquetteFillReach(junction);
    for (const MaquetteFillCuts& w : reach) {
        key << w.wall << w.atStart << w.wall->start << w.wall->end << w.frame.azimuth << w.frame.length
            << w.frame.thickness << w.frame.nearSide;
        for (const OpeningRecord* o : w.openings)
            key << o << o->style << o->startOffset << o->endOffset << o->apron << o->height;
    }
    auto make = [&] {
        WorkMeter meter;
        bool uncut = false;
        SolidRecord* solid = reach.empty() ? SolidExtrudeSloped(junction->outline, junction->height, 0.0)
                                           : MaquetteFillCut(junction, reach, &meter, &uncut);
        if (meter.Flush() || (solid && solid->faces->count == 0)) SolidDestroy(&solid);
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
        Append(solid, first->id, uncut);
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
            // Charged as a wall's box, each of its items at a box item's price for each pass
            // over them (made, scaled, moved twice, turned into place): told to stop, the post
            // is not made.
            constexpr uint64_t passes = 4;
            if (WorkShouldStop(MAQUETTE_WALL_WORK + passes * MAQUETTE_WALL_ITEM_WORK *
                                                        (prism->vertices->count + prism->faces->count))) {
                SolidDestroy(&prism);
                return;
            }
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
            WorkOrOutOfMemory(make);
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
        ++g_maquetteUserProcedures;
        ++g_maquettePartVariables;
        EvaluateScript(part->script, 0);
        RunModelProcedure();
        --g_maquettePartVariables;
        --g_maquetteUserProcedures;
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

}  // namespace maquette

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
