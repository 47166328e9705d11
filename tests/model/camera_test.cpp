// Cameras, lamps, elevations, sheet views and the projectile path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/path.h"
#include "geometry/solar.h"
#include "model/camera.h"
#include "model/elevation.h"
#include "model/io/project_file.h"
#include "model/io/project_stream.h"
#include "model/lamp.h"
#include "model/settings.h"
#include "model/view.h"
#include "tests/model/model_fixture.h"

namespace {

TEST_F(ModelTest, CameraInitLooksFromTheDefaultEye)
{
    CameraRecord* c = CameraCreate();
    // The eye (5, 0, 2) and the target (0, 0, 1) are sqrt(26) apart.
    EXPECT_NEAR(c->distance, std::sqrt(26.0), 1e-12);
    EXPECT_NEAR(c->azimuth, 0.0, 1e-12);
    EXPECT_NEAR(c->polar, std::acos(1.0 / std::sqrt(26.0)), 1e-12);
    EXPECT_NEAR(c->fieldOfView, PI / 3, 1e-12);
    EXPECT_NEAR(Vec4Length(&c->direction), 1.0, 1e-12);
    // Side has the length |u.z|; up is perpendicular to the direction.
    EXPECT_NEAR(Vec4Length(&c->side), std::fabs(c->direction.z), 1e-12);
    EXPECT_NEAR(Vec4Dot(&c->up, &c->direction), 0.0, 1e-12);
    Matrix4 expected;
    Mat4SphericalView(&expected, c->distance, c->azimuth, c->polar);
    for (int i = 0; i < 16; i++) EXPECT_DOUBLE_EQ(c->view.m[i], expected.m[i]);
    CameraDestroy(&c);
}

TEST_F(ModelTest, CameraStraightAboveHasNoSideAndNoUp)
{
    CameraRecord* c = CameraCopy(g_document->cameraTemplate);
    Vec4 eye = Vec4Make(1, 2, 10), target = Vec4Make(1, 2, 3);
    CameraLookAt(c, &eye, &target);
    EXPECT_NEAR(c->distance, 7.0, 1e-12);
    EXPECT_EQ(c->polar, 0.0);
    EXPECT_EQ(Vec4Length(&c->side), 0.0);
    EXPECT_EQ(Vec4Length(&c->up), 0.0);
    // A level camera: side and up of length 0 as well, polar pi/2.
    eye = Vec4Make(5, 3, 3);
    CameraLookAt(c, &eye, &target);
    EXPECT_NEAR(c->polar, PI / 2, 1e-12);
    EXPECT_EQ(Vec4Length(&c->side), 0.0);
    // Eye on the target: distance 0 and a zero direction, no not-a-number anywhere.
    CameraLookAt(c, &target, &target);
    EXPECT_EQ(c->distance, 0.0);
    EXPECT_EQ(Vec4Length(&c->direction), 0.0);
    EXPECT_FALSE(std::isnan(c->polar));
    c->fieldOfView = 1.0;
    CameraRecord* copy = CameraCopy(c);
    EXPECT_EQ(copy->fieldOfView, 1.0);
    EXPECT_EQ(copy->eye.z, 3.0);
    CameraDestroy(&copy);
    CameraDestroy(&c);
}

TEST_F(ModelTest, ElevationNormalAndViewMatrix)
{
    ElevationRecord* e = ElevationCopy(g_document->elevationTemplate);
    Vec4 n;
    ElevationNormal(&n, e);
    EXPECT_VEC2_NEAR(n, 0, 1);
    Matrix4 m;
    ElevationViewMatrix(&m, e);
    Vec4 p = Vec4Make(0, -1, 0);
    Vec4Transform(&p, &m);
    EXPECT_VEC2_NEAR(p, 0, 0);
    p = Vec4Make(4, 2, 1);  // no turn: only the move by -A
    Vec4Transform(&p, &m);
    EXPECT_VEC2_NEAR(p, 4, 3);
    // A line running north: its normal points west and the facade frame turns it to +y.
    e->a = Vec4Make(1, 1, 0);
    e->b = Vec4Make(1, 5, 0);
    ElevationNormal(&n, e);
    EXPECT_VEC2_NEAR(n, -1, 0);
    ElevationViewMatrix(&m, e);
    Vec4 q = Vec4Make(-1, 1, 0);
    Vec4Transform(&q, &m);
    EXPECT_VEC2_NEAR(q, 0, 2);
    e->b = e->a;  // coincident points: zero normal
    ElevationNormal(&n, e);
    EXPECT_VEC2_NEAR(n, 0, 0);
    ElevationDestroy(&e);
}

TEST_F(ModelTest, LampAndViewCopies)
{
    LampRecord* lamp = LampCopy(g_document->lampTemplate);
    EXPECT_EQ(lamp->position.z, 3.0);
    EXPECT_EQ(ElementGetFlood(lamp), 8);
    ElementSetColour(lamp, 4);  // a lamp has only a flood colour
    EXPECT_EQ(ElementGetColour(lamp), 0);
    lamp->position = Vec4Make(1, 2, 3);
    LampRecord* lamp2 = LampCopy(lamp);
    Vec4 c;
    ElementCentre(&c, lamp2);
    EXPECT_VEC2_NEAR(c, 1, 2);

    ViewRecord* v = ViewCopy(g_document->viewTemplate);
    EXPECT_EQ(v->corners->points->count, 4u);
    EXPECT_EQ(v->corners->open, 0);
    v->width = 400;
    static_cast<PointNode*>(ListItemAt(v->corners->points, 1))->position = Vec4Make(1, 1, 0);
    static_cast<PointNode*>(ListItemAt(v->corners->points, 2))->position = Vec4Make(1, 5, 0);
    Mat4Translation(&v->transform, 1, 2, 3);
    EXPECT_NEAR(ViewPixelSize(v), 0.01, 1e-15);
    EXPECT_NEAR(ViewAngle(v), PI / 2, 1e-12);
    ViewRecord* v2 = ViewCopy(v);
    EXPECT_NEAR(ViewPixelSize(v2), 0.01, 1e-15);
    EXPECT_EQ(v2->transform.m[13], 2.0);
    v2->width = 0;
    EXPECT_EQ(ViewPixelSize(v2), 0.0);
    for (LampRecord* x : {lamp, lamp2}) LampDestroy(&x);
    for (ViewRecord* x : {v, v2}) ViewDestroy(&x);
}

class ProjectileTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_document->grid.w = 0.01;
    }
    void TearDown() override
    {
        g_siteAltitude = 0.0;
        g_siteHeading = 0.0;
        ModelTest::TearDown();
    }
};

TEST_F(ProjectileTest, GravityAtTheSiteAltitude)
{
    g_siteAltitude = 0.0;
    EXPECT_EQ(ProjectileGravity(), 9.80665);
    g_siteAltitude = 6.3781e6;
    EXPECT_NEAR(ProjectileGravity(), 9.80665 / 4, 1e-12);
}

TEST_F(ProjectileTest, OnePointPerTimeStep)
{
    const struct {
        double duration;
        uint32_t points;
    } cases[] = {{0.005, 1}, {0.0, 1}, {1.0, 100}, {0.015, 2}};
    for (const auto& c : cases) {
        PathRecord* path = ProjectilePath(5, 0.1, 45, 10, c.duration);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->open, 1);
        EXPECT_EQ(path->points->count, c.points) << c.duration;
        const Vec4& first = static_cast<PointNode*>(path->points->head->item)->position;
        EXPECT_EQ(first.x, 0.0);
        EXPECT_EQ(first.z, 0.0);
        PathDestroy(&path);
    }
}

TEST_F(ProjectileTest, PathStartsAtTheUserOriginTurnedByTheHeading)
{
    UserRecord* user = UserCreate();
    user->origin = Vec4Make(10, 20, 1);
    ListAppend(g_document->users, user);
    g_document->currentUser = user;
    g_siteHeading = PI / 2;
    PathRecord* path = ProjectilePath(5, 0.1, 0, 10, 0.02);
    ASSERT_EQ(path->points->count, 2u);
    const Vec4& a = static_cast<PointNode*>(path->points->head->item)->position;
    const Vec4& b = static_cast<PointNode*>(path->points->tail->item)->position;
    EXPECT_NEAR(a.x, 10, 1e-12);
    EXPECT_NEAR(a.y, 20, 1e-12);
    EXPECT_NEAR(a.z, 1, 1e-12);
    EXPECT_NEAR(b.x, 10, 1e-9);  // the throw runs along +y after a quarter turn
    EXPECT_GT(b.y, 20.09);
    EXPECT_LT(b.z, 1.0);  // and falls from the start
    PathDestroy(&path);
}

TEST_F(ProjectileTest, StraightUpStaysOnTheAxisAndDragShortensTheClimb)
{
    PathRecord* drag = ProjectilePath(1, 0.3, 90, 20, 4.0);
    PathRecord* thin = ProjectilePath(1, 0.0, 90, 20, 4.0);
    double topDrag = -1e9, topThin = -1e9;
    for (PointNode* p : ListItems<PointNode>(drag->points)) {
        EXPECT_NEAR(p->position.x, 0.0, 1e-9);
        topDrag = std::fmax(topDrag, p->position.z);
    }
    for (PointNode* p : ListItems<PointNode>(thin->points)) topThin = std::fmax(topThin, p->position.z);
    EXPECT_NEAR(topThin, 20.0 * 20.0 / (2 * 9.80665), 0.05);
    EXPECT_LT(topDrag, topThin);
    // The ball falls below its start: no point is dropped.
    EXPECT_EQ(drag->points->count, 400u);
    EXPECT_LT(static_cast<PointNode*>(drag->points->tail->item)->position.z, 0.0);
    PathDestroy(&drag);
    PathDestroy(&thin);
}

TEST_F(ProjectileTest, NoMassTakesTheSettingsAndABadStepGivesOnePoint)
{
    PathRecord* a = ProjectilePath(0, 0.1, 45, 10, 0.5);
    PathRecord* b = ProjectilePath(g_projectileMass, 0.1, 45, 10, 0.5);
    EXPECT_EQ(static_cast<PointNode*>(a->points->tail->item)->position.x,
              static_cast<PointNode*>(b->points->tail->item)->position.x);
    PathDestroy(&a);
    PathDestroy(&b);
    // A time step of zero would ask for endless points.
    g_document->grid.w = 0.0;
    PathRecord* c = ProjectilePath(5, 0.1, 45, 10, 1.0);
    EXPECT_EQ(c->points->count, 1u);
    PathDestroy(&c);
}

// Saving and opening a project must not change its projectile path: the file holds the
// grid steps but not the time step.
TEST_F(ProjectileTest, APathIsTheSameAfterSavingAndOpening)
{
    g_document->grid = Vec4Make(2, 3, 0.5, 0.01);
    auto points = [] {
        std::vector<Vec4> out;
        PathRecord* path = ProjectilePath(5, 0.1, 45, 10, 3.0);
        for (const PointNode* n : ListItems<const PointNode>(path->points)) out.push_back(n->position);
        PathDestroy(&path);
        return out;
    };
    auto save = [] {
        ProjectOut out;
        ProjectFileEncode(&out);
        return out.bytes;
    };
    std::vector<Vec4> before = points();
    ASSERT_EQ(before.size(), 300u);
    std::vector<uint8_t> saved = save();

    for (int round = 0; round < 2; round++) {
        NewDocument();
        g_document->grid.w = 0.5;  // whatever the document open before had
        ASSERT_EQ(ProjectFileReadBytes(saved.data(), saved.size(), 0, L"/tmp/projectile.okf"), 1);
        EXPECT_EQ(g_document->grid.x, 2.0);
        EXPECT_EQ(g_document->grid.y, 3.0);
        EXPECT_EQ(g_document->grid.z, 0.5);
        std::vector<Vec4> after = points();
        ASSERT_EQ(after.size(), before.size()) << "round " << round;
        for (size_t i = 0; i < after.size(); i++) {
            EXPECT_EQ(after[i].x, before[i].x) << i;
            EXPECT_EQ(after[i].y, before[i].y) << i;
            EXPECT_EQ(after[i].z, before[i].z) << i;
        }
        // Saved again, the file is the same to the byte.
        EXPECT_EQ(save(), saved) << "round " << round;
    }
}

}  // namespace
