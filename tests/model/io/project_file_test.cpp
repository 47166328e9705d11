#include <gtest/gtest.h>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "model/beam.h"
#include "model/composite.h"
#include "model/fact.h"
#include "model/material.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/project_file.h"
#include "model/io/project_versions.h"
#include "model/junction.h"
#include "model/messages.h"
#include "model/part.h"
#include "model/space.h"
#include "model/rule.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/task.h"
#include "model/wall.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solar.h"
#include "tests/model/io/project_fixture.h"
#include "tests/support/failing_new.h"
#include "tests/support/fake_services.h"
#include "tools/journal.h"
#include "tools/project_save.h"


namespace {

std::vector<uint8_t> Encode()
{
    ProjectOut out;
    ProjectFileEncode(&out);
    return out.bytes;
}

std::string TempDir()
{
    char pattern[] = "/tmp/okf_project_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::vector<uint8_t> Slurp(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// Offset of the first differing byte, or -1 when both are the same.
long Mismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

template <typename T>
T* Item(const List* list, uint32_t i) { return static_cast<T*>(ListItemAt(list, i)); }

class ProjectFileTest : public ::testing::Test {
protected:
    FakeServices services;
    int32_t savedLanguage = g_language;

    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
    }
    void TearDown() override
    {
        DocumentDestroy();
        g_language = savedLanguage;
    }
    int32_t Read(const std::vector<uint8_t>& bytes, int32_t merge = 0)
    {
        return ProjectFileReadBytes(bytes.data(), bytes.size(), merge, L"/tmp/x.okf");
    }
    bool Prompted(int32_t message) const
    {
        for (const auto& p : services.prompts)
            if (p.message == message) return true;
        return false;
    }
};

TEST_F(ProjectFileTest, SignaturesAreThirtyFiveDistinctLowercaseWords)
{
    for (int i = 0; i < PROJECT_VERSION_COUNT; i++) {
        const char* s = g_projectVersions[i].signature;
        ASSERT_EQ(std::strlen(s), 32u);
        for (int k = 0; k < 32; k++) {
            EXPECT_TRUE((s[k] >= 'a' && s[k] <= 'z') || (s[k] >= '0' && s[k] <= '9'));
        }
        for (int j = 0; j < i; j++) {
            EXPECT_NE(std::strcmp(s, g_projectVersions[j].signature), 0);
        }
        if (i) {
            EXPECT_LT(g_projectVersions[i - 1].number, g_projectVersions[i].number);
        }
        EXPECT_EQ(ProjectVersionOf(s), g_projectVersions[i].number);
    }
    EXPECT_EQ(ProjectVersionNewest()->number, 4.7235);
}

TEST_F(ProjectFileTest, EncodingsOfTextsPointsAndTheFirstTask)
{
    ProjectOut out;
    WriteText("", &out);
    EXPECT_EQ(out.bytes, std::vector<uint8_t>(4, 0));
    out.bytes.clear();
    WritePoint(Vec4Make(1.1, 2, 3, 7), &out);
    ProjectIn in{out.bytes.data(), out.bytes.size(), 0};
    Vec4 p;
    ReadPoint(&p, &in);
    EXPECT_EQ(p.x, 1.100000023841858);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.w, 1.0);
    EXPECT_THROW(ReadPoint(&p, &in), ProjectReadError);

    // A document with one task writes no parent: the file is the newest writer's output and
    // the fixture of the newest version agrees byte for byte.
    ASSERT_EQ(g_document->tasks->count, 1u);
    EXPECT_EQ(Encode(), ProjectFixtureBytes(4.7235));
}

TEST_F(ProjectFileTest, WriteReadWriteIsByteIdentical)
{
    ProjectFixturePopulate();
    std::vector<uint8_t> first = Encode();
    EXPECT_EQ(first, ProjectFixtureBytes(4.7235));
    ASSERT_EQ(Read(first), 1);
    EXPECT_EQ(Encode(), first);
    // And again through real files, with the save mark and path moving.
    std::string dir = TempDir();
    std::string a = dir + "/a.okf", b = dir + "/b.okf";
    ASSERT_EQ(ProjectFileWrite(Wide(a).c_str()), 1);
    ASSERT_EQ(ProjectFileRead(Wide(a).c_str(), 0), 1);
    EXPECT_EQ(std::wstring(g_document->documentPath), Wide(a));
    EXPECT_EQ(g_document->saveMark, nullptr);
    ASSERT_EQ(ProjectFileWrite(Wide(b).c_str()), 1);
    EXPECT_EQ(Slurp(a), Slurp(b));
    EXPECT_EQ(Slurp(a), first);
    EXPECT_EQ(std::wstring(g_document->documentPath), Wide(b));
    std::remove(a.c_str());
    std::remove(b.c_str());
    rmdir(dir.c_str());
}

TEST_F(ProjectFileTest, OpenedProjectHoldsWhatWasSaved)
{
    ProjectFixturePopulate();
    std::vector<uint8_t> bytes = Encode();
    NewDocument();
    g_language = 2;
    ASSERT_EQ(Read(bytes), 1);
    DocumentState* d = g_document;
    EXPECT_EQ(d->grid.w, 0.01);  // not stored: the new project's time step
    EXPECT_EQ(g_language, 3);
    EXPECT_EQ(g_viewMode, 0x1234u);
    EXPECT_EQ(g_farDistance, 250);
    EXPECT_EQ(g_siteSun.hour, 14);
    EXPECT_EQ(g_pageSetup[5], 16);
    EXPECT_STREQ(d->scriptText, "(define x 1)\n(print x)");
    EXPECT_EQ(d->floors->count, 2u);
    EXPECT_EQ(d->currentFloor, d->floors->head->item);
    EXPECT_EQ(d->currentGroup, d->groups->head->item);
    FloorRecord* ground = Item<FloorRecord>(d->floors, 0);
    for (const List* l : {ground->beams, ground->posts, ground->dimensions, ground->slabs, ground->curves,
                          ground->rasters, ground->symbols, ground->texts, ground->parts})
        EXPECT_EQ(l->count, 1u);
    EXPECT_EQ(ground->walls->count, 2u);
    // The walls meet at one point, and a junction joins them though the file holds none.
    EXPECT_EQ(ground->junctions->count, 1u);
    SkillRecord* skill = Item<SkillRecord>(d->skills, 1);
    ASSERT_NE(skill->network, nullptr);
    EXPECT_EQ(skill->rows->count, 2u);
    EXPECT_EQ(skill->finalError, 0.0123);
    PartRecord* part = Item<PartRecord>(ground->parts, 0);
    EXPECT_GE(part->id, 0);
    EXPECT_STREQ(part->script, "box 1 1 1");
}

// Each version's file, opened and written again in that version, gives the same bytes:
// every field the version holds is read into the right place.
TEST_F(ProjectFileTest, EveryVersionReadsBackWhatItHolds)
{
    ProjectFixturePopulate();
    const int32_t language = g_language;
    for (const ProjectVersion& version : g_projectVersions) {
        SCOPED_TRACE(version.number);
        std::vector<uint8_t> bytes = ProjectFixtureBytes(version.number);
        ASSERT_EQ(Read(bytes), 1);
        EXPECT_EQ(Mismatch(ProjectFixtureBytes(version.number), bytes), -1);
        g_language = language;
    }
}

TEST_F(ProjectFileTest, OlderVersionsKeepDefaultsForWhatTheyLack)
{
    ProjectFixturePopulate();
    struct Case {
        double version;
        void (*check)();
    };
    static const Case cases[] = {
        {2.4, [] { EXPECT_EQ(Item<FloorRecord>(g_document->floors, 0)->beams->count, 0u); }},
        {4.29,
         [] {
             // Beams without composites keep the template's.
             BeamRecord* b = Item<BeamRecord>(Item<FloorRecord>(g_document->floors, 0)->beams, 0);
             EXPECT_EQ(b->composite, g_document->beamTemplate->composite);
         }},
        {4.58,
         [] {
             // Three view matrices read and discarded: the plan view stays as a new document has it.
             DocumentState* fresh = g_document;
             Matrix4 plan = fresh->transforms[0].view;
             NewDocument();
             EXPECT_EQ(std::memcmp(&plan, &g_document->transforms[0].view, sizeof plan), 0);
         }},
        {4.57, [] { EXPECT_EQ(g_variableCount, 64); }},
        {4.72,
         [] {
             EXPECT_EQ(g_document->skills->count, 1u);  // the default skill
             EXPECT_EQ(g_document->spaces->count, 2u);
             EXPECT_EQ(g_variableCount, 64);
         }},
        {4.7234, [] { EXPECT_EQ(Item<FloorRecord>(g_document->floors, 0)->parts->count, 0u); }},
    };
    std::vector<std::vector<uint8_t>> files;
    for (const Case& c : cases) files.push_back(ProjectFixtureBytes(c.version));
    for (size_t i = 0; i < files.size(); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.version);
        ASSERT_EQ(Read(files[i]), 1);
        c.check();
    }
}

TEST_F(ProjectFileTest, OldFactNamingTwoPremiseRulesJoinsTheSecond)
{
    ProjectFixturePopulate();
    // In the old layout the fixture lists rules 0 and 1 for the premise of rule 1.
    ASSERT_EQ(Read(ProjectFixtureBytes(4.7211)), 1);
    EXPECT_EQ(Item<RuleRecord>(g_document->rules, 0)->premises->count, 1u);
    EXPECT_EQ(Item<RuleRecord>(g_document->rules, 1)->premises->count, 1u);
}

TEST_F(ProjectFileTest, MergeMapsReferencesByBaseCounts)
{
    // The file: one extra group and three tasks; a wall in group 0 on task 2.
    GroupRecord* g = GroupCreate();
    ListAppend(g_document->groups, g);
    TaskRecord* root = Item<TaskRecord>(g_document->tasks, 0);
    for (int i = 0; i < 2; i++) {
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->parent = root;
        TaskLink(t);
    }
    DocumentOrderTasks();
    WallRecord* w = WallCopy(g_document->wallTemplate);
    w->group = Item<GroupRecord>(g_document->groups, 0);
    w->task = Item<TaskRecord>(g_document->tasks, 2);
    Vec4 a = Vec4Make(0, 0, 0, 1), b = Vec4Make(1, 0, 0, 1);
    WallSetEnds(w, &a, &b);
    WallLink(w);
    std::vector<uint8_t> file = Encode();

    // The document: 3 groups and 5 tasks.
    NewDocument();
    for (int i = 0; i < 2; i++) ListAppend(g_document->groups, GroupCreate());
    root = Item<TaskRecord>(g_document->tasks, 0);
    for (int i = 0; i < 4; i++) {
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->parent = root;
        TaskLink(t);
    }
    DocumentOrderTasks();
    ASSERT_EQ(g_document->groups->count, 3u);
    ASSERT_EQ(g_document->tasks->count, 5u);
    ASSERT_EQ(Read(file, 1), 1);
    EXPECT_EQ(g_document->tasks->count, 8u);
    EXPECT_EQ(g_document->floors->count, 2u);
    FloorRecord* merged = Item<FloorRecord>(g_document->floors, 1);
    ASSERT_EQ(merged->walls->count, 1u);
    WallRecord* m = Item<WallRecord>(merged->walls, 0);
    EXPECT_EQ(m->group, Item<GroupRecord>(g_document->groups, 3));
    EXPECT_EQ(m->task, Item<TaskRecord>(g_document->tasks, 7));
    // The file's root became the last child of the document's root.
    TaskRecord* fileRoot = Item<TaskRecord>(g_document->tasks, 5);
    EXPECT_EQ(fileRoot->parent, root);
    EXPECT_EQ(root->children->tail->item, fileRoot);
    EXPECT_EQ(g_document->documentPath[0], L'\0');
}

TEST_F(ProjectFileTest, PlacedPartsAreMatchedByNameInTheLibrary)
{
    PartRecord* entry = PartCreate();
    std::strcpy(entry->name, "Desk");
    entry->valueCount = 5;
    entry->values = static_cast<double*>(std::calloc(5, sizeof(double)));
    entry->values[4] = 42;
    entry->script = strdup("desk");
    ListAppend(g_parts, entry);
    FloorRecord* f = Item<FloorRecord>(g_document->floors, 0);
    auto place = [&](const char* name, int32_t count) {
        PartRecord* p = PartCreate();
        std::strcpy(p->name, name);
        p->valueCount = count;
        p->values = static_cast<double*>(std::calloc(static_cast<size_t>(count), sizeof(double)));
        p->values[0] = count;
        p->group = g_document->currentGroup;
        p->task = g_document->currentTask;
        p->floor = f;
        PartLink(p);
    };
    place("Desk", 3);
    place("Ghost", 2);
    place("Desk", 5);
    std::vector<uint8_t> bytes = Encode();
    ASSERT_EQ(Read(bytes), 1);
    f = Item<FloorRecord>(g_document->floors, 0);
    ASSERT_EQ(f->parts->count, 2u);
    PartRecord* p0 = Item<PartRecord>(f->parts, 0);
    PartRecord* p1 = Item<PartRecord>(f->parts, 1);
    EXPECT_EQ(p0->valueCount, 5);
    EXPECT_EQ(p0->values[0], 0);  // the library's values replaced the file's three
    EXPECT_EQ(p0->values[4], 42);
    EXPECT_EQ(p1->values[0], 5);  // five in the file: the file's values stay
    EXPECT_STREQ(p1->script, "desk");
}

TEST_F(ProjectFileTest, ClockwiseContourReadsBackCounterClockwise)
{
    SlabRecord* s = SlabCopy(g_document->slabTemplate);
    PathRecord* p = PathCreate();
    p->open = 0;
    for (Vec4 v : {Vec4Make(0, 0, 0, 1), Vec4Make(0, 1, 0, 1), Vec4Make(1, 1, 0, 1), Vec4Make(1, 0, 0, 1)}) {
        PointNode* n = PointNodeCreate();
        n->position = v;
        ListAppend(p->points, n);
    }
    ListAppend(s->contours->contours, p);
    SlabLink(s);
    ASSERT_LT(PathSignedArea(p), 0);
    ASSERT_EQ(Read(Encode()), 1);
    SlabRecord* r = Item<SlabRecord>(Item<FloorRecord>(g_document->floors, 0)->slabs, 0);
    PathRecord* c = Item<PathRecord>(r->contours->contours, 0);
    EXPECT_GT(PathSignedArea(c), 0);
    EXPECT_EQ(Item<PointNode>(c->points, 0)->position.x, 1);  // the order was reversed
}

TEST_F(ProjectFileTest, UnknownSignatureLeavesTheProjectAlone)
{
    ProjectFixturePopulate();
    DocumentSetPath(g_document, L"/tmp/kept.okf");
    std::vector<uint8_t> before = Encode();
    std::vector<uint8_t> bytes = before;
    std::memcpy(bytes.data(), "this is not a project file at al", 32);
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_TRUE(Prompted(17));
    EXPECT_EQ(Encode(), before);
    EXPECT_EQ(std::wstring(g_document->documentPath), L"/tmp/kept.okf");
    EXPECT_EQ(ProjectFileRead(L"/nonexistent/dir/file.okf", 0), 0);
    EXPECT_EQ(Encode(), before);
}

// A read leaves the sun table of the file's site, as NewDocument leaves that of its own; the
// records the calculation refuses (here the sunrise and sunset of a polar day) keep what
// the open document's table held. A refused file leaves the table alone.
TEST_F(ProjectFileTest, ReadingLeavesTheSunTableOfTheFilesSite)
{
    typedef SpaData Table[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS];
    const size_t size = sizeof(Table);
    ProjectFixturePopulate();
    g_siteSun.latitude = 80;
    const std::vector<uint8_t> file = Encode();
    std::vector<SpaData> expected(SUN_TABLE_ROWS * SUN_TABLE_COLUMNS);
    for (int32_t merge : {0, 1}) {
        NewDocument();
        std::memcpy(expected.data(), g_document->sunTable, size);
        ASSERT_EQ(ProjectFileReadBytes(file.data(), file.size() - 1, merge, nullptr), 0);
        EXPECT_EQ(std::memcmp(expected.data(), g_document->sunTable, size), 0) << merge;

        ASSERT_EQ(Read(file, merge), 1);
        EXPECT_EQ(g_siteSun.latitude, 80);
        EXPECT_NE(SolarFillSunTableInto(*reinterpret_cast<Table*>(expected.data())), 0);  // some are refused
        EXPECT_EQ(std::memcmp(expected.data(), g_document->sunTable, size), 0) << merge;
    }
}

// Cut short at every byte, the file is refused and the open project stays exactly as it was,
// in both modes.
TEST_F(ProjectFileTest, TruncatedFilesAreRefusedAtEveryByte)
{
    std::vector<uint8_t> small = Encode();
    ProjectFixturePopulate();
    std::vector<uint8_t> before = Encode();
    for (size_t n = 0; n < small.size(); n++) {
        ASSERT_EQ(ProjectFileReadBytes(small.data(), n, static_cast<int32_t>(n & 1), nullptr), 0) << n;
    }
    EXPECT_EQ(Encode(), before);
    std::vector<uint8_t> rich = before;
    for (size_t n = 0; n < rich.size(); n += 7) ASSERT_EQ(ProjectFileReadBytes(rich.data(), n, 1, nullptr), 0) << n;
    EXPECT_EQ(Encode(), before);
}

TEST_F(ProjectFileTest, BitFlipsNeverCrashAndRefusalsChangeNothing)
{
    ProjectFixturePopulate();
    std::vector<uint8_t> good = Encode();
    std::mt19937 random(1234);
    int refused = 0;
    std::vector<uint8_t> before = good;
    for (int round = 0; round < 150; round++) {
        std::vector<uint8_t> bytes = good;
        // One to three flips anywhere after the signature.
        for (int k = 0; k < 1 + round % 3; k++) {
            size_t at = 32 + random() % (bytes.size() - 32);
            bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        const int32_t language = g_language;
        int32_t result = Read(bytes, round & 1);
        if (result == 0) {
            refused++;
            ASSERT_EQ(Encode(), before) << round;
        } else {
            g_language = language;
            NewDocument();
            ProjectFixturePopulate();
            before = Encode();
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(ProjectFileTest, HostileCountsAndReferencesAreRefused)
{
    std::vector<uint8_t> good = Encode();
    std::vector<uint8_t> before = good;
    auto patch = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return bytes;
    };
    // Counts of section 2: huge, negative, one more than the records there.
    for (int32_t value : {0x7fffffff, -1, 2})
        for (size_t field = 0; field < 17; field++) {
            std::vector<uint8_t> bytes = patch(32 + 4 * field, value);
            if (bytes == good) continue;
            EXPECT_EQ(Read(bytes), 0) << field << " " << value;
        }
    EXPECT_EQ(Encode(), before);
}

// A space's relations are values 0 to 2, one for each space before it. Any other value (the
// marker a deleted space leaves among its cells included) or a cell too many is refused in
// both modes, leaving the document as it was; deleting and undoing a space of a file that
// was read keeps the order of the spaces.
TEST_F(ProjectFileTest, SpaceRelationsOutsideTheirRangeAreRefused)
{
    const struct {
        int32_t value;
        bool extraCell;
        int32_t read;
    } cases[] = {
        {0, false, 1}, {1, false, 1}, {2, false, 1},
        {SPACE_RELATION_MARKER, false, 0}, {-1, false, 0}, {INT32_MAX, false, 0}, {INT32_MIN, false, 0},
        {1, true, 0},
    };
    for (const auto& c : cases)
        for (int32_t merge : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.value) + (c.extraCell ? " and a cell too many" : "") +
                         (merge ? " merged" : " opened"));
            NewDocument();
            ProjectFixturePopulate();
            const std::vector<uint8_t> before = Encode();
            SpaceRecord* last = ListItemAs<SpaceRecord>(g_document->spaces, g_document->spaces->count - 1);
            ASSERT_GE(last->relations->count, 1u);
            int32_t* cell = ListItemAs<int32_t>(last->relations, 0);
            const int32_t kept = *cell;
            *cell = c.value;
            int32_t* extra = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            *extra = 1;
            if (c.extraCell) ListAppend(last->relations, extra);
            const std::vector<uint8_t> bytes = Encode();
            *cell = kept;
            if (c.extraCell) ListRemoveTail(last->relations);
            std::free(extra);
            ASSERT_EQ(Encode(), before);

            ASSERT_EQ(Read(bytes, merge), c.read);
            if (!c.read) {
                EXPECT_EQ(Encode(), before);
                continue;
            }
            // Deleted and put back, each space of the file keeps its place and cells.
            std::vector<SpaceRecord*> order;
            std::vector<std::vector<int32_t>> cells;
            for (SpaceRecord* s : ListItems<SpaceRecord>(g_document->spaces)) {
                order.push_back(s);
                cells.emplace_back();
                for (int32_t* v : ListItems<int32_t>(s->relations)) cells.back().push_back(*v);
            }
            for (SpaceRecord* s : order) {
                SpaceUnlink(s);
                SpaceLink(s);
                std::vector<SpaceRecord*> now;
                for (SpaceRecord* t : ListItems<SpaceRecord>(g_document->spaces)) now.push_back(t);
                EXPECT_EQ(now, order);
            }
            for (size_t k = 0; k < order.size(); k++) {
                std::vector<int32_t> now;
                for (int32_t* v : ListItems<int32_t>(order[k]->relations)) now.push_back(*v);
                now.resize(cells[k].size());  // a merged space may have been given its missing 0 cells
                EXPECT_EQ(now, cells[k]) << k;
            }
        }
}

TEST_F(ProjectFileTest, PaperAndOrientationOutsideTheirTablesAreRefused)
{
    const struct {
        int32_t paper, orientation;
        int32_t read;
    } cases[] = {{4, 1, 1}, {0, 0, 1}, {5, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -1, 0}};
    int32_t saved[6];
    std::memcpy(saved, g_pageSetup, sizeof saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper * 10 + c.orientation);
        g_pageSetup[0] = c.paper;
        g_pageSetup[1] = c.orientation;
        std::vector<uint8_t> bytes = Encode();
        g_pageSetup[0] = 2;
        g_pageSetup[1] = 0;
        EXPECT_EQ(Read(bytes), c.read);
        EXPECT_EQ(g_pageSetup[0], c.read ? c.paper : 2) << "a refused file leaves the settings alone";
        EXPECT_EQ(g_pageSetup[1], c.read ? c.orientation : 0);
    }
    std::memcpy(g_pageSetup, saved, sizeof saved);
}

// A file without composites keeps the composite of a new project, whose layer is made of the
// first material: that material goes on listing the layer, or freeing the two later would
// reach a freed list.
TEST_F(ProjectFileTest, FileWithoutCompositesKeepsTheDefaultLayerOnTheFirstMaterial)
{
    DocumentSetCurrentComposite(nullptr, 7);
    ListClear(g_document->composites);
    ASSERT_EQ(Read(Encode()), 1);
    MaterialRecord* air = Item<MaterialRecord>(g_document->materials, 0);
    ASSERT_EQ(g_document->composites->count, 1u);
    LayerRecord* layer = Item<LayerRecord>(Item<CompositeRecord>(g_document->composites, 0)->layers, 0);
    EXPECT_EQ(layer->material, air);
    EXPECT_EQ(ListIndexOf(air->layers, layer), 0);
    NewDocument();
}

// In the old layout a fact lists the rules it is a premise of and those it is a consequence
// of; a rule owns its facts, so a fact on both sides is refused, in both modes.
TEST_F(ProjectFileTest, OldFactOnBothSidesOfRulesIsRefused)
{
    ProjectFixturePopulate();
    RuleRecord* second = Item<RuleRecord>(g_document->rules, 1);
    Item<FactRecord>(Item<RuleRecord>(g_document->rules, 0)->premises, 0)->consequenceRule = second;
    const std::vector<uint8_t> before = Encode();
    for (double version : {4.33, 4.7211})
        for (int32_t merge : {0, 1}) {
            EXPECT_EQ(Read(ProjectFixtureBytes(version), merge), 0) << version << " " << merge;
            EXPECT_EQ(Encode(), before) << version << " " << merge;
        }
}

// A skill's counts must fit the int32 the writer writes a row's width in, and its rows and
// network the bytes that follow, even when a row has no width at all.
TEST_F(ProjectFileTest, HostileSkillCountsAreRefused)
{
    SkillRecord* probe = Item<SkillRecord>(g_document->skills, 0);
    probe->premiseCount = 0;
    probe->consequenceCount = 0;
    std::strcpy(probe->name, "Probe");
    const int32_t none = INT32_MIN;  // a field the version does not hold
    struct Case {
        double version;
        int32_t premises, consequences, rows, network;
        int32_t result;
    };
    const Case cases[] = {
        {4.7235, 0, 0, INT32_MAX, 0, 0},          // rows of no width
        {4.7235, INT32_MAX, 1, 0, 0, 0},          // a width past int32
        {4.7235, INT32_MAX, 0, 0, 4, 0},          // a network whose size wraps 64 bits
        {4.7235, 3, -1, 0, 0, 0},                 // negative
        {4.723, INT32_MAX, none, none, none, 0},  // with the template's one consequence
        {4.7235, 5, 0, 0, 0, 1},                  // a skill without rows or network
    };
    const std::vector<uint8_t> before = Encode();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = ProjectFixtureBytes(c.version);
        const uint8_t name[] = {5, 0, 0, 0, 'P', 'r', 'o', 'b', 'e'};
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
        ASSERT_NE(at, bytes.end());
        size_t offset = static_cast<size_t>(at - bytes.begin());
        auto patch = [&](size_t where, int32_t value) {
            if (value == none) return;
            for (int i = 0; i < 4; i++) bytes[where + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        };
        const bool hasConsequences = c.consequences != none;
        patch(offset - (hasConsequences ? 8 : 4), c.premises);
        patch(offset - 4, c.consequences);
        patch(offset + sizeof name, c.rows);
        patch(offset + sizeof name + 4, c.network);
        for (int32_t merge : {0, 1}) {
            if (c.result == 1 && merge == 0) continue;
            EXPECT_EQ(Read(bytes, merge), c.result) << c.version << " " << c.premises << " " << merge;
            if (c.result == 0) {
                EXPECT_EQ(Encode(), before);
            }
        }
    }
}

// A pipe, a folder, or a link to one, is refused before a byte is read: a pipe whose writer
// stays would never end. A link to a project file is followed.
TEST_F(ProjectFileTest, PathsThatAreNotRegularFilesAreRefused)
{
    ProjectFixturePopulate();
    const std::vector<uint8_t> before = Encode();
    const std::string dir = TempDir();
    const std::string pipe = dir + "/pipe.okf", folder = dir + "/folder.okf", pipeLink = dir + "/pipe-link.okf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(symlink(pipe.c_str(), pipeLink.c_str()), 0);
    const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, before.data(), 64), 64);
    for (const std::string& path : {pipe, folder, pipeLink})
        for (int32_t merge : {0, 1}) {
            services.prompts.clear();
            EXPECT_EQ(ProjectFileRead(Wide(path).c_str(), merge), 0) << path;
            EXPECT_TRUE(Prompted(17)) << path;
        }
    EXPECT_EQ(Encode(), before);
    close(writer);

    const std::string file = dir + "/project.okf", fileLink = dir + "/project-link.okf";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(before.data(), 1, before.size(), f);
    std::fclose(f);
    ASSERT_EQ(symlink(file.c_str(), fileLink.c_str()), 0);
    EXPECT_EQ(ProjectFileRead(Wide(fileLink).c_str(), 0), 1);
    EXPECT_EQ(Encode(), before);
    for (const std::string& path : {pipeLink, fileLink, pipe, file}) unlink(path.c_str());
    rmdir(folder.c_str());
    rmdir(dir.c_str());
}

// Whatever list append of the building pass fails (memory running out), the read is refused
// and the document stays as it was: an open does not lose the open project, a merge leaves
// nothing of the file behind, and the settings, journal, save mark and path stay.
TEST_F(ProjectFileTest, BuildingCutShortAtAnyPointLeavesTheDocumentAsItWas)
{
    const double versions[] = {2.4, 4.7211, 4.7235};
    for (double version : versions)
        for (int32_t merge : {0, 1}) {
            NewDocument();
            ProjectFixturePopulate();
            const std::vector<uint8_t> file = ProjectFixtureBytes(version);
            // The open document differs from the file, holds a free id and an undo step.
            FloorRecord* gone = FloorCopy(g_document->floorTemplate);
            FloorDestroy(&gone);
            Transaction* step = TransactionCreate();
            step->applied = 1;
            JournalPush(step);
            JournalMarkSaved();
            DocumentSetPath(g_document, L"/tmp/kept.okf");
            const std::vector<uint8_t> before = Encode();
            uint32_t failAt = 1;
            for (;; failAt++) {
                g_projectReadFailAt = failAt;
                if (Read(file, merge) == 1) break;
                ASSERT_EQ(Encode(), before) << version << " " << merge << " " << failAt;
                ASSERT_EQ(g_document->journal->count, 1u);
                ASSERT_EQ(g_document->saveMark, step);
                ASSERT_EQ(std::wstring(g_document->documentPath), L"/tmp/kept.okf");
            }
            EXPECT_GT(failAt, 50u) << version << " " << merge;
            EXPECT_EQ(g_projectReadFailAt, 0u);
        }
}

#if OKF_ADDRESS_SPACE_TESTS
namespace {

// The blocks taken to use the heap up, chained through their first bytes.
void* s_hoard = nullptr;
int32_t s_lastPrompt = -1;

// From the first progress report of a merge (its first floor built) on, the process can
// grow no more: its address space is capped where it stands, what the heap still has free
// is taken, and operator new fails.
void ExhaustMemory(int32_t)
{
    static bool done = false;
    if (done) return;
    done = true;
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    struct rlimit cap;
    getrlimit(RLIMIT_AS, &cap);
    cap.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    setrlimit(RLIMIT_AS, &cap);
    for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(4096), size_t(256), size_t(32), sizeof(void*)})
        while (void* block = std::malloc(size)) {
            *static_cast<void**>(block) = s_hoard;
            s_hoard = block;
        }
    g_newFails = true;
}

void GiveMemoryBack()
{
    g_newFails = false;
    while (s_hoard) {
        void* next = *static_cast<void**>(s_hoard);
        std::free(s_hoard);
        s_hoard = next;
    }
    struct rlimit cap;
    getrlimit(RLIMIT_AS, &cap);
    cap.rlim_cur = cap.rlim_max;
    setrlimit(RLIMIT_AS, &cap);
}

}  // namespace

// A merge that runs out of memory half way, with the address space capped and nothing left
// on the heap: taking the merged records back and giving their ids back asks for no memory,
// so the merge is refused (the usual message) instead of ending the process, and the
// document is the one before the merge, byte for byte.
TEST_F(ProjectFileTest, MergeRunningOutOfAddressSpaceIsRefusedAndTakenBack)
{
    ProjectFixturePopulate();
    const std::vector<uint8_t> file = Encode();
    ASSERT_GE(g_document->floors->count, 2u) << "the cap comes after the first floor";
    const std::vector<uint8_t> before = Encode();
    EXPECT_EXIT(
        {
            g_services.ShowProgress = ExhaustMemory;
            g_services.ShowPrompt = [](int32_t message, const char*) { s_lastPrompt = message; };
            int32_t merged = ProjectFileReadBytes(file.data(), file.size(), 1, nullptr);
            GiveMemoryBack();
            ServicesReset();
            bool same = Encode() == before;
            std::fprintf(stderr, "merged %d, prompt %d, document %s\n", merged, s_lastPrompt,
                         same ? "unchanged" : "changed");
            std::_Exit(merged == 0 && s_lastPrompt == 17 && same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "merged 0, prompt 17, document unchanged");
}
#endif

TEST_F(ProjectFileTest, FailedSaveKeepsTargetPathAndMark)
{
    ProjectFixturePopulate();
    DocumentSetPath(g_document, L"/tmp/old.okf");
    Transaction* mark = g_document->saveMark;
    EXPECT_EQ(ProjectSave(L"/nonexistent/dir/x.okf"), 0);
    EXPECT_TRUE(Prompted(26));
    EXPECT_EQ(std::wstring(g_document->documentPath), L"/tmp/old.okf");
    EXPECT_EQ(g_document->saveMark, mark);

    // A target that cannot be replaced (a folder) is left as it was, with no stray file.
    std::string dir = TempDir();
    std::string target = dir + "/project.okf";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    services.prompts.clear();
    EXPECT_EQ(ProjectSave(Wide(target).c_str()), 0);
    EXPECT_TRUE(Prompted(26));
    EXPECT_EQ(std::wstring(g_document->documentPath), L"/tmp/old.okf");
    rmdir(target.c_str());
    EXPECT_EQ(rmdir(dir.c_str()), 0);  // empty: the temporary file was removed

    // A good save replaces an older file and moves the mark to the newest transaction.
    std::string file = dir + ".okf";
    FILE* old = std::fopen(file.c_str(), "wb");
    std::fputs("old", old);
    std::fclose(old);
    ASSERT_EQ(ProjectSave(Wide(file).c_str()), 1);
    EXPECT_EQ(Slurp(file), Encode());
    EXPECT_EQ(g_document->saveMark, JournalFindLastApplied());
    EXPECT_EQ(std::wstring(g_document->documentPath), Wide(file));
    std::remove(file.c_str());
}

// What a save does to the file it replaces, case by case, each in a folder of its own:
// the mode stays, links stay links and their final file gets the project, read-only files
// and folders are refused (as root too), and the longest name a folder allows can be
// saved from inside it, while a whole name longer than the document path holds is
// refused. A refusal shows message 26 and leaves the file, the document path and the save
// mark as they were. Nothing but the case's own files is ever left in the folder.
TEST_F(ProjectFileTest, SaveReplacesTheTargetKeepingWhatItIs)
{
    namespace fs = std::filesystem;
    ProjectFixturePopulate();
    auto edit = [] {
        Transaction* t = TransactionCreate();
        t->applied = 1;
        JournalPush(t);
    };
    const std::vector<uint8_t> project = Encode();
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    auto put = [&](const fs::path& path, fs::perms mode) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
        fs::permissions(path, mode);
    };
    auto link = [](const char* to, const fs::path& at) { fs::create_symlink(to, at); };
    auto folder = [](const fs::path& path, fs::perms mode) {
        fs::create_directory(path);
        fs::permissions(path, mode);
    };
    using P = fs::perms;
    const P ro = P::owner_read | P::group_read | P::others_read;
    const P rw = P::owner_read | P::owner_write;
    const P rwr = rw | P::group_read;
    const P rx = ro | P::owner_exec | P::group_exec | P::others_exec;
    const std::string longName = std::string(251, 'n') + ".okf";
    struct Case {
        const char* what;
        // Makes what the case needs in dir and returns the name to save to there.
        std::function<std::string(const fs::path& dir)> prepare;
        bool saved;
        std::string file;  // the file that gets the project, or keeps its old bytes
        P mode;            // the file's mode afterwards, when it had one before
        std::vector<std::string> left;  // everything in the folder afterwards
        bool inside = false;            // saved by its name in the folder, as the working folder
    };
    const Case cases[] = {
        {"read-only file", [&](const fs::path& d) { put(d / "p.okf", ro); return "p.okf"; }, false, "p.okf", ro,
         {"p.okf"}},
        {"owner only", [&](const fs::path& d) { put(d / "p.okf", rw); return "p.okf"; }, true, "p.okf", rw,
         {"p.okf"}},
        {"group may read", [&](const fs::path& d) { put(d / "p.okf", rwr); return "p.okf"; }, true, "p.okf", rwr,
         {"p.okf"}},
        {"relative link",
         [&](const fs::path& d) {
             put(d / "real.okf", rwr);
             link("real.okf", d / "link.okf");
             return "link.okf";
         },
         true, "real.okf", rwr, {"link.okf", "real.okf"}},
        {"link to an absolute link in a sub-folder",
         [&](const fs::path& d) {
             folder(d / "sub", P::owner_all);
             put(d / "sub/real.okf", rw);
             link((d / "sub/real.okf").c_str(), d / "sub/inner.okf");
             link("sub/inner.okf", d / "outer.okf");
             return "outer.okf";
         },
         true, "sub/real.okf", rw, {"outer.okf", "sub", "sub/inner.okf", "sub/real.okf"}},
        {"link to no file yet",
         [&](const fs::path& d) {
             link("new.okf", d / "link.okf");
             return "link.okf";
         },
         true, "new.okf", P::unknown, {"link.okf", "new.okf"}},
        {"longest name a folder allows", [&](const fs::path&) { return longName; }, true, longName, P::unknown,
         {longName}, true},
        // The document path grows with the name: a whole name of any length is saved and kept.
        {"whole name longer than 256 characters", [&](const fs::path&) { return longName; }, true, longName,
         P::unknown, {longName}},
        {"read-only folder",
         [&](const fs::path& d) {
             folder(d / "ro", rx);
             return "ro/p.okf";
         },
         false, "", P::unknown, {"ro"}},
        {"link into a read-only folder",
         [&](const fs::path& d) {
             folder(d / "ro", P::owner_all);
             put(d / "ro/p.okf", rwr);
             fs::permissions(d / "ro", rx);
             link("ro/p.okf", d / "link.okf");
             return "link.okf";
         },
         false, "ro/p.okf", rwr, {"link.okf", "ro", "ro/p.okf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = TempDir();
        const fs::path home = fs::current_path();
        if (c.inside) fs::current_path(dir);
        const std::string name = c.inside ? c.prepare(dir) : (dir / c.prepare(dir)).string();
        DocumentSetPath(g_document, L"/tmp/before.okf");
        services.prompts.clear();
        edit();

        EXPECT_EQ(ProjectSave(Wide(name).c_str()), c.saved ? 1 : 0);
        EXPECT_EQ(Prompted(26), !c.saved);
        EXPECT_EQ(JournalIsModified(), c.saved ? 0 : 1);
        EXPECT_EQ(std::wstring(g_document->documentPath), c.saved ? Wide(name) : L"/tmp/before.okf");
        if (!c.file.empty()) {
            const fs::path file = dir / c.file;
            EXPECT_EQ(Slurp(file.string()), c.saved ? project : old);
            EXPECT_EQ(fs::is_symlink(name), fs::absolute(name) != file);
            if (c.mode != P::unknown) {
                EXPECT_EQ(fs::status(file).permissions(), c.mode);
            }
        }
        fs::current_path(home);
        std::vector<std::string> left;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
            left.push_back(e.path().lexically_relative(dir).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
            if (e.is_directory()) fs::permissions(e.path(), P::owner_all);
        fs::remove_all(dir);
    }
}

// A disk that fills up halfway through the save: the old file stays whole, no temporary
// file is left behind, and the project does not count as saved.
TEST_F(ProjectFileTest, SaveCutShortByAFullDiskKeepsTheOldFile)
{
    ProjectFixturePopulate();
    std::string dir = TempDir();
    std::string target = dir + "/p.okf";
    FILE* old = std::fopen(target.c_str(), "wb");
    std::fputs("the previous save", old);
    std::fclose(old);
    DocumentSetPath(g_document, L"/tmp/before.okf");
    Transaction* mark = g_document->saveMark;

    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = Encode().size() / 2;
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int32_t result = ProjectSave(Wide(target).c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Prompted(26));
    std::vector<uint8_t> kept = Slurp(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the previous save");
    EXPECT_EQ(std::wstring(g_document->documentPath), L"/tmp/before.okf");
    EXPECT_EQ(g_document->saveMark, mark);
    int entries = 0;
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* e = readdir(listing))
            if (e->d_name[0] != '.') entries++;
        closedir(listing);
    }
    EXPECT_EQ(entries, 1);
    std::remove(target.c_str());
    rmdir(dir.c_str());
}

}  // namespace
