#include "model/group.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "model/element.h"

GroupRecord* GroupCreate()
{
    GroupRecord* group = static_cast<GroupRecord*>(std::calloc(1, sizeof(GroupRecord)));
    if (!group) return nullptr;
    group->fields = ListCreate(ListComparePointer, FreeAndNull);
    group->members = ListCreate(ListComparePointer, nullptr);
    if (!group->fields || !group->members) {
        GroupDestroy(&group);
        return nullptr;
    }
    GroupInit(group);
    return group;
}

void GroupDestroy(GroupRecord** group)
{
    GroupRecord* g = *group;
    if (!g) return;
    if (g->fields) ListDestroy(&g->fields);
    if (g->members) ListDestroy(&g->members);
    std::free(g);
    *group = nullptr;
}

void GroupInit(GroupRecord* group)
{
    group->name[0] = '\0';
    group->visible = 1;
    group->note[0] = '\0';
}

double GroupFieldStatistic(const GroupRecord* group, int32_t field, int32_t mode)
{
    double value = 0.0;
    if (mode == 0) value = DBL_MAX;
    else if (mode == 2) value = -DBL_MAX;
    if (field < 0) return value;
    for (ElementHeader* member : ListItems<ElementHeader>(group->members)) {
        const char* text = member->attributes ? static_cast<const char*>(ListItemAt(member->attributes, field)) : nullptr;
        if (!text) continue;
        double x = std::atof(text);
        if (mode == 0) {
            if (x < value) value = x;
        } else if (mode == 2) {
            if (x > value) value = x;
        } else if (mode == 1 || mode == 3) {
            value += x;
        }
    }
    // An empty group has no mean: 0 rather than 0 / 0, which would poison the plan's shading range.
    if (mode == 1) value = group->members->count ? value / static_cast<double>(group->members->count) : 0.0;
    return value;
}
