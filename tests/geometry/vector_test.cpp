/*
 * Pins down the vector, matrix, angle, random-number and colour helpers with small cases whose
 * results can be worked out by hand. Matrix tests build a matrix and then either push points
 * through it with Apply or compare its elements; in a product, the left matrix acts on the point
 * first. Exact comparison is kept for results that rounding cannot disturb, and a tolerance is
 * used elsewhere. The random generator carries state from call to call, so its test reseeds before
 * it expects a particular value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/vector.h"
#include "base/random.h"

namespace {

// Leaves w unchecked, so a test that cares about w needs its own assertion. The tolerance is
// absolute, per coordinate.
void ExpectNear(const Vec4& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Vec4Transform overwrites its point, so p is taken by value and the caller's point stays as it
// was.
Vec4 Apply(const Matrix4& m, Vec4 p)
{
    Vec4Transform(&p, &m);
    return p;
}

TEST(Vec4, CompareWithinEpsilon)
{
    const Vec4 o = Vec4Make(0, 0, 0);
    struct Case { Vec4 other; int expected; };
    const Case cases[] = {
        {Vec4Make(9e-11, 0, 0), 0},
        {Vec4Make(1.1e-10, 0, 0), 1},
        {Vec4Make(0, 0, -1.1e-10), 1},
        {Vec4Make(0, 0, 0, 7.0), 0},  // w is ignored
        {Vec4Make(NAN, 0, 0), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Vec4Compare(&o, &c.other), c.expected) << c.other.x << " " << c.other.w;
    // EPSILON is the float 1e-10f widened to double, which is not exactly the double 1e-10.
    EXPECT_EQ(EPSILON, static_cast<double>(1e-10f));
}

TEST(Vec4, ArithmeticCarriesW)
{
    Vec4 a = Vec4Make(1, 2, 3, 2), b = Vec4Make(4, 5, 6, 3), r;
    Vec4Add(&r, &a, &b);
    ExpectNear(r, 5, 7, 9);
    // The w parts 2 and 3 give 6, their product, and not their sum 5.
    EXPECT_EQ(r.w, 6);
    Vec4Cross(&r, &a, &b);
    ExpectNear(r, -3, 6, -3);
    Vec4Scale(&r, &a, 2);
    // Scaling by 2 leaves w at 2.
    EXPECT_EQ(r.w, 2);
    // 4 + 10 + 18 = 32; counting w would add another 6.
    EXPECT_EQ(Vec4Dot(&a, &b), 32);
    Vec4 x = Vec4Make(1, 0, 0), y = Vec4Make(0, 1, 0);
    Vec4Cross(&r, &x, &y);
    ExpectNear(r, 0, 0, 1);  // right-handed
}

TEST(Vec4, DegenerateDirections)
{
    Vec4 zero = Vec4Make(0, 0, 0), r;
    Vec4Normalize(&r, &zero);
    ExpectNear(r, 0, 0, 0);
    EXPECT_EQ(r.w, 1);
    EXPECT_NEAR(Vec4Angle(&zero, 3), PI / 2, 1e-15);
    Vec4 v = Vec4Make(1, 1, 1);
    EXPECT_EQ(Vec4Angle(&v, 2), 0);
    EXPECT_NEAR(Vec4Angle(&v, 1), PI / 4, 1e-15);
    Vec4 a = Vec4Make(1, 0, 0), b = Vec4Make(1, 0, 0);
    Vec4MoveToward(&r, &a, &b, 5);  // zero distance: stays at a
    ExpectNear(r, 1, 0, 0);
    Vec4 far = Vec4Make(3, 4, 0);
    // The last argument is a distance, not a fraction: far is about 4.47 from a, and the result
    // must lie 1 from a.
    Vec4MoveToward(&r, &a, &far, 1);
    EXPECT_NEAR(Vec4Distance(&a, &r), 1, 1e-12);
    Vec4 p = Vec4Make(1, 0, 0), q = Vec4Make(1, 0, 0);
    EXPECT_EQ(Vec4AngleBetween(&p, &q), 0);  // dot clamped, no NaN
}

TEST(Vec4, CatmullRomPassesThroughInnerPoints)
{
    Vec4 p0 = Vec4Make(0, 0, 0), p1 = Vec4Make(1, 0, 0), p2 = Vec4Make(2, 1, 0), p3 = Vec4Make(3, 3, 0), r;
    // The parameter runs from p1 at 0 to p2 at 1; p0 and p3 only shape the curve between them.
    Vec4CatmullRom(&r, &p0, &p1, &p2, &p3, 0);
    ExpectNear(r, 1, 0, 0);
    Vec4CatmullRom(&r, &p0, &p1, &p2, &p3, 1);
    ExpectNear(r, 2, 1, 0);
    EXPECT_EQ(r.w, 1);
}

TEST(Mat4, RotationAndAxisRotation)
{
    Matrix4 m, id;
    Mat4Identity(&id);
    Mat4Rotation(&m, 0, 0, 0);
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], id.m[i]);
    Mat4Rotation(&m, 0, 0, PI / 2);
    ExpectNear(Apply(m, Vec4Make(1, 0, 0)), 0, 1, 0, 1e-15);
    Mat4Rotation(&m, PI / 2, 0, 0);
    ExpectNear(Apply(m, Vec4Make(0, 1, 0)), 0, 0, 1, 1e-15);
    // The order shows in the results: turning about z first would send (0, 1, 0) to (-1, 0, 0),
    // which the x turn then leaves alone.
    Mat4Rotation(&m, PI / 2, 0, PI / 2);  // x first, then z
    ExpectNear(Apply(m, Vec4Make(0, 1, 0)), 0, 0, 1, 1e-15);
    ExpectNear(Apply(m, Vec4Make(1, 0, 0)), 0, 1, 0, 1e-15);

    Mat4AxisRotation(&m, 0, 0, 0, 0, 0, 1, PI / 2);
    ExpectNear(Apply(m, Vec4Make(1, 0, 0)), 0, 1, 0, 1e-12);
    // Swapping the two axis points makes the axis run towards -z, so the same angle turns x to -y.
    Mat4AxisRotation(&m, 0, 0, 1, 0, 0, 0, PI / 2);
    ExpectNear(Apply(m, Vec4Make(1, 0, 0)), 0, -1, 0, 1e-12);
    // About a vertical axis through (1, 1, 0): (2, 1, 5) turns to (1, 2, 5).
    Mat4AxisRotation(&m, 1, 1, 0, 1, 1, 3, PI / 2);
    // Relative to the axis the point is (1, 0, 5); it turns to (0, 1, 5), and adding (1, 1, 0)
    // back gives (1, 2, 5).
    ExpectNear(Apply(m, Vec4Make(2, 1, 5)), 1, 2, 5, 1e-12);
}

TEST(Mat4, TranslationInElements12To14AndInverse)
{
    Matrix4 t, r, m, inv, prod;
    Mat4Translation(&t, 3, -2, 7);
    EXPECT_EQ(t.m[12], 3);
    EXPECT_EQ(t.m[13], -2);
    EXPECT_EQ(t.m[14], 7);
    Mat4Rotation(&r, 0.3, -0.7, 1.1);
    Mat4Multiply(&m, &r, &t);  // rotate first, then translate
    Vec4 p = Apply(m, Vec4Make(1, 2, 3));
    Vec4 q = Apply(r, Vec4Make(1, 2, 3));
    ExpectNear(p, q.x + 3, q.y - 2, q.z + 7, 1e-12);

    Mat4Invert(&inv, &m);
    Mat4Multiply(&prod, &m, &inv);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(prod.m[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-12) << i;
    ExpectNear(Apply(inv, p), 1, 2, 3, 1e-12);
    // A rotation has determinant 1 and a translation does not change it.
    EXPECT_NEAR(Mat4Determinant(&m), 1.0, 1e-12);

    Matrix4 s;
    Mat4Scaling(&s, 2, 3, 4);
    EXPECT_NEAR(Mat4Determinant(&s), 24, 1e-12);
}

TEST(Mat4, MultiplyMayAliasItsInputs)
{
    Matrix4 a, b, fresh;
    Mat4Rotation(&a, 0.1, 0.2, 0.3);
    Mat4Translation(&b, 1, 2, 3);
    b.m[1] = 0.5;
    Mat4Multiply(&fresh, &a, &b);
    Matrix4 a2 = a, b2 = b;
    Mat4Multiply(&a2, &a2, &b);
    Mat4Multiply(&b2, &a, &b2);
    for (int i = 0; i < 16; i++) {
        // Exact equality is right here: the aliased calls do the same arithmetic on the same
        // inputs.
        EXPECT_EQ(a2.m[i], fresh.m[i]);
        EXPECT_EQ(b2.m[i], fresh.m[i]);
    }
}

TEST(Mat4, SingularInverseIsNotFinite)
{
    Matrix4 z, inv;
    Mat4Identity(&z);
    z.m[0] = 0;
    Mat4Invert(&inv, &z);
    // A singular matrix shows up only in the elements checked here; isfinite is false for infinity
    // and NaN alike.
    EXPECT_FALSE(std::isfinite(inv.m[5]));
}

TEST(Mat4, ScalingZeroFactorsBecomeOne)
{
    Matrix4 m;
    Mat4Scaling(&m, 0, 2, 0);
    EXPECT_EQ(m.m[0], 1);
    EXPECT_EQ(m.m[5], 2);
    EXPECT_EQ(m.m[10], 1);
}

TEST(Mat4, DecomposeRecoversScaleRotationTranslation)
{
    Matrix4 s, r, t, m;
    Mat4Scaling(&s, 2, 3, 4);
    Mat4Rotation(&r, 0.2, -0.4, 0.9);
    Mat4Translation(&t, 5, 6, 7);
    // Scale, then rotation, then translation is the order Mat4Decompose takes apart. The next
    // product reuses m as input and output.
    Mat4Multiply(&m, &s, &r);
    Mat4Multiply(&m, &m, &t);
    double sc[3], rot[3], tr[3];
    Mat4Decompose(sc, rot, tr, &m);
    EXPECT_NEAR(sc[0], 2, 1e-12);
    EXPECT_NEAR(sc[1], 3, 1e-12);
    EXPECT_NEAR(sc[2], 4, 1e-12);
    EXPECT_NEAR(rot[0], 0.2, 1e-12);
    EXPECT_NEAR(rot[1], -0.4, 1e-12);
    EXPECT_NEAR(rot[2], 0.9, 1e-12);
    // Translation is applied last, so it reaches m unmixed and can be compared exactly.
    EXPECT_EQ(tr[0], 5);
    EXPECT_EQ(tr[2], 7);
}

TEST(Mat4, SphericalViewLooksAlongDirection)
{
    Matrix4 m;
    const double a1 = 0.6, a2 = 0.3, d = 10;
    Mat4SphericalView(&m, d, a1, a2);
    // A unit vector at angle a1 around z and a2 above the xy plane. The point 2 along it must land
    // on the view axis at depth 10 - 2 = 8.
    Vec4 u = Vec4Make(std::cos(a1) * std::cos(a2), std::sin(a1) * std::cos(a2), std::sin(a2));
    Vec4 p = Apply(m, Vec4Make(2 * u.x, 2 * u.y, 2 * u.z));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_NEAR(p.z, d - 2, 1e-12);
}

TEST(Angles, ConversionsAndWrapping)
{
    EXPECT_DOUBLE_EQ(RadToDeg(PI), 180);
    EXPECT_DOUBLE_EQ(DegToRad(90), PI / 2);
    struct Case { double in, out; };
    // Whole turns are added or removed: -30 + 360 = 330, 370 - 360 = 10, and 720 gives 0, not 360.
    for (Case c : {Case{-30, 330}, Case{720, 0}, Case{370, 10}, Case{0, 0}})
        EXPECT_NEAR(WrapDegrees(c.in), c.out, 1e-12) << c.in;
    EXPECT_NEAR(WrapRadians(-PI / 2), 3 * PI / 2, 1e-12);
}

TEST(Random, FifteenBitRangeAndSeeding)
{
    RandomSeed(42);
    int first = RandomNext();
    int lo = RANDOM_MAX, hi = 0;
    for (int i = 0; i < 20000; i++) {
        int v = RandomNext();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, RANDOM_MAX);
    EXPECT_GT(hi, 32000);  // the whole range is used
    RandomSeed(42);
    EXPECT_EQ(RandomNext(), first);
    RandomSeed(1);
    EXPECT_EQ(RandomNext(), 16838);  // the classic generator's first value from seed 1

    EXPECT_EQ(RandomInt(0, 0), 0);
    for (int i = 0; i < 200; i++) {
        // The bounds are given in reverse, and the result must still lie from 1 to 3.
        int v = RandomInt(3, 1);
        EXPECT_TRUE(v >= 1 && v <= 3);
        int k = RandomInt(0, 4);
        EXPECT_TRUE(k >= 0 && k <= 4);
        double u = RandomUnit();
        // Both ends are allowed, so a caller must not count on a value below 1.
        EXPECT_TRUE(u >= 0.0 && u <= 1.0);
    }
}

TEST(Colour, LinearMapAndMix)
{
    EXPECT_DOUBLE_EQ(LinearMap(5, 0, 10, 100, 200), 150);
    const double black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
    double out[3];
    ColourMix(black, white, 0, out);
    EXPECT_NEAR(out[0], 0, 1e-12);
    ColourMix(black, white, 1, out);
    EXPECT_NEAR(out[2], 1, 1e-12);
    ColourMix(black, white, 0.5, out);
    EXPECT_NEAR(out[1], 0.7354, 1e-3);  // mixed in linear light, brighter than 0.5
    double lin[3], back[3];
    // 0.02 falls on the straight segment of the sRGB curve near black, the other two on its power
    // part, so the round trip covers both branches.
    const double c[3] = {0.02, 0.5, 0.9};
    SrgbToLinear(c, lin);
    LinearToSrgb(lin, back);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], c[i], 1e-9);
}

}  // namespace
