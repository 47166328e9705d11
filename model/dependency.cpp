#include "model/dependency.h"

#include <cstdlib>

#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/task.h"

DependencyRecord* DependencyCreate()
{
    DependencyRecord* d = static_cast<DependencyRecord*>(std::calloc(1, sizeof(DependencyRecord)));
    if (!d) return nullptr;
    if (!ElementHeaderCreate(d, KIND_DEPENDENCY)) {
        DependencyDestroy(&d);
        return nullptr;
    }
    DependencyInit(d);
    return d;
}

void DependencyDestroy(DependencyRecord** dependency)
{
    DependencyRecord* d = *dependency;
    if (!d) return;
    ElementHeaderDestroy(d);
    std::free(d);
    *dependency = nullptr;
}

void DependencyInit(DependencyRecord* dependency)
{
    dependency->selected = 0;
    dependency->group = nullptr;
    dependency->predecessor = nullptr;
    dependency->successor = nullptr;
    dependency->type = 2;
}

DependencyRecord* DependencyCopy(const DependencyRecord* dependency)
{
    DependencyRecord* copy = DependencyCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, dependency)) {
        DependencyDestroy(&copy);
        return nullptr;
    }
    copy->predecessor = dependency->predecessor;
    copy->successor = dependency->successor;
    copy->type = dependency->type;
    return copy;
}

void DependencyEndPoints(const DependencyRecord* dependency, Vec4* from, Vec4* to)
{
    const TaskRecord* p = dependency->predecessor;
    const TaskRecord* s = dependency->successor;
    switch (dependency->type) {
    case 0: *from = p->start; *to = s->start; break;
    case 1: *from = p->start; *to = s->end; break;
    case 2: *from = p->end; *to = s->start; break;
    case 3: *from = p->end; *to = s->end; break;
    default: break;
    }
}

int32_t DependencyIsRespected(const DependencyRecord* dependency)
{
    return dependency->predecessor->end.x > dependency->successor->start.x ? 0 : 1;
}

void DependencyLink(DependencyRecord* dependency)
{
    ListAppend(dependency->group->members, dependency);
    ListAppend(dependency->predecessor->dependencies, dependency);
    ListAppend(dependency->successor->dependencies, dependency);
    ListAppend(g_document->dependencies, dependency);
}

void DependencyUnlink(DependencyRecord* dependency)
{
    ListRemoveItemFromTail(dependency->group->members, dependency);
    ListRemoveItemFromTail(dependency->predecessor->dependencies, dependency);
    ListRemoveItemFromTail(dependency->successor->dependencies, dependency);
    ListRemoveItemFromTail(g_document->dependencies, dependency);
}

namespace {

constexpr ElementFieldDescriptor kDependencyFields[] = {
    {ELEMENT_FIELD(DependencyRecord, predecessor), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(DependencyRecord, successor), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(DependencyRecord, type), -1, -1, ROLE_NONE, element_kind::Range(0, 3)},
};

}  // namespace

const ElementKindDescriptor kDependencyDescriptor = {
    KIND_DEPENDENCY, "dependency", 361, ELEMENT_LIFE(DependencyRecord, Dependency), nullptr, nullptr,
    kDependencyFields, element_kind::CountOf(kDependencyFields), nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};
