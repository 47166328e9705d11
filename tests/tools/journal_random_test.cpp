// Long random runs of pushes, undos and redos: after every step the document must equal
// the state recorded for its journal position, after every undo-all the starting state
// and after every redo-all the final one. A new transaction type joins by adding a
// recorder to kRecorders (and its records to Fingerprint). Besides the recorders that
// build records themselves, the creation and vertex tools record by whole gestures.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "model/element_id.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/elevation.h"
#include "model/lamp.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "model/view.h"
#include "base/random.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/journal_random_walk.h"
#include "tests/tools/tool_fixture.h"
#include "tools/commit.h"

namespace {

int32_t RandomIn(int32_t n) { return RandomNext() % n; }

Vec4 RandomGridPoint() { return Vec4Make(RandomIn(5), RandomIn(5), 0); }

// Records one transaction with the record-then-apply idiom; false when there is nothing
// to record in the present document.
typedef bool (*Recorder)();

bool Push(int32_t type, void* object, void* value = nullptr)
{
    Transaction* t = CommitBegin(type);
    if (!t) return false;
    CommitAdd(t, object);
    if (value) CommitAddValue(t, value);
    CommitPush(t);
    return true;
}

bool RecordWall()
{
    WallRecord* w = WallCopy(g_document->wallTemplate);
    Vec4 a = RandomGridPoint(), b = RandomGridPoint();
    WallSetEnds(w, &a, &b);
    return Push(TOOL_WALL, w);
}

bool RecordBeam()
{
    BeamRecord* b = BeamCopy(g_document->beamTemplate);
    Vec4 p = RandomGridPoint(), q = RandomGridPoint();
    BeamSetEnds(b, &p, &q);
    return Push(TOOL_BEAM, b);
}

bool RecordPost()
{
    PostRecord* p = PostCopy(g_document->postTemplate);
    p->position = RandomGridPoint();
    return Push(TOOL_POST, p);
}

bool RecordOpening()
{
    List* walls = g_document->currentFloor->walls;
    if (walls->count == 0) return false;
    WallRecord* w = ListItemAs<WallRecord>(walls, RandomIn(static_cast<int32_t>(walls->count)));
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    double length = Vec4Distance(&w->start, &w->end);
    o->wall = w;
    o->startOffset = length * RandomIn(50) / 100.0;
    o->endOffset = o->startOffset + length * RandomIn(50) / 100.0;
    return Push(TOOL_OPENING, o);
}

bool RecordFloor()
{
    FloorRecord* f = FloorCopy(g_document->floorTemplate);
    f->level = 3.0 * (1 + RandomIn(4));
    return Push(TOOL_FLOOR, f, g_document->currentFloor);
}

// ---- Creations by gesture and vertex insertions: the tools drive the journal through
// the dispatcher, as the views will, so that their refusals, the floor reordering and the
// slab reversals are part of every run.

// Whether the gesture recorded: the newest applied transaction is a new one.
struct Recorded {
    const Transaction* last = JournalFindLastApplied();
    bool operator()() const { return JournalFindLastApplied() != last; }
};

double GridCoordinate() { return RandomIn(9) / 2.0; }

// A gesture of the tool from a random point to another (or the same: a click), in the view.
bool Gesture(int32_t tool, int32_t view)
{
    DocumentState* d = g_document;
    Recorded recorded;
    d->currentTool = tool;
    d->activeViewKind = view;
    double ax = GridCoordinate(), ay = GridCoordinate();
    double bx = RandomIn(4) == 0 ? ax : GridCoordinate(), by = RandomIn(4) == 0 ? ay : GridCoordinate();
    GestureDriver::Drag(ax, ay, bx, by);
    d->currentTool = TOOL_SELECTION;
    return recorded();
}

bool GestureWall() { return Gesture(TOOL_WALL, VIEW_PLAN); }
bool GestureBeam() { return Gesture(TOOL_BEAM, VIEW_PLAN); }
bool GestureCamera() { return Gesture(TOOL_CAMERA, VIEW_PLAN); }
bool GesturePost() { return Gesture(TOOL_POST, VIEW_PLAN); }
bool GestureDimension() { return Gesture(TOOL_DIMENSION, VIEW_PLAN); }
bool GestureElevation() { return Gesture(TOOL_ELEVATION, VIEW_PLAN); }
bool GestureFloor() { return Gesture(TOOL_FLOOR, VIEW_FACADE); }
bool GestureLamp() { return Gesture(TOOL_LAMP, VIEW_PLAN); }
bool GestureRaster() { return Gesture(TOOL_RASTER, VIEW_PLAN); }
bool GestureSymbol() { return Gesture(TOOL_SYMBOL, VIEW_PLAN); }
bool GestureText() { return Gesture(TOOL_TEXT, VIEW_PLAN); }
bool GestureView() { return Gesture(TOOL_VIEW, VIEW_LAYOUT); }
bool GestureCurve() { return Gesture(TOOL_CURVE, VIEW_PLAN); }
bool GestureSlab() { return Gesture(TOOL_SLAB, VIEW_PLAN); }

// An opening pressed on a wall of the current floor and dragged along it.
bool GestureOpening()
{
    List* walls = g_document->currentFloor->walls;
    if (walls->count == 0) return false;
    WallRecord* w = ListItemAs<WallRecord>(walls, RandomIn(static_cast<int32_t>(walls->count)));
    Vec4 a, b;
    Vec4Lerp(&a, &w->start, &w->end, RandomIn(5) / 4.0);
    Vec4Lerp(&b, &w->start, &w->end, RandomIn(5) / 4.0);
    Recorded recorded;
    g_document->currentTool = TOOL_OPENING;
    g_document->activeViewKind = VIEW_PLAN;
    GestureDriver::Drag(a.x, a.y, b.x, b.y);
    g_document->currentTool = TOOL_SELECTION;
    return recorded();
}

// A vertex put into a segment of a curve or slab of the current floor and dragged to a
// random point, which may turn a slab inside out.
bool GestureVertex()
{
    FloorRecord* f = g_document->currentFloor;
    uint32_t curves = f->curves->count, slabs = f->slabs->count;
    if (curves + slabs == 0) return false;
    uint32_t k = static_cast<uint32_t>(RandomIn(static_cast<int32_t>(curves + slabs)));
    const PathRecord* path = k < curves ? ListItemAs<CurveRecord>(f->curves, k)->path
                                        : ListItemAs<PathRecord>(ListItemAs<SlabRecord>(f->slabs, k - curves)->contours->contours, 0);
    uint32_t n = path->points->count;
    if (n < 2) return false;
    uint32_t i = static_cast<uint32_t>(RandomIn(static_cast<int32_t>(n)));
    const Vec4& p = ListItemAs<PointNode>(path->points, i)->position;
    const Vec4& q = ListItemAs<PointNode>(path->points, (i + 1) % n)->position;
    Recorded recorded;
    DocumentState* d = g_document;
    d->currentTool = TOOL_VERTEX;
    d->returnTool = TOOL_SELECTION;
    d->activeViewKind = VIEW_PLAN;
    GestureDriver::Drag((p.x + q.x) / 2, (p.y + q.y) / 2, GridCoordinate(), GridCoordinate());
    d->currentTool = TOOL_SELECTION;
    return recorded();
}

void AddPoint(std::string& s, const Vec4& p)
{
    char text[64];
    std::snprintf(text, sizeof text, " (%.6f %.6f %.6f)", p.x, p.y, p.z);
    s += text;
}

void AddPath(std::string& s, const PathRecord* path)
{
    for (PointNode* node : ListItems<PointNode>(path->points)) AddPoint(s, node->position);
}

// The records of the gesture tools, points in list order.
std::string ToolRecords()
{
    DocumentState* d = g_document;
    std::string s;
    auto header = [&](const char* name, const ElementHeader* e) { s += std::string("\n") + name + " #" + std::to_string(e->id); };
    for (FloorRecord* f : ListItems<FloorRecord>(d->floors)) {
        for (CurveRecord* c : ListItems<CurveRecord>(f->curves)) {
            header("curve", c);
            AddPath(s, c->path);
        }
        for (SlabRecord* slab : ListItems<SlabRecord>(f->slabs)) {
            header("slab", slab);
            for (PathRecord* contour : ListItems<PathRecord>(slab->contours->contours)) {
                s += " |";
                AddPath(s, contour);
            }
        }
        for (DimensionRecord* m : ListItems<DimensionRecord>(f->dimensions)) {
            header("dimension", m);
            AddPoint(s, m->start);
            AddPoint(s, m->end);
        }
        for (RasterRecord* r : ListItems<RasterRecord>(f->rasters)) {
            header("raster", r);
            AddPath(s, r->corners);
        }
        for (SymbolRecord* m : ListItems<SymbolRecord>(f->symbols)) {
            header("symbol", m);
            AddPoint(s, m->position);
        }
        for (TextRecord* t : ListItems<TextRecord>(f->texts)) {
            header("text", t);
            AddPoint(s, t->position);
        }
    }
    for (CameraRecord* c : ListItems<CameraRecord>(d->cameras)) {
        header("camera", c);
        AddPoint(s, c->eye);
        AddPoint(s, c->target);
        if (!std::isfinite(c->polar) || !std::isfinite(c->azimuth)) s += " NaN!";
    }
    for (ElevationRecord* e : ListItems<ElevationRecord>(d->elevations)) {
        header("elevation", e);
        AddPoint(s, e->a);
        AddPoint(s, e->b);
    }
    for (LampRecord* l : ListItems<LampRecord>(d->lamps)) {
        header("lamp", l);
        AddPoint(s, l->position);
    }
    for (ViewRecord* v : ListItems<ViewRecord>(d->views)) {
        header("view", v);
        AddPath(s, v->corners);
    }
    s += "\ncurrent camera " + std::to_string(d->currentCamera ? d->currentCamera->id : -1);
    s += " elevation " + std::to_string(d->currentElevation ? d->currentElevation->id : -1) + "\n";
    return s;
}

// ---- End of the gesture tools' block.

const Recorder kRecorders[] = {RecordWall, RecordBeam, RecordPost, RecordOpening, RecordFloor,
                               GestureWall, GestureBeam, GestureCamera, GesturePost, GestureDimension,
                               GestureElevation, GestureFloor, GestureLamp, GestureRaster, GestureSymbol,
                               GestureText, GestureView, GestureCurve, GestureSlab, GestureOpening,
                               GestureVertex, GestureVertex, GestureVertex};

// The model as the views and the lists see it, with coordinates rounded so that the
// re-outlining of joined walls may differ in the last bits.
void Add(std::string& s, const char* format, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    s += line;
}

void AddElement(std::string& s, const ElementHeader* e)
{
    s += "#" + std::to_string(e->id);
    if (ElementFromId(e->id) != e) s += "(id table!)";
}

template <typename T>
void AddAxis(std::string& s, const T* r)
{
    AddElement(s, r);
    Add(s, " %.6f %.6f %.6f %.6f", r->start.x, r->start.y, r->end.x, r->end.y);
    for (const Vec4& c : r->corners) Add(s, " %.6f %.6f", c.x, c.y);
    s += r->startJunction ? " j" : " -";
    s += r->endJunction ? "j\n" : "-\n";
}

void AddIds(std::string& s, const char* name, const List* list)
{
    s += name;
    for (ElementHeader* e : ListItems<ElementHeader>(list)) s += " " + std::to_string(e->id);
    s += "\n";
}

std::string Fingerprint(const GroupRecord* group, const TaskRecord* root, const CompositeRecord* composite)
{
    std::string s;
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors)) {
        s += "floor";
        AddElement(s, f);
        Add(s, " %.3f\n", f->level);
        for (WallRecord* w : ListItems<WallRecord>(f->walls)) {
            s += " wall";
            AddAxis(s, w);
            for (OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
                s += "  opening";
                AddElement(s, o);
                Add(s, " %.6f %.6f\n", o->startOffset, o->endOffset);
            }
        }
        for (BeamRecord* b : ListItems<BeamRecord>(f->beams)) {
            s += " beam";
            AddAxis(s, b);
        }
        for (PostRecord* p : ListItems<PostRecord>(f->posts)) {
            s += " post";
            AddElement(s, p);
            Add(s, " %.6f %.6f\n", p->position.x, p->position.y);
        }
    }
    s += ToolRecords();
    s += "current " + std::to_string(g_document->currentFloor->id) + "\n";
    AddIds(s, "members", group->members);
    AddIds(s, "task", root->elements);
    AddIds(s, "users", composite->users);
    return s;
}

class JournalRandomTest : public ModelTest {
protected:
    FakeServices fake;
    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        GestureDriver::Prepare();
        GiveRasterTemplateAnImage(200, 100);
        AddWall(0, 0, 4, 0);
        AddWall(4, 0, 4, 4);
        AddBeam(0, 4, 4, 4);
    }
    void TearDown() override
    {
        GestureDriver::Restore();
        ModelTest::TearDown();
    }
};

TEST_F(JournalRandomTest, LongRandomRunsComeBackToEveryRecordedState)
{
    std::vector<JournalRecorder> recorders(std::begin(kRecorders), std::end(kRecorders));
    JournalWalkCounts counts =
        JournalRandomWalk(20261212, 10000, recorders, [&] { return Fingerprint(group, root, composite); });
    EXPECT_GT(counts.undoAlls, 10);
    EXPECT_GT(counts.redoAlls, 10);
    for (int32_t type : {TOOL_WALL, TOOL_BEAM, TOOL_CAMERA, TOOL_POST, TOOL_DIMENSION, TOOL_ELEVATION, TOOL_FLOOR,
                         TOOL_LAMP, TOOL_RASTER, TOOL_SYMBOL, TOOL_TEXT, TOOL_VIEW, TOOL_CURVE, TOOL_SLAB, TOOL_OPENING,
                         TOOL_VERTEX})
        EXPECT_GT(counts.types[type], 20) << "type " << type;
    // TearDown destroys the document with a journal of applied and undone transactions.
}

}  // namespace
