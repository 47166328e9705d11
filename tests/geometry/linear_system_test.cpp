/*
 * Checks a dense solver for a·x = b on small systems with answers known by hand. Most cases go
 * through one helper that fills a system, optionally pivots it, solves it and copies the answer
 * out. The last two tests drive a system directly, to solve twice in the same storage and to
 * initialise it again at another size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/linear_system.h"

namespace {

struct Solved {
    int result;
    std::vector<double> x;
};

// The length of b sets the size, so a needs at least that many rows and columns.
Solved Solve(const std::vector<std::vector<double>>& a, const std::vector<double>& b, bool pivot)
{
    LinearSystem* s = LinearSystemCreate();
    EXPECT_EQ(s->n, 0u);
    LinearSystemInit(s, static_cast<uint32_t>(b.size()));
    for (size_t i = 0; i < b.size(); i++) {
        s->b[i] = b[i];
        for (size_t j = 0; j < b.size(); j++) s->a[i][j] = a[i][j];
    }
    if (pivot) LinearSystemPivot(s);
    // Braced initialisers run left to right, so the solve is finished before x is copied; the copy
    // must also come before the destroy.
    Solved r{LinearSystemSolve(s), std::vector<double>(s->x, s->x + s->n)};
    LinearSystemDestroy(&s);
    EXPECT_EQ(s, nullptr);
    return r;
}

TEST(LinearSystem, Solves)
{
    Solved one = Solve({{2}}, {4}, false);
    EXPECT_EQ(one.result, 0);
    EXPECT_DOUBLE_EQ(one.x[0], 2);

    // The zero diagonal needs a row swap. The rows say x1 = 3 and x0 = 5, and the answer stays in
    // the order of the unknowns.
    Solved swapped = Solve({{0, 1}, {1, 0}}, {3, 5}, true);
    EXPECT_EQ(swapped.result, 0);
    EXPECT_DOUBLE_EQ(swapped.x[0], 5);
    EXPECT_DOUBLE_EQ(swapped.x[1], 3);

    // A three-moment style tridiagonal system: 2x + y = 3, x + 4y + z = 6, y + 2z = 3.
    Solved tri = Solve({{2, 1, 0}, {1, 4, 1}, {0, 1, 2}}, {3, 6, 3}, true);
    EXPECT_EQ(tri.result, 0);
    for (double v : tri.x) EXPECT_NEAR(v, 1.0, 1e-12);

    EXPECT_EQ(Solve({}, {}, true).result, 0);
}

TEST(LinearSystem, SingularStopsAndKeepsX)
{
    // Column 0 is all zeros, so no row swap can supply a pivot.
    Solved s = Solve({{0, 1}, {0, 1}}, {1, 2}, true);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.x, (std::vector<double>{0, 0}));
}

TEST(LinearSystem, PivotsDuringEliminationAndRefusesASingularLastRow)
{
    // Every diagonal is non-zero, but the second pivot vanishes once the first column is eliminated.
    Solved late = Solve({{1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {2, 3, 2}, true);
    // Row 1 less row 0 leaves 0, 0, 1 = 1, so row 2 has to be swapped up to give the second pivot.
    EXPECT_EQ(late.result, 0);
    for (double v : late.x) EXPECT_NEAR(v, 1.0, 1e-12);

    // Only the last pivot is zero: refused, not divided by.
    Solved last = Solve({{1, 1}, {1, 1}}, {1, 2}, true);
    EXPECT_EQ(last.result, 1);
    EXPECT_EQ(last.x, (std::vector<double>{0, 0}));
}

TEST(LinearSystem, ASecondSolveGivesTheSameAnswer)
{
    LinearSystem* s = LinearSystemCreate();
    LinearSystemInit(s, 2);
    for (int pass = 0; pass < 2; pass++) {
        // Both passes get the same input, so a differing second answer could come only from state
        // left by the first.
        s->a[0][0] = 2;
        s->a[0][1] = 1;
        s->a[1][0] = 1;
        s->a[1][1] = 4;
        s->b[0] = 3;
        s->b[1] = 5;
        LinearSystemPivot(s);
        ASSERT_EQ(LinearSystemSolve(s), 0);
        EXPECT_NEAR(s->x[0], 1.0, 1e-12) << pass;
        EXPECT_NEAR(s->x[1], 1.0, 1e-12) << pass;
    }
    LinearSystemDestroy(&s);
}

TEST(LinearSystem, InitIsIdentityAndReinitDoesNotLeak)
{
    LinearSystem* s = LinearSystemCreate();
    LinearSystemInit(s, 3);
    for (uint32_t i = 0; i < 3; i++)
        for (uint32_t j = 0; j < 3; j++) EXPECT_EQ(s->a[i][j], i == j ? 1.0 : 0.0);
    LinearSystemInit(s, 2);
    EXPECT_EQ(s->n, 2u);
    s->b[0] = 7;
    s->b[1] = 8;
    // The matrix is still the identity from the second init, so x must equal b without a pivot
    // call.
    EXPECT_EQ(LinearSystemSolve(s), 0);
    EXPECT_EQ(s->x[1], 8);
    LinearSystemDestroy(&s);
}

}  // namespace
