// Long random runs of pushes, undos and redos: after every step the document must equal
// the state recorded for its journal position, after every undo-all the starting state
// and after every redo-all the final one. A new transaction type joins by adding a
// recorder to kRecorders (and its records to Fingerprint).
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "model/element_id.h"
#include "model/post.h"
#include "base/random.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/journal_random_walk.h"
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

const Recorder kRecorders[] = {RecordWall, RecordBeam, RecordPost, RecordOpening, RecordFloor};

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
        AddWall(0, 0, 4, 0);
        AddWall(4, 0, 4, 4);
        AddBeam(0, 4, 4, 4);
    }
};

TEST_F(JournalRandomTest, LongRandomRunsComeBackToEveryRecordedState)
{
    std::vector<JournalRecorder> recorders(std::begin(kRecorders), std::end(kRecorders));
    JournalWalkCounts counts =
        JournalRandomWalk(20261212, 10000, recorders, [&] { return Fingerprint(group, root, composite); });
    EXPECT_GT(counts.undoAlls, 10);
    EXPECT_GT(counts.redoAlls, 10);
    // TearDown destroys the document with a journal of applied and undone transactions.
}

}  // namespace
