#include "model/symbol.h"

#include <cstdlib>

#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/task.h"

SymbolRecord* SymbolCreate()
{
    SymbolRecord* s = static_cast<SymbolRecord*>(std::calloc(1, sizeof(SymbolRecord)));
    if (!s) return nullptr;
    if (!ElementHeaderCreate(s, KIND_SYMBOL)) {
        SymbolDestroy(&s);
        return nullptr;
    }
    SymbolInit(s);
    return s;
}

void SymbolDestroy(SymbolRecord** symbol)
{
    SymbolRecord* s = *symbol;
    if (!s) return;
    ElementHeaderDestroy(s);
    std::free(s);
    *symbol = nullptr;
}

void SymbolInit(SymbolRecord* symbol)
{
    symbol->selected = 0;
    symbol->group = nullptr;
    symbol->task = nullptr;
    symbol->floor = nullptr;
    symbol->position = Vec4Make(0, 0, 0, 1);
    symbol->style = 0;
    symbol->flood = 8;
}

SymbolRecord* SymbolCopy(const SymbolRecord* symbol)
{
    SymbolRecord* copy = SymbolCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, symbol)) {
        SymbolDestroy(&copy);
        return nullptr;
    }
    copy->task = symbol->task;
    copy->floor = symbol->floor;
    copy->position = symbol->position;
    copy->style = symbol->style;
    copy->flood = symbol->flood;
    return copy;
}

void SymbolLink(SymbolRecord* symbol)
{
    ListAppend(symbol->group->members, symbol);
    ListAppend(symbol->task->elements, symbol);
    ListAppend(symbol->floor->symbols, symbol);
}

void SymbolUnlink(SymbolRecord* symbol)
{
    ListRemoveItemFromTail(symbol->group->members, symbol);
    ListRemoveItemFromTail(symbol->task->elements, symbol);
    ListRemoveItemFromTail(symbol->floor->symbols, symbol);
}

namespace {

constexpr ElementFieldDescriptor kSymbolFields[] = {
    {ELEMENT_FIELD(SymbolRecord, task), 343, -1, ROLE_TASK, element_kind::kAny},
    {ELEMENT_FIELD(SymbolRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(SymbolRecord, position), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SymbolRecord, position.z), 713, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(SymbolRecord, style), 834, -1, ROLE_NONE, element_kind::Range(0, 15)},
    {ELEMENT_FIELD(SymbolRecord, flood), -1, -1, ROLE_FLOOD, element_kind::kColour},
};

}  // namespace

const ElementKindDescriptor kSymbolDescriptor = {
    KIND_SYMBOL, "symbol", 289, ELEMENT_LIFE(SymbolRecord, Symbol),
    element_kind::PointCentre<SymbolRecord, &SymbolRecord::position>,
    element_kind::ZoneHoldsCentre,
    kSymbolFields, element_kind::CountOf(kSymbolFields), nullptr,
    element_kind::TransformPoint<SymbolRecord, &SymbolRecord::position>, element_kind::MirrorPoint<SymbolRecord, &SymbolRecord::position>, nullptr,
    nullptr, nullptr,
};
