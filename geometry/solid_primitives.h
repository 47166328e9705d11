#pragma once
// The parametric solids: boxes, cones, cylinders, tubes, spheres, the Platonic solids,
// prisms, arches, vaults, domes, an arrow, a torus, bodies of revolution, extrusions of
// closed paths and regions, a thickened curved shell, a terrain block and a loft through
// stacked contours. Every builder returns a new solid that the caller owns (SolidDestroy),
// or null where stated. Lengths below their limits are raised to EPSILON and segment
// counts below 3 to 3 rather than refused. The closed shapes come out with outward faces.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/work_prices.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/slab_caps.h"
#include "geometry/solid.h"
#include "geometry/vector.h"

// The sizes a builder is asked for. One count of segments (around a ring, along an arc, of
// a grid's side) is at most SOLID_SEGMENT_LIMIT: a ring of that many segments is closer to
// its circle than any view can show. The counts of one call multiplied together, and by the
// size of what they multiply (the points of a profile), are at most SOLID_VERTEX_LIMIT, which bounds the vertices and faces one call
// makes to tens of megabytes: a sphere of 256 segments, a torus of 256 by 256.
constexpr int64_t SOLID_SEGMENT_LIMIT = 1024;
constexpr int64_t SOLID_VERTEX_LIMIT = 65536;
// A grid of nu by nv divisions samples each curve twice per division; a shell is two grids.
constexpr int64_t SOLID_GRID_POINTS_PER_CELL = 4;
constexpr int64_t SOLID_SHELL_VERTICES_PER_CELL = 2 * SOLID_GRID_POINTS_PER_CELL;
// Where the work grows faster than the vertices (a cap is cut into ears), each vertex
// counts this many times: at the limit such a builder still takes well under a second.
constexpr int64_t SOLID_SQUARE_COST_WEIGHT = 16;
// A copy makes each vertex and face of its source again, looking each face's corners up in
// the vertex index (SolidCopy), and one solid record, which weighs about as much as
// SOLID_COPY_RECORD_COST vertices: its time and its memory both grow with its cost,
// SolidCopyCost. The copies of one call (a copy or mirror of many solids, an array) cost
// at most SOLID_COPY_LIMIT, so that a call copies no more than one builder call makes: the
// vertices of SOLID_VERTEX_LIMIT and about twice as many faces (a sphere of 256 segments,
// copied once).
constexpr int64_t SOLID_COPY_RECORD_COST = 4;
constexpr int64_t SOLID_COPY_LIMIT = 3 * SOLID_VERTEX_LIMIT;
int64_t SolidCopyCost(const SolidRecord* solid);
// 1 when copies copies of solids of total cost (SolidCopyCost summed) keep within
// SOLID_COPY_LIMIT; no copy always fits. Else 0.
int32_t SolidCopiesFit(int64_t copies, int64_t cost);
// 1 when the counts (those below 1 taken as 1, as the builders raise them) keep within both
// limits with multiplied (below 1 taken as 1); else 0. The builders below build what they
// are asked (a benchmark builds larger spheres on purpose): whoever passes on counts that
// come from outside (a script, a remote text) asks this first and refuses what it refuses.
int32_t SolidCountsFit(const int64_t* counts, size_t n, int64_t multiplied);
inline int32_t SolidCountsFit(std::initializer_list<int64_t> counts, int64_t multiplied = 1)
{
    return SolidCountsFit(counts.begin(), counts.size(), multiplied);
}

// [0, sx] x [0, sy] x [0, sz], the top moved by shift along x (a parallelepiped).
SolidRecord* SolidCreateBox(double sx, double sy, double sz, double shift);
// Apex (0, 0, height) over an n-gon of the given radius in the plane z = 0.
SolidRecord* SolidCreateCone(double height, double radius, uint32_t n);
// An equilateral pointed arch of the given span in the x-y plane, standing on y = 0, run
// along z from 0 to depth.
SolidRecord* SolidCreatePointedArch(double depth, double span, uint32_t n);
// An n-gon prism on the z axis from z = 0 to height; the first ring point lies on +x.
SolidRecord* SolidCreateCylinder(double height, double radius, uint32_t n);
// The cylinder from p1 to p2.
SolidRecord* SolidCreateCylinderBetween(const Vec4* p1, const Vec4* p2, double radius, uint32_t n);
// The half of the cylinder (height, radius, n) with y >= 0.
SolidRecord* SolidCreateHalfCylinder(double radius, double height, uint32_t n);
// A pipe on the z axis; the inner radius never falls below EPSILON.
SolidRecord* SolidCreateTube(double height, double outerRadius, double thickness, uint32_t n);
SolidRecord* SolidCreateOctahedron(double radius);
// The triangle (0, 0), (base, 0), (apexShift, height) of the x-z plane run along y to depth.
SolidRecord* SolidCreatePrism(double base, double depth, double height, double apexShift);
// The prism on the triangle p0 p1 p2, run depth along the triangle's normal.
SolidRecord* SolidCreatePrismFromPoints(const Vec4* p0, const Vec4* p1, const Vec4* p2, double depth);
// n points around, m divisions from pole to pole: n (m - 1) + 2 vertices.
SolidRecord* SolidCreateSphere(double radius, uint32_t n, uint32_t m);
// The half of the sphere with z >= 0, closed by a flat base.
SolidRecord* SolidCreateHemisphere(double radius, uint32_t n, uint32_t m);
SolidRecord* SolidCreateTetrahedron(double radius);
// A ring of radius R about the z axis, n steps around, with a tube of radius r of m points.
SolidRecord* SolidCreateTorus(double R, uint32_t n, double r, uint32_t m);
// The closed profile (x the distance from the z axis, y the height) turned about the z axis
// in n steps. Null for fewer than 3 points, a self-crossing profile or a point nearer the
// axis than EPSILON. The profile is left as it was.
SolidRecord* SolidCreateRevolution(const PathRecord* profile, uint32_t n, int32_t smoothing);
// The closed path transformed by matrix, extruded by height along z. Null for fewer than 3
// distinct points or when the outline can not be triangulated.
SolidRecord* SolidExtrudePath(const PathRecord* path, double height, const Matrix4* matrix);
// The closed path laid on the plane through its first edge that rises by slope degrees to
// the left of it, extruded by thickness along z. Null as SolidExtrudePath, and for a
// vertical slope.
SolidRecord* SolidExtrudeSloped(const PathRecord* path, double thickness, double slope);
// The region (outline and holes) extruded by height, sloped as SolidExtrudeSloped. Holes
// may touch the outline and each other, at points or along edges (nearer than 1e-7 counts as
// touching), but not cross them; a hole inside another takes out no more than the outer one.
// Null for a height of 0 or less, or when the outline fails.
SolidRecord* SolidExtrude(const RegionRecord* region, uint32_t smoothing, double height, double slope);

// SolidExtrude in its two halves, so that one cut of a slab's caps serves all that draws or
// measures the slab. First what the caps are cut from: the region smoothed (smoothing other
// than 1) and cleaned, outline first, and the frame the slope lays the plan on (plan positions
// stay). The contours are filled whatever the slope; false when no solid comes of them (no
// outline, a vertical slope, a stop).
bool SolidExtrudeContours(const RegionRecord* region, uint32_t smoothing, double slope,
                          std::vector<std::vector<Vec4>>* contours, Matrix4* frame);
// The shortest edge the caps of an extrusion of this height keep (SlabCapsTriangulate).
double SolidExtrudeShortest(double height);
// Then the solid of caps cut from those contours with that shortest edge, laid on the frame
// and extruded by height, lifted by lift as SolidTranslate would move it there (in the same
// pass: a slab of a million points takes a good part of a second to move again). Null for a
// height of 0 or less, or caps without triangles, and when the stop seam says stop: the
// caps' boundary and each vertex and face made are charged to it as they go
// (SOLID_EXTRUDE_ITEM_WORK).
SolidRecord* SolidExtrudeCaps(const SlabCaps& caps, double height, const Matrix4* frame, double lift = 0);
// A barrel vault standing on z = 0 over x 0..span, y 0..depth, its crown at height.
SolidRecord* SolidCreateVault(double span, double depth, double height, uint32_t n);
// The cutter of an arched opening in the x-y plane (x across, y up), run along z from 0 to
// depth: a circular segment when rise <= width / 2, else a semicircle on a rectangle.
SolidRecord* SolidCreateArchOpening(double width, double rise, double depth, uint32_t n);
// The frame of such an opening of rise > width / 2: its cutter less the cutter of the opening a
// border in (width and rise less twice the border, moved by the border along x and y), made
// directly; null where the inner outline's points do not pair with the outer's.
SolidRecord* SolidCreateArchFrame(double width, double rise, double depth, double border, uint32_t n);
// A hemispherical shell of the given thickness with a flat annular base.
SolidRecord* SolidCreateDome(double radius, double thickness, uint32_t n, uint32_t m);
// A flat arrow pointing along +z: a shaft width x thickness with a head of the same width.
SolidRecord* SolidCreateArrow(double width, double thickness, double length, double headAngle);
// A shell of the given thickness on the curved grid through nine control points (p6..p8
// may be null for a two-guide grid).
SolidRecord* SolidCreateShell(const Vec4* p0, const Vec4* p1, const Vec4* p2, const Vec4* p3, const Vec4* p4,
                              const Vec4* p5, const Vec4* p6, const Vec4* p7, const Vec4* p8, int32_t nu, int32_t nv,
                              double thickness);
// A block over the plan box of the region's points whose top follows their heights.
SolidRecord* SolidCreateTerrain(const RegionRecord* region, int32_t nu, int32_t nv, double thickness);
// The solid through a stack of contours of equal point count, capped at both ends. Null
// for fewer than 2 contours or unequal counts.
SolidRecord* SolidCreateLoft(const RegionRecord* region);
