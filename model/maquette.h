#pragma once
// The maquette: the solids that stand for the building in the document's solid list,
// made from the elements of the floors up to the current one, and their section at the
// current elevation.
#include <cstddef>
#include <cstdint>

#include "base/list.h"
#include "geometry/solid.h"

struct OpeningRecord;

// The origins of the solids a build makes; a rebuild removes exactly these first.
constexpr int32_t MAQUETTE_ORIGINS = SOLID_ORIGIN_MAQUETTE | SOLID_ORIGIN_ELEMENT_PROCEDURE | SOLID_ORIGIN_PART_SCRIPT;

// Appends the maquette's solids to the document's solid list (which it never empties),
// then MaquetteSortTranslucent.
void MaquetteBuild();
// MaquetteRemove then MaquetteBuild, leaving the list as they would, but keeping the
// solids of every element whose inputs are as they were at the last MaquetteRebuild:
// only what an edit changed, and what is joined to it, is made again.
void MaquetteRebuild();
// MaquetteRebuild for a change a text from outside made, which must not run the user's
// procedures: it makes and keeps the elements' own solids as MaquetteRebuild does, but
// evaluates no procedure or part script and leaves the solids they made (element
// procedure and part script origins) in the list as they are. 1 when an element whose
// solids a procedure makes was added, changed or removed since the last MaquetteRebuild
// that ran to its end (or when there was none since the kept record was forgotten): the
// caller then runs MaquetteRebuild as the user's; 0 when they are all up to date.
// Run for an `owner` (a source of texts from outside), a rebuild that is told to stop
// leaves the elements it has not made to that owner's MaquetteBuildDeferred.
int32_t MaquetteRebuildOutside(const void* owner = nullptr);
// MaquetteRebuildOutside for a text whose every change went through the journal's steps:
// it makes only the elements those steps acted on (MaquetteNoteStep) and what they join,
// and leaves every other solid in its place, as long as nothing else that the solids read
// changed since the last rebuild (else it walks everything as MaquetteRebuildOutside does).
int32_t MaquetteRebuildNoted(const void* owner = nullptr);
// The elements a stopped rebuild left to the owner wait without solids: every build but
// the owner's MaquetteBuildDeferred passes them over (MaquetteRebuild, MaquetteBuild), so
// that what an owner's account stopped is never made on another's time, until the owner
// makes them or gives them up. How many of the owner's wait, in the model.
size_t MaquetteDeferredCount(const void* owner);
// Makes the owner's waiting elements and what they join, as MaquetteRebuildNoted does,
// under whatever stop seam is in place; what a stop leaves unmade waits again. Returns as
// MaquetteRebuildOutside does.
int32_t MaquetteBuildDeferred(const void* owner);
// The owner gives its waiting elements up: a build of them with a whole share was stopped.
// They wait for the user's choice: every build passes them over (the user's rebuilds of other
// changes, MaquetteBuild, a text from outside's) but the first after a change to one of them
// (to an opening of a wall), which makes it, and the user's after MaquetteChooseGivenUp. The
// user's build makes them after everything else, with their progress and under a stop seam
// that reads Escape when none is in place: a stop leaves them given up. What their builds
// took is freed (a slab's caps included) and given back to the system.
void MaquetteAbandonDeferred(const void* owner);
// The user's explicit full build (Run): the user's next rebuild or build makes every element
// given up.
void MaquetteChooseGivenUp();
// MaquetteRebuild for the user's procedures that a source's text set off, after it: it
// passes over what was given up, which is the user's own action's to make.
void MaquetteRebuildLeavingGivenUp();
// How many elements in the model were given up and are still without solids.
size_t MaquetteGivenUpCount();
// The element waits for its source's deferred build, or was given up: none but that build
// (or the user's, for what was given up) makes its solids now.
bool MaquetteWaits(const void* element);
// "Elements without 3D: a text from outside could not build them within its share. A change
// to one of them, Run or reopening builds them (Escape stops it). How many:", and the count.
constexpr int32_t MSG_GIVEN_UP = 1395;
// An export written while some elements have no 3D: "Written without the elements that have
// no 3D; your next change or Run builds them. How many:", and the count.
constexpr int32_t MSG_EXPORT_WITHOUT_GIVEN_UP = 1396;
// An export that finds no solid while some elements have no 3D: "Nothing to export: the
// model's elements have no 3D yet; your next change or Run builds them. How many:".
constexpr int32_t MSG_NOTHING_BUT_GIVEN_UP = 1397;
// The element's record is freed: it waits no more.
void MaquetteElementFreed(const void* element);
// Called with each solid a rebuild makes for an element (its owner's id set) once it is
// made, so that whoever pays for the element is charged what it really takes, without a
// walk of the list; null: nobody listens.
extern void (*g_maquetteSolidMade)(const SolidRecord* solid);
// Called with each solid told made that goes: destroyed (`by` null), or replaced in its
// element's solids by `by` (its section), so that a charge for it follows what stays, never
// what passed; null: nobody listens.
extern void (*g_maquetteSolidGone)(const SolidRecord* solid, const SolidRecord* by);
// Called with each element given up (by its owner, MaquetteAbandonDeferred, or by the user's
// Escape on the user's build) once nothing of its build is kept: whoever was charged for its
// solids gets that back. Null: nobody listens.
extern void (*g_maquetteGivenUp)(const void* element);
// Tells the rebuild that a solid of the maquette was changed or destroyed in place, so
// that it is not kept.
void MaquetteAltered(SolidRecord* solid);
// Tells the rebuild what a step of the journal acts on (its type and objects, whether it is
// being applied), before its handler runs (done 0) and after (done 1): the rebuild for a
// text from outside then makes only those elements and what they join, without a walk over
// the model. A type it cannot follow element by element has the next such rebuild walk
// everything, as does MaquetteNoteUnknown (a change made outside the journal's handlers).
void MaquetteNoteStep(int32_t type, const List* objects, int32_t applied, int32_t done);
void MaquetteNoteUnknown();
// Removes from the document's solid list, and destroys, every solid a build made.
void MaquetteRemove();
// Moves the translucent solids after the opaque ones, so that they blend over them.
void MaquetteSortTranslucent();
// Cuts the maquette's solids at the vertical plane of the current elevation, keeping what
// lies on the side of its normal. Only rebuilt solids are cut: imported and script-made
// ones would otherwise lose their far part for good.
void MaquetteClipAtElevation();
// The section after a rebuild run for a text from outside, or for its owner's deferred
// build: a solid that rebuild made and whose cut the owner's account stopped is not left
// whole for the next section, on someone else's time: its element waits, without solids,
// for the owner's deferred build, which makes and cuts it within the owner's share.
void MaquetteClipAtElevationFor(const void* owner);
// How many solids the sections met and could not cut (a surface crossing itself where the
// plane meets it): they are left whole, never emptied, and counted until a section cuts them or
// they go from the document's solids.
size_t MaquetteSectionUncutCount();
// "Left whole, the section could not cut them:" and the count: said while they stay so.
constexpr int32_t MSG_SECTION_UNCUT = 1399;
// How many solids the sections were stopped before cutting (Escape, a spent share): left whole,
// behind the plane too, until a section cuts them or they go from the document's solids.
size_t MaquetteSectionLeftWhole();
// "Cut stopped, solids uncut:" and the count: said while they stay so.
constexpr int32_t MSG_SECTION_STOPPED = 1398;
// How many of the maquette's solids their openings could not be cut out of (a wall's box, a
// junction's fill): left whole, standing in the openings, and counted until they are made
// again or go from the document's solids.
size_t MaquetteOpeningsUncutCount();
// For the tests of what follows a cut that cannot be made: while set, a junction's fill is
// kept whole as when neither its exact nor its plain cut could be made.
extern bool g_maquetteFillCutsRefused;
// "Left whole, their openings could not cut them:" and the count: said while they stay so.
constexpr int32_t MSG_OPENINGS_UNCUT = 1394;

// The palette indexes of the sun-hours colours, from 11 sunlit hours to none.
extern const int32_t g_sunHoursRamp[12];
// The ramp's palette index for a number of sunlit hours (clamped to 0..11).
int32_t MaquetteSunHoursColour(int32_t hours);

// Boxes of the optimiser's space layout: four genes per space of the document's list
// (column, row, width, depth, in grid cells); geneCount bounds what is read, since spaces
// may have been added since the layout was bred.
void MaquetteSpaceBoxes(const int32_t* genes, int32_t geneCount);


// The solids of an opening in its wall's local frame (x along the axis from the wall's
// start, y across from the wall box's near face, z up from the floor): the cut taken out
// of the wall, the frame and the glazing; each output is a new solid or null.
typedef void (*OpeningSolidBuilder)(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                                    SolidRecord** glazing);
void OpeningSolidsRectangular(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                              SolidRecord** glazing);
void OpeningSolidsElliptic(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame,
                           SolidRecord** glazing);
void OpeningSolidsArched(const OpeningRecord* opening, SolidRecord** cut, SolidRecord** frame, SolidRecord** glazing);
// Indexed by the opening's style: 0 rectangle, 1 ellipse, 2 arched top.
extern const OpeningSolidBuilder OpeningSolidBuilders[3];

// Flat frames lying in the xy plane, thickness along z; owned by the caller, null on failure.
SolidRecord* SolidRectangularFrame(double width, double height, double thickness, double border);
// Centred on the origin.
SolidRecord* SolidEllipticFrame(double width, double height, double thickness, double border, uint32_t segments);
SolidRecord* SolidArchedFrame(double width, double height, double thickness, double border, uint32_t segments);
