// Every element kind through the motion slots of its descriptor, the way the transform
// tools call them: a single quarter turn takes every point where the turn takes it; a
// quarter turn four times, a move and its inverse, a mirror twice and a handle dragged
// then undone and redone each leave the element's stored fields where they started (or
// where the gesture left them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/curve.h"
#include "model/element_kind.h"
#include "model/raster.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/view.h"
#include "tests/model/model_fixture.h"
#include "tools/element_motion.h"

namespace {

// The slots each kind fills. A kind added without a row here fails the first test, so
// that whoever adds it decides what moving, turning, mirroring, relinking and
// stretching it mean, or says it has none of them.
struct SlotRow {
    uint32_t kind;
    bool transform, mirror, translate, relink, handles;
};
constexpr SlotRow kSlotRows[] = {
    {KIND_ANCHOR, false, false, false, false, false},   {KIND_BEAM, true, true, false, true, true},
    {KIND_CAMERA, true, true, false, true, true},       {KIND_POST, true, true, false, false, false},
    {KIND_DEPENDENCY, false, false, false, false, false}, {KIND_DIMENSION, true, true, false, false, true},
    {KIND_ELEVATION, true, true, false, true, true},    {KIND_FLOOR, false, false, true, true, false},
    {KIND_LEGEND, false, false, false, false, false},   {KIND_LAMP, true, true, false, false, false},
    {KIND_OPENING, false, false, true, false, true},    {KIND_PART, true, false, false, false, false},
    {KIND_CURVE, true, true, false, false, true},       {KIND_RASTER, true, false, false, false, false},
    {KIND_SYMBOL, true, true, false, false, false},     {KIND_SKILL, true, false, false, false, false},
    {KIND_SLAB, true, true, false, false, true},        {KIND_SPACE, false, false, false, false, true},
    {KIND_TASK, true, false, false, false, true},       {KIND_TEXT, true, true, false, false, false},
    {KIND_VIEW, true, false, false, false, false},      {KIND_WALL, true, true, false, true, true},
};

const SlotRow* RowOf(uint32_t kind)
{
    for (const SlotRow& row : kSlotRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

TEST(KindMotionSlots, EveryKindHasARowAndFillsExactlyItsSlots)
{
    EXPECT_EQ(sizeof(kSlotRows) / sizeof(kSlotRows[0]), static_cast<size_t>(ELEMENT_KIND_COUNT));
    for (int32_t i = 0; i < ELEMENT_KIND_COUNT; i++) {
        const ElementKindDescriptor* kind = ElementKindDescriptors()[i];
        SCOPED_TRACE(kind->name);
        const SlotRow* row = RowOf(kind->kind);
        ASSERT_NE(row, nullptr) << "a kind with no row of motion slots";
        EXPECT_EQ(kind->transform != nullptr, row->transform);
        EXPECT_EQ(kind->mirror != nullptr, row->mirror);
        EXPECT_EQ(kind->translate != nullptr, row->translate);
        EXPECT_EQ(kind->relink != nullptr, row->relink);
        EXPECT_EQ(kind->handles != nullptr, row->handles);
        // A handle that can be pressed can be taken back.
        if (kind->handles) {
            EXPECT_NE(kind->handles->replay, nullptr);
        }
    }
}

// The paths a sample keeps its outline in.
std::vector<PathRecord*> PathsOf(void* e)
{
    switch (ElementKindOf(e)) {
    case KIND_CURVE: return {static_cast<CurveRecord*>(e)->path};
    case KIND_RASTER: return {static_cast<RasterRecord*>(e)->corners};
    case KIND_VIEW: return {static_cast<ViewRecord*>(e)->corners};
    case KIND_SLAB: {
        std::vector<PathRecord*> paths;
        for (PathRecord* p : ListItems<PathRecord>(static_cast<SlabRecord*>(e)->contours->contours)) paths.push_back(p);
        return paths;
    }
    default: return {};
    }
}

// Everything a sample stores that motion may change: its numbers and points, the
// vertices of its paths and a space's relation cells.
std::vector<double> Stored(void* e)
{
    std::vector<double> out;
    const ElementKindDescriptor* kind = ElementDescriptorFor(e);
    for (int32_t i = 0; i < kind->fieldCount; i++) {
        const ElementFieldDescriptor& f = kind->fields[i];
        const void* at = f.slot(e);
        if (f.type == FIELD_INT) out.push_back(*static_cast<const int32_t*>(at));
        if (f.type == FIELD_DOUBLE) out.push_back(*static_cast<const double*>(at));
        if (f.type == FIELD_POINT) {
            const Vec4* p = static_cast<const Vec4*>(at);
            out.insert(out.end(), {p->x, p->y, p->z, p->w});
        }
    }
    if (ElementKindOf(e) == KIND_SPACE)
        for (int32_t* cell : ListItems<int32_t>(static_cast<SpaceRecord*>(e)->relations)) out.push_back(*cell);
    for (PathRecord* path : PathsOf(e))
        for (PointNode* n : ListItems<PointNode>(path->points))
            out.insert(out.end(), {n->position.x, n->position.y, n->position.z, n->position.w});
    return out;
}

// The points alone: the point fields, then the vertices of the paths.
std::vector<Vec4> StoredPoints(void* e)
{
    std::vector<Vec4> out;
    const ElementKindDescriptor* kind = ElementDescriptorFor(e);
    for (int32_t i = 0; i < kind->fieldCount; i++)
        if (kind->fields[i].type == FIELD_POINT) out.push_back(*static_cast<const Vec4*>(kind->fields[i].slot(e)));
    for (PathRecord* path : PathsOf(e))
        for (PointNode* n : ListItems<PointNode>(path->points)) out.push_back(n->position);
    return out;
}

// Equal within rounding: true when the two agree everywhere.
bool Same(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!(std::fabs(a[i] - b[i]) < 1e-9)) return false;
    return true;
}

void SetPath(PathRecord* path, std::vector<Vec4> points)
{
    while (path->points->count < points.size()) ListAppend(path->points, PointNodeCreate());
    size_t k = 0;
    for (PointNode* n : ListItems<PointNode>(path->points)) n->position = points[k++];
}

// p' = p T(-c) Rz(angle) [S(1, -1, 1)] T(c), row vectors, as the tools build it.
Matrix4 AboutPoint(const Vec4& c, double angle, bool mirror)
{
    Matrix4 out, m;
    Mat4Translation(&out, -c.x, -c.y, -c.z);
    Mat4Rotation(&m, 0, 0, angle);
    Mat4Multiply(&out, &out, &m);
    if (mirror) {
        Mat4Scaling(&m, 1, -1, 1);
        Mat4Multiply(&out, &out, &m);
    }
    Mat4Translation(&m, c.x, c.y, c.z);
    Mat4Multiply(&out, &out, &m);
    return out;
}

// One element of each kind: walls and beams linked and joined as the creation tools
// leave them, the others fresh from their descriptor with their points set apart
// (point field i at (1 + 3i, 2 + i)) and their paths filled.
class KindMotionTest : public ModelTest {
protected:
    WallRecord* host = nullptr;  // the wall of the sample opening
    std::vector<void*> unlinked;

    void SetUp() override
    {
        ModelTest::SetUp();
        host = AddWall(10, 0, 15, 0);
    }

    void TearDown() override
    {
        for (void* e : unlinked) ElementDestroy(e);
        ModelTest::TearDown();
    }

    void* Sample(uint32_t bit)
    {
        if (bit == KIND_WALL) return AddWall(1, 2, 6, 4);
        if (bit == KIND_BEAM) return AddBeam(1, 2, 6, 4);
        const ElementKindDescriptor* kind = ElementDescriptorOf(bit);
        void* e = kind->create();
        if (!e) return nullptr;
        unlinked.push_back(e);
        int32_t point = 0;
        for (int32_t i = 0; i < kind->fieldCount; i++) {
            const ElementFieldDescriptor& f = kind->fields[i];
            if (f.type != FIELD_POINT) continue;
            Vec4 p = Vec4Make(1 + 3 * point, 2 + point, 0, 1);
            point++;
            ElementFieldWrite(e, &f, &p);
        }
        const std::vector<Vec4> square = {Vec4Make(0, 0, 0, 1), Vec4Make(4, 0, 0, 1), Vec4Make(4, 3, 0, 1),
                                          Vec4Make(0, 3, 0, 1)};
        switch (bit) {
        case KIND_CURVE: SetPath(static_cast<CurveRecord*>(e)->path, {square[0], square[1], square[2]}); break;
        case KIND_RASTER: SetPath(static_cast<RasterRecord*>(e)->corners, square); break;
        case KIND_VIEW: SetPath(static_cast<ViewRecord*>(e)->corners, square); break;
        case KIND_SLAB: {
            // A triangle the handle test turns inside out, so that the outline is turned round.
            const Vec4 triangle[] = {Vec4Make(0, 0, 0, 1), Vec4Make(4, 0, 0, 1), Vec4Make(0, 4, 0, 1)};
            ListAppend(static_cast<SlabRecord*>(e)->contours->contours, PathCreateClosed(triangle, 3));
            break;
        }
        case KIND_SPACE:
            for (int32_t v : {0, 1, 2}) {
                auto* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
                *cell = v;
                ListAppend(static_cast<SpaceRecord*>(e)->relations, cell);
            }
            break;
        case KIND_OPENING: {
            auto* o = static_cast<OpeningRecord*>(e);
            o->wall = host;
            o->startOffset = 1.0;
            o->endOffset = 2.0;
            break;
        }
        default: break;
        }
        // What the kind derives from its points (a camera's view, a dimension's line)
        // is derived once before anything is compared.
        Matrix4 identity;
        Mat4Identity(&identity);
        ElementTransformPoints(e, &identity);
        return e;
    }
};

TEST_F(KindMotionTest, FourQuarterTurnsAndAMoveThereAndBackLeaveEveryKindWhereItWas)
{
    const Vec4 centre = Vec4Make(3, -2, 0, 1);
    const Matrix4 quarter = AboutPoint(centre, PI / 2.0, false);
    for (const SlotRow& row : kSlotRows) {
        void* e = Sample(row.kind);
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(ElementDescriptorFor(e)->name);
        const std::vector<double> start = Stored(e);
        for (int turn = 0; turn < 4; turn++) {
            ElementTransformPoints(e, &quarter);
            // Only the kinds with a transform move at all.
            if (turn == 0) {
                EXPECT_EQ(Same(Stored(e), start), !row.transform);
            }
        }
        EXPECT_TRUE(Same(Stored(e), start));

        const Vec4 d = Vec4Make(1.5, -0.5, 0.75, 1);
        Vec4 there = ElementDragStep(e, &d);
        Vec4 back = Vec4Make(-there.x, -there.y, -there.z, 1);
        double shift = ElementTranslate(e, &there);
        EXPECT_EQ(Same(Stored(e), start), !row.transform && !row.translate);
        EXPECT_EQ(shift != 0.0, row.kind == KIND_OPENING);
        double shiftBack = ElementTranslate(e, &back);
        EXPECT_DOUBLE_EQ(shiftBack, -shift);
        EXPECT_TRUE(Same(Stored(e), start));
    }
}

TEST_F(KindMotionTest, OneQuarterTurnTakesEveryPointWhereTheTurnTakesIt)
{
    // A quarter turn counterclockwise about (3, -2): (x, y, z) goes to (1 - y, x - 5, z).
    const Matrix4 quarter = AboutPoint(Vec4Make(3, -2, 0, 1), PI / 2.0, false);
    for (const SlotRow& row : kSlotRows) {
        if (!row.transform) continue;
        void* e = Sample(row.kind);
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(ElementDescriptorFor(e)->name);
        const std::vector<Vec4> before = StoredPoints(e);
        ASSERT_FALSE(before.empty());
        ElementTransformPoints(e, &quarter);
        const std::vector<Vec4> after = StoredPoints(e);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); i++) {
            const Vec4& p = before[i];
            EXPECT_NEAR(after[i].x, 1 - p.y, 1e-9) << "point " << i;
            EXPECT_NEAR(after[i].y, p.x - 5, 1e-9) << "point " << i;
            EXPECT_NEAR(after[i].z, p.z, 1e-9) << "point " << i;
            EXPECT_NEAR(after[i].w, p.w, 1e-9) << "point " << i;
        }
    }
    // The first sample point of every kind, (1, 2), lands on (-1, -4).
    void* lamp = Sample(KIND_LAMP);
    ElementTransformPoints(lamp, &quarter);
    EXPECT_NEAR(StoredPoints(lamp)[0].x, -1, 1e-9);
    EXPECT_NEAR(StoredPoints(lamp)[0].y, -4, 1e-9);
}

TEST_F(KindMotionTest, TheImageOfTheImageIsTheSourceForEveryKindThatMirrors)
{
    const Matrix4 mirror = AboutPoint(Vec4Make(3, -2, 0, 1), -2.0 * 0.4, true);
    for (const SlotRow& row : kSlotRows) {
        if (!row.mirror) continue;
        void* e = Sample(row.kind);
        ASSERT_NE(e, nullptr);
        const ElementKindDescriptor* kind = ElementDescriptorFor(e);
        SCOPED_TRACE(kind->name);
        const bool linked = row.kind == KIND_WALL || row.kind == KIND_BEAM;
        List* copies = ListCreate(ListComparePointer, nullptr);
        void* image = ElementCopy(e);
        void* again = ElementCopy(e);
        ASSERT_TRUE(image && again);
        ListAppend(copies, image);
        ListAppend(copies, again);
        // Copies enter the model as the journal lets them in, joined where they stand.
        if (linked) CopiesRelink(copies, 1);
        kind->mirror(image, e, &mirror);
        EXPECT_FALSE(Same(Stored(image), Stored(e)));
        kind->mirror(again, image, &mirror);
        EXPECT_TRUE(Same(Stored(again), Stored(e)));
        if (linked) CopiesRelink(copies, 0);
        ElementDestroy(image);
        ElementDestroy(again);
        ListDestroy(&copies);
    }
}

TEST_F(KindMotionTest, AHandleDraggedIsTakenBackAndRepeatedByItsReplay)
{
    for (const SlotRow& row : kSlotRows) {
        if (!row.handles) continue;
        void* e = Sample(row.kind);
        ASSERT_NE(e, nullptr);
        const ElementHandleSlots* h = ElementDescriptorFor(e)->handles;
        SCOPED_TRACE(ElementDescriptorFor(e)->name);
        const std::vector<double> start = Stored(e);

        // As the expansion tool: press near the first point on edge 1, drag by (3, 3) in
        // the ground plane over the host wall, release.
        ElementHandleDrag drag;
        const Vec4 press = Vec4Make(1, 2, 0, 1);
        ASSERT_TRUE(h->press(e, &press, 1, 0.01, &drag));
        EXPECT_GE(drag.handle, 0);
        Vec4 point = Vec4Make(drag.pressPoint.x + 3, drag.pressPoint.y + 3, 0, 1);
        if (h->drag) {
            ASSERT_TRUE(h->drag(e, &drag, &point, host));
        }
        ExpansionValue value = {};
        Vec4Subtract(&value.delta, &point, &drag.pressPoint);
        value.delta.w = 1.0;
        if (h->release) h->release(e, &drag, &value);
        const std::vector<double> released = Stored(e);
        EXPECT_FALSE(Same(released, start));
        if (row.kind == KIND_SLAB) {
            EXPECT_EQ(value.reversed, 1);
        }

        h->replay(e, drag.handle, &value, false);
        EXPECT_TRUE(Same(Stored(e), start));
        h->replay(e, drag.handle, &value, true);
        EXPECT_TRUE(Same(Stored(e), released));
    }
}

}  // namespace
