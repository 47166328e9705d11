#pragma once
// A solid less cuts made in frames of their own (a junction's fill less its walls' openings),
// on an exact kernel, in one boolean.
#include <cstddef>
#include <vector>

#include "base/work.h"
#include "geometry/solid.h"

// Where a frame lies in the solid's: its x runs along (ux, uy) from `along`, its y to the left
// of that, its z up; then moved by (-dx, -dy, dz). A wall's frame placed about its junction.
struct CutFrame {
    double ux, uy, along, dx, dy, dz;

    // A point of the solid's, in the frame, rounded; and back.
    Vec4 In(const Vec4& p) const;
    Vec4 Out(const Vec4& p) const;
};

// The cuts made in one frame: prisms of one axis and end planes (a wall's openings), united
// in their plane first, or any closed solids. The frame's lines y = sides[0] and y = sides[1]
// stand for planes upright through them (a wall's faces): a point of the solid within the
// resolution of one lies on it, exactly, and on where two of them cross.
struct FramedCuts {
    CutFrame frame;
    double sides[2];
    std::vector<const SolidRecord*> cuts;
    // Some of the cuts stand on others' tops, meeting them along their edges there (an arch's
    // top on its straight part): the union in plan of the upright ones is united last, once.
    // Where their union is refused, the cut gives null at once and cuts nothing by each in turn:
    // the caller cuts by the whole cuts instead.
    bool standing = false;
};

// Turns the solid's points into the group's frame, those within the resolution of its sides put
// on them; and back out of it.
void FramedCutsTurnIn(SolidRecord* solid, const FramedCuts& group, double resolution);
void FramedCutsTurnOut(SolidRecord* solid, const FramedCuts& group);

// The solid less the union of every group's cuts, each placed exactly where its frame puts it:
// the cuts are united first, near ones with near ones, and taken out of the solid at once, so
// that the work is about the size of what is made, however many groups there are. Cuts upright
// in the solid's frame that share their bottom and top (rectangular openings) are united in
// plan, all groups' at once, and placed as the solid's points are. The result
// may touch itself along an edge (a cut that touches the solid's top with an edge of its own,
// such as an arch's crown or an ellipse's foot): each of its edges is used as often either way.
// Its points are rounded once at the end, and it is checked closed and within the solid before
// it is given. Null when an operand is no closed surface or crosses itself, when the union or
// the result could not be made, or with the meter stopped when told to stop. Charges the meter
// about what each boolean takes as it goes, so that the stop seam is asked all along.
SolidRecord* SolidSubtractFramedExact(const SolidRecord* solid, const FramedCuts* groups, size_t count,
                                      double resolution, WorkMeter* meter);

// The most pieces one face was triangulated again into, in one go, by the exact cuts made on this
// thread since the last call: no stop is read within one face's triangulation, which takes about
// as long as its pieces are many. Counted again from none.
std::size_t FramedCutMostPiecesAtOnce();
// How many solids the exact cuts on this thread took out cut by cut since the last call, the cuts'
// union refused: many times slower than the union. Counted again from none.
std::size_t FramedCutsEachInTurn();
// Whether a cut's result may be kept in place of the whole it was cut from: every edge used as
// often either way, its volume more than none and no more than the whole's, and within the
// whole's box, all within the resolution (four times it: a point may have been put on a side
// within it). Charges the meter a few units a face; false once it says stop.
bool SolidCutKept(const SolidRecord* made, const SolidRecord* whole, double resolution, WorkMeter* meter);
// The solid less every group's cuts by the general boolean, group by group in the group's frame,
// where the exact cut could not be made; null unless it comes out closed and within the solid,
// or with the meter stopped when told to stop.
SolidRecord* SolidSubtractFramedPlain(const SolidRecord* solid, const std::vector<FramedCuts>& groups,
                                      double resolution, WorkMeter* meter);
