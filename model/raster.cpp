#include "model/raster.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "geometry/bounding_box.h"
#include "geometry/path.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"

namespace {

// A closed path of four points at (0, 0, 0, 1); null when memory runs out.
PathRecord* FourCorners()
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    path->open = 0;
    for (int i = 0; i < 4; i++) {
        PointNode* p = PointNodeCreate();
        if (!p || !ListAppend(path->points, p)) {
            PointNodeDestroy(&p);
            PathDestroy(&path);
            return nullptr;
        }
    }
    return path;
}

void ResetCorners(PathRecord* path)
{
    for (PointNode* p : ListItems<PointNode>(path->points)) p->position = Vec4Make(0, 0, 0, 1);
}

void CopyCorners(PathRecord* to, const PathRecord* from)
{
    ListNode* t = to->points->head;
    for (const ListNode* f = from->points->head; f && t; f = f->next, t = t->next)
        static_cast<PointNode*>(t->item)->position = static_cast<const PointNode*>(f->item)->position;
}

const Vec4* Corner(const PathRecord* path, uint32_t index)
{
    const PointNode* p = static_cast<const PointNode*>(ListItemAt(path->points, index));
    return p ? &p->position : nullptr;
}

void Replace(uint8_t** buffer, size_t size)
{
    std::free(*buffer);
    *buffer = static_cast<uint8_t*>(std::calloc(size, 1));
}

// Bytes of a w x h buffer of `channels` bytes per pixel; 0 for a size that is not positive.
size_t BufferSize(int32_t width, int32_t height, int32_t channels)
{
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
}

uint8_t* Duplicate(const uint8_t* source, size_t size)
{
    if (!source || size == 0) return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size));
    if (copy) std::memcpy(copy, source, size);
    return copy;
}

double PixelSize(const PathRecord* corners, int32_t width)
{
    const Vec4 *c1 = Corner(corners, 1), *c2 = Corner(corners, 2);
    if (!c1 || !c2 || width <= 0) return 0.0;
    return Vec4Distance(c1, c2) / width;
}

double Angle(const PathRecord* corners)
{
    const Vec4 *c1 = Corner(corners, 1), *c2 = Corner(corners, 2);
    if (!c1 || !c2) return 0.0;
    return std::atan2(c2->y - c1->y, c2->x - c1->x);
}

void ImageMatrix(Matrix4* out, const PathRecord* corners, double size, double angle)
{
    const Vec4* c = Corner(corners, 1);
    Matrix4 toWorld, step;
    Mat4Scaling(&toWorld, size, size, 1);
    Mat4Rotation(&step, 0, 0, angle);
    Mat4Multiply(&toWorld, &toWorld, &step);
    Mat4Translation(&step, c ? c->x : 0.0, c ? c->y : 0.0, 0);
    Mat4Multiply(&toWorld, &toWorld, &step);
    Mat4Invert(out, &toWorld);
}

}  // namespace

RasterRecord* RasterCreate()
{
    RasterRecord* r = static_cast<RasterRecord*>(std::calloc(1, sizeof(RasterRecord)));
    if (!r) return nullptr;
    int32_t ok = ElementHeaderCreate(r, KIND_RASTER);
    r->corners = FourCorners();
    r->rectifiedCorners = FourCorners();
    r->anchors = ListCreate(ListComparePointer, ListFreeAs<AnchorRecord, AnchorDestroy>);
    if (!ok || !r->corners || !r->rectifiedCorners || !r->anchors) {
        RasterDestroy(&r);
        return nullptr;
    }
    RasterInit(r);
    return r;
}

void RasterDestroy(RasterRecord** raster)
{
    RasterRecord* r = *raster;
    if (!r) return;
    ElementHeaderDestroy(r);
    if (r->corners) PathDestroy(&r->corners);
    if (r->rectifiedCorners) PathDestroy(&r->rectifiedCorners);
    std::free(r->pixels);
    std::free(r->alpha);
    std::free(r->rectifiedPixels);
    std::free(r->rectifiedAlpha);
    if (r->anchors) ListDestroy(&r->anchors);
    std::free(r);
    *raster = nullptr;
}

void RasterInit(RasterRecord* raster)
{
    raster->selected = 0;
    raster->group = nullptr;
    raster->floor = nullptr;
    std::memset(raster->fileName, 0, sizeof raster->fileName);
    ResetCorners(raster->corners);
    ResetCorners(raster->rectifiedCorners);
    raster->width = raster->height = 1;
    raster->rectifiedWidth = raster->rectifiedHeight = 1;
    Replace(&raster->pixels, 3);
    Replace(&raster->alpha, 1);
    Replace(&raster->rectifiedPixels, 3);
    Replace(&raster->rectifiedAlpha, 1);
}

RasterRecord* RasterCopy(const RasterRecord* raster)
{
    RasterRecord* copy = RasterCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, raster)) {
        RasterDestroy(&copy);
        return nullptr;
    }
    copy->floor = raster->floor;
    std::memcpy(copy->fileName, raster->fileName, sizeof copy->fileName);
    copy->fileName[RASTER_FILE_NAME_SIZE - 1] = '\0';
    CopyCorners(copy->corners, raster->corners);
    CopyCorners(copy->rectifiedCorners, raster->rectifiedCorners);
    copy->width = raster->width;
    copy->height = raster->height;
    copy->rectifiedWidth = raster->rectifiedWidth;
    copy->rectifiedHeight = raster->rectifiedHeight;
    std::free(copy->pixels);
    std::free(copy->alpha);
    std::free(copy->rectifiedPixels);
    std::free(copy->rectifiedAlpha);
    copy->pixels = Duplicate(raster->pixels, BufferSize(raster->width, raster->height, 3));
    copy->alpha = Duplicate(raster->alpha, BufferSize(raster->width, raster->height, 1));
    copy->rectifiedPixels =
        Duplicate(raster->rectifiedPixels, BufferSize(raster->rectifiedWidth, raster->rectifiedHeight, 3));
    copy->rectifiedAlpha =
        Duplicate(raster->rectifiedAlpha, BufferSize(raster->rectifiedWidth, raster->rectifiedHeight, 1));
    return copy;
}

double RasterPixelSize(const RasterRecord* raster) { return PixelSize(raster->corners, raster->width); }

double RasterAngle(const RasterRecord* raster) { return Angle(raster->corners); }

void RasterImageMatrix(Matrix4* out, const RasterRecord* raster)
{
    ImageMatrix(out, raster->corners, RasterPixelSize(raster), RasterAngle(raster));
}

double RasterRectifiedPixelSize(const RasterRecord* raster)
{
    if (raster->rectifiedWidth <= 0 || raster->rectifiedCorners->points->count == 0) return 0.0;
    BoundingBox box;
    BoundingBoxFromPoints(&box, raster->rectifiedCorners->points);
    return (box.max.x - box.min.x) / raster->rectifiedWidth;
}

double RasterRectifiedAngle(const RasterRecord* raster) { return Angle(raster->rectifiedCorners); }

void RasterRectifiedMatrix(Matrix4* out, const RasterRecord* raster)
{
    ImageMatrix(out, raster->rectifiedCorners, RasterRectifiedPixelSize(raster), RasterRectifiedAngle(raster));
}

int32_t RasterCanRectify(const RasterRecord* raster)
{
    if (raster->anchors->count < 2) return 0;
    for (const ListNode* a = raster->anchors->head; a; a = a->next)
        for (const ListNode* b = a->next; b; b = b->next) {
            const AnchorRecord* p = static_cast<const AnchorRecord*>(a->item);
            const AnchorRecord* q = static_cast<const AnchorRecord*>(b->item);
            if (p->imagePoint.x == q->imagePoint.x || p->imagePoint.y == q->imagePoint.y) return 0;
            if (p->worldPoint.x == q->worldPoint.x && p->worldPoint.y == q->worldPoint.y) return 0;
        }
    return 1;
}

void RasterLink(RasterRecord* raster)
{
    ListAppend(raster->group->members, raster);
    ListAppend(raster->floor->rasters, raster);
}

void RasterUnlink(RasterRecord* raster)
{
    ListRemoveItemFromTail(raster->group->members, raster);
    ListRemoveItemFromTail(raster->floor->rasters, raster);
}

AnchorRecord* AnchorCreate()
{
    AnchorRecord* a = static_cast<AnchorRecord*>(std::calloc(1, sizeof(AnchorRecord)));
    if (!a) return nullptr;
    if (!ElementHeaderCreate(a, KIND_ANCHOR)) {
        AnchorDestroy(&a);
        return nullptr;
    }
    AnchorInit(a);
    return a;
}

void AnchorDestroy(AnchorRecord** anchor)
{
    AnchorRecord* a = *anchor;
    if (!a) return;
    ElementHeaderDestroy(a);
    std::free(a);
    *anchor = nullptr;
}

void AnchorInit(AnchorRecord* anchor)
{
    anchor->selected = 0;
    anchor->group = nullptr;
    anchor->raster = nullptr;
    anchor->imagePoint = Vec4Make(0, 0, 0, 1);
    anchor->worldPoint = Vec4Make(0, 0, 0, 1);
}

AnchorRecord* AnchorCopy(const AnchorRecord* anchor)
{
    AnchorRecord* copy = AnchorCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, anchor)) {
        AnchorDestroy(&copy);
        return nullptr;
    }
    copy->raster = anchor->raster;
    copy->imagePoint = anchor->imagePoint;
    copy->worldPoint = anchor->worldPoint;
    return copy;
}

void AnchorLink(AnchorRecord* anchor)
{
    ListAppend(anchor->group->members, anchor);
    ListAppend(anchor->raster->anchors, anchor);
}

void AnchorUnlink(AnchorRecord* anchor)
{
    ListRemoveItemFromTail(anchor->group->members, anchor);
    ListRemoveItemFromTail(anchor->raster->anchors, anchor);
}

namespace {

void RasterCentre(Vec4* out, const void* element)
{
    const RasterRecord* r = static_cast<const RasterRecord*>(element);
    PathCentre(out, g_displayFlags.georeference ? r->rectifiedCorners : r->corners);
}

// The corner paths, pictures and rectified copy are owned buffers, not fields.
constexpr ElementFieldDescriptor kRasterFields[] = {
    {ELEMENT_FIELD(RasterRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(RasterRecord, fileName), 10, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(RasterRecord, width), 732, 590, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(RasterRecord, height), 713, 590, ROLE_NONE, element_kind::kAny},
};

constexpr ElementFieldDescriptor kAnchorFields[] = {
    {ELEMENT_FIELD(AnchorRecord, raster), 396, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(AnchorRecord, imagePoint), -1, 590, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(AnchorRecord, imagePoint.x), -1, 590, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(AnchorRecord, imagePoint.y), -1, 590, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(AnchorRecord, worldPoint), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(AnchorRecord, worldPoint.x), 1094, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(AnchorRecord, worldPoint.y), 1095, 601, ROLE_NONE, element_kind::kAny},
};

}  // namespace

const ElementKindDescriptor kRasterDescriptor = {
    KIND_RASTER, "raster", 396, ELEMENT_LIFE(RasterRecord, Raster), RasterCentre, nullptr,
    kRasterFields, element_kind::CountOf(kRasterFields), nullptr,
    // Never mirrored: mirroring an image is not defined, and a copy never shown would only be lost.
    element_kind::TransformPath<RasterRecord, &RasterRecord::corners>, nullptr, nullptr, nullptr, nullptr,
};

const ElementKindDescriptor kAnchorDescriptor = {
    KIND_ANCHOR, "anchor", 404, ELEMENT_LIFE(AnchorRecord, Anchor), nullptr, nullptr,
    kAnchorFields, element_kind::CountOf(kAnchorFields), nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};
