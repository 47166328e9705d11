#pragma once
// What the parts of the maquette build share: colours from materials and the selection,
// the boxes of walls and beams shaped by their plan outline, and the placing of solids.
#include <cstdint>
#include <vector>

#include "geometry/solid.h"

struct CompositeRecord;
struct JunctionRecord;
struct ListNode;
struct MaterialRecord;
struct OpeningRecord;
struct TaskRecord;
struct WallRecord;
struct WorkMeter;

// The local frame of a wall's or beam's box: x along the axis from the start, y across,
// turned by the azimuth about z at the start.
struct MaquetteAxisFrame {
    double azimuth;    // radians, of end - start
    double length;     // |end - start|
    double thickness;  // the composite's
    double nearSide;   // y of the box's right-hand face: where the justification puts it
};

// The box of a wall or beam in its local frame, its sides where the justification puts them
// and its ends' mitres taken from the plan outline corners (1 and 4 at the start, 2 and 3 at
// the end) so that they agree with the plan. Null when the axis has no horizontal length or
// the box cannot be made.
SolidRecord* MaquetteAxisBox(const Vec4& start, const Vec4& end, const Vec4 corners[4], double thickness,
                             int32_t justification, double height, MaquetteAxisFrame* frame);
// Slopes the box's top along the axis: up towards the end for a positive inclination
// (degrees), towards the start for a negative one.
void MaquetteIncline(SolidRecord* box, const MaquetteAxisFrame& frame, double inclination);
// a minus b as a new solid with a's origin flags; null when it cannot be made.
SolidRecord* MaquetteSubtract(SolidRecord* a, SolidRecord* b);
// Replaces the box by the box less the union of the cuts, all cut in one pass; the box is
// left as it was when the difference cannot be made, and false is returned then (true with
// nothing to cut). The cuts stay the caller's.
bool MaquetteCutAll(SolidRecord** box, const std::vector<SolidRecord*>& cuts);

// A wall of a junction with the openings whose cuts may reach the junction's fill, and the
// frame its box and their cuts are made in.
struct MaquetteFillCuts {
    const WallRecord* wall;
    MaquetteAxisFrame frame;
    bool atStart;  // the wall starts at the junction
    std::vector<const OpeningRecord*> openings;
};
// The walls of a junction of walls whose shown openings may reach its fill (by their extent
// along the wall, up it and across it), with those openings: what the fill's cut reads
// besides the junction's outline and height. None for a junction no opening reaches.
std::vector<MaquetteFillCuts> MaquetteFillReach(const JunctionRecord* junction);
// The junction's fill less the cuts of its walls' openings, each wall's cut made in that wall's
// own frame and all taken out at once, placed where the junction stands at height 0; null when
// the outline makes no solid, or when the meter said stop. Where the exact cut cannot be made
// the fill is left whole, as a wall's box is, and *uncut says so.
SolidRecord* MaquetteFillCut(const JunctionRecord* junction, const std::vector<MaquetteFillCuts>& walls,
                             WorkMeter* meter, bool* uncut);

// How many rebuilds and forgettings the kept solids have seen, and whether the latest
// rebuild kept the solid unchanged from the one before: the section need not measure
// again what it found wholly in front of the same plane last time.
uint64_t MaquetteRebuildCount();
bool MaquetteKept(const SolidRecord* solid);
// The section cut the solid `was` that a rebuild made into `now` (the same solid when it
// emptied it) at the plane of `frame`: a rebuild at the same plane keeps `now` as it is
// while the element's key stays the same, rather than making it and cutting it again.
void MaquetteSectionCut(const SolidRecord* was, SolidRecord* now, const Matrix4& frame);
// The elements of the solids at these nodes of the kept list wait, without solids, for the
// owner's deferred build, as an element that a rebuild for the owner was told to stop on
// does; the solids taken out of the list (and destroyed) are added to `removed`.
void MaquetteDeferElementsOf(const void* owner, const std::vector<ListNode*>& nodes,
                             std::vector<const SolidRecord*>* removed);
// The solid list the kept solids live in.
const List* MaquetteKeptList();
// The nodes of the solids the latest rebuild made when it was one for a text from outside
// that looked at the noted elements alone (everything else stayed in place); null after a
// rebuild that walked the list.
const std::vector<ListNode*>* MaquettePatchedNodes();
// The nodes of the solids the last rebuild for a text from outside made, whether it looked
// at the noted elements alone or at everything; none after any other rebuild.
const std::vector<ListNode*>& MaquetteMadeNodes();
// How many element keys the rebuilds made and list solids they looked at since start-up:
// what a rebuild costs, counted rather than timed.
uint64_t MaquetteVisits();
// How many members of joints the notes and the builds have walked since start-up: a joint's
// are walked once for it, not once for each of its walls.
uint64_t MaquetteJointMembersWalked();

namespace maquette {

// The material of a composite's outside layer; null without one.
MaterialRecord* FirstMaterial(const CompositeRecord* composite);
// True under the "Sequence" display while the task is not complete.
bool Sequenced(const TaskRecord* task);
// 0.5 under "Sequence" for an incomplete task, else the material's opacity (1 without one).
double Opacity(const TaskRecord* task, const MaterialRecord* material);
void SetRgb(SolidRecord* solid, int32_t paletteIndex, double alpha);
void SetSelectionColour(SolidRecord* solid, double alpha);
// The material's fill colour, texture and texture scale.
void SetMaterialColour(SolidRecord* solid, const MaterialRecord* material, double alpha);
// Turns the solid about z by the azimuth, then moves it by (x, y, z).
void Place(SolidRecord* solid, double azimuth, double x, double y, double z);

}  // namespace maquette
