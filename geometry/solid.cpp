#include "geometry/solid.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"
#include "geometry/vertex_index.h"

namespace {

void FreeVertex(void** slot) { PointNodeDestroy(reinterpret_cast<PointNode**>(slot)); }
void FreeFace(void** slot) { FaceDestroy(reinterpret_cast<FaceRecord**>(slot)); }

// The point of the solid the volume and the centroid are summed about: about the origin, a
// solid far from it sums products of its distance that cancel, and the rounding of each
// is more than the volume of a small solid.
Vec4 SumOrigin(const SolidRecord* solid)
{
    const ListNode* first = solid->faces->head;
    return first ? static_cast<const FaceRecord*>(first->item)->a->position : Vec4{0, 0, 0, 1};
}

// (a - o) . ((b - o) x (c - o)): six times the signed volume of the tetrahedron of the face
// and o.
double TetraDeterminant(const FaceRecord* f, const Vec4& o)
{
    const Vec4& a = f->a->position;
    const Vec4& b = f->b->position;
    const Vec4& c = f->c->position;
    const double ax = a.x - o.x, ay = a.y - o.y, az = a.z - o.z;
    const double bx = b.x - o.x, by = b.y - o.y, bz = b.z - o.z;
    const double cx = c.x - o.x, cy = c.y - o.y, cz = c.z - o.z;
    return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

bool AllFinite(const Matrix4& m)
{
    for (double e : m.m)
        if (!std::isfinite(e)) return false;
    return true;
}

}  // namespace

SolidRecord* SolidCreate()
{
    SolidRecord* solid = static_cast<SolidRecord*>(std::calloc(1, sizeof(SolidRecord)));
    if (!solid) return nullptr;
    solid->vertices = ListCreate(PointNodeCompare, FreeVertex);
    solid->faces = ListCreate(FaceSameAs, FreeFace);
    if (!solid->vertices || !solid->faces) {
        if (solid->vertices) ListDestroy(&solid->vertices);
        if (solid->faces) ListDestroy(&solid->faces);
        std::free(solid);
        return nullptr;
    }
    solid->shapeCode = SOLID_SHAPE_DEFAULT;
    solid->originFlags = SOLID_ORIGIN_NEW;
    Mat4Identity(&solid->matrix);
    for (double& c : solid->colour) c = 1.0;
    solid->textureScale = 1.0;
    return solid;
}

uint64_t g_everyCopySolidsGone = 0;

void SolidDestroy(SolidRecord** solid)
{
    if (!*solid) return;
    if ((*solid)->everyCopy) ++g_everyCopySolidsGone;
    // Faces first: they point at the vertices.
    ListDestroy(&(*solid)->faces);
    ListDestroy(&(*solid)->vertices);
    std::free(*solid);
    *solid = nullptr;
}

void SolidDestroyCharged(SolidRecord** solid, WorkMeter* meter)
{
    if (!*solid) return;
    // Faces first: they point at the vertices.
    for (List* list : {(*solid)->faces, (*solid)->vertices})
        while (list && list->count > 0) {
            if (list->free && list->head->item) list->free(&list->head->item);
            ListRemoveHead(list);
            if (meter) meter->Step(1);
        }
    SolidDestroy(solid);
}

void (*g_solidDropsWait)() = nullptr;

namespace {

// The dropped solids that wait to be freed, and how many vertices and faces they still hold.
std::vector<SolidRecord*> s_drops;
uint64_t s_dropItems = 0;

}  // namespace

void SolidDrop(SolidRecord** solid)
{
    if (!*solid) return;
    if (!g_solidDropsWait || !g_workUsersEscape || (*solid)->everyCopy) {
        SolidDestroy(solid);
        return;
    }
    try {
        s_drops.push_back(*solid);
    } catch (const std::bad_alloc&) {
        SolidDestroy(solid);
        return;
    }
    s_dropItems += uint64_t{(*solid)->faces->count} + (*solid)->vertices->count;
    *solid = nullptr;
    g_solidDropsWait();
}

uint64_t SolidDropsFree(uint64_t items)
{
    size_t done = 0;
    for (; done < s_drops.size() && items > 0; ++done) {
        SolidRecord* solid = s_drops[done];
        // Faces first: they point at the vertices.
        for (List* list : {solid->faces, solid->vertices})
            for (; list->count > 0 && items > 0; --items, --s_dropItems) {
                if (list->free && list->head->item) list->free(&list->head->item);
                ListRemoveHead(list);
            }
        if (solid->faces->count + solid->vertices->count > 0) break;
        SolidDestroy(&solid);
    }
    s_drops.erase(s_drops.begin(), s_drops.begin() + static_cast<std::ptrdiff_t>(done));
    return s_dropItems;
}

void SolidFreeItem(void** slot) { SolidDestroy(reinterpret_cast<SolidRecord**>(slot)); }

SolidRecord* SolidCopy(const SolidRecord* solid)
{
    SolidRecord* copy = SolidCreate();
    if (!copy) return nullptr;
    copy->ownerId = solid->ownerId;
    copy->shapeCode = solid->shapeCode;
    copy->originFlags = solid->originFlags;
    std::memcpy(copy->name, solid->name, sizeof(copy->name));
    copy->name[sizeof(copy->name) - 1] = '\0';
    std::memcpy(copy->colour, solid->colour, sizeof(copy->colour));
    copy->texture = solid->texture;
    copy->textureScale = solid->textureScale;
    copy->material = solid->material;
    copy->tag = solid->tag;
    copy->box = solid->box;
    copy->matrix = solid->matrix;
    // The copy never has more vertices than the source: each comes from a source vertex.
    VertexIndex* index = VertexIndexCreate(copy, solid->vertices->count);
    if (!index) {
        SolidDestroy(&copy);
        return nullptr;
    }
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        PointNode* c = VertexIndexAdd(index, &f->c->position, 0);
        PointNode* b = VertexIndexAdd(index, &f->b->position, 0);
        PointNode* a = VertexIndexAdd(index, &f->a->position, 0);
        // Out of memory: a copy with faces missing would pass for a whole one.
        if (!a || !b || !c) {
            SolidDestroy(&copy);
            break;
        }
        SolidAddFace(copy, a, b, c);
    }
    // Told to stop by the last work charged: no copy, as when stopped half way.
    if (copy && VertexIndexStopped(index)) SolidDestroy(&copy);
    VertexIndexDestroy(&index);
    return copy;
}

PointNode* SolidAddVertex(SolidRecord* solid, const Vec4* point, int32_t mark)
{
    PointNode* vertex = nullptr;
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        if (Vec4Compare(&v->position, point) == 0) {
            vertex = v;
            break;
        }
    }
    if (!vertex) {
        vertex = PointNodeCreate();
        if (!vertex) return nullptr;
        vertex->position = *point;
        if (!ListAppend(solid->vertices, vertex)) {
            PointNodeDestroy(&vertex);
            return nullptr;
        }
    }
    vertex->mark = mark;
    return vertex;
}

FaceRecord* SolidAddFace(SolidRecord* solid, PointNode* a, PointNode* b, PointNode* c)
{
    if (PointNodeCompare(a, b) == 0 || PointNodeCompare(a, c) == 0 || PointNodeCompare(b, c) == 0) return nullptr;
    FaceRecord* face = FaceCreate(solid, a, b, c);
    if (!face) return nullptr;
    if (!(FaceArea(face) > EPSILON) || !ListAppend(solid->faces, face)) {
        FaceDestroy(&face);
        return nullptr;
    }
    return face;
}

void SolidUpdateFaces(SolidRecord* solid)
{
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        Vec4PlaneNormal(&f->normal, &f->a->position, &f->b->position, &f->c->position);
        FaceUpdateBox(&f->box, f);
    }
}

double SolidArea(const SolidRecord* solid)
{
    double area = 0.0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) area += FaceArea(f);
    return area;
}

double SolidVolume(const SolidRecord* solid)
{
    const Vec4 o = SumOrigin(solid);
    double sum = 0.0;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) sum += TetraDeterminant(f, o);
    return sum / 6.0;
}

void SolidCentroid(Vec4* out, const SolidRecord* solid)
{
    const Vec4 o = SumOrigin(solid);
    double sumD = 0.0;
    Vec4 weighted = {0, 0, 0, 1};
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        double d = TetraDeterminant(f, o);
        sumD += d;
        weighted.x += d * (f->a->position.x + f->b->position.x + f->c->position.x - 3 * o.x);
        weighted.y += d * (f->a->position.y + f->b->position.y + f->c->position.y - 3 * o.y);
        weighted.z += d * (f->a->position.z + f->b->position.z + f->c->position.z - 3 * o.z);
    }
    if (std::fabs(sumD) > EPSILON) {
        double k = 1.0 / (4.0 * sumD);
        *out = Vec4{o.x + weighted.x * k, o.y + weighted.y * k, o.z + weighted.z * k, 1.0};
        return;
    }
    // No volume to weigh by (an empty, flat or open solid): the centre of the surface,
    // or the origin when there is no surface either.
    double area = 0.0;
    Vec4 centre = {0, 0, 0, 1};
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        double fa = FaceArea(f);
        Vec4 c;
        FaceCentroid(&c, f);
        area += fa;
        centre.x += fa * c.x;
        centre.y += fa * c.y;
        centre.z += fa * c.z;
    }
    if (area > 0.0) *out = Vec4{centre.x / area, centre.y / area, centre.z / area, 1.0};
    else *out = Vec4{0, 0, 0, 1};
}

int32_t SolidCheckEuler(SolidRecord* solid)
{
    WorkMeter meter;
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        v->mark = 0;
        ListClear(v->neighbours);
        if (meter.Step(1)) return 0;
    }
    // The links made are remembered, so that a vertex of many faces is not scanned per link.
    PointNodeLinks links;
    links.made.reserve(static_cast<size_t>(solid->faces->count) * 4);
    for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        PointNodeLink(&links, f->a, f->b);
        PointNodeLink(&links, f->a, f->c);
        PointNodeLink(&links, f->b, f->a);
        PointNodeLink(&links, f->b, f->c);
        PointNodeLink(&links, f->c, f->a);
        PointNodeLink(&links, f->c, f->b);
        if (meter.Step(SOLID_FACE_LINKS_WORK)) return 0;
    }
    int64_t edges = 0;
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) {
        if (v->neighbours->count == 0 || v->mark == -1) continue;
        for (const PointNode* n : ListItems<PointNode>(v->neighbours))
            if (n->mark != -1) edges++;
        v->mark = -1;
        if (meter.Step(1 + v->neighbours->count)) return 0;
    }
    if (meter.Flush()) return 0;
    int64_t euler = static_cast<int64_t>(solid->faces->count) + solid->vertices->count - edges;
    return euler == 2 ? 1 : 0;
}

void SolidTranslate(SolidRecord* solid, double tx, double ty, double tz)
{
    Matrix4 m;
    Mat4Translation(&m, tx, ty, tz);
    SolidTransform(solid, &m);
}

void SolidRotate(SolidRecord* solid, double rx, double ry, double rz)
{
    Matrix4 m;
    Mat4Rotation(&m, rx, ry, rz);
    SolidTransform(solid, &m);
}

void SolidScale(SolidRecord* solid, double sx, double sy, double sz)
{
    Matrix4 m;
    Mat4Scaling(&m, sx, sy, sz);
    SolidTransform(solid, &m);
    // A mirror turns the faces inside out; turn them back so that normals stay outward.
    if (m.m[0] * m.m[5] * m.m[10] < 0.0)
        for (FaceRecord* f : ListItems<FaceRecord>(solid->faces)) FaceFlip(f);
}

void SolidTransform(SolidRecord* solid, const Matrix4* m)
{
    for (PointNode* v : ListItems<PointNode>(solid->vertices)) Vec4Transform(&v->position, m);
    BoundingBoxFromPoints(&solid->box, solid->vertices);
    SolidUpdateFaces(solid);
    // A singular transformation has no inverse; the texture placement keeps its last
    // valid matrix rather than turning non-finite.
    Matrix4 inverse;
    Mat4Invert(&inverse, m);
    if (AllFinite(inverse)) Mat4Multiply(&solid->matrix, &inverse, &solid->matrix);
}
