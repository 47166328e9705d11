#include <cmath>

#include <gtest/gtest.h>

#include "views/plan_glyphs.h"

namespace {

TEST(PlanGlyphs, EveryStyleHasItsPointsAndStrokes)
{
    const int32_t points[PLAN_GLYPH_COUNT] = {4, 8, 13, 29, 28, 15, 15, 16, 12, 12, 8, 19, 13, 28, 14, 27};
    const int32_t strokes[PLAN_GLYPH_COUNT] = {2, 2, 4, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, 0, 0, 0};
    for (int32_t style = 0; style < PLAN_GLYPH_COUNT; ++style) {
        ASSERT_NE(PlanGlyphOf(style), nullptr);
        EXPECT_EQ(PlanGlyphOf(style)->pointCount, points[style]) << style;
        EXPECT_EQ(PlanGlyphOf(style)->strokeCount, strokes[style]) << style;
        EXPECT_EQ(PlanGlyphPolygon(style, 0, 0, 1, 1).size(), static_cast<size_t>(points[style]));
    }
    for (int32_t style : {-1, 16, 1000}) {
        EXPECT_EQ(PlanGlyphOf(style), nullptr);
        EXPECT_TRUE(PlanGlyphPolygon(style, 0, 0, 1, 1).empty());
        EXPECT_TRUE(PlanGlyphStrokes(style, 0, 0, 1, 1).empty());
    }
}

TEST(PlanGlyphs, GlyphKeepsItsPixelSizeAtEveryZoom)
{
    const double zooms[] = {0.01, 0.5, 3.0};
    for (double u : zooms) {
        std::vector<Vec4> square = PlanGlyphPolygon(0, 10.0, 20.0, u, u);
        EXPECT_NEAR(square[1].x - square[0].x, 6 * u, 1e-12);
        EXPECT_NEAR(square[2].y - square[1].y, 6 * u, 1e-12);
        EXPECT_NEAR(square[0].x, 10.0 - 3 * u, 1e-12);
        std::vector<PlanLine> cross = PlanGlyphStrokes(0, 10.0, 20.0, u, u);
        EXPECT_NEAR(cross[1].b.y, 20.0 + 7 * u, 1e-12);
    }
}

// An opening from 1 to 2 m in a wall along x from (0, 0) to (4, 0), side 2 at y = -0.1.
PlanOpeningInput Opening(double apron, int32_t hinge, double glazing)
{
    PlanOpeningInput in;
    in.wallStart = Vec4Make(0, 0, 0);
    in.wallEnd = Vec4Make(4, 0, 0);
    in.wallC3 = Vec4Make(0, -0.1, 0);
    in.startOffset = 1.0;
    in.endOffset = 2.0;
    in.frameThickness = 0.05;
    in.glazingThickness = glazing;
    in.apron = apron;
    in.angle = 90.0;
    in.hinge = hinge;
    return in;
}

double Length(const PlanLine& l) { return Vec4Distance(&l.a, &l.b); }

TEST(PlanGlyphs, OpeningLinesByKind)
{
    const struct {
        double apron;
        int32_t hinge;
        double glazing;
        size_t lines, arcs;
    } cases[] = {
        {1.1, 0, 0.01, 16, 0},  // window: jambs, stubs, profiles, sill, bracket, frame, glazing
        {0.0, 0, 0.01, 11, 1}, {0.0, 1, 0.01, 11, 1}, {0.0, 2, 0.01, 12, 2},
        {0.0, 0, 0.0, 10, 0},  // no glazing thickness: no leaf
        {0.0, 7, 0.01, 10, 0},
    };
    for (const auto& c : cases) {
        PlanOpeningFigure f;
        ASSERT_EQ(PlanOpeningBuild(Opening(c.apron, c.hinge, c.glazing), &f), 1);
        EXPECT_EQ(f.whiteOut.size(), 2u);
        EXPECT_EQ(f.lines.size(), c.lines) << c.apron << " " << c.hinge;
        EXPECT_EQ(f.arcs.size(), c.arcs) << c.apron << " " << c.hinge;
    }
}

TEST(PlanGlyphs, DoorLeafStandsSquareAndItsArcReturnsToTheFace)
{
    PlanOpeningFigure f;
    PlanOpeningBuild(Opening(0.0, 0, 0.01), &f);
    const PlanLine& leaf = f.lines.back();
    EXPECT_NEAR(Length(leaf), 1.0 - 0.2, 1e-12);
    EXPECT_NEAR(leaf.a.x, 1.1, 1e-12);
    EXPECT_NEAR(leaf.b.x, 1.1, 1e-12);
    EXPECT_NEAR(leaf.b.y, -0.1 + 0.8, 1e-12);
    ASSERT_EQ(f.arcs[0].size(), 13u);
    EXPECT_NEAR(f.arcs[0].front().y, leaf.b.y, 1e-12);
    EXPECT_NEAR(f.arcs[0].back().x, 1.9, 1e-12);
    EXPECT_NEAR(f.arcs[0].back().y, -0.1, 1e-12);

    // Two leaves, half as long, whose arcs meet in the middle of the opening.
    PlanOpeningBuild(Opening(0.0, 2, 0.01), &f);
    for (size_t i = f.lines.size() - 2; i < f.lines.size(); ++i) EXPECT_NEAR(Length(f.lines[i]), 0.4, 1e-12);
    for (const std::vector<Vec4>& arc : f.arcs) {
        EXPECT_NEAR(arc.back().x, 1.5, 1e-12);
        EXPECT_NEAR(arc.back().y, -0.1, 1e-12);
        EXPECT_NEAR(arc.front().y, 0.3, 1e-12);
    }
}

TEST(PlanGlyphs, OpeningOnAWallWithoutLengthIsSkipped)
{
    PlanOpeningInput in = Opening(0.0, 2, 0.01);
    in.wallEnd = in.wallStart;
    PlanOpeningFigure f;
    EXPECT_EQ(PlanOpeningBuild(in, &f), 0);
    EXPECT_TRUE(f.lines.empty() && f.whiteOut.empty() && f.arcs.empty());

    // Equal offsets draw degenerate but finite lines.
    in = Opening(1.1, 0, 0.01);
    in.endOffset = in.startOffset;
    ASSERT_EQ(PlanOpeningBuild(in, &f), 1);
    for (const PlanLine& l : f.lines) EXPECT_TRUE(std::isfinite(l.a.x + l.a.y + l.b.x + l.b.y));
}

}  // namespace
