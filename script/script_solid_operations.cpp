// The primitives that work on script solids and on points written as lists: transforms,
// copies and arrays, booleans, attributes, measures, and the point helpers that compute
// curves for scripts to build with. Like the creation primitives they change the
// document's solid list directly and record nothing in the journal.
//
// Solids are named by their place in the solid list from 1; a number that names none is
// skipped. Point lists given to a transform are never changed: the result is a new list,
// so that a quoted literal gives the same geometry every time its expression is run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/face.h"
#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "geometry/solid_primitives.h"
#include "geometry/vector.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/shared_session.h"
#include "script/script_account.h"
#include "script/script_eval.h"
#include "script/script_primitive_args.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "script/script_walk.h"

// The primitives of this family, named by the primitives' table.
namespace script_solid_operations {

// A list built front to back.
struct ListBuilder {
    ScriptCell* head = g_scriptEmptyList;
    ScriptCell* tail = nullptr;
    void Add(ScriptCell* item)
    {
        ScriptCell* pair = ScriptCons(item, g_scriptEmptyList);
        if (tail) {
            tail->pair.cdr = pair;
        } else {
            head = pair;
        }
        tail = pair;
    }
};

// The solid list as it would be had nothing waited for the end of the script.
List* Solids()
{
    ScriptModelWorkNow();
    return g_document ? g_document->solids : nullptr;
}

// Whether the text under evaluation is one every copy of a shared document applies: it sees
// and numbers only the solids such texts made, in their order. The maquette's solids (built,
// given up, run or cut by a copy's section as that copy's user did) and those the user's own
// texts made are each copy's own, and differ from copy to copy.
bool SeesOnlyShared() { return ScriptEveryCopyText(); }

bool Shared(const SolidRecord* s) { return s->everyCopy && s->originFlags == SOLID_ORIGIN_PROCEDURE; }

// Whether a primitive may change these solids in place: one a text every copy applied made
// changes, while connected, only by such a text (the gate says the refusal).
bool MayChange(const SolidRecord* s, SharedWriter writer) { return !Shared(s) || !SharedGateRefuses(writer); }
bool MayChange(const std::vector<SolidRecord*>& solids, SharedWriter writer)
{
    for (const SolidRecord* s : solids)
        if (Shared(s)) return !SharedGateRefuses(writer);
    return true;
}

// The solids every copy has, in the order they were made: what a text every copy applies
// numbers. Kept from one text to the next, the solids such a text makes added as it makes
// them, and made again from the document's list only when it may have lost one of them (one
// was destroyed, the list is another or holds other solids first): a peer's loop that makes
// solids in a large model neither walks the model at each solid nor sorts anything.
class SharedSolids {
public:
    const std::vector<SolidRecord*>& In(const List* solids)
    {
        if (!Known(solids)) {
            shared_.clear();
            for (SolidRecord* s : ListItems<SolidRecord>(solids))
                if (Shared(s)) shared_.push_back(s);
            std::sort(shared_.begin(), shared_.end(),
                      [](const SolidRecord* a, const SolidRecord* b) { return a->everyCopy < b->everyCopy; });
            list_ = solids;
            head_ = solids->head;
            gone_ = g_everyCopySolidsGone;
        }
        return shared_;
    }
    // The solid, the last such a text made, was appended to the list: its number.
    int32_t Appended(const List* solids, SolidRecord* solid)
    {
        if (Known(solids) && Shared(solid)) shared_.push_back(solid);
        return static_cast<int32_t>(In(solids).size());
    }

private:
    bool Known(const List* solids) const
    {
        return solids == list_ && solids->head == head_ && g_everyCopySolidsGone == gone_ && solids->count >= shared_.size();
    }
    std::vector<SolidRecord*> shared_;
    const List* list_ = nullptr;
    const ListNode* head_ = nullptr;
    uint64_t gone_ = 0;
};
SharedSolids s_shared;

// The solids texts every copy applies made so far, in this process.
int64_t s_everyCopyMade = 0;

// The solid a cell names, or null. Each lookup walks the solid list from the nearest of its
// ends and the solid found last: the numbers of a target list mostly follow one another, up
// or down (an array's result runs newest first), so that naming every solid of a long list
// walks it about once rather than once a number. Lives for one primitive, while the list
// only grows at its end.
class SolidFinder {
public:
    SolidRecord* operator()(const ScriptCell* cell)
    {
        List* solids = Solids();
        if (!solids || cell->type != SCRIPT_NUMBER) return nullptr;
        int32_t n = ScriptTruncate(cell->number);
        if (SeesOnlyShared()) {
            const std::vector<SolidRecord*>& shared = s_shared.In(solids);
            return n >= 1 && static_cast<size_t>(n) <= shared.size() ? shared[static_cast<size_t>(n - 1)] : nullptr;
        }
        if (n < 1 || static_cast<uint32_t>(n) > solids->count) return nullptr;
        uint32_t want = static_cast<uint32_t>(n - 1);
        // Another list, or one that lost solids (deferred work run by Solids): start afresh.
        if (solids != list_ || solids->count < count_ || !node_) {
            list_ = solids;
            node_ = nullptr;
        }
        count_ = solids->count;
        uint32_t fromTail = solids->count - 1 - want;
        uint32_t fromLast = node_ ? (want > at_ ? want - at_ : at_ - want) : UINT32_MAX;
        if (want <= fromTail && want <= fromLast) {
            node_ = solids->head;
            at_ = 0;
        } else if (fromTail <= fromLast) {
            node_ = solids->tail;
            at_ = solids->count - 1;
        }
        for (; at_ < want; at_++) node_ = node_->next;
        for (; at_ > want; at_--) node_ = node_->prev;
        return static_cast<SolidRecord*>(node_->item);
    }

private:
    const List* list_ = nullptr;
    ListNode* node_ = nullptr;
    uint32_t at_ = 0;
    uint32_t count_ = 0;
};

// The solids a target list's elements name, in order, with repeats.
std::vector<SolidRecord*> SolidsNamed(const std::vector<ScriptCell*>& items)
{
    SolidFinder solidOf;
    std::vector<SolidRecord*> solids;
    for (ScriptCell* item : items)
        if (SolidRecord* s = solidOf(item)) solids.push_back(s);
    return solids;
}

// The solids a target list names, in order, with repeats; false when the walk stopped (a
// circular list, with its note, or the work must stop).
bool TargetSolids(ScriptCell* target, std::vector<SolidRecord*>* solids)
{
    std::vector<ScriptCell*> items;
    if (!ScriptWalkElements(target, &items)) return false;
    *solids = SolidsNamed(items);
    return true;
}

// Charges a visit of each solid named (a solid named twice is read twice); false: stop.
bool VisitSolids(const std::vector<SolidRecord*>& solids)
{
    for (const SolidRecord* s : solids)
        if (!ScriptVisitSolid(s)) return false;
    return true;
}

// Appends a new solid as a script solid; its number, or null when there is none.
ScriptCell* Append(SolidRecord* s)
{
    if (!s) return nullptr;
    s->originFlags = SOLID_ORIGIN_PROCEDURE;
    if (!ScriptChargeSolid(s)) {
        SolidDestroy(&s);
        return nullptr;
    }
    const int32_t n = ScriptSolidAppend(s);
    return n ? ScriptMakeNumber(n) : nullptr;
}

// The solid keeps its place and number and draws nothing.
void Empty(SolidRecord* s)
{
    ListClear(s->faces);
    ListClear(s->vertices);
}

// What a primitive did to the document so far, to be put back exactly when its work is
// stopped half way (Escape, a spent account): the solids it moved or flipped as they were
// before it first touched them, the vertices and faces of those it emptied, and the
// solids it appended at the end of the list.
class Changes {
public:
    ~Changes()
    {
        // Kept aside until now (or the empty lists the undo took back): freed as an
        // emptied solid's are, faces first.
        for (auto& e : emptied_) {
            ListDestroy(&e.faces);
            ListDestroy(&e.vertices);
        }
    }
    // Before the solid is moved: keeps its vertices' positions and its faces as they are.
    void Moving(SolidRecord* s)
    {
        if (moved_.count(s)) return;
        Saved& saved = moved_[s];
        saved.box = s->box;
        saved.matrix = s->matrix;
        saved.positions.reserve(s->vertices->count);
        for (const PointNode* v : ListItems<PointNode>(s->vertices)) saved.positions.push_back(v->position);
        saved.faces.reserve(s->faces->count);
        for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) saved.faces.push_back(*f);
        order_.push_back(s);
    }
    // Empties the solid (it keeps its place and number and draws nothing); its vertices
    // and faces are kept aside until the work is done. False when memory runs out.
    bool Empty(SolidRecord* s)
    {
        List* vertices = ListCreate(s->vertices->compare, s->vertices->free);
        List* faces = ListCreate(s->faces->compare, s->faces->free);
        if (!vertices || !faces) {
            if (vertices) ListDestroy(&vertices);
            if (faces) ListDestroy(&faces);
            return false;
        }
        emptied_.push_back(Emptied{s, s->vertices, s->faces});
        s->vertices = vertices;
        s->faces = faces;
        return true;
    }
    void Appended() { ++appended_; }
    // Puts everything back as it was; the primitive's answer then is the empty list.
    ScriptCell* Undo()
    {
        List* solids = g_document ? g_document->solids : nullptr;
        for (; solids && appended_ > 0 && solids->tail; --appended_) {
            SolidRecord* s = static_cast<SolidRecord*>(solids->tail->item);
            ListRemoveTail(solids);
            SolidDestroy(&s);
        }
        for (size_t i = emptied_.size(); i-- > 0;) {
            Emptied& e = emptied_[i];
            std::swap(e.solid->vertices, e.vertices);
            std::swap(e.solid->faces, e.faces);
        }
        for (SolidRecord* s : order_) {
            const Saved& saved = moved_[s];
            size_t i = 0;
            for (PointNode* v : ListItems<PointNode>(s->vertices))
                if (i < saved.positions.size()) v->position = saved.positions[i++];
            i = 0;
            for (FaceRecord* f : ListItems<FaceRecord>(s->faces))
                if (i < saved.faces.size()) *f = saved.faces[i++];
            s->box = saved.box;
            s->matrix = saved.matrix;
        }
        moved_.clear();
        order_.clear();
        return g_scriptEmptyList;
    }

private:
    struct Saved {
        std::vector<Vec4> positions;
        std::vector<FaceRecord> faces;
        BoundingBox box;
        Matrix4 matrix;
    };
    struct Emptied {
        SolidRecord* solid;
        List* vertices;
        List* faces;
    };
    std::unordered_map<SolidRecord*, Saved> moved_;
    std::vector<SolidRecord*> order_;
    std::vector<Emptied> emptied_;
    uint32_t appended_ = 0;
};

// A transformation that turns space inside out (a negative scale) would leave the faces
// facing inward: turn them back as the mirror does.
void TransformSolid(SolidRecord* s, const Matrix4* m)
{
    SolidTransform(s, m);
    if (Mat4Determinant(m) < 0.0)
        for (FaceRecord* f : ListItems<FaceRecord>(s->faces)) FaceFlip(f);
}

ScriptCell* PointCell(const Vec4& p)
{
    return ScriptCons(ScriptMakeNumber(p.x),
                      ScriptCons(ScriptMakeNumber(p.y), ScriptCons(ScriptMakeNumber(p.z), g_scriptEmptyList)));
}

// A list whose first three elements are numbers.
bool IsPoint(const ScriptCell* c, Vec4* p)
{
    double xyz[3];
    if (c->type != SCRIPT_PAIR || !ScriptReadNumbers(const_cast<ScriptCell*>(c), xyz, 3)) return false;
    *p = Vec4{xyz[0], xyz[1], xyz[2], 1};
    return true;
}

// Applies the matrix to every solid the target names and returns a new list in which
// each point is replaced by its transformed copy; other elements are kept as they are.
ScriptCell* Transform(ScriptCell* rest, const Matrix4* m)
{
    ScriptCell* target = ScriptCar(rest);
    if (!ScriptIsPair(target)) return target;
    std::vector<ScriptCell*> items;
    if (!ScriptWalkElements(target, &items)) return g_scriptEmptyList;
    // Each solid named is moved as often as it is named, each charged as it goes; stopped
    // half way, the solids moved so far are put back.
    SolidFinder solidOf;
    Changes changes;
    ListBuilder result;
    for (ScriptCell* item : items) {
        Vec4 p;
        if (SolidRecord* s = solidOf(item)) {
            if (!MayChange(s, SHARED_WRITER_SOLID_MOVE) || !ScriptVisitSolid(s)) return changes.Undo();
            changes.Moving(s);
            TransformSolid(s, m);
        } else if (IsPoint(item, &p)) {
            if (!ScriptVisitItems(1)) return changes.Undo();
            Vec4Transform(&p, m);
            // What follows the three coordinates stays shared; only the numbers are new.
            ScriptCell* tail = item->pair.cdr->pair.cdr->pair.cdr;
            item = ScriptCons(ScriptMakeNumber(p.x),
                              ScriptCons(ScriptMakeNumber(p.y), ScriptCons(ScriptMakeNumber(p.z), tail)));
        }
        result.Add(item);
    }
    return result.head;
}

ScriptCell* PrimTranslate(ScriptCell* a)
{
    double v[3] = {0, 0, 0};
    ScriptCell* rest = ScriptReadOptional(a, v, 3);
    Matrix4 m;
    Mat4Translation(&m, v[0], v[1], v[2]);
    return Transform(rest, &m);
}

// Up to three coordinates of a list; *complete when all three were numbers.
void ReadAxisPoint(ScriptCell* list, double xyz[3], bool* complete)
{
    size_t i = 0;
    for (; i < 3 && ScriptIsPair(list) && list->pair.car->type == SCRIPT_NUMBER; ++i, list = list->pair.cdr)
        xyz[i] = list->pair.car->number;
    *complete = i == 3;
}

ScriptCell* PrimRotate(ScriptCell* a)
{
    double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
    bool axis1 = false, axis2 = false;
    if (ScriptIsPair(a) && a->pair.car->type == SCRIPT_PAIR) {
        ReadAxisPoint(a->pair.car, p1, &axis1);
        a = a->pair.cdr;
        if (ScriptIsPair(a) && a->pair.car->type == SCRIPT_PAIR) {
            ReadAxisPoint(a->pair.car, p2, &axis2);
            a = a->pair.cdr;
        }
    }
    double angles[3] = {0, 0, 0};
    ScriptCell* rest = ScriptReadOptional(a, angles, 3);
    Matrix4 m;
    if (axis1 && axis2) {
        Mat4AxisRotation(&m, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], DegToRad(angles[0]));
    } else {
        Mat4Rotation(&m, DegToRad(angles[0]), DegToRad(angles[1]), DegToRad(angles[2]));
    }
    return Transform(rest, &m);
}

ScriptCell* PrimScale(ScriptCell* a)
{
    double v[3] = {1, 1, 1};
    ScriptCell* rest = ScriptReadOptional(a, v, 3);
    for (double& f : v)
        if (f == 0.0) f = 1.0;
    Matrix4 m;
    Mat4Scaling(&m, v[0], v[1], v[2]);
    return Transform(rest, &m);
}

// Whether copies copies of each of the solids fit what one call may make; else the copy
// note with the limit, and nothing is to be copied.
bool CopiesFit(int64_t copies, const std::vector<SolidRecord*>& solids)
{
    int64_t cost = 0;
    // Held just past the limit: a long list of large solids cannot overflow the sum.
    for (const SolidRecord* s : solids) cost = std::min(cost + SolidCopyCost(s), SOLID_COPY_LIMIT + 1);
    if (SolidCopiesFit(copies, cost)) return true;
    std::wstring limit = std::to_wstring(SOLID_COPY_LIMIT);
    ReportInterpreterMessage(SCRIPT_COPY_NOTE, limit.c_str());
    return false;
}

ScriptCell* PrimCopy(ScriptCell* a)
{
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(ScriptCar(a), &solids) || !CopiesFit(1, solids)) return g_scriptEmptyList;
    Changes changes;
    ScriptCell* result = g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        if (!ScriptVisitSolid(s)) return changes.Undo();
        ScriptCell* n = Append(SolidCopy(s));
        if (n) changes.Appended();
        else if (ScriptInterrupted()) return changes.Undo();
        if (n) result = ScriptCons(n, result);
    }
    return result;
}

// A count of copies read from a number: a negative one makes none.
int32_t CopyCount(double v) { return std::max(0, ScriptTruncate(v)); }

ScriptCell* PrimLinearArray(ScriptCell* a)
{
    double v[3] = {1, 1, 1};
    ScriptCell* target = ScriptCar(ScriptReadOptional(a, v, 3));
    int32_t count = CopyCount(v[0]), axis = ScriptTruncate(v[1]);
    std::vector<ScriptCell*> items;
    if (!ScriptWalkElements(target, &items) || !CopiesFit(count - 1, SolidsNamed(items))) return g_scriptEmptyList;
    if (axis < 1 || axis > 3) axis = 1;
    SolidFinder solidOf;
    Changes changes;
    ScriptCell* result = g_scriptEmptyList;
    for (ScriptCell* item : items) {
        if (item->type != SCRIPT_NUMBER) continue;
        result = ScriptCons(item, result);
        SolidRecord* s = solidOf(item);
        if (s && !ScriptVisitSolid(s)) return changes.Undo();
        for (int32_t i = 1; s && i < count; ++i) {
            SolidRecord* c = SolidCopy(s);
            if (!c) break;
            double d = i * v[2];
            SolidTranslate(c, axis == 1 ? d : 0, axis == 2 ? d : 0, axis == 3 ? d : 0);
            ScriptCell* n = Append(c);
            if (!n && ScriptInterrupted()) return changes.Undo();
            if (n) changes.Appended(), result = ScriptCons(n, result);
        }
    }
    return result;
}

ScriptCell* PrimRadialArray(ScriptCell* a)
{
    double v[5] = {1, 1, 10, 1, NAN};
    ScriptCell* target = ScriptCar(ScriptReadOptional(a, v, 5));
    int32_t count = CopyCount(v[0]), axis = ScriptTruncate(v[1]);
    std::vector<ScriptCell*> items;
    if (!ScriptWalkElements(target, &items) || !CopiesFit(count - 1, SolidsNamed(items))) return g_scriptEmptyList;
    if (axis < 1 || axis > 3) axis = 1;
    double step = DegToRad(v[2]);
    double r1 = std::fabs(v[3]), r2 = std::isnan(v[4]) ? r1 : std::fabs(v[4]);
    if (r1 < 1e-10 || r2 < 1e-10) r1 = r2 = 0;
    const Vec4 p0 = axis == 1 ? Vec4{0, r1, 0, 1} : Vec4{r1, 0, 0, 1};
    SolidFinder solidOf;
    Changes changes;
    ScriptCell* result = g_scriptEmptyList;
    for (ScriptCell* item : items) {
        if (item->type != SCRIPT_NUMBER) continue;
        SolidRecord* s = solidOf(item);
        if (s && !ScriptVisitSolid(s)) return changes.Undo();
        if (s) {
            changes.Moving(s);
            SolidTranslate(s, p0.x, p0.y, p0.z);
        }
        result = ScriptCons(item, result);
        for (int32_t i = 1; s && i < count; ++i) {
            SolidRecord* c = SolidCopy(s);
            if (!c) break;
            SolidTranslate(c, -p0.x, -p0.y, -p0.z);
            double theta = i * step, cs = std::cos(theta), sn = std::sin(theta);
            // Each copy faces outward: along the ellipse's normal at its place.
            Vec4 normal{r2 * cs, r1 * sn, 0, 1};
            double u = r1 == 0 ? theta : Vec4Angle(&normal, 1);
            if (axis == 1) {
                SolidRotate(c, u, 0, 0);
                SolidTranslate(c, 0, r1 * cs, r2 * sn);
            } else if (axis == 2) {
                SolidRotate(c, 0, u, 0);
                SolidTranslate(c, r1 * cs, 0, -r2 * sn);
            } else {
                SolidRotate(c, 0, 0, u);
                SolidTranslate(c, r1 * cs, r2 * sn, 0);
            }
            ScriptCell* n = Append(c);
            if (!n && ScriptInterrupted()) return changes.Undo();
            if (n) changes.Appended(), result = ScriptCons(n, result);
        }
    }
    return result;
}

ScriptCell* PrimMirror(ScriptCell* a)
{
    double v[4] = {0, 0, 0, 0};
    ScriptCell* target = ScriptCar(ScriptReadOptional(a, v, 4));
    double f[3];
    for (int i = 0; i < 3; ++i) f[i] = ScriptTruncate(v[i]) != 0 ? -1.0 : 1.0;
    bool remove = ScriptTruncate(v[3]) != 0;
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(target, &solids) || !CopiesFit(1, solids)) return g_scriptEmptyList;
    if (remove && !MayChange(solids, SHARED_WRITER_SOLID_REMOVE)) return g_scriptEmptyList;
    Changes changes;
    ScriptCell* result = g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        if (!ScriptVisitSolid(s)) return changes.Undo();
        SolidRecord* c = SolidCopy(s);
        if (!c) continue;
        SolidScale(c, f[0], f[1], f[2]);
        ScriptCell* n = Append(c);
        if (!n && ScriptInterrupted()) return changes.Undo();
        if (!n) continue;
        changes.Appended();
        result = ScriptCons(n, result);
        if (remove && !changes.Empty(s)) Empty(s);
    }
    return result;
}

// The first solid minus, with or united with each of the others in turn. The solids
// combined are emptied in place, so the numbers of the rest do not move.
ScriptCell* Combine(ScriptCell* a, SolidRecord* (*operation)(const SolidRecord*, const SolidRecord*))
{
    if (!ScriptIsPair(a) || a->pair.car->type != SCRIPT_PAIR) return g_scriptEmptyList;
    ScriptCell* firstNumber = a->pair.car->pair.car;
    SolidFinder solidOf;
    SolidRecord* first = solidOf(firstNumber);
    SolidRecord* acc = first;
    if (!acc || !MayChange(first, SHARED_WRITER_SOLID_COMBINE)) return g_scriptEmptyList;
    // The solids combined are emptied as the work goes, their vertices and faces kept aside
    // until the result is in the list; the operands of each step are charged before it.
    Changes changes;
    for (a = a->pair.cdr; ScriptIsPair(a) && a->pair.car->type == SCRIPT_PAIR; a = a->pair.cdr) {
        SolidRecord* b = solidOf(ScriptCar(a->pair.car));
        if (!b) continue;
        if (!MayChange(b, SHARED_WRITER_SOLID_COMBINE) || !ScriptVisitSolid(acc) || !ScriptVisitSolid(b)) {
            if (acc != first) SolidDestroy(&acc);
            return changes.Undo();
        }
        SolidRecord* r = operation(acc, b);
        if (!r && ScriptInterrupted()) {
            if (acc != first) SolidDestroy(&acc);
            return changes.Undo();
        }
        if (!r) continue;
        r->originFlags = SOLID_ORIGIN_PROCEDURE;
        if (acc == first) {
            if (!changes.Empty(first)) Empty(first);
        } else {
            SolidDestroy(&acc);
        }
        acc = r;
        if (!changes.Empty(b)) Empty(b);
    }
    // Nothing combined: the first solid is already in the list and keeps its number.
    if (acc == first) return ScriptCons(firstNumber, g_scriptEmptyList);
    ScriptCell* n = Append(acc);
    return n ? ScriptCons(n, g_scriptEmptyList) : changes.Undo();
}

ScriptCell* PrimIntersect(ScriptCell* a) { return Combine(a, SolidIntersect); }
ScriptCell* PrimSubtract(ScriptCell* a) { return Combine(a, SolidSubtract); }
ScriptCell* PrimUnite(ScriptCell* a) { return Combine(a, SolidUnite); }

ScriptCell* PrimDesignate(ScriptCell* a)
{
    double tag = 0;
    a = ScriptReadOptional(a, &tag, 1);
    char name[sizeof(SolidRecord::name)] = "";
    bool named = true;
    if (ScriptIsPair(a) && a->pair.car->type == SCRIPT_STRING) {
        // A name that does not fit is refused with the note, once, and the names stay.
        named = ScriptCopyField(a->pair.car, name, sizeof name) != 0;
        a = a->pair.cdr;
    }
    double t = std::trunc(std::fabs(tag));
    int32_t value = t < 67 ? static_cast<int32_t>(t) : 0;
    ScriptCell* target = ScriptCar(a);
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(target, &solids) || !MayChange(solids, SHARED_WRITER_SOLID_ATTRIBUTE)) return g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        s->tag = value;
        if (named) std::memcpy(s->name, name, sizeof name);
    }
    return target;
}


ScriptCell* PrimTexture(ScriptCell* a)
{
    double index = 0;
    ScriptCell* target = ScriptCar(ScriptReadOptional(a, &index, 1));
    int32_t texture = index >= 0 && index < 8 ? ScriptTruncate(index) : 0;
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(target, &solids) || !MayChange(solids, SHARED_WRITER_SOLID_ATTRIBUTE)) return g_scriptEmptyList;
    for (SolidRecord* s : solids) s->texture = texture;
    return target;
}

ScriptCell* PrimColour(ScriptCell* a)
{
    // Without an opacity the colour is opaque.
    double v[2] = {1, 100};
    ScriptCell* target = ScriptCar(ScriptReadOptional(a, v, 2));
    int32_t index = ScriptTruncate(v[0]);
    if (index < 1 || index > 249) index = 1;
    double opacity = v[1] >= 0 && v[1] <= 100 ? v[1] : 100;
    uint8_t rgb[3];
    PaletteGetRgb(static_cast<uint32_t>(index), &rgb[0], &rgb[1], &rgb[2]);
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(target, &solids) || !MayChange(solids, SHARED_WRITER_SOLID_ATTRIBUTE)) return g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        // A full byte is full intensity.
        for (int i = 0; i < 3; ++i) s->colour[i] = rgb[i] / 255.0;
        s->colour[3] = opacity / 100.0;
    }
    return target;
}

ScriptCell* PrimSmash(ScriptCell* a)
{
    // Emptying a solid frees each of its vertices and faces: charged before any is emptied.
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(ScriptCar(a), &solids) || !MayChange(solids, SHARED_WRITER_SOLID_SMASH) || !VisitSolids(solids))
        return g_scriptEmptyList;
    for (SolidRecord* s : solids) Empty(s);
    return g_scriptEmptyList;
}

ScriptCell* PrimArea(ScriptCell* a)
{
    double sum = 0;
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(ScriptCar(a), &solids)) return g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        if (!ScriptVisitSolid(s)) return g_scriptEmptyList;
        sum += SolidArea(s);
    }
    return ScriptMakeNumber(sum);
}

ScriptCell* PrimVolume(ScriptCell* a)
{
    double sum = 0;
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(ScriptCar(a), &solids)) return g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        if (!ScriptVisitSolid(s)) return g_scriptEmptyList;
        sum += SolidVolume(s);
    }
    return ScriptMakeNumber(sum);
}

ScriptCell* PrimCentres(ScriptCell* a)
{
    ScriptCell* result = g_scriptEmptyList;
    std::vector<SolidRecord*> solids;
    if (!TargetSolids(ScriptCar(a), &solids)) return g_scriptEmptyList;
    for (SolidRecord* s : solids) {
        if (!ScriptVisitSolid(s)) return g_scriptEmptyList;
        Vec4 c;
        SolidCentroid(&c, s);
        result = ScriptCons(PointCell(c), result);
    }
    return result;
}

ScriptCell* PrimPolylineLength(ScriptCell* a)
{
    double length = 0;
    bool started = false;
    Vec4 previous{0, 0, 0, 1};
    bool ended = false;
    const bool walked = ScriptWalkList(ScriptCar(a), [&](ScriptCell* item) {
        if (ended || (item->type != SCRIPT_PAIR && item->type != SCRIPT_EMPTY)) return true;
        Vec4 p;
        if (!IsPoint(item, &p)) {
            ended = true;
            return true;
        }
        if (!ScriptVisitItems(1)) return false;
        if (started) length += Vec4Distance(&previous, &p);
        previous = p;
        started = true;
        return true;
    });
    return walked ? ScriptMakeNumber(length) : g_scriptEmptyList;
}

// The points of a path as a list of points, in order.
ScriptCell* PathPoints(const PathRecord* path)
{
    ListBuilder result;
    for (const PointNode* p : ListItems<PointNode>(path->points)) result.Add(PointCell(p->position));
    return result.head;
}

ScriptCell* PrimSmoothLine(ScriptCell* a)
{
    PathRecord* path = PathCreate();
    if (!path) return g_scriptEmptyList;
    path->open = 1;
    bool ended = false;
    const bool walked = ScriptWalkList(ScriptCar(a), [&](ScriptCell* item) {
        Vec4 p;
        if (ended || item->type != SCRIPT_PAIR) {
            ended = true;
            return true;
        }
        if (!IsPoint(item, &p)) return true;
        if (!ScriptVisitItems(1)) return false;
        PointNode* node = PointNodeCreate();
        if (!node) {
            ended = true;
            return true;
        }
        node->position = p;
        if (!ListAppend(path->points, node)) {
            PointNodeDestroy(&node);
            ended = true;
        }
        return true;
    });
    if (!walked) {
        PathDestroy(&path);
        return g_scriptEmptyList;
    }
    double samples = 1;
    ScriptReadOptional(ScriptCdr(a), &samples, 1);
    if (!ScriptCountsFit({samples}, path->points->count)) {
        PathDestroy(&path);
        return g_scriptEmptyList;
    }
    PathRecord* smooth = PathSmooth(path, ScriptTruncate(samples));
    PathDestroy(&path);
    ScriptCell* result = smooth ? PathPoints(smooth) : g_scriptEmptyList;
    PathDestroy(&smooth);
    return result;
}

ScriptCell* PrimEllipse(ScriptCell* a)
{
    double v[4] = {1, 1, 10, 3};
    ScriptReadOptional(a, v, 4);
    double step = DegToRad(v[2]);
    // A count of points rather than of segments: only their number is bounded.
    if (!ScriptCountsFit({}, std::fabs(v[3]))) return g_scriptEmptyList;
    int32_t count = ScriptTruncate(std::fabs(v[3]));
    ScriptCell* result = g_scriptEmptyList;
    for (int32_t i = 0; i < count; ++i)
        result = ScriptCons(PointCell(Vec4{v[0] * std::cos(i * step), v[1] * std::sin(i * step), 0, 1}), result);
    return result;
}

// A new document's trajectory settings: mass, diameter, launch angle, speed, duration.
constexpr double kNewDocumentTrajectory[5] = {5, 0.1, 45, 10, 1};

ScriptCell* PrimTrajectory(ScriptCell* a)
{
    if (!g_document) return g_scriptEmptyList;
    // The trajectory settings, the time step, the heading, the altitude and the user's
    // origin are this copy's own, saved in no project: a text every copy applies throws
    // from a new document's.
    const bool shared = ScriptEveryCopyText();
    double v[5] = {g_projectileMass, g_projectileDiameter, g_launchAngle, g_launchSpeed, g_flightDuration};
    if (shared) std::copy(std::begin(kNewDocumentTrajectory), std::end(kNewDocumentTrajectory), v);
    ScriptReadOptional(a, v, 5);
    PathRecord* path = ProjectilePathAt(shared ? ProjectileSiteShared() : ProjectileSiteOfThisCopy(), v[0], v[1], v[2],
                                        v[3], v[4]);
    ScriptCell* result = path ? PathPoints(path) : g_scriptEmptyList;
    PathDestroy(&path);
    return result;
}

// The curves of a grid built from up to nine point operands over three raised guide
// curves; six points give two guides. Then the optional numbers into v.
template <typename Build>
ScriptCell* Grid(ScriptCell* a, double* v, size_t count, Build build)
{
    Vec4 p[9] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1},
                 {2, 1, 0, 1}, {0, 2, 0, 1}, {1, 2, 1, 1}, {2, 2, 0, 1}};
    size_t read = 0;
    ScriptReadOptional(ScriptReadPoints(a, p, 9, &read), v, count);
    // The first two numbers are the grid's divisions.
    if (!ScriptCountsFit({v[0], v[1]}, SOLID_GRID_POINTS_PER_CELL)) return g_scriptEmptyList;
    bool three = read != 6;
    List* curves = build(p, three);
    if (!curves) return g_scriptEmptyList;
    ListBuilder result;
    for (const PathRecord* curve : ListItems<PathRecord>(curves)) result.Add(PathPoints(curve));
    ListDestroy(&curves);
    return result.head;
}

ScriptCell* PrimCurveGrid(ScriptCell* a)
{
    double v[2] = {3, 3};
    return Grid(a, v, 2, [&v](const Vec4* p, bool three) {
        return PathGridCreate(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], three ? &p[6] : nullptr,
                              three ? &p[7] : nullptr, three ? &p[8] : nullptr, ScriptTruncate(v[0]),
                              ScriptTruncate(v[1]));
    });
}

ScriptCell* PrimOffsetGrid(ScriptCell* a)
{
    double v[3] = {1, 1, 0.1};
    return Grid(a, v, 3, [&v](const Vec4* p, bool three) {
        return PathGridOffset(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], three ? &p[6] : nullptr,
                              three ? &p[7] : nullptr, three ? &p[8] : nullptr, ScriptTruncate(v[0]),
                              ScriptTruncate(v[1]), v[2]);
    });
}

}  // namespace script_solid_operations


int32_t ScriptSolidAppend(SolidRecord* solid)
{
    using namespace script_solid_operations;
    List* solids = Solids();
    solid->everyCopy = SeesOnlyShared() ? ++s_everyCopyMade : 0;
    if (!solids || !ListAppend(solids, solid)) {
        SolidDestroy(&solid);
        return 0;
    }
    return SeesOnlyShared() ? s_shared.Appended(solids, solid) : static_cast<int32_t>(solids->count);
}
