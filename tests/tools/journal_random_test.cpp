// Long random runs of pushes, undos and redos: after every step the document must equal
// the state recorded for its journal position, after every undo-all the starting state
// and after every redo-all the final one. A new transaction type joins by adding a
// recorder to kRecorders (and its records to Fingerprint).
#include <cstdio>
#include <string>
#include <vector>

#include "model/element_id.h"
#include "model/post.h"
#include "base/random.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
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
    const uint32_t seed = 20261212;
    RandomSeed(seed);
    auto print = [&] { return Fingerprint(group, root, composite); };
    std::vector<std::string> states{print()};  // states[k]: the model with k transactions applied
    size_t applied = 0;
    int undoAlls = 0, redoAlls = 0;

    for (int step = 0; step < 10000; step++) {
        int32_t r = RandomIn(100);
        int32_t pushShare = applied < 30 ? 50 : 20;
        if (step % 700 == 699) {
            while (applied > 0) {
                UndoTransaction();
                applied--;
            }
            ASSERT_EQ(print(), states[0]) << "undo-all at step " << step << ", seed " << seed;
            ASSERT_EQ(JournalFindLastApplied(), nullptr);
            undoAlls++;
        } else if (step % 700 == 349 || step % 700 == 0) {
            while (applied + 1 < states.size()) {
                ApplyTransaction();
                applied++;
            }
            ASSERT_EQ(print(), states.back()) << "redo-all at step " << step << ", seed " << seed;
            ASSERT_EQ(JournalFirstUnapplied(), nullptr);
            redoAlls++;
        } else if (r < pushShare) {
            Recorder record = kRecorders[RandomIn(sizeof kRecorders / sizeof kRecorders[0])];
            if (!record()) continue;
            applied++;
            states.resize(applied);
            states.push_back(print());
            ASSERT_EQ(g_document->journal->count, applied) << "step " << step;
        } else if (r < pushShare + (100 - pushShare) * 2 / 3) {
            UndoTransaction();
            if (applied > 0) applied--;
            ASSERT_EQ(print(), states[applied]) << "undo at step " << step << ", seed " << seed;
        } else {
            ApplyTransaction();
            if (applied + 1 < states.size()) applied++;
            ASSERT_EQ(print(), states[applied]) << "redo at step " << step << ", seed " << seed;
        }
    }
    EXPECT_GT(undoAlls, 10);
    EXPECT_GT(redoAlls, 10);
    // TearDown destroys the document with a journal of applied and undone transactions.
}

}  // namespace
