#include "model/part.h"

#include <cstdlib>
#include <cstring>

#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/task.h"

PartRecord* PartCreate()
{
    PartRecord* p = static_cast<PartRecord*>(std::calloc(1, sizeof(PartRecord)));
    if (!p) return nullptr;
    if (!ElementHeaderCreate(p, KIND_PART)) {
        PartDestroy(&p);
        return nullptr;
    }
    PartInit(p);
    return p;
}

void PartDestroy(PartRecord** part)
{
    PartRecord* p = *part;
    if (!p) return;
    std::free(p->values);
    std::free(p->script);
    std::free(p->thumbnail);
    ElementHeaderDestroy(p);
    std::free(p);
    *part = nullptr;
}

void PartInit(PartRecord* part)
{
    part->selected = 0;
    part->group = nullptr;
    part->task = nullptr;
    part->floor = nullptr;
    part->position = Vec4Make(0, 0, 0, 1);
    part->displayInteger = 0;
    part->displayColour = 1;
    part->displayHeight = 0.5;
    part->displayAngle = 0.0;
    std::memset(part->name, 0, sizeof part->name);
    std::strcpy(part->name, "-");
    part->displayRatio = 1.0;
    // The owned buffers go with the values they describe.
    std::free(part->values);
    part->values = nullptr;
    part->valueCount = 0;
    std::free(part->script);
    part->script = nullptr;
}

PartRecord* PartCopy(const PartRecord* part)
{
    PartRecord* copy = PartCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, part)) {
        PartDestroy(&copy);
        return nullptr;
    }
    copy->task = part->task;
    copy->floor = part->floor;
    copy->position = part->position;
    copy->displayInteger = part->displayInteger;
    copy->displayColour = part->displayColour;
    copy->displayHeight = part->displayHeight;
    copy->displayAngle = part->displayAngle;
    std::memcpy(copy->name, part->name, sizeof copy->name);
    copy->name[sizeof copy->name - 1] = '\0';
    copy->displayRatio = part->displayRatio;
    if (part->valueCount > 0 && part->values) {
        size_t bytes = sizeof(double) * static_cast<size_t>(part->valueCount);
        copy->values = static_cast<double*>(std::malloc(bytes));
        if (!copy->values) {
            PartDestroy(&copy);
            return nullptr;
        }
        std::memcpy(copy->values, part->values, bytes);
        copy->valueCount = part->valueCount;
    }
    if (part->script) {
        size_t bytes = std::strlen(part->script) + 1;
        copy->script = static_cast<char*>(std::malloc(bytes));
        if (!copy->script) {
            PartDestroy(&copy);
            return nullptr;
        }
        std::memcpy(copy->script, part->script, bytes);
    }
    return copy;
}

void PartLink(PartRecord* part)
{
    ListAppend(part->group->members, part);
    ListAppend(part->task->elements, part);
    ListAppend(part->floor->parts, part);
}

void PartUnlink(PartRecord* part)
{
    ListRemoveItemFromTail(part->group->members, part);
    ListRemoveItemFromTail(part->task->elements, part);
    ListRemoveItemFromTail(part->floor->parts, part);
}

namespace {

// The values, script and thumbnail are owned buffers, not fields.
constexpr ElementFieldDescriptor kPartFields[] = {
    {ELEMENT_FIELD(PartRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, position), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, displayInteger), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, displayColour), -1, -1, ROLE_NONE, element_kind::kColour},
    {ELEMENT_FIELD(PartRecord, displayHeight), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, displayAngle), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, name), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(PartRecord, displayRatio), -1, -1, ROLE_NONE, element_kind::kAny},
};

}  // namespace

const ElementKindDescriptor kPartDescriptor = {
    KIND_PART, "part", 384, ELEMENT_LIFE(PartRecord, Part),
    element_kind::PointCentre<PartRecord, &PartRecord::position>,
    element_kind::ZoneHoldsCentre,
    kPartFields, element_kind::CountOf(kPartFields), nullptr,
    element_kind::TransformPoint<PartRecord, &PartRecord::position>, nullptr, nullptr, nullptr, nullptr,
};
