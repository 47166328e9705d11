#pragma once
// Groups: user-defined classes of elements, each naming the attribute fields its
// members carry one text value for.
#include <cstdint>

#include "base/list.h"

constexpr int32_t GROUP_NOTE_SIZE = 10240;

struct GroupRecord {
    char name[256];
    int32_t visible;  // 1 shows the members in the views
    List* fields;     // owned 256-byte field names, in column order
    List* members;    // not owning
    char note[GROUP_NOTE_SIZE];
};

GroupRecord* GroupCreate();
void GroupDestroy(GroupRecord** group);
void GroupInit(GroupRecord* group);
// Minimum (mode 0), mean (1), maximum (2) or sum (3) of field `field` read as numbers
// over the members.
double GroupFieldStatistic(const GroupRecord* group, int32_t field, int32_t mode);
