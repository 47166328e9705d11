#include "model/lamp.h"

#include <cstdlib>

#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"

LampRecord* LampCreate()
{
    LampRecord* l = static_cast<LampRecord*>(std::calloc(1, sizeof(LampRecord)));
    if (!l) return nullptr;
    if (!ElementHeaderCreate(l, KIND_LAMP)) {
        LampDestroy(&l);
        return nullptr;
    }
    LampInit(l);
    return l;
}

void LampDestroy(LampRecord** lamp)
{
    LampRecord* l = *lamp;
    if (!l) return;
    ElementHeaderDestroy(l);
    std::free(l);
    *lamp = nullptr;
}

void LampInit(LampRecord* lamp)
{
    lamp->selected = 0;
    lamp->group = nullptr;
    lamp->position = Vec4Make(0, 0, 3, 1);
    lamp->flood = 8;
}

LampRecord* LampCopy(const LampRecord* lamp)
{
    LampRecord* copy = LampCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, lamp)) {
        LampDestroy(&copy);
        return nullptr;
    }
    copy->position = lamp->position;
    copy->flood = lamp->flood;
    return copy;
}

void LampLink(LampRecord* lamp)
{
    ListAppend(g_document->lamps, lamp);
    ListAppend(lamp->group->members, lamp);
}

void LampUnlink(LampRecord* lamp)
{
    ListRemoveItemFromTail(g_document->lamps, lamp);
    ListRemoveItemFromTail(lamp->group->members, lamp);
}

namespace {

constexpr ElementFieldDescriptor kLampFields[] = {
    {ELEMENT_FIELD(LampRecord, position), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(LampRecord, position.z), 713, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(LampRecord, flood), -1, -1, ROLE_FLOOD, element_kind::kColour},
};

}  // namespace

const ElementKindDescriptor kLampDescriptor = {
    KIND_LAMP, "lamp", 416, ELEMENT_LIFE(LampRecord, Lamp),
    element_kind::PointCentre<LampRecord, &LampRecord::position>,
    nullptr,
    kLampFields, element_kind::CountOf(kLampFields), nullptr,
    element_kind::TransformPoint<LampRecord, &LampRecord::position>, element_kind::MirrorPoint<LampRecord, &LampRecord::position>, nullptr,
    nullptr, nullptr,
};
