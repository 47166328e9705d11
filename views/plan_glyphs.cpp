/*
 * Holds the fixed shapes of the plan's symbols and works out the figure an opening draws in its
 * wall. A symbol is looked up by style number in one constant table, and its polygon and strokes
 * are then scaled and placed separately, so both must be asked for with the same position and
 * units. An opening is built in one pass: points along the wall first, then the frame corners,
 * then the areas to paint over, the lines and the leaf arcs. Nothing here draws or keeps state
 * between calls; the results are plain points for the caller.
 */
#include "views/plan_glyphs.h"

#include <cmath>

namespace {

// Points are x, y pairs and strokes are x, y of one end followed by x, y of the other, all
// relative to the symbol's position at (0, 0). An outline doesn't repeat its first point at the
// end.
const int16_t kPoints0[][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
const int16_t kStrokes0[][4] = {{-6, 0, 7, 0}, {0, -6, 0, 7}};
const int16_t kPoints1[][2] = {{-3, 22}, {4, 23}, {6, 18}, {13, 15}, {7, 11}, {3, 11}, {1, 16}, {-2, 14}};
const int16_t kStrokes1[][4] = {{-6, 0, 7, 0}, {0, 0, -3, 24}};
const int16_t kPoints2[][2] = {{0, 12}, {5, 10}, {9, 14}, {8, 18}, {5, 20}, {4, 22}, {1, 24}, {-5, 23}, {-6, 19}, {-8, 18}, {-9, 13}, {-7, 10}, {-3, 12}};
const int16_t kStrokes2[][4] = {{-6, 0, 7, 0}, {0, 0, 0, 12}, {0, 6, 3, 11}, {0, 6, -4, 11}};
// This outline comes back to (2, 17) five times, so it touches itself and can't be treated as a
// simple convex polygon.
const int16_t kPoints3[][2] = {{-1, 0}, {1, 0}, {3, 7}, {3, 13}, {2, 17}, {5, 15}, {8, 12}, {5, 18}, {2, 17}, {5, 18}, {8, 18}, {14, 14}, {9, 21}, {4, 21}, {2, 17}, {-1, 23}, {-3, 24}, {-8, 22}, {-1, 21}, {2, 17}, {0, 18}, {-3, 19}, {-7, 18}, {-11, 14}, {-4, 17}, {0, 16}, {2, 17}, {1, 13}, {1, 7}};
const int16_t kStrokes3[][4] = {{-6, 0, 7, 0}};
const int16_t kPoints4[][2] = {{-13, 0}, {-9, 0}, {-8, 5}, {-9, 7}, {-7, 9}, {-6, 9}, {-4, 7}, {-5, 5}, {-4, 0}, {11, 0}, {10, 13}, {8, 13}, {8, 11}, {6, 11}, {6, 13}, {4, 13}, {4, 11}, {2, 11}, {2, 13}, {0, 13}, {0, 11}, {-3, 11}, {-4, 24}, {-6, 24}, {-6, 22}, {-8, 22}, {-8, 24}, {-10, 24}};
const int16_t kStrokes4[][4] = {{-15, 0, 15, 0}};
const int16_t kPoints5[][2] = {{-5, 0}, {-1, 0}, {-1, 5}, {1, 5}, {1, 0}, {3, 0}, {1, 19}, {3, 20}, {1, 21}, {2, 23}, {-1, 24}, {-4, 23}, {-3, 21}, {-5, 20}, {-3, 19}};
const int16_t kStrokes5[][4] = {{-7, 0, 7, 0}};
const int16_t kPoints6[][2] = {{-6, 0}, {4, 0}, {4, 24}, {-6, 24}, {-6, 22}, {2, 22}, {2, 13}, {1, 12}, {0, 13}, {-1, 12}, {-2, 13}, {-3, 12}, {-4, 13}, {-4, 19}, {-6, 19}};
const int16_t kStrokes6[][4] = {{-7, 0, 7, 0}};
const int16_t kPoints7[][2] = {{-2, 0}, {2, 0}, {2, 6}, {1, 7}, {1, 24}, {6, 24}, {6, 22}, {11, 22}, {11, 24}, {-11, 24}, {-11, 22}, {-6, 22}, {-6, 24}, {-1, 24}, {-1, 7}, {-2, 6}};
const int16_t kStrokes7[][4] = {{-7, 0, 7, 0}};
const int16_t kPoints8[][2] = {{-2, 0}, {2, 0}, {2, 6}, {1, 7}, {1, 24}, {-11, 24}, {-11, 22}, {-6, 22}, {-6, 24}, {-1, 24}, {-1, 7}, {-2, 6}};
const int16_t kStrokes8[][4] = {{-7, 0, 7, 0}};
const int16_t kPoints9[][2] = {{-3, 0}, {3, 0}, {1, 18}, {4, 18}, {1, 21}, {4, 21}, {1, 24}, {-1, 24}, {-4, 21}, {-1, 21}, {-4, 18}, {-1, 18}};
const int16_t kStrokes9[][4] = {{-7, 0, 7, 0}};
const int16_t kPoints10[][2] = {{-3, 0}, {3, 0}, {1, 21}, {4, 21}, {1, 24}, {-1, 24}, {-4, 21}, {-1, 21}};
const int16_t kStrokes10[][4] = {{-7, 0, 7, 0}};
const int16_t kPoints11[][2] = {{-7, 0}, {6, 0}, {9, 4}, {1, 4}, {1, 6}, {8, 6}, {1, 24}, {1, 6}, {-2, 11}, {-2, 18}, {1, 24}, {-4, 21}, {-6, 19}, {-9, 13}, {-9, 7}, {-4, 8}, {1, 6}, {1, 4}, {-10, 4}};
const int16_t kPoints12[][2] = {{-2, 10}, {6, 10}, {11, 9}, {-2, 21}, {-2, 23}, {-3, 24}, {-6, 24}, {-7, 23}, {-8, 21}, {-11, 19}, {-7, 19}, {-7, 17}, {-8, 12}};
const int16_t kStrokes12[][4] = {{-5, 0, 5, 0}, {-1, 0, -1, 10}, {1, 0, 1, 10}};
const int16_t kPoints13[][2] = {{-3, 0}, {0, 2}, {3, 0}, {1, 4}, {1, 11}, {4, 11}, {10, 8}, {10, 10}, {6, 13}, {6, 16}, {5, 17}, {4, 16}, {4, 14}, {1, 15}, {1, 22}, {0, 23}, {-1, 22}, {-1, 15}, {-4, 14}, {-4, 16}, {-5, 17}, {-6, 16}, {-6, 13}, {-10, 10}, {-10, 8}, {-4, 11}, {-1, 11}, {-1, 4}};
const int16_t kPoints14[][2] = {{-4, 0}, {5, 0}, {5, 20}, {8, 23}, {7, 24}, {2, 19}, {3, 18}, {3, 3}, {-2, 3}, {-2, 13}, {-3, 14}, {-8, 9}, {-7, 8}, {-4, 11}};
const int16_t kPoints15[][2] = {{0, 0}, {4, 2}, {7, 4}, {9, 6}, {11, 5}, {10, 10}, {6, 8}, {8, 7}, {5, 4}, {1, 4}, {1, 17}, {3, 19}, {3, 22}, {1, 24}, {-1, 24}, {-3, 22}, {-3, 19}, {-1, 17}, {-1, 4}, {-5, 4}, {-8, 7}, {-6, 8}, {-10, 10}, {-11, 5}, {-9, 6}, {-7, 4}, {-4, 2}};

// The row number is the style, so a row inserted in the middle renumbers the styles after it. Each
// row's counts are written by hand and bound the loops below, so they must change together with
// the arrays. A row without strokes has count 0, which keeps its null pointer from being read.
const PlanGlyph kGlyphs[PLAN_GLYPH_COUNT] = {
    {4, kPoints0, 2, kStrokes0},
    {8, kPoints1, 2, kStrokes1},
    {13, kPoints2, 4, kStrokes2},
    {29, kPoints3, 1, kStrokes3},
    {28, kPoints4, 1, kStrokes4},
    {15, kPoints5, 1, kStrokes5},
    {15, kPoints6, 1, kStrokes6},
    {16, kPoints7, 1, kStrokes7},
    {12, kPoints8, 1, kStrokes8},
    {12, kPoints9, 1, kStrokes9},
    {8, kPoints10, 1, kStrokes10},
    {19, kPoints11, 0, nullptr},
    {13, kPoints12, 3, kStrokes12},
    {28, kPoints13, 0, nullptr},
    {14, kPoints14, 0, nullptr},
    {27, kPoints15, 0, nullptr},
};

// s is a multiple of d, not a distance: a caller with a length to cover divides it by the length
// of d first.
Vec4 Offset(const Vec4& p, const Vec4& d, double s) { return Vec4Make(p.x + d.x * s, p.y + d.y * s, p.z + d.z * s); }

Vec4 Toward(const Vec4& from, const Vec4& to, double d)
{
    Vec4 out;
    Vec4MoveToward(&out, &from, &to, d);
    return out;
}

Vec4 Middle(const Vec4& a, const Vec4& b)
{
    Vec4 out;
    Vec4Lerp(&out, &a, &b, 0.5);
    return out;
}

// p turned about centre by the angle in degrees, about the z axis.
Vec4 Turned(const Vec4& p, const Vec4& centre, double degrees)
{
    double a = DegToRad(degrees), ca = std::cos(a), sa = std::sin(a);
    double dx = p.x - centre.x, dy = p.y - centre.y;
    return Vec4Make(centre.x + dx * ca - dy * sa, centre.y + dx * sa + dy * ca, p.z);
}

// From the open leaf end back toward the closed position: 13 points at z = 0, the first
// one the leaf end itself. sense -1 turns clockwise (start-side leaf), +1 anticlockwise.
std::vector<Vec4> Arc(const Vec4& centre, const Vec4& leafEnd, double degrees, int32_t sense)
{
    // The radius is taken from the leaf end, so the arc meets the leaf line exactly. At 90 degrees
    // the 12 steps are 7.5 degrees each.
    double r = Vec4Distance(&leafEnd, &centre);
    double a0 = std::atan2(leafEnd.y - centre.y, leafEnd.x - centre.x);
    double s = DegToRad(degrees) / 12.0;
    std::vector<Vec4> points;
    for (int32_t i = 0; i <= 12; ++i) {
        double t = a0 + sense * i * s;
        points.push_back(Vec4Make(centre.x + r * std::cos(t), centre.y + r * std::sin(t), 0.0));
    }
    return points;
}

}  // namespace

const PlanGlyph* PlanGlyphOf(int32_t style)
{
    // Callers rely on the null for a style outside the table: the two builders below turn it into
    // an empty result.
    if (style < 0 || style >= PLAN_GLYPH_COUNT) return nullptr;
    return &kGlyphs[style];
}

std::vector<Vec4> PlanGlyphPolygon(int32_t style, double x, double y, double unitsX, double unitsY)
{
    std::vector<Vec4> points;
    const PlanGlyph* glyph = PlanGlyphOf(style);
    if (!glyph) return points;
    for (int32_t i = 0; i < glyph->pointCount; ++i) {
        // The table is in pixels and the units are model units per pixel, which keeps the symbol's
        // size on screen at any zoom. With x = 100 and unitsX = 0.5, a table x of -3 lands at
        // 98.5.
        points.push_back(Vec4Make(x + glyph->points[i][0] * unitsX, y + glyph->points[i][1] * unitsY, 0.0));
    }
    return points;
}

std::vector<PlanLine> PlanGlyphStrokes(int32_t style, double x, double y, double unitsX, double unitsY)
{
    std::vector<PlanLine> lines;
    const PlanGlyph* glyph = PlanGlyphOf(style);
    if (!glyph) return lines;
    for (int32_t i = 0; i < glyph->strokeCount; ++i) {
        const int16_t* s = glyph->strokes[i];
        lines.push_back(PlanLine{Vec4Make(x + s[0] * unitsX, y + s[1] * unitsY, 0.0),
                                 Vec4Make(x + s[2] * unitsX, y + s[3] * unitsY, 0.0)});
    }
    return lines;
}

int32_t PlanOpeningBuild(const PlanOpeningInput& in, PlanOpeningFigure* out)
{
    *out = PlanOpeningFigure{};
    Vec4 d;
    Vec4Subtract(&d, &in.wallEnd, &in.wallStart);
    // The test below is written as a negation so that a NaN length is refused too. The figure has
    // already been reset, so a return of 0 leaves it empty.
    double len = Vec4Length(&d);
    // A wall without length gives the offsets nothing to measure along.
    if (!(len > 1e-10) || !std::isfinite(len)) return 0;
    const double tF = in.frameThickness, tG = in.glazingThickness;

    // For a wall from (0, 0) to (4, 0), offsets 1 and 2 give the factors 0.25 and 0.5, so a = (1,
    // 0) and b = (2, 0).
    Vec4 a = Offset(in.wallStart, d, in.startOffset / len);
    Vec4 b = Offset(in.wallStart, d, in.endOffset / len);
    // Projections onto side 2, the line through c3 along the wall.
    auto face = [&](const Vec4& p) {
        Vec4 rel;
        Vec4Subtract(&rel, &p, &in.wallC3);
        // d isn't normalised, hence the division by len squared. With wallC3 = (4, -0.3) in the
        // same wall, a gives -12 / 16 = -0.75 and lands at (1, -0.3). Any point on side 2 would
        // serve as wallC3.
        return Offset(in.wallC3, d, Vec4Dot(&rel, &d) / (len * len));
    };
    Vec4 a2 = face(a), b2 = face(b);
    Vec4 a3 = Toward(a2, a, tF), b3 = Toward(b2, b, tF);
    // The negative distance asks for points outside the opening, 0.1 beyond each end along the
    // wall.
    Vec4 ae = Toward(a, b, -0.1), be = Toward(b, a, -0.1);
    Vec4 across;
    Vec4Subtract(&across, &a, &a2);
    double acrossLength = Vec4Length(&across);
    // A wall without thickness has its face on the axis: the bracket then has no depth.
    Vec4 n = acrossLength > 1e-10 ? Offset(Vec4Make(0, 0, 0, 0), across, 0.1 / acrossLength) : Vec4Make(0, 0, 0, 0);
    // n points from side 2 towards the axis, so the bracket stands out on the far side of the wall
    // from side 2.
    Vec4 ao = Offset(ae, n, 1.0), bo = Offset(be, n, 1.0);
    // q is on side 2, p is a frame thickness in from it and m is halfway between. The frame is 0.1
    // wide along the wall: in the example q1 = (1.1, -0.3) and q2 = (1.9, -0.3).
    Vec4 q1 = Toward(a2, b2, 0.1), p1 = Toward(a3, b3, 0.1), m1 = Middle(p1, q1);
    Vec4 q2 = Toward(b2, a2, 0.1), p2 = Toward(b3, a3, 0.1), m2 = Middle(p2, q2);

    // Corners go round the edge in order. The second area covers the bracket strip even when no
    // apron draws its outline.
    out->whiteOut.push_back({a, b, b2, a2});
    out->whiteOut.push_back({ae, ao, bo, be});
    std::vector<PlanLine>& lines = out->lines;
    lines.insert(lines.end(), {{b, b2}, {a, a2}, {a, ae}, {b, be}});
    // Three sides for each frame piece; the fourth lies on the line already drawn across the wall
    // at that end.
    if (tF > 1e-10) lines.insert(lines.end(), {{b2, q2}, {q2, p2}, {p2, b3}, {a2, q1}, {q1, p1}, {p1, a3}});
    if (in.apron > 0.0) {
        lines.insert(lines.end(), {{b2, a2}, {ae, ao}, {ao, bo}, {bo, be}});
        if (tF > 1e-10) lines.push_back({p1, p2});
        if (tG > 1e-10) lines.push_back({m1, m2});
    } else if (tG > 1e-10 && in.hinge >= 0 && in.hinge <= 2) {
        // The tip of the shut leaf: the opposite frame for a single leaf, the middle for a pair.
        // Between x = 1.1 and 1.9 a single leaf is 0.8 long and each of a pair 0.4. Other hinge
        // values leave just the gap and its frame.
        Vec4 closed = in.hinge == 0 ? q2 : in.hinge == 1 ? q1 : Middle(q1, q2);
        if (in.hinge == 0 || in.hinge == 2) {
            Vec4 l1 = Turned(closed, q1, in.angle);
            lines.push_back({q1, l1});
            out->arcs.push_back(Arc(q1, l1, in.angle, -1));
        }
        if (in.hinge == 1 || in.hinge == 2) {
            // The opposite sign to the start-side leaf makes both swing to the same side of the
            // wall, the left when looking from wallStart to wallEnd. The arc's sense is reversed
            // as well, so that it runs back to the closed tip.
            Vec4 l2 = Turned(closed, q2, -in.angle);
            lines.push_back({q2, l2});
            out->arcs.push_back(Arc(q2, l2, in.angle, 1));
        }
    }
    return 1;
}
