#pragma once
// Triangulates one face of a boolean's operand with the points on its edges and its cuts,
// in the plane of the face: points are inserted one by one into a Delaunay triangulation,
// then every cut is made an edge by flipping the edges that cross it. No point is added,
// so that both operands and every neighbour split along the same vertices.
//
// Each triangle knows its neighbours, so that a point is found by a walk from the last
// one inserted and a cut by a walk from its first end: a face split by thousands of cuts
// (a wall with its openings) costs about its number of points times the length of those
// walks, never a scan of every triangle or every cut for each step.
#include <array>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/solid_boolean_parts.h"

namespace solid_boolean {

class FaceTriangulation {
public:
    FaceTriangulation(double tol, WorkMeter* meter) : tol_(tol), meter_(meter) {}

    // Starts a face of three corners with the pool ids given.
    void Start(const P3* corners, const int32_t* ids, P3 normal);
    // Inserts a point, onto the face's edge from corner edge to the next when edge is
    // 0..2 (a point of that edge), inside the face when it is -1; returns its local index
    // (an existing one when it coincides).
    int Insert(P3 p, int32_t id, int edge);
    // Makes the segment between two local points an edge; false when flipping fails.
    bool Enforce(int p, int q);

    template <typename Visit>
    void Emit(Visit emit) const
    {
        for (const auto& t : tris_) emit(ids_[t[0]], ids_[t[1]], ids_[t[2]]);
    }

private:
    // Where a point goes: onto a corner already there (at its local index), an edge (at
    // the index of its first end in t) or into triangle t.
    struct Place {
        enum Kind { NONE, CORNER, EDGE, TRIANGLE } kind = NONE;
        int t = -1, at = -1;
    };
    int AddRaw(P3 p, int32_t id);
    Place PlaceIn(int t, int k, bool boundary) const;
    Place PlaceNear(int from, int k, bool boundary);
    double Orient(int a, int b, int c) const
    {
        return (pts_[b][0] - pts_[a][0]) * (pts_[c][1] - pts_[a][1]) -
               (pts_[b][1] - pts_[a][1]) * (pts_[c][0] - pts_[a][0]);
    }
    double Dist(int a, int b) const;
    double EdgeDistance(int a, int b, int p) const;
    bool Near(int a, int b) const { return Dist(a, b) <= tol_; }
    // Strictly between a and b, within the tolerance of the segment.
    bool OnSegment(int a, int b, int r) const;
    bool InCircle(int a, int b, int c, int d) const;
    bool Crosses(int p, int q, int a, int b) const;

    // The index of v in triangle t, or -1.
    int Corner(int t, int v) const;
    // The index j of triangle t whose edge runs a -> b, or -1.
    int EdgeIn(int t, int a, int b) const;
    // Calls visit(t, j) for the triangles around v (v at index j) until it returns true;
    // true when it did.
    template <typename Visit>
    bool AroundVertex(int v, Visit visit);
    // The triangle holding the directed edge a -> b, with the index of a in it.
    int Holding(int a, int b, int* at);
    bool HasEdge(int a, int b);

    void SetTriangle(int t, int a, int b, int c);
    int NewTriangle(int a, int b, int c);
    // Makes u the neighbour of t across its edge j, and t the neighbour of u across it.
    void Link(int t, int j, int u);
    // The triangle in which point k lies: a walk from the last one, or a scan when the
    // walk leaves the face (a point just outside it) or runs too long.
    int Locate(int k);
    void SplitTriangle(int t, int k);
    // Splits the edge j of t and the triangle beyond it at k.
    void SplitEdge(int t, int j, int k);
    // Turns the edge j of t (a, b, with c opposite, and d beyond) into c-d.
    void Flip(int t, int j);
    void Legalize(int k);
    // Walks along segment a-b from a: 0 when it is an edge already, 1 with the edges it
    // crosses, 2 with a point it runs through, -1 when the walk fails.
    int Trace(int a, int b, int* through, std::vector<std::pair<int, int>>* crossing);
    bool FlipOut(int a, int b, const std::vector<std::pair<int, int>>& crossing);
    void Restore();

    double tol_;
    WorkMeter* meter_;
    int ax_ = 0, ay_ = 1;
    double mirror_ = 1.0;
    std::vector<std::array<double, 2>> pts_;
    std::vector<int32_t> ids_;
    std::vector<int32_t> localOf_;  // local index by pool id, -1 when not in the face
    std::vector<std::array<int, 3>> tris_;
    std::vector<std::array<int, 3>> adj_;  // triangle across each edge, -1 on the face's boundary
    std::vector<int> around_;              // a triangle holding each point
    std::vector<int> fan_;                 // how many triangles hold each point
    int last_ = 0;                         // where the last point went
    std::unordered_set<uint64_t> fixed_;   // the cuts made edges
    std::vector<std::pair<int, int>> opposite_;  // edges to make Delaunay again
    std::vector<std::pair<int, int>> crossing_;
};

}  // namespace solid_boolean
