#include "tools/creation_handlers.h"

#include "model/beam.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/selection.h"
#include "model/wall.h"
#include "tools/journal.h"

namespace {

template <typename T>
T* Created(Transaction* t) { return static_cast<T*>(ListItemAt(t->objects, 0)); }

}  // namespace

void WallHandler(Transaction* t)
{
    WallRecord* w = Created<WallRecord>(t);
    if (!w) return;
    if (t->applied) {
        WallLink(w);
        WallJoinEnds(w);
    } else {
        WallUnlink(w);
        WallDetachJunctions(w);
    }
}

void BeamHandler(Transaction* t)
{
    BeamRecord* b = Created<BeamRecord>(t);
    if (!b) return;
    if (t->applied) {
        BeamLink(b);
        BeamJoinEnds(b);
    } else {
        BeamUnlink(b);
        BeamDetachJunctions(b);
    }
}

void PostHandler(Transaction* t)
{
    PostRecord* p = Created<PostRecord>(t);
    if (!p) return;
    if (t->applied) PostLink(p);
    else PostUnlink(p);
}

void OpeningHandler(Transaction* t)
{
    OpeningRecord* o = Created<OpeningRecord>(t);
    if (!o) return;
    if (t->applied) OpeningLink(o);
    else OpeningUnlink(o);
}

void FloorHandler(Transaction* t)
{
    FloorRecord* f = Created<FloorRecord>(t);
    if (!f) return;
    if (t->applied) {
        FloorLink(f);
    } else {
        FloorUnlink(f);
        FloorRecord* previous = static_cast<FloorRecord*>(ListItemAt(t->values, 0));
        if (!previous) previous = static_cast<FloorRecord*>(ListItemAt(g_document->floors, 0));
        // The unlinked floor may be freed with its transaction: it must not stay current.
        if (g_document->currentFloor == f) {
            if (previous) DocumentSetCurrentFloor(previous);
            else g_document->currentFloor = nullptr;
        }
    }
}
