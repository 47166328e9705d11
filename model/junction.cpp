#include "model/junction.h"

#include <cstdlib>

#include "geometry/path.h"
#include "model/junction_index.h"

JunctionRecord* JunctionCreate()
{
    JunctionRecord* j = static_cast<JunctionRecord*>(std::calloc(1, sizeof(JunctionRecord)));
    if (!j) return nullptr;
    j->point = Vec4Make(0, 0, 0, 1);
    j->walls = ListCreate(ListComparePointer, nullptr);
    j->outline = PathCreate();
    if (!j->walls || !j->outline) {
        JunctionDestroy(&j);
        return nullptr;
    }
    j->height = 0.0;
    j->index = nullptr;
    return j;
}

void JunctionDestroy(JunctionRecord** junction)
{
    JunctionRecord* j = *junction;
    if (!j) return;
    if (j->walls) ListDestroy(&j->walls);
    if (j->outline) PathDestroy(&j->outline);
    delete j->index;
    std::free(j);
    *junction = nullptr;
}
