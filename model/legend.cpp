#include "model/legend.h"

#include <cstdlib>
#include <cstring>

#include "model/element_kind.h"

LegendRecord* LegendCreate()
{
    LegendRecord* l = static_cast<LegendRecord*>(std::calloc(1, sizeof(LegendRecord)));
    if (!l) return nullptr;
    int32_t ok = ElementHeaderCreate(l, KIND_LEGEND);
    l->entries = ListCreate(ListComparePointer, FreeAndNull);
    if (!ok || !l->entries) {
        LegendDestroy(&l);
        return nullptr;
    }
    LegendInit(l);
    return l;
}

void LegendDestroy(LegendRecord** legend)
{
    LegendRecord* l = *legend;
    if (!l) return;
    ElementHeaderDestroy(l);
    if (l->entries) ListDestroy(&l->entries);
    std::free(l);
    *legend = nullptr;
}

void LegendInit(LegendRecord* legend)
{
    legend->selected = 0;
    legend->group = nullptr;
    legend->floor = nullptr;
    std::memset(legend->name, 0, sizeof legend->name);
    std::strcpy(legend->name, "Unnamed");
    legend->corner1 = Vec4Make(0, 0, 0, 1);
    legend->corner2 = Vec4Make(0, 0, 0, 1);
}

void LegendClear(LegendRecord* legend)
{
    std::memset(legend->name, 0, sizeof legend->name);
    std::strcpy(legend->name, "Unnamed");
    ListClear(legend->entries);
}

namespace {

constexpr ElementFieldDescriptor kLegendFields[] = {
    {ELEMENT_FIELD(LegendRecord, floor), -1, -1, ROLE_FLOOR, element_kind::kAny},
    {ELEMENT_FIELD(LegendRecord, name), -1, -1, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(LegendRecord, corner1), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(LegendRecord, corner2), -1, 601, ROLE_NONE, element_kind::kAny},
};

}  // namespace

// The legend is the document's one template: never copied, never linked.
const ElementKindDescriptor kLegendDescriptor = {
    KIND_LEGEND, "legend", 190, element_kind::Create<LegendRecord, LegendCreate>, nullptr,
    element_kind::Destroy<LegendRecord, LegendDestroy>, nullptr, nullptr, element_kind::MidpointCentre<LegendRecord, &LegendRecord::corner1, &LegendRecord::corner2>, nullptr,
    kLegendFields, element_kind::CountOf(kLegendFields), nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};
