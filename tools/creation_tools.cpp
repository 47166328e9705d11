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

// The post and the view are recorded at their release only: until then no transaction
// holds them and the tool owns them.
PostRecord* s_post = nullptr;
ViewRecord* s_view = nullptr;
Vec4 s_viewBandCorner;
// Distance of the opening's press from its wall's start.
double s_openingPress = 0.0;

DocumentState* Doc() { return g_document; }

bool InView(int32_t view) { return Doc()->activeViewKind == view; }

void Readout(const Vec4& p) { ShowPointerReadout(&p); }

Vec4 Flat(const Vec4& p) { return Vec4Make(p.x, p.y, 0.0); }

// The machine the tools that link their record at the press share: the press places a
// copy of the template (or refuses), the drags change it in place, the release checks
// its extent, and the whole gesture is the one transaction of the press.
struct GestureTool {
    int32_t type;
    int32_t invite, processing, done, same, unable;  // messages; 0: none
    int32_t pressView, dragView;                     // 0: any view
    bool silentElsewhere;                            // a press in another view writes nothing
    void* (*place)();                                // the placed copy, null when refused
    void* (*current)();                              // the record current before; null: none
    const Vec4* (*follow)(void* r);                  // the read-out point, null: nothing changed
    bool (*extent)(const void* r);                   // null: any result is sound
    int32_t releaseViews, releaseWork;               // the release's refresh; 0: none
};

void Run(const GestureTool& tool, PendingCreation& p)
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(tool.invite, ""); break;
    case 0: {
        p.Forget();
        bool view = tool.pressView == 0 || InView(tool.pressView);
        if (!view && tool.silentElsewhere) break;
        if (view && !d->connected) {
            void* r = tool.place();
            if (r) p.Record(tool.type, r, tool.current ? tool.current() : nullptr);
        }
        if (!p.Live()) ShowPrompt(d->connected ? CREATION_WHILE_CONNECTED : tool.unable, "");
        break;
    }
    case 1: {
        if (!p.Live() || (tool.dragView && !InView(tool.dragView))) break;
        const Vec4* readout = tool.follow ? tool.follow(p.record) : &d->currentPoint;
        if (!readout) break;
        if (tool.processing) ShowPrompt(tool.processing, "");
        Readout(*readout);
        break;
    }
    case 2:
        if (!p.Live()) break;
        p.Finish(!tool.extent || tool.extent(p.record), tool.done, tool.same);
        if (tool.releaseViews) UpdateViews(tool.releaseViews, tool.releaseWork);
        break;
    default: break;
    }
}

const Vec4& Press() { return Doc()->gestureStart; }
const Vec4& Pointer() { return Doc()->currentPoint; }

template <typename T>
T* AtPress(T* r)
{
    if (r) {
        r->position.x = Press().x;
        r->position.y = Press().y;
    }
    return r;
}

// ---- The wall and the beam: an axis from the press to the pointer, joined at its ends.

template <typename T, T* (*Copy)(const T*), void (*SetEnds)(T*, const Vec4*, const Vec4*), void (*Detach)(T*),
          void (*Join)(T*)>
struct Axis {
    static T* Templ();
    static void* Place()
    {
        T* r = Copy(Templ());
        if (r) SetEnds(r, &Press(), &Press());
        return r;
    }
    static const Vec4* Follow(void* record)
    {
        T* r = static_cast<T*>(record);
        Vec4 start = r->start, end = Pointer();
        SetEnds(r, &start, &end);
        Detach(r);
        Join(r);
        return &r->end;
    }
    static bool Extent(const void* record)
    {
        const T* r = static_cast<const T*>(record);
        return Vec4Compare(&r->start, &r->end) != 0;
    }
};
using WallAxis = Axis<WallRecord, WallCopy, WallSetEnds, WallDetachJunctions, WallJoinEnds>;
using BeamAxis = Axis<BeamRecord, BeamCopy, BeamSetEnds, BeamDetachJunctions, BeamJoinEnds>;
template <>
WallRecord* WallAxis::Templ() { return Doc()->wallTemplate; }
template <>
BeamRecord* BeamAxis::Templ() { return Doc()->beamTemplate; }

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

void* PlaceCamera()
{
    CameraRecord* c = CameraCopy(Doc()->cameraTemplate);
    if (c) Aim(c, Vec4Make(Press().x, Press().y, c->eye.z), Vec4Make(Press().x, Press().y, c->target.z));
    return c;
}
const Vec4* FollowCamera(void* r)
{
    CameraRecord* c = static_cast<CameraRecord*>(r);
    Aim(c, Vec4(c->eye), Vec4Make(Pointer().x, Pointer().y, c->target.z));
    return &c->target;
}
bool CameraExtent(const void* r)
{
    const CameraRecord* c = static_cast<const CameraRecord*>(r);
    return Vec4Compare(&c->eye, &c->target) != 0;
}
void* CurrentCamera() { return Doc()->currentCamera; }

// ---- Dimensions and elevations: a second point that follows the pointer.

void* PlaceDimension()
{
    DimensionRecord* r = DimensionCopy(Doc()->dimensionTemplate);
    if (r) DimensionSetEnds(r, &Press(), &Press(), r->distance);
    return r;
}
const Vec4* FollowDimension(void* record)
{
    DimensionRecord* r = static_cast<DimensionRecord*>(record);
    DimensionSetEnds(r, &Press(), &Pointer(), r->distance);
    return &r->end;
}
bool DimensionExtent(const void* record)
{
    const DimensionRecord* r = static_cast<const DimensionRecord*>(record);
    return Vec4Compare(&r->start, &r->end) != 0;
}

void* PlaceElevation()
{
    ElevationRecord* e = ElevationCopy(Doc()->elevationTemplate);
    if (e) e->a = e->b = Flat(Press());
    return e;
}
const Vec4* FollowElevation(void* r)
{
    ElevationRecord* e = static_cast<ElevationRecord*>(r);
    e->b = Flat(Pointer());
    return &e->b;
}
bool ElevationExtent(const void* r)
{
    const ElevationRecord* e = static_cast<const ElevationRecord*>(r);
    return Vec4Compare(&e->a, &e->b) != 0;
}
void* CurrentElevation() { return Doc()->currentElevation; }

// ---- Records placed at the press and kept there or following the pointer.

void* PlaceLamp() { return AtPress(LampCopy(Doc()->lampTemplate)); }
void* PlaceSymbol() { return AtPress(SymbolCopy(Doc()->symbolTemplate)); }
void* PlaceText() { return AtPress(TextCopy(Doc()->textTemplate)); }
void* PlacePart()
{
    const PartRecord* entry = g_parts && g_currentPart >= 0 ? ListItemAs<PartRecord>(g_parts, g_currentPart) : nullptr;
    return entry ? AtPress(PartCopy(entry)) : nullptr;
}
const Vec4* FollowText(void* r) { return &(static_cast<TextRecord*>(r)->position = Pointer()); }
const Vec4* FollowPart(void* r) { return &(static_cast<PartRecord*>(r)->position = Pointer()); }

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
    Vec4 image = Press();
    image.w = 1.0;
    Vec4Transform(&image, &toImage);
    a->imagePoint.x = image.x;
    a->imagePoint.y = image.y;
    return a;
}

void* PlaceFloor()
{
    FloorRecord* f = FloorCopy(Doc()->floorTemplate);
    if (f) f->level = Press().z;
    return f;
}
const Vec4* FollowFloor(void* r)
{
    static_cast<FloorRecord*>(r)->level = Pointer().z;
    return &Pointer();
}
void* CurrentFloor() { return Doc()->currentFloor; }

// ---- The opening: two offsets along the wall under the pointer.

// The offset along the wall of the foot of the point on its axis, kept on the wall: the
// pointer may lie anywhere between the wall's faces, not only on its axis, and there the
// straight distance from the start would overstate the offset.
double OffsetAlong(const WallRecord* wall, const Vec4& p)
{
    double length = Vec4Distance(&wall->start, &wall->end);
    double dx = wall->end.x - wall->start.x, dy = wall->end.y - wall->start.y;
    double plane = std::hypot(dx, dy);
    if (!(plane > 0.0)) return Vec4Distance(&p, &wall->start);
    double along = ((p.x - wall->start.x) * dx + (p.y - wall->start.y) * dy) / plane;
    along = std::fmin(std::fmax(along, 0.0), plane);
    return along * length / plane;
}

void* PlaceOpening()
{
    DocumentState* d = Doc();
    if (ElementKindOf(d->pointed) != static_cast<int32_t>(KIND_WALL)) return nullptr;
    WallRecord* wall = static_cast<WallRecord*>(d->pointed);
    OpeningRecord* o = OpeningCopy(d->openingTemplate);
    if (!o) return nullptr;
    o->wall = wall;
    s_openingPress = OffsetAlong(wall, Pointer());
    o->startOffset = o->endOffset = s_openingPress;
    return o;
}
const Vec4* FollowOpening(void* r)
{
    OpeningRecord* o = static_cast<OpeningRecord*>(r);
    if (Doc()->pointed != o->wall) {
        ShowPrompt(227, "");
        return nullptr;
    }
    double at = OffsetAlong(o->wall, Pointer());
    o->startOffset = std::fmin(s_openingPress, at);
    o->endOffset = std::fmax(s_openingPress, at);
    return &Pointer();
}
bool OpeningExtent(const void* r)
{
    const OpeningRecord* o = static_cast<const OpeningRecord*>(r);
    return std::fabs(o->endOffset - o->startOffset) > 1e-10;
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

void* PlaceRaster()
{
    const RasterRecord* templ = Doc()->rasterTemplate;
    if (templ->width <= 1 || templ->height <= 1) return nullptr;
    RasterRecord* r = RasterCopy(templ);
    if (r) SetAllCorners(r->corners, Press());
    return r;
}
const Vec4* FollowRaster(void* record)
{
    RasterRecord* r = static_cast<RasterRecord*>(record);
    RectangleDrag(r->corners, r->width, r->height);
    g_toolViews.DrawRubberBand(&Press(), &Pointer());
    return &Pointer();
}
bool RasterExtent(const void* r) { return !Flat(static_cast<const RasterRecord*>(r)->corners); }

// ---- The table: id, messages (invite, processing, done at the release, same points,
// unable), press and drag views, and the steps.

constexpr int32_t PLAN = VIEW_PLAN;
const GestureTool kWall{TOOL_WALL, 211, 212, 213, 215, 216, PLAN, PLAN, false, WallAxis::Place, nullptr,
                        WallAxis::Follow, WallAxis::Extent, 0x4707, REFRESH_MAQUETTE};
const GestureTool kBeam{TOOL_BEAM, 254, 255, 256, 258, 259, PLAN, PLAN, false, BeamAxis::Place, nullptr,
                        BeamAxis::Follow, BeamAxis::Extent, 0x4707, REFRESH_MAQUETTE};
const GestureTool kCamera{TOOL_CAMERA, 427, 428, 429, 431, 432, PLAN, PLAN, false, PlaceCamera, CurrentCamera,
                          FollowCamera, CameraExtent, 0, 0};
const GestureTool kDimension{TOOL_DIMENSION, 281, 282, 283, 285, 286, PLAN, PLAN, false, PlaceDimension, nullptr,
                             FollowDimension, DimensionExtent, 0, 0};
const GestureTool kElevation{TOOL_ELEVATION, 450, 451, 0, 454, 455, PLAN, 0, false, PlaceElevation,
                             CurrentElevation, FollowElevation, ElevationExtent, VIEW_PLAN, REFRESH_PLAIN};
const GestureTool kOpening{TOOL_OPENING, 223, 224, 225, 228, 229, 0, 0, false, PlaceOpening, nullptr,
                           FollowOpening, OpeningExtent, 0x4707, REFRESH_MAQUETTE};
const GestureTool kRaster{TOOL_RASTER, 398, 399, 400, 402, 403, PLAN, PLAN, false, PlaceRaster, nullptr,
                          FollowRaster, RasterExtent, 0x205, REFRESH_PLAIN};
const GestureTool kAnchor{TOOL_ANCHOR, 406, 407, 408, 0, 410, 0, 0, false, PlaceAnchor, nullptr, nullptr, nullptr,
                          0, 0};
const GestureTool kFloor{TOOL_FLOOR, 439, 440, 0, 0, 443, VIEW_FACADE, VIEW_FACADE, false, PlaceFloor, CurrentFloor,
                         FollowFloor, nullptr, 0, 0};
const GestureTool kLamp{TOOL_LAMP, 418, 419, 0, 0, 422, PLAN, PLAN, false, PlaceLamp, nullptr, nullptr, nullptr, 0, 0};
const GestureTool kSymbol{TOOL_SYMBOL, 291, 292, 0, 0, 295, PLAN, 0, false, PlaceSymbol, nullptr, nullptr, nullptr,
                          0, 0};
const GestureTool kText{TOOL_TEXT, 373, 374, 0, 0, 377, PLAN, PLAN, true, PlaceText, nullptr, FollowText, nullptr,
                        0, 0};
const GestureTool kPart{TOOL_PART, 386, 387, 0, 0, 390, PLAN, PLAN, true, PlacePart, nullptr, FollowPart, nullptr,
                        0, 0};

// The records being drawn, one per tool.
PendingCreation s_anchor, s_beam, s_camera, s_dimension, s_elevation, s_floor, s_lamp, s_opening, s_raster,
    s_symbol, s_text, s_part, s_wall;

}  // namespace

void ToolWall() { Run(kWall, s_wall); }
void ToolBeam() { Run(kBeam, s_beam); }
void ToolCamera() { Run(kCamera, s_camera); }
void ToolDimension() { Run(kDimension, s_dimension); }
void ToolElevation() { Run(kElevation, s_elevation); }
void ToolRaster() { Run(kRaster, s_raster); }
void ToolAnchor() { Run(kAnchor, s_anchor); }
void ToolLamp() { Run(kLamp, s_lamp); }
void ToolSymbol() { Run(kSymbol, s_symbol); }
void ToolText() { Run(kText, s_text); }
void ToolPart() { Run(kPart, s_part); }

void ToolOpening()
{
    DocumentState* d = Doc();
    // An opening under the pointer stands for its wall.
    if (ElementKindOf(d->pointed) == static_cast<int32_t>(KIND_OPENING))
        d->pointed = static_cast<OpeningRecord*>(d->pointed)->wall;
    bool releasing = d->toolPhase == 2 && s_opening.Live();
    Run(kOpening, s_opening);
    if (releasing) s_openingPress = 0.0;
}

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
    Run(kFloor, s_floor);
}

void ToolPost()
{
    DocumentState* d = Doc();
    switch (d->toolPhase) {
    case 3: ShowPrompt(266, ""); break;
    case 0:
        PostDestroy(&s_post);
        if (d->connected) {
            ShowPrompt(CREATION_WHILE_CONNECTED, "");
            break;
        }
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
