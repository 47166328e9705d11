#include "tools/creation_handlers.h"

#include "base/services.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/selection.h"
#include "model/wall.h"
#include "tools/journal.h"
#include "tools/tool_views.h"

namespace {

template <typename T>
T* Created(Transaction* t) { return static_cast<T*>(ListItemAt(t->objects, 0)); }

// The creations whose handler only links and unlinks, through the kind's own pair.
void LinkCreated(Transaction* t)
{
    void* record = ListItemAt(t->objects, 0);
    const ElementKindDescriptor* kind = ElementDescriptorFor(record);
    if (!kind) return;
    if (t->applied && kind->link) kind->link(record);
    if (!t->applied && kind->unlink) kind->unlink(record);
}

// The record the undo of a camera, elevation or floor creation makes current again when
// the removed one had become current: the one recorded at the creation, else the
// list's first, else none. The removed record may be freed with its transaction.
template <typename T>
T* PreviousCurrent(Transaction* t, const List* list, const T* removed)
{
    T* previous = static_cast<T*>(ListItemAt(t->values, 0));
    if (previous && previous != removed) return previous;
    T* first = static_cast<T*>(ListItemAt(list, 0));
    return first != removed ? first : nullptr;
}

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

namespace {

// The camera, elevation and floor creations: the undo of the current record makes the one
// current before current again; the browser lists the kind anew.
template <typename T>
void CurrentKeeping(Transaction* t, T* DocumentState::*current, List* DocumentState::*list,
                    void (*setCurrent)(T*), uint32_t kind)
{
    T* r = Created<T>(t);
    if (!r) return;
    LinkCreated(t);
    // The unlinked record may be freed with its transaction: it must not stay current.
    if (!t->applied && g_document->*current == r) {
        T* previous = PreviousCurrent(t, g_document->*list, r);
        if (previous) setCurrent(previous);
        else g_document->*current = nullptr;
    }
    g_toolViews.RefreshBrowserBranches(kind, 1);
}

}  // namespace

void FloorHandler(Transaction* t)
{
    CurrentKeeping(t, &DocumentState::currentFloor, &DocumentState::floors, DocumentSetCurrentFloor, KIND_FLOOR);
}

void CameraHandler(Transaction* t)
{
    CurrentKeeping(t, &DocumentState::currentCamera, &DocumentState::cameras, DocumentSetCurrentCamera, KIND_CAMERA);
}

void ElevationHandler(Transaction* t)
{
    CurrentKeeping(t, &DocumentState::currentElevation, &DocumentState::elevations, DocumentSetCurrentElevation,
                   KIND_ELEVATION);
}

void AnchorHandler(Transaction* t)
{
    AnchorRecord* a = Created<AnchorRecord>(t);
    if (!a) return;
    LinkCreated(t);
    if (a->raster) RotateRasterImage(a->raster);
}

void RasterHandler(Transaction* t)
{
    RasterRecord* r = Created<RasterRecord>(t);
    if (!r) return;
    LinkCreated(t);
    RotateRasterImage(r);
}

void CurveHandler(Transaction* t) { LinkCreated(t); }
void DimensionHandler(Transaction* t) { LinkCreated(t); }
void LampHandler(Transaction* t) { LinkCreated(t); }
void SymbolHandler(Transaction* t) { LinkCreated(t); }
void SlabHandler(Transaction* t) { LinkCreated(t); }
void TextHandler(Transaction* t) { LinkCreated(t); }
void PartHandler(Transaction* t) { LinkCreated(t); }
void ViewHandler(Transaction* t) { LinkCreated(t); }
