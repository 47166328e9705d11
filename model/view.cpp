#include "model/view.h"

#include <cmath>
#include <cstdlib>

#include "geometry/path.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"

namespace {

const Vec4* Corner(const PathRecord* path, uint32_t index)
{
    const PointNode* p = static_cast<const PointNode*>(ListItemAt(path->points, index));
    return p ? &p->position : nullptr;
}

}  // namespace

ViewRecord* ViewCreate()
{
    ViewRecord* v = static_cast<ViewRecord*>(std::calloc(1, sizeof(ViewRecord)));
    if (!v) return nullptr;
    int32_t ok = ElementHeaderCreate(v, KIND_VIEW);
    v->corners = PathCreate();
    if (v->corners) {
        v->corners->open = 0;
        for (int i = 0; i < 4 && ok; i++) {
            PointNode* p = PointNodeCreate();
            if (!p || !ListAppend(v->corners->points, p)) {
                PointNodeDestroy(&p);
                ok = 0;
            }
        }
    }
    if (!ok || !v->corners) {
        ViewDestroy(&v);
        return nullptr;
    }
    ViewInit(v);
    return v;
}

void ViewDestroy(ViewRecord** view)
{
    ViewRecord* v = *view;
    if (!v) return;
    ElementHeaderDestroy(v);
    if (v->corners) PathDestroy(&v->corners);
    std::free(v);
    *view = nullptr;
}

void ViewInit(ViewRecord* view)
{
    view->selected = 0;
    view->group = nullptr;
    for (PointNode* p : ListItems<PointNode>(view->corners->points)) p->position = Vec4Make(0, 0, 0, 1);
    view->width = 1;
    view->height = 1;
    Mat4Identity(&view->transform);
}

ViewRecord* ViewCopy(const ViewRecord* view)
{
    ViewRecord* copy = ViewCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, view)) {
        ViewDestroy(&copy);
        return nullptr;
    }
    ListNode* to = copy->corners->points->head;
    for (const ListNode* from = view->corners->points->head; from && to; from = from->next, to = to->next)
        static_cast<PointNode*>(to->item)->position = static_cast<const PointNode*>(from->item)->position;
    copy->width = view->width;
    copy->height = view->height;
    copy->transform = view->transform;
    return copy;
}

double ViewPixelSize(const ViewRecord* view)
{
    const Vec4 *c1 = Corner(view->corners, 1), *c2 = Corner(view->corners, 2);
    if (!c1 || !c2 || view->width <= 0) return 0.0;
    return Vec4Distance(c1, c2) / view->width;
}

double ViewAngle(const ViewRecord* view)
{
    const Vec4 *c1 = Corner(view->corners, 1), *c2 = Corner(view->corners, 2);
    if (!c1 || !c2) return 0.0;
    return std::atan2(c2->y - c1->y, c2->x - c1->x);
}

void ViewLink(ViewRecord* view)
{
    ListAppend(view->group->members, view);
    ListAppend(g_document->views, view);
}

void ViewUnlink(ViewRecord* view)
{
    ListRemoveItemFromTail(view->group->members, view);
    ListRemoveItemFromTail(g_document->views, view);
}

namespace {

// The corner path is owned and the transform a matrix: neither is a field.
constexpr ElementFieldDescriptor kViewFields[] = {
    {ELEMENT_FIELD(ViewRecord, width), -1, 590, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(ViewRecord, height), -1, 590, ROLE_NONE, element_kind::kAny},
};

}  // namespace

const ElementKindDescriptor kViewDescriptor = {
    KIND_VIEW, "view", 456, ELEMENT_LIFE(ViewRecord, View), nullptr, nullptr,
    kViewFields, element_kind::CountOf(kViewFields), nullptr,
    element_kind::TransformPath<ViewRecord, &ViewRecord::corners>, nullptr, nullptr, nullptr, nullptr,
};
