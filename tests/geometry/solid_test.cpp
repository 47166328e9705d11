#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/solid.h"
#include "geometry/solid_primitives.h"

#include "tests/support/scene_builders.h"
#include "tests/support/star_work.h"

namespace {

const double kCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const int kCubeFaces[12][3] = {{0, 3, 2}, {0, 2, 1}, {0, 1, 5}, {0, 5, 4}, {0, 4, 7}, {0, 7, 3},
                               {6, 7, 4}, {6, 4, 5}, {6, 5, 1}, {6, 1, 2}, {6, 2, 3}, {6, 3, 7}};

// The unit cube of 12 outward triangles; turned inside out on request.
SolidRecord* MakeCube(bool inverted = false)
{
    SolidRecord* s = SolidCreate();
    PointNode* v[8];
    for (int i = 0; i < 8; i++) {
        Vec4 p = Vec4Make(kCube[i][0], kCube[i][1], kCube[i][2]);
        v[i] = SolidAddVertex(s, &p, 0);
    }
    for (const auto& f : kCubeFaces) {
        if (inverted) SolidAddFace(s, v[f[1]], v[f[0]], v[f[2]]);
        else SolidAddFace(s, v[f[0]], v[f[1]], v[f[2]]);
    }
    BoundingBoxFromPoints(&s->box, s->vertices);
    return s;
}

// Every face's normal points away from the solid's centroid (true for convex solids).
bool NormalsOutward(const SolidRecord* s)
{
    Vec4 centre, fc, d;
    SolidCentroid(&centre, s);
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
        FaceCentroid(&fc, f);
        Vec4Subtract(&d, &fc, &centre);
        if (Vec4Dot(&d, &f->normal) <= 0) return false;
    }
    return true;
}

}  // namespace

TEST(Solid, CreateHasDefaults)
{
    SolidRecord* s = SolidCreate();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ownerId, 0);
    EXPECT_EQ(s->shapeCode, 2);
    EXPECT_EQ(s->originFlags, 2);
    EXPECT_EQ(s->selected, 0);
    EXPECT_STREQ(s->name, "");
    EXPECT_EQ(s->vertices->count, 0u);
    EXPECT_EQ(s->faces->count, 0u);
    EXPECT_EQ(s->box.max.x, 0);
    for (int i = 0; i < 16; i++) EXPECT_EQ(s->matrix.m[i], (i % 5 == 0) ? 1.0 : 0.0);
    for (double c : s->colour) EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s->texture, 0);
    EXPECT_EQ(s->textureScale, 1.0);
    EXPECT_EQ(s->material, nullptr);
    SolidDestroy(&s);
    EXPECT_EQ(s, nullptr);
    SolidDestroy(&s);  // nothing to do

    // A list that owns solids destroys them with their meshes.
    List* solids = ListCreate(ListComparePointer, SolidFreeItem);
    ListAppend(solids, MakeCube());
    ListAppend(solids, SolidCreate());
    ListDestroy(&solids);
}

TEST(Solid, AddVertexMergesWithinEpsilonAndOverwritesMark)
{
    SolidRecord* s = SolidCreate();
    Vec4 p = Vec4Make(1, 2, 3, 0.5);
    PointNode* first = SolidAddVertex(s, &p, 1);
    EXPECT_EQ(first->position.w, 0.5);  // w is copied too
    EXPECT_EQ(SolidAddVertex(s, &p, 2), first);
    EXPECT_EQ(first->mark, 2);
    Vec4 near = Vec4Make(1 + 5e-11, 2, 3 - 5e-11);
    EXPECT_EQ(SolidAddVertex(s, &near, 3), first);
    EXPECT_EQ(first->mark, 3);
    EXPECT_EQ(first->position.x, 1.0);  // the existing position is kept
    Vec4 apart = Vec4Make(1, 2 + 2e-10, 3);
    EXPECT_NE(SolidAddVertex(s, &apart, 0), first);
    EXPECT_EQ(s->vertices->count, 2u);
    SolidDestroy(&s);
}

TEST(Solid, AddFaceRefusesDegenerateTriangles)
{
    SolidRecord* s = SolidCreate();
    Vec4 pa = Vec4Make(0, 0, 0), pb = Vec4Make(1, 0, 0), pc = Vec4Make(2, 0, 0), pd = Vec4Make(0, 1, 0);
    PointNode* a = SolidAddVertex(s, &pa, 0);
    PointNode* b = SolidAddVertex(s, &pb, 0);
    PointNode* c = SolidAddVertex(s, &pc, 0);
    PointNode* d = SolidAddVertex(s, &pd, 0);
    // A second node at a's position, as the primitives make them without merging.
    PointNode* a2 = PointNodeCreate();
    ListAppend(s->vertices, a2);
    struct { PointNode *x, *y, *z; } refused[] = {{a, a, b}, {a, b, b}, {b, a, b}, {a2, b, a}, {a, b, c}};
    for (const auto& t : refused) EXPECT_EQ(SolidAddFace(s, t.x, t.y, t.z), nullptr);
    EXPECT_EQ(s->faces->count, 0u);
    // A sliver whose area is below the tolerance.
    Vec4 pe = Vec4Make(0.5, 5e-11, 0);
    PointNode* e = SolidAddVertex(s, &pe, 0);
    EXPECT_EQ(SolidAddFace(s, a, b, e), nullptr);
    FaceRecord* f = SolidAddFace(s, a, b, d);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->owner, s);
    EXPECT_EQ(f->normal.z, 1.0);
    EXPECT_EQ(f->sunClass, 0);
    EXPECT_EQ(f->status, 0);
    EXPECT_EQ(s->faces->count, 1u);
    SolidDestroy(&s);
}

TEST(Solid, CubeMeasures)
{
    SolidRecord* s = MakeCube();
    EXPECT_EQ(s->faces->count, 12u);
    EXPECT_NEAR(SolidVolume(s), 1.0, 1e-12);
    EXPECT_NEAR(SolidArea(s), 6.0, 1e-12);
    Vec4 c;
    SolidCentroid(&c, s);
    EXPECT_NEAR(c.x, 0.5, 1e-12);
    EXPECT_NEAR(c.y, 0.5, 1e-12);
    EXPECT_NEAR(c.z, 0.5, 1e-12);
    EXPECT_EQ(c.w, 1.0);
    EXPECT_TRUE(NormalsOutward(s));
    EXPECT_EQ(SolidCheckEuler(s), 1);
    for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
        EXPECT_EQ(v->mark, -1);
        EXPECT_GT(v->neighbours->count, 2u);  // left filled
    }
    EXPECT_EQ(SolidCheckEuler(s), 1);  // repeatable

    // The centroid does not depend on where the cube sits.
    SolidTranslate(s, 10, -4, 2);
    SolidCentroid(&c, s);
    EXPECT_NEAR(c.x, 10.5, 1e-9);
    EXPECT_NEAR(c.y, -3.5, 1e-9);
    EXPECT_NEAR(c.z, 2.5, 1e-9);
    SolidDestroy(&s);

    s = MakeCube(true);
    EXPECT_NEAR(SolidVolume(s), -1.0, 1e-12);
    SolidDestroy(&s);
}

// A solid's measures do not depend on where it stands: a sphere and a small box moved to
// survey coordinates have the volume, the surface and (moved back) the centroid they have
// at the origin. Summed about the origin, the volume of a 1 m sphere at 1e7 m was 0.1 off.
TEST(Solid, MeasuresFarFromTheOriginAreTheMeasuresAtTheOrigin)
{
    SolidRecord* (*const shapes[])() = {
        [] { return SolidCreateSphere(1, 24, 12); },
        [] { return SolidCreateBox(0.3, 0.2, 0.1, 0); },
    };
    for (auto make : shapes) {
        SolidRecord* origin = make();
        const double volume = SolidVolume(origin), area = SolidArea(origin);
        Vec4 centre;
        SolidCentroid(&centre, origin);
        for (double d : {3e5, 1e6, 5e6, 1e7}) {
            SCOPED_TRACE(testing::Message() << "volume " << volume << " at " << d);
            SolidRecord* far = make();
            SolidTranslate(far, d, -d, d);
            Vec4 c;
            SolidCentroid(&c, far);
            // Each coordinate moved there is rounded by up to 1e-9.
            EXPECT_NEAR(SolidVolume(far), volume, 1e-7);
            EXPECT_NEAR(SolidArea(far), area, 1e-7);
            EXPECT_NEAR(c.x - d, centre.x, 1e-8);
            EXPECT_NEAR(c.y + d, centre.y, 1e-8);
            EXPECT_NEAR(c.z - d, centre.z, 1e-8);
            SolidDestroy(&far);
        }
        SolidDestroy(&origin);
    }
}

TEST(Solid, EulerCheckFailsOnOpenMesh)
{
    SolidRecord* s = MakeCube();
    FaceRecord* last = static_cast<FaceRecord*>(s->faces->tail->item);
    ListRemoveTail(s->faces);
    FaceDestroy(&last);
    EXPECT_EQ(SolidCheckEuler(s), 0);  // 11 + 8 - 18
    SolidDestroy(&s);
}

std::vector<std::vector<const PointNode*>> NeighbourLists(const SolidRecord* s)
{
    std::vector<std::vector<const PointNode*>> lists;
    for (const PointNode* v : ListItems<PointNode>(s->vertices)) {
        lists.emplace_back();
        for (const PointNode* n : ListItems<const PointNode>(v->neighbours)) lists.back().push_back(n);
    }
    return lists;
}

// The check as described, linking each face's corners one by one (each link scanning the
// list); the neighbour lists it leaves.
int32_t ScannedEuler(SolidRecord* s, std::vector<std::vector<const PointNode*>>* lists)
{
    for (PointNode* v : ListItems<PointNode>(s->vertices)) {
        v->mark = 0;
        ListClear(v->neighbours);
    }
    for (FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
        PointNode* c[3] = {f->a, f->b, f->c};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                if (i != j) PointNodeAddNeighbour(c[i], c[j]);
    }
    int64_t edges = 0;
    for (PointNode* v : ListItems<PointNode>(s->vertices)) {
        if (v->neighbours->count == 0 || v->mark == -1) continue;
        for (const PointNode* n : ListItems<PointNode>(v->neighbours)) edges += n->mark != -1;
        v->mark = -1;
    }
    *lists = NeighbourLists(s);
    return static_cast<int64_t>(s->faces->count) + s->vertices->count - edges == 2 ? 1 : 0;
}

TEST(Solid, EulerCheckAsDescribedLinksAndCounts)
{
    const struct {
        const char* name;
        SolidRecord* solid;
    } cases[] = {{"cube", MakeCube()}, {"star of 12 holes", SceneStarSlab(12)}, {"sphere", SolidCreateSphere(1, 10, 5)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SolidRecord* s = c.solid;
        std::vector<std::vector<const PointNode*>> expected;
        const int32_t euler = ScannedEuler(s, &expected);
        EXPECT_EQ(SolidCheckEuler(s), euler);
        EXPECT_EQ(NeighbourLists(s), expected);
        SolidDestroy(&s);
    }
}

// A vertex that is a corner of many faces (the middle of a peer's star of holes) costs the
// check no more per face: twice the holes, about twice the work.
TEST(Solid, EulerCheckOfAStarCostsInProportionToItsFaces)
{
    EXPECT_TRUE(StarWorkGrowsWithTheFaces(1000, [](SolidRecord* star) { SolidCheckEuler(star); }));
}

TEST(Solid, CentroidOfSolidWithoutVolumeIsFinite)
{
    SolidRecord* s = SolidCreate();
    Vec4 c = Vec4Make(7, 7, 7);
    SolidCentroid(&c, s);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.z, 0);
    EXPECT_EQ(c.w, 1);

    // A two-sided square plate at z = 1: no volume, its centre is the plate's.
    Vec4 p[4] = {Vec4Make(0, 0, 1), Vec4Make(2, 0, 1), Vec4Make(2, 2, 1), Vec4Make(0, 2, 1)};
    PointNode* v[4];
    for (int i = 0; i < 4; i++) v[i] = SolidAddVertex(s, &p[i], 0);
    SolidAddFace(s, v[0], v[1], v[2]);
    SolidAddFace(s, v[0], v[2], v[3]);
    SolidAddFace(s, v[0], v[2], v[1]);
    SolidAddFace(s, v[0], v[3], v[2]);
    SolidCentroid(&c, s);
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 1, 1e-12);
    EXPECT_NEAR(c.z, 1, 1e-12);
    SolidDestroy(&s);
}

TEST(Solid, ScaleMirrorKeepsNormalsOutward)
{
    SolidRecord* s = MakeCube();
    SolidScale(s, -1, 1, 1);
    EXPECT_NEAR(SolidVolume(s), 1.0, 1e-12);
    EXPECT_NEAR(s->box.min.x, -1, 1e-12);
    EXPECT_NEAR(s->box.max.x, 0, 1e-12);
    EXPECT_TRUE(NormalsOutward(s));
    SolidScale(s, -1, -1, 1);  // two mirrors make a turn: no flip
    EXPECT_NEAR(SolidVolume(s), 1.0, 1e-12);
    EXPECT_TRUE(NormalsOutward(s));
    SolidDestroy(&s);

    s = MakeCube();
    SolidScale(s, 0, 2, 1);  // a zero factor counts as 1
    EXPECT_NEAR(SolidVolume(s), 2.0, 1e-12);
    EXPECT_NEAR(s->box.max.x, 1, 1e-12);
    EXPECT_NEAR(s->box.max.y, 2, 1e-12);
    SolidDestroy(&s);
}

TEST(Solid, TransformKeepsInverseMatrixFacesAndBox)
{
    SolidRecord* s = MakeCube();
    SolidTranslate(s, 1, 0, 0);
    Vec4 p = Vec4Make(1, 0, 0);
    Vec4Transform(&p, &s->matrix);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_NEAR(p.z, 0, 1e-12);
    EXPECT_NEAR(s->box.min.x, 1, 1e-12);
    EXPECT_NEAR(s->box.max.x, 2, 1e-12);

    SolidRotate(s, 0, 0, PI / 2);  // (x, y) -> (-y, x)
    EXPECT_NEAR(s->box.min.x, -1, 1e-12);
    EXPECT_NEAR(s->box.max.y, 2, 1e-12);
    EXPECT_TRUE(NormalsOutward(s));
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
        BoundingBox b;
        FaceUpdateBox(&b, f);
        EXPECT_EQ(std::memcmp(&b.min, &f->box.min, sizeof(Vec4)), 0);
        EXPECT_EQ(std::memcmp(&b.max, &f->box.max, sizeof(Vec4)), 0);
    }
    // The matrix undoes both moves: the current corner (-1, 2, 1) was (1, 1, 1) at creation.
    p = Vec4Make(-1, 2, 1);
    Vec4Transform(&p, &s->matrix);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_NEAR(p.z, 1, 1e-12);
    SolidDestroy(&s);
}

TEST(Solid, SingularTransformLeavesMatrixFinite)
{
    SolidRecord* s = MakeCube();
    SolidTranslate(s, 0, 0, 3);
    Matrix4 before = s->matrix;
    Matrix4 flatten;
    Mat4Identity(&flatten);
    flatten.m[10] = 0;  // presses the cube onto z = 0
    SolidTransform(s, &flatten);
    EXPECT_EQ(s->box.max.z, 0);
    for (int i = 0; i < 16; i++) EXPECT_EQ(s->matrix.m[i], before.m[i]);
    SolidDestroy(&s);
}

TEST(Solid, CopyIsDeepAndDropsUnusedVertices)
{
    SolidRecord* s = MakeCube();
    Vec4 loose = Vec4Make(5, 5, 5);
    SolidAddVertex(s, &loose, 0);
    std::strcpy(s->name, "block");
    s->ownerId = 7;
    s->shapeCode = 32;
    s->originFlags = 4;
    s->selected = 1;
    s->colour[0] = 0.25;
    s->texture = 3;
    s->textureScale = 2.5;
    SolidTranslate(s, 1, 2, 3);

    SolidRecord* c = SolidCopy(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->vertices->count, 8u);
    EXPECT_EQ(c->faces->count, 12u);
    EXPECT_STREQ(c->name, "block");
    EXPECT_EQ(c->ownerId, 7);
    EXPECT_EQ(c->shapeCode, 32);
    EXPECT_EQ(c->originFlags, 4);
    EXPECT_EQ(c->selected, 0);
    EXPECT_EQ(c->colour[0], 0.25);
    EXPECT_EQ(c->texture, 3);
    EXPECT_EQ(c->textureScale, 2.5);
    EXPECT_EQ(std::memcmp(&c->matrix, &s->matrix, sizeof(Matrix4)), 0);
    EXPECT_EQ(std::memcmp(&c->box, &s->box, sizeof(BoundingBox)), 0);
    // The copy's vertex order follows the faces, corners taken c, b, a.
    const FaceRecord* first = static_cast<const FaceRecord*>(s->faces->head->item);
    EXPECT_EQ(PointNodeCompare(c->vertices->head->item, first->c), 0);
    EXPECT_EQ(PointNodeCompare(c->vertices->head->next->item, first->b), 0);
    ListNode* fs = s->faces->head;
    for (const FaceRecord* f : ListItems<FaceRecord>(c->faces)) {
        const FaceRecord* g = static_cast<const FaceRecord*>(fs->item);
        EXPECT_EQ(FaceSameAs(f, g), 0);
        EXPECT_NE(f->a, g->a);
        EXPECT_EQ(f->owner, c);
        fs = fs->next;
    }
    SolidDestroy(&s);  // the copy shares nothing
    EXPECT_NEAR(SolidVolume(c), 1.0, 1e-12);
    SolidDestroy(&c);
}

TEST(PointNodeNeighbours, AddsEachNeighbourOnceByIdentity)
{
    PointNode* a = PointNodeCreate();
    PointNode* b = PointNodeCreate();
    PointNode* twin = PointNodeCreate();  // same position as b, another node
    ListNode* first = PointNodeAddNeighbour(a, b);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->item, b);
    EXPECT_EQ(PointNodeAddNeighbour(a, b), first);
    EXPECT_NE(PointNodeAddNeighbour(a, twin), first);
    EXPECT_EQ(a->neighbours->count, 2u);
    PointNodeDestroy(&a);
    PointNodeDestroy(&b);
    PointNodeDestroy(&twin);
}
