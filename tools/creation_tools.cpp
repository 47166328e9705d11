#include "tools/creation_tools.h"

#include <cmath>
#include <initializer_list>

#include "base/services.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/camera.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/lamp.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"
#include "model/beam.h"
#include "tools/commit.h"
#include "tools/creation_gesture.h"
#include "tools/tool_views.h"

int32_t g_currentPart = 0;

namespace {

// The records being drawn, one per tool.
PendingCreation s_anchor, s_beam, s_camera, s_dimension, s_elevation, s_floor, s_lamp, s_opening, s_raster,
    s_symbol, s_text, s_part, s_wall;
// The post and the view are recorded at their release only: until then no transaction
// holds them and the tool owns them.
PostRecord* s_post = nullptr;
ViewRecord* s_view = nullptr;
Vec4 s_viewBandCorner;
// Distance of the opening's press from its wall's start.
double s_openingPress = 0.0;

DocumentState* Doc() { return g_document; }

bool InView(int32_t view) { return Doc()->activeViewKind == view; }
bool MayCreate(int32_t view) { return InView(view) && !Doc()->connected; }

void Readout(const Vec4& p) { ShowPointerReadout(&p); }

Vec4 Flat(const Vec4& p) { return Vec4Make(p.x, p.y, 0.0); }

// ---- The wall and the beam: an axis from the press to the pointer, joined at its ends.

template <typename T, T* (*Copy)(const T*), void (*SetEnds)(T*, const Vec4*, const Vec4*),
          void (*Detach)(T*), void (*Join)(T*)>
struct AxisTool {
    int32_t type, invite, processing, done, same, unable;

    void Run(PendingCreation& p, T* const& templ) const
    {
        DocumentState* d = Doc();
        switch (d->toolPhase) {
        case 3: ShowPrompt(invite, ""); break;
        case 0:
            p.Forget();
            if (MayCreate(VIEW_PLAN)) {
                T* r = Copy(templ);
                if (r) {
                    SetEnds(r, &d->gestureStart, &d->gestureStart);
                    p.Record(type, r);
                }
            }
            if (!p.Live()) ShowPrompt(unable, "");
            break;
        case 1: {
            if (!p.Live() || !InView(VIEW_PLAN)) break;
            T* r = p.As<T>();
            Vec4 start = r->start, end = d->currentPoint;
            SetEnds(r, &start, &end);
            Detach(r);
            Join(r);
            ShowPrompt(processing, "");
            Readout(r->end);
            break;
        }
        case 2: {
            if (!p.Live()) break;
            T* r = p.As<T>();
            p.Finish(Vec4Compare(&r->start, &r->end) != 0, done, same);
            UpdateViews(0x4707, 2);
            break;
        }
        default: break;
        }
    }
};

const AxisTool<WallRecord, WallCopy, WallSetEnds, WallDetachJunctions, WallJoinEnds> kWall{
    TOOL_WALL, 211, 212, 213, 215, 216};
const AxisTool<BeamRecord, BeamCopy, BeamSetEnds, BeamDetachJunctions, BeamJoinEnds> kBeam{
    TOOL_BEAM, 254, 255, 256, 258, 259};

// ---- Records placed at the press and kept there or following the pointer.

// The hover invitation, the press (place builds the record, or null when its condition
// fails), the drag's processing message and read-out, and at the release at most a
// message.
struct PointTool {
    int32_t type, invite, processing, unable;
    int32_t pressView;  // 0: any
    int32_t dragView;   // 0: any
    bool silentElsewhere;  // a press in another view writes nothing
    void* (*current)();    // the record current before, kept by the transaction; null: none
    int32_t released;      // written at the release; 0: none
};

void RunPointTool(const PointTool& tool, PendingCreation& p, void* (*place)(), void (*follow)(void*))
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(tool.invite, ""); break;
    case 0: {
        p.Forget();
        bool view = tool.pressView == 0 || InView(tool.pressView);
        if (!view && tool.silentElsewhere) break;
        if (view && !d->connected) {
            void* r = place();
            if (r) p.Record(tool.type, r, tool.current ? tool.current() : nullptr);
        }
        if (!p.Live()) ShowPrompt(tool.unable, "");
        break;
    }
    case 1:
        if (!p.Live() || (tool.dragView && !InView(tool.dragView))) break;
        if (follow) follow(p.record);
        ShowPrompt(tool.processing, "");
        Readout(d->currentPoint);
        break;
    case 2:
        if (p.Live()) p.Finish(true, tool.released, 0);
        break;
    default: break;
    }
}

template <typename T>
T* AtPress(T* r)
{
    if (r) {
        r->position.x = Doc()->gestureStart.x;
        r->position.y = Doc()->gestureStart.y;
    }
    return r;
}

void* PlaceLamp() { return AtPress(LampCopy(Doc()->lampTemplate)); }
void* PlaceSymbol() { return AtPress(SymbolCopy(Doc()->symbolTemplate)); }
void* PlaceText() { return AtPress(TextCopy(Doc()->textTemplate)); }
void* PlacePart()
{
    const PartRecord* entry = g_parts && g_currentPart >= 0 ? ListItemAs<PartRecord>(g_parts, g_currentPart) : nullptr;
    return entry ? AtPress(PartCopy(entry)) : nullptr;
}
void FollowText(void* r) { static_cast<TextRecord*>(r)->position = Doc()->currentPoint; }
void FollowPart(void* r) { static_cast<PartRecord*>(r)->position = Doc()->currentPoint; }

void* PlaceAnchor()
{
    DocumentState* d = Doc();
    if (ElementKindOf(d->pointed) != static_cast<int32_t>(KIND_RASTER)) return nullptr;
    RasterRecord* raster = static_cast<RasterRecord*>(d->pointed);
    AnchorRecord* a = AnchorCopy(d->anchorTemplate);
    if (!a) return nullptr;
    a->raster = raster;
    Matrix4 toImage;
    RasterImageMatrix(&toImage, raster);
    Vec4 image = d->gestureStart;
    image.w = 1.0;
    Vec4Transform(&image, &toImage);
    a->imagePoint.x = image.x;
    a->imagePoint.y = image.y;
    return a;
}

void* PlaceFloor()
{
    FloorRecord* f = FloorCopy(Doc()->floorTemplate);
    if (f) f->level = Doc()->gestureStart.z;
    return f;
}
void FollowFloor(void* r) { static_cast<FloorRecord*>(r)->level = Doc()->currentPoint.z; }

void* CurrentFloor() { return Doc()->currentFloor; }

const PointTool kAnchor{TOOL_ANCHOR, 406, 407, 410, 0, 0, false, nullptr, 408};
const PointTool kFloor{TOOL_FLOOR, 439, 440, 443, VIEW_FACADE, VIEW_FACADE, false, CurrentFloor, 0};
const PointTool kLamp{TOOL_LAMP, 418, 419, 422, VIEW_PLAN, VIEW_PLAN, false, nullptr, 0};
const PointTool kSymbol{TOOL_SYMBOL, 291, 292, 295, VIEW_PLAN, 0, false, nullptr, 0};
const PointTool kText{TOOL_TEXT, 373, 374, 377, VIEW_PLAN, VIEW_PLAN, true, nullptr, 0};
const PointTool kPart{TOOL_PART, 386, 387, 390, VIEW_PLAN, VIEW_PLAN, true, nullptr, 0};

// ---- The camera: stays at its press point and turns towards the pointer.

// CameraLookAt derives its angles from the line of sight; with eye and target at one
// point there is none, and the camera keeps the angles it had.
void Aim(CameraRecord* c, const Vec4& eye, const Vec4& target)
{
    if (Vec4Compare(&eye, &target) == 0) {
        c->eye = eye;
        c->target = target;
    } else {
        CameraLookAt(c, &eye, &target);
    }
}

// ---- The rectangles of the raster and the view: the template's aspect ratio, on the
// side towards which the drag goes.

void RectangleDrag(PathRecord* corners, double width, double height)
{
    DocumentState* d = Doc();
    const Vec4& s = d->gestureStart;
    Vec4& p = d->currentPoint;
    double sx = d->dragVector.x > 0.0 ? 1.0 : -1.0, sy = d->dragVector.y > 0.0 ? 1.0 : -1.0;
    p.y = s.y + sx * sy * (p.x - s.x) * height / width;
    double x0 = std::fmin(s.x, p.x), x1 = std::fmax(s.x, p.x);
    double y0 = std::fmin(s.y, p.y), y1 = std::fmax(s.y, p.y);
    const Vec4 at[4] = {Vec4Make(x0, y1, 0), Vec4Make(x0, y0, 0), Vec4Make(x1, y0, 0), Vec4Make(x1, y1, 0)};
    int32_t k = 0;
    for (PointNode* node : ListItems<PointNode>(corners->points))
        if (k < 4) node->position = at[k++];
}

void SetAllCorners(PathRecord* corners, const Vec4& p)
{
    for (PointNode* node : ListItems<PointNode>(corners->points)) node->position = Flat(p);
}

// A rectangle of no extent: its first two corners or its middle two coincide.
bool Flat(const PathRecord* corners)
{
    const PointNode* c[3] = {ListItemAs<PointNode>(corners->points, 0), ListItemAs<PointNode>(corners->points, 1),
                             ListItemAs<PointNode>(corners->points, 2)};
    if (!c[0] || !c[1] || !c[2]) return true;
    return PointNodeCompare(c[0], c[1]) == 0 || PointNodeCompare(c[1], c[2]) == 0;
}

}  // namespace

void ToolWall() { kWall.Run(s_wall, Doc()->wallTemplate); }
void ToolBeam() { kBeam.Run(s_beam, Doc()->beamTemplate); }

void ToolAnchor() { RunPointTool(kAnchor, s_anchor, PlaceAnchor, nullptr); }
void ToolLamp() { RunPointTool(kLamp, s_lamp, PlaceLamp, nullptr); }
void ToolSymbol() { RunPointTool(kSymbol, s_symbol, PlaceSymbol, nullptr); }
void ToolText() { RunPointTool(kText, s_text, PlaceText, FollowText); }
void ToolPart() { RunPointTool(kPart, s_part, PlacePart, FollowPart); }

void ToolFloor()
{
    DocumentState* d = Doc();
    if (d->toolPhase == 2 && s_floor.Live()) {
        // The drag has moved the level since the press placed the floor among the floors,
        // which are kept in order of level: it takes the place of its final level.
        FloorRecord* f = s_floor.As<FloorRecord>();
        List* floors = d->floors;
        for (ListNode* node = floors->head; node; node = node->next) {
            if (node->item != f) continue;
            ListRemoveNode(floors, node);
            ListInsertAt(floors, f, static_cast<uint32_t>(FloorInsertIndex(f)));
            break;
        }
    }
    RunPointTool(kFloor, s_floor, PlaceFloor, FollowFloor);
}

void ToolCamera()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(427, ""); break;
    case 0:
        s_camera.Forget();
        if (MayCreate(VIEW_PLAN)) {
            CameraRecord* c = CameraCopy(d->cameraTemplate);
            if (c) {
                const Vec4& s = d->gestureStart;
                Aim(c, Vec4Make(s.x, s.y, c->eye.z), Vec4Make(s.x, s.y, c->target.z));
                s_camera.Record(TOOL_CAMERA, c, d->currentCamera);
            }
        }
        if (!s_camera.Live()) ShowPrompt(432, "");
        break;
    case 1: {
        if (!s_camera.Live() || !InView(VIEW_PLAN)) break;
        CameraRecord* c = s_camera.As<CameraRecord>();
        Vec4 eye = c->eye, target = Vec4Make(d->currentPoint.x, d->currentPoint.y, c->target.z);
        Aim(c, eye, target);
        ShowPrompt(428, "");
        Readout(c->target);
        break;
    }
    case 2:
        if (!s_camera.Live()) break;
        s_camera.Finish(Vec4Compare(&s_camera.As<CameraRecord>()->eye, &s_camera.As<CameraRecord>()->target) != 0,
                        429, 431);
        break;
    default: break;
    }
}

void ToolDimension()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(281, ""); break;
    case 0:
        s_dimension.Forget();
        if (MayCreate(VIEW_PLAN)) {
            DimensionRecord* r = DimensionCopy(d->dimensionTemplate);
            if (r) {
                DimensionSetEnds(r, &d->gestureStart, &d->gestureStart, r->distance);
                s_dimension.Record(TOOL_DIMENSION, r);
            }
        }
        if (!s_dimension.Live()) ShowPrompt(286, "");
        break;
    case 1: {
        if (!s_dimension.Live() || !InView(VIEW_PLAN)) break;
        DimensionRecord* r = s_dimension.As<DimensionRecord>();
        DimensionSetEnds(r, &d->gestureStart, &d->currentPoint, r->distance);
        ShowPrompt(282, "");
        Readout(r->end);
        break;
    }
    case 2: {
        if (!s_dimension.Live()) break;
        DimensionRecord* r = s_dimension.As<DimensionRecord>();
        s_dimension.Finish(Vec4Compare(&r->start, &r->end) != 0, 283, 285);
        break;
    }
    default: break;
    }
}

void ToolElevation()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(450, ""); break;
    case 0:
        s_elevation.Forget();
        if (MayCreate(VIEW_PLAN)) {
            ElevationRecord* e = ElevationCopy(d->elevationTemplate);
            if (e) {
                e->a = e->b = Flat(d->gestureStart);
                s_elevation.Record(TOOL_ELEVATION, e, d->currentElevation);
            }
        }
        if (!s_elevation.Live()) ShowPrompt(455, "");
        break;
    case 1: {
        if (!s_elevation.Live()) break;
        ElevationRecord* e = s_elevation.As<ElevationRecord>();
        e->b = Flat(d->currentPoint);
        ShowPrompt(451, "");
        Readout(e->b);
        break;
    }
    case 2: {
        if (!s_elevation.Live()) break;
        ElevationRecord* e = s_elevation.As<ElevationRecord>();
        s_elevation.Finish(Vec4Compare(&e->a, &e->b) != 0, 0, 454);
        UpdateViews(VIEW_PLAN, REFRESH_PLAIN);
        break;
    }
    default: break;
    }
}

void ToolOpening()
{
    DocumentState* d = Doc();
    // An opening under the pointer stands for its wall.
    if (ElementKindOf(d->pointed) == static_cast<int32_t>(KIND_OPENING))
        d->pointed = static_cast<OpeningRecord*>(d->pointed)->wall;
    bool onWall = ElementKindOf(d->pointed) == static_cast<int32_t>(KIND_WALL);
    switch (d->toolPhase) {
    case 3: ShowPrompt(223, ""); break;
    case 0:
        s_opening.Forget();
        if (onWall && !d->connected) {
            WallRecord* wall = static_cast<WallRecord*>(d->pointed);
            OpeningRecord* o = OpeningCopy(d->openingTemplate);
            if (o) {
                o->wall = wall;
                s_openingPress = Vec4Distance(&d->currentPoint, &wall->start);
                o->startOffset = o->endOffset = s_openingPress;
                s_opening.Record(TOOL_OPENING, o);
            }
        }
        if (!s_opening.Live()) ShowPrompt(229, "");
        break;
    case 1: {
        if (!s_opening.Live()) break;
        OpeningRecord* o = s_opening.As<OpeningRecord>();
        if (d->pointed != o->wall) {
            ShowPrompt(227, "");
            break;
        }
        double at = Vec4Distance(&o->wall->start, &d->currentPoint);
        o->startOffset = std::fmin(s_openingPress, at);
        o->endOffset = std::fmax(s_openingPress, at);
        ShowPrompt(224, "");
        Readout(d->currentPoint);
        break;
    }
    case 2: {
        if (!s_opening.Live()) break;
        OpeningRecord* o = s_opening.As<OpeningRecord>();
        s_opening.Finish(std::fabs(o->endOffset - o->startOffset) > 1e-10, 225, 228);
        UpdateViews(0x4707, 2);
        s_openingPress = 0.0;
        break;
    }
    default: break;
    }
}

void ToolRaster()
{
    DocumentState* d = Doc();
    const RasterRecord* templ = d->rasterTemplate;
    switch (d->toolPhase) {
    case 3: ShowPrompt(398, ""); break;
    case 0:
        s_raster.Forget();
        if (MayCreate(VIEW_PLAN) && templ->width > 1 && templ->height > 1) {
            RasterRecord* r = RasterCopy(templ);
            if (r) {
                SetAllCorners(r->corners, d->gestureStart);
                s_raster.Record(TOOL_RASTER, r);
            }
        }
        if (!s_raster.Live()) ShowPrompt(403, "");
        break;
    case 1: {
        if (!s_raster.Live() || !InView(VIEW_PLAN)) break;
        RasterRecord* r = s_raster.As<RasterRecord>();
        RectangleDrag(r->corners, r->width, r->height);
        g_toolViews.DrawRubberBand(&d->gestureStart, &d->currentPoint);
        ShowPrompt(399, "");
        Readout(d->currentPoint);
        break;
    }
    case 2:
        if (!s_raster.Live()) break;
        s_raster.Finish(!Flat(s_raster.As<RasterRecord>()->corners), 400, 402);
        UpdateViews(0x205, REFRESH_PLAIN);
        break;
    default: break;
    }
}

void ToolPost()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(266, ""); break;
    case 0:
        PostDestroy(&s_post);
        // Made while connected too; the release then drops it.
        if (InView(VIEW_PLAN)) s_post = AtPress(PostCopy(d->postTemplate));
        if (s_post) {
            Readout(s_post->position);
            ShowPrompt(267, "");
        } else {
            ShowPrompt(270, "");
        }
        break;
    case 1:
        if (s_post) Readout(d->currentPoint);
        break;
    case 2: {
        if (!s_post) break;
        PostRecord* post = s_post;
        s_post = nullptr;
        if (d->connected) {
            PostDestroy(&post);
            break;
        }
        PendingCreation recorded;
        recorded.Record(TOOL_POST, post);
        DrawPointMarker(&d->markerPoint, 4);
        break;
    }
    default: break;
    }
}

void ToolView()
{
    DocumentState* d = Doc();
    ViewRecord* templ = d->viewTemplate;
    switch (d->toolPhase) {
    case 3: ShowPrompt(458, ""); break;
    case 0: {
        ViewDestroy(&s_view);
        // A sheet view shows the plan at the plan view's own size.
        g_toolViews.ViewSize(VIEW_PLAN, &templ->width, &templ->height);
        if (InView(VIEW_LAYOUT) && templ->width > 1 && templ->height > 1) {
            s_view = ViewCopy(templ);
            if (s_view) {
                SetAllCorners(s_view->corners, d->gestureStart);
                s_viewBandCorner = d->gestureStart;
                s_view->transform = d->transforms[ToolViewTransformIndex(VIEW_PLAN)].view;
                ShowPrompt(459, "");
            }
        }
        if (!s_view) ShowPrompt(463, "");
        break;
    }
    case 1:
        if (!s_view || !InView(VIEW_LAYOUT)) break;
        RectangleDrag(s_view->corners, s_view->width, s_view->height);
        g_toolViews.DrawRubberBand(&d->gestureStart, &s_viewBandCorner);
        g_toolViews.DrawRubberBand(&d->gestureStart, &d->currentPoint);
        s_viewBandCorner = d->currentPoint;
        Readout(d->currentPoint);
        break;
    case 2: {
        if (!s_view) break;
        ViewRecord* v = s_view;
        s_view = nullptr;
        if (Flat(v->corners)) {
            // Nothing to record: the view never entered the model.
            ShowPrompt(462, "");
            ViewDestroy(&v);
        } else {
            PendingCreation recorded;
            recorded.Record(TOOL_VIEW, v);
        }
        DrawPointMarker(&d->markerPoint, 4);
        break;
    }
    default: break;
    }
}

void CreationToolsReset()
{
    for (PendingCreation* p : {&s_anchor, &s_beam, &s_camera, &s_dimension, &s_elevation, &s_floor, &s_lamp,
                               &s_opening, &s_raster, &s_symbol, &s_text, &s_part, &s_wall})
        p->Forget();
    PostDestroy(&s_post);
    ViewDestroy(&s_view);
    s_openingPress = 0.0;
}
