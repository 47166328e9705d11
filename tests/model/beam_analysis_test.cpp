#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/beam_analysis.h"
#include "model/post.h"
#include "model/slab.h"
#include "tests/model/model_fixture.h"

namespace {

class BeamAnalysisTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        material->density = 2500.0;  // concrete
        material->modulus = 30e9;
    }

    // Own weight per metre under the current limit state.
    static double Load(const BeamRecord* b) { return BeamWeight(b) / Vec4Distance(&b->start, &b->end); }

    PostRecord* AddPost(double x, double y)
    {
        PostRecord* p = PostCopy(g_document->postTemplate);
        p->position = Vec4Make(x, y, 0);
        PostLink(p);
        return p;
    }

    SlabRecord* AddSlab(std::initializer_list<std::pair<double, double>> points)
    {
        SlabRecord* s = SlabCopy(g_document->slabTemplate);
        PathRecord* path = PathCreate();
        path->open = 0;
        for (const auto& p : points) {
            PointNode* n = PointNodeCreate();
            n->position = Vec4Make(p.first, p.second, 0);
            ListAppend(path->points, n);
        }
        ListAppend(s->contours->contours, path);
        SlabLink(s);
        return s;
    }

    // The support moments of the run through b, or nothing when its equations are singular.
    static std::vector<double> SupportMoments(BeamRecord* b)
    {
        List* beams = ListCreate(ListComparePointer, nullptr);
        List* supports = ListCreate(ListComparePointer, nullptr);
        List* moments = ListCreate(ListComparePointer, FreeAndNull);
        std::vector<double> out;
        if (BeamContinuousMoments(b, beams, supports, moments))
            for (double* m : ListItems<double>(moments)) out.push_back(*m);
        EXPECT_EQ(out.size(), moments->count);
        ListDestroy(&beams);
        ListDestroy(&supports);
        ListDestroy(&moments);
        return out;
    }

    static double MomentAt(const BeamRecord* b, double x) { return b->moment[std::lround(x * 100.0)]; }
};

TEST_F(BeamAnalysisTest, SingleSpanSamplesEveryCentimetreUpToItsEnd)
{
    g_limitState = 0;
    BeamRecord* b = AddBeam(0, 0, 4.003, 0);
    double w = Load(b), l = 4.003, ei = 30e9 * BeamInertia(b);
    ASSERT_EQ(BeamAnalyse(b), 1);
    EXPECT_EQ(g_limitState, 0);
    ASSERT_EQ(b->sampleCount, 401);
    // The last sample is the end of the span itself, not 7 mm beyond it.
    EXPECT_NEAR(b->shear[401], -w * l / 2, 1e-9 * w);
    EXPECT_NEAR(b->moment[401], 0.0, 1e-9 * w);
    EXPECT_NEAR(b->deflection[401], 0.0, 1e-15);
    EXPECT_NEAR(b->shear[0], w * l / 2, 1e-9 * w);
    EXPECT_NEAR(b->rotation[0], -w * l * l * l / (24 * ei), 1e-12);
    EXPECT_NEAR(b->deflection[200], BeamDeflection(b, 2.0), 1e-15);
    EXPECT_NEAR(BeamDeflection(b, l / 2), -5 * w * std::pow(l, 4) / (384 * ei), 1e-15);
    EXPECT_NEAR(b->momentService, w * l * l / 8 / 1000, 1e-6 * w);
    EXPECT_NEAR(b->momentUltimate, 1.35 * b->momentService, 1e-9);
    EXPECT_EQ(BeamShearForce(b, l + 0.001), 0.0);
    g_limitState = 1;
}

TEST_F(BeamAnalysisTest, ContinuousRunsGiveTheTextbookMoments)
{
    // Equal spans of 4 m under their own weight; one of them drawn against the run.
    struct Span {
        double x1, x2;
    };
    struct Case {
        std::vector<Span> spans;
        std::vector<double> supports;  // support moments / (w L²), from the run's start
        double sag;                    // largest sagging moment of the first span / (w L²)
        double at;                     // where, from the run's start / L
    } cases[] = {
        {{{0, 4}, {4, 8}}, {0, 1.0 / 8, 0}, 9.0 / 128, 3.0 / 8},
        {{{0, 4}, {8, 4}}, {0, 1.0 / 8, 0}, 9.0 / 128, 3.0 / 8},
        {{{0, 4}, {4, 8}, {8, 12}}, {0, 0.1, 0.1, 0}, 0.08, 0.4},
    };
    bool fresh = true;
    for (const Case& c : cases) {
        if (!fresh) {
            TearDown();
            SetUp();
        }
        fresh = false;
        std::vector<BeamRecord*> beams;
        for (const Span& s : c.spans) beams.push_back(AddBeam(s.x1, 0, s.x2, 0));
        double w = Load(beams[0]), wl2 = w * 16;
        // Asked from the last beam, the run is the same.
        std::vector<double> moments = SupportMoments(beams.back());
        ASSERT_EQ(moments.size(), c.supports.size());
        for (size_t i = 0; i < moments.size(); i++) EXPECT_NEAR(moments[i], c.supports[i] * wl2, 1e-9 * wl2);

        ASSERT_EQ(BeamAnalyse(beams[0]), 1);
        EXPECT_NEAR(MomentAt(beams[0], 4.0), -c.supports[1] * wl2, 1e-9 * wl2);
        EXPECT_NEAR(MomentAt(beams[0], c.at * 4), c.sag * wl2, 1e-9 * wl2);
        EXPECT_NEAR(beams[0]->momentUltimate * 1000, c.sag * wl2, 1e-4 * wl2);
        if (c.spans.size() == 3) {
            ASSERT_EQ(BeamAnalyse(beams[1]), 1);
            EXPECT_NEAR(MomentAt(beams[1], 2.0), 0.025 * wl2, 1e-9 * wl2);
            EXPECT_NEAR(beams[1]->deflection[0], 0.0, 1e-15);
            EXPECT_NEAR(beams[1]->deflection[400], 0.0, 1e-15);
        }
    }
}

TEST_F(BeamAnalysisTest, BeamsAtARightAngleAreSingleSpans)
{
    BeamRecord* a = AddBeam(0, 0, 4, 0);
    AddBeam(4, 0, 4, 4);
    EXPECT_EQ(SupportMoments(a), (std::vector<double>{0, 0}));
}

TEST_F(BeamAnalysisTest, LoadsAndRunsAreFoundAfterASinglePrecisionRoundTrip)
{
    auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    // A slanted run whose coordinates came back from the file as floats.
    BeamRecord* a = AddBeam(f(0.1), f(0.1), f(4.3), f(2.9));
    AddBeam(f(4.3), f(2.9), f(8.5), f(5.7));
    EXPECT_EQ(SupportMoments(a).size(), 3u);

    double w = Load(a), l = Vec4Distance(&a->start, &a->end);
    PostRecord* post = AddPost(f(2.2), f(1.5));
    double p = PostAxialLoad(post);
    EXPECT_NEAR(BeamShearForce(a, 0.0), w * l / 2 + p / 2, 1e-6 * p);
    // A post clearly beside the axis does not load it.
    post->position.y += 1e-5;
    EXPECT_NEAR(BeamShearForce(a, 0.0), w * l / 2, 1e-9 * w);
}

TEST_F(BeamAnalysisTest, SlabsLoadTheBeamUnderOneOfTheirEdges)
{
    BeamRecord* b = AddBeam(0, 0, 4, 0);
    double w = Load(b);
    SlabRecord* s = AddSlab({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    double half = SlabWeight(s) / 2;
    EXPECT_NEAR(BeamShearForce(b, 0.0), 2 * w + half / 2, 1e-9 * half);
    EXPECT_NEAR(BeamBendingMoment(b, 2.0), w * 2 + half * 4 / 8, 1e-9 * half);

    // Along the diagonal of a slab: no edge, no load.
    BeamRecord* d = AddBeam(10, 0, 14, 3);
    AddSlab({{10, 0}, {14, 0}, {14, 3}, {10, 3}});
    EXPECT_NEAR(BeamShearForce(d, 0.0), Load(d) * 5 / 2, 1e-9 * w);

    // A trapezoid has equal diagonals too, but it is no rectangle: its load is not shared this way.
    BeamRecord* t = AddBeam(20, 0, 24, 0);
    AddSlab({{20, 0}, {24, 0}, {23, 3}, {21, 3}});
    EXPECT_NEAR(BeamShearForce(t, 0.0), 2 * Load(t), 1e-9 * w);
}

TEST_F(BeamAnalysisTest, ASingularRunKeepsThePreviousResults)
{
    // So stiff that E·I overflows: the inner support's equation is all zeros.
    material->modulus = 1e308;
    BeamRecord* a = AddBeam(0, 0, 4, 0, 1, 10.0);
    AddBeam(4, 0, 8, 0, 1, 10.0);
    EXPECT_TRUE(SupportMoments(a).empty());
    int32_t state = g_limitState;
    EXPECT_EQ(BeamAnalyse(a), 0);
    EXPECT_EQ(g_limitState, state);
    EXPECT_EQ(a->sampleCount, 0);
    EXPECT_EQ(a->moment, nullptr);
    EXPECT_EQ(a->momentUltimate, 10.0);
}

TEST_F(BeamAnalysisTest, SectionDesignChoosesTheBars)
{
    struct Case {
        double height, mu, minimumBar;
        double mur, ml, compressed, area;
        const char* text;
    } cases[] = {
        {0.5, 100, 0.006, 0.19806, 187.82, 0.0, 5.75e-4, "2 T20\n"},
        {0.5, 250, 0.006, 0.49514, 187.82, 3.58e-4, 16.32e-4, "2 T6*\n"},
        {0.3, 5, 0.006, 0.03209, 57.97, 0.0, 0.468e-4, "2 T6\n"},
        {0.3, 5, 0.008, 0.03209, 57.97, 0.0, 0.468e-4, "2 T8*\n"},
        // No effective depth: nothing to size, and no endless bar count.
        {0.05, 5, 0.006, 0.0, 0.0, 0.0, 0.0, "2 T6*\n"},
    };
    BeamRecord* b = AddBeam(0, 0, 4, 0);
    for (const Case& c : cases) {
        b->height = c.height;
        g_barDiameter = c.minimumBar;
        BeamDesignSection(b, c.mu);
        EXPECT_NEAR(b->design[2], c.mur, 5e-5) << c.mu;
        EXPECT_NEAR(b->design[8], c.ml, 0.01) << c.mu;
        EXPECT_NEAR(b->design[13], c.compressed, 0.005e-4) << c.mu;
        EXPECT_NEAR(b->design[15], c.area, 0.005e-4) << c.mu;
        EXPECT_STREQ(b->reinforcement, c.text);
    }
    g_barDiameter = 0.006;
    b->height = 0.5;
    BeamDesignSection(b, 100);
    EXPECT_NEAR(b->design[0], 12.4667, 1e-4);
    EXPECT_NEAR(b->design[1], 434.783, 1e-3);
    EXPECT_NEAR(b->design[4], 0.27863, 1e-5);
    EXPECT_NEAR(b->design[6], 0.88855, 1e-5);

    g_fe = 400;
    BeamDesignSection(b, 100);
    EXPECT_DOUBLE_EQ(b->design[3], 0.392);
    EXPECT_DOUBLE_EQ(b->design[5], 0.668);
    EXPECT_DOUBLE_EQ(b->design[11], 1.739);
    g_fe = 500;
}

// The parameter page shows BeamConcreteDesignStress; the section must be sized with that same
// fbu = 0.85 fcj / (theta gamma b), theta included.
TEST_F(BeamAnalysisTest, TheShownConcreteStressIsTheOneThatSizesTheSection)
{
    struct Case {
        double fcj, theta, gammaB, fbu;
    } cases[] = {
        {22, 1.0, 1.5, 12.466667},
        {22, 0.9, 1.5, 13.851852},
        {25, 0.85, 1.15, 21.739130},
        {30, 0.9, 1.15, 24.637681},
        {22, 0.9, 0.0, 0.0},  // no safety factor: nothing to carry
        {22, 0.0, 1.5, 0.0},
        {22, 0.9, -1.5, 0.0},
    };
    BeamRecord* b = AddBeam(0, 0, 4, 0);
    b->height = 0.5;
    for (const Case& c : cases) {
        g_fcj = c.fcj;
        g_theta = c.theta;
        g_gammaB = c.gammaB;
        EXPECT_NEAR(BeamConcreteDesignStress(), c.fbu, 1e-6) << c.theta << " " << c.gammaB;
        BeamDesignSection(b, 100);
        EXPECT_DOUBLE_EQ(b->design[0], BeamConcreteDesignStress()) << c.theta << " " << c.gammaB;
        if (c.fbu > 0.0) {
            EXPECT_NEAR(b->design[2], 100 * 0.001 / (0.2 * 0.45 * 0.45 * c.fbu), 1e-6) << c.theta;
        }
    }
    g_fcj = 22;
    g_theta = 1.0;
    g_gammaB = 1.5;
}

}  // namespace
