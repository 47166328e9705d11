#pragma once
// A wall's box less its neighbours' openings: at a joint an opening is open through all that
// stands in its outline across its wall, a neighbour's mitred end or a through wall included.
#include <vector>

#include "geometry/framed_cut.h"
#include "model/maquette_build.h"

struct OpeningRecord;
struct WallRecord;
struct WorkMeter;

// A wall joined to the one being built at one of its ends, with those of its shown openings
// whose cuts reach into that one's box, and where its frame lies in the box's frame.
struct MaquetteNeighbourCuts {
    const WallRecord* wall;
    CutFrame frame;
    double sides[2];  // its faces across its frame
    std::vector<const OpeningRecord*> openings;
};

// The neighbours of the wall at its joints whose openings reach into its box (made in its own
// frame, as frame says, before any cut) by more than the coordinates' resolution: none for a
// wall no neighbour's opening reaches, which is made as it always was. `withOpenings` holds,
// for its start and its end joint, the members that have openings, in the joint's order, as
// the build gathered them once for the joint (null: a joint of no walls). Charges the meter
// for each of those members, frame and opening looked at.
std::vector<MaquetteNeighbourCuts> MaquetteNeighbourReach(const WallRecord* wall, const MaquetteAxisFrame& frame,
                                                          const SolidRecord* box,
                                                          const std::vector<const WallRecord*>* const withOpenings[2],
                                                          WorkMeter* meter);
// Takes the reaching openings' cuts out of the box its own openings were cut from, each placed
// exactly where its wall's frame puts it; where that cannot be made, the wall's own and the
// reaching ones out of the whole box (in its frame, before any cut) at once, or else the reaching
// ones by the general boolean, neighbour by neighbour in its frame. The box is left as it was
// when none can be made or the meter said stop. *uncut says, on the way in, whether the box
// still stands whole where its own openings are, and on the way out whether any opening's cut
// is still missing from it.
void MaquetteNeighbourCut(SolidRecord** box, const SolidRecord* whole, const WallRecord* wall, const MaquetteAxisFrame& frame,
                          const std::vector<MaquetteNeighbourCuts>& reach, WorkMeter* meter, bool* uncut);
