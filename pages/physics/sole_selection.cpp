#include "pages/physics/sole_selection.h"

#include "base/list.h"
#include "model/element.h"
#include "model/selection.h"

void* SoleSelected(uint32_t kind)
{
    List* selected = ListCreate(nullptr, nullptr);
    if (!selected) return nullptr;
    SelectedObjects(selected, kind);
    void* element = nullptr;
    if (selected->count == 1 && ElementKindOf(selected->head->item) == static_cast<int32_t>(kind))
        element = selected->head->item;
    ListDestroy(&selected);
    return element;
}
