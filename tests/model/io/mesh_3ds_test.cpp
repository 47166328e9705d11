#include "model/io/mesh_3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/work.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "tests/model/io/exchange_test_support.h"
#include "tests/model/io/mesh_3ds_builder.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

namespace {

using namespace mesh3ds;

MeshData FromSolid(const SolidRecord* s)
{
    MeshData m;
    std::vector<const PointNode*> nodes;
    for (ListNode* n = s->vertices->head; n; n = n->next) {
        nodes.push_back(static_cast<const PointNode*>(n->item));
        m.vertices.push_back(nodes.back()->position);
    }
    auto index = [&](const PointNode* p) { return static_cast<int32_t>(std::find(nodes.begin(), nodes.end(), p) - nodes.begin()); };
    for (ListNode* n = s->faces->head; n; n = n->next) {
        const FaceRecord* f = static_cast<const FaceRecord*>(n->item);
        m.faces.insert(m.faces.end(), {index(f->a), index(f->b), index(f->c)});
    }
    return m;
}

// A ring of around x across corners, each shared by six triangles: a closed mesh of as many
// vertices as wanted.
MeshData Torus(int32_t around, int32_t across)
{
    MeshData m;
    for (int32_t i = 0; i < around; ++i)
        for (int32_t j = 0; j < across; ++j) {
            const double a = 2 * M_PI * i / around, b = 2 * M_PI * j / across;
            m.vertices.push_back(Vec4Make((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b)));
        }
    const auto at = [&](int32_t i, int32_t j) { return (i % around) * across + j % across; };
    for (int32_t i = 0; i < around; ++i)
        for (int32_t j = 0; j < across; ++j)
            m.faces.insert(m.faces.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return m;
}

// A stop seam that counts what it is charged and says stop once the count reaches stopAt.
struct CountingSeam {
    static inline uint64_t charged = 0;
    static inline uint64_t stopAt = UINT64_MAX;
    bool (*outer)(uint64_t) = g_workShouldStop;
    explicit CountingSeam(uint64_t stopAfter = UINT64_MAX)
    {
        charged = 0;
        stopAt = stopAfter;
        g_workShouldStop = [](uint64_t units) { return (charged += units) >= stopAt; };
    }
    ~CountingSeam() { g_workShouldStop = outer; }
};

class Mesh3dsTest : public ModelTest {
protected:
    MadeList made;
    FakeServices fake;
    std::string LastPrompt() const
    {
        return fake.prompts.empty() ? "none" : std::to_string(fake.prompts.back().message) + " " + fake.prompts.back().text;
    }
    void SetUp() override
    {
        ModelTest::SetUp();
        made.destroy = [](void* s) {
            SolidRecord* solid = static_cast<SolidRecord*>(s);
            SolidDestroy(&solid);
        };
    }

    int32_t Read(const std::string& bytes)
    {
        FILE* f = ExchangeOpenBytes(bytes);
        const int32_t n = Read3dsMeshes(f, made.list);
        std::fclose(f);
        return n;
    }
    SolidRecord* Solid(uint32_t i) { return static_cast<SolidRecord*>(ListItemAt(made.list, i)); }
};

TEST_F(Mesh3dsTest, RedCubeBecomesOneSolid)
{
    const uint32_t solidsBefore = g_document->solids->count;
    ASSERT_EQ(Read(File(Material("other", 0, 255, 0) + Material("red", 255, 0, 0) + Object("cube", Cube(), "red"))), 1);
    const SolidRecord* s = Solid(0);
    EXPECT_EQ(s->vertices->count, 8u);
    EXPECT_EQ(s->faces->count, 12u);
    EXPECT_EQ(s->shapeCode, SOLID_SHAPE_DEFAULT);
    EXPECT_EQ(s->originFlags, SOLID_ORIGIN_3DS);
    EXPECT_EQ(s->ownerId, -1);
    EXPECT_DOUBLE_EQ(s->colour[0], 1);
    EXPECT_DOUBLE_EQ(s->colour[1], 0);
    EXPECT_DOUBLE_EQ(s->colour[2], 0);
    EXPECT_DOUBLE_EQ(s->colour[3], 1);
    EXPECT_NEAR(SolidVolume(s), 1, 1e-9);
    // The caller adds the solids; the reader leaves the document alone.
    EXPECT_EQ(g_document->solids->count, solidsBefore);
}

TEST_F(Mesh3dsTest, WhichObjectsBecomeSolids)
{
    MeshData open = Cube();
    open.faces.resize(open.faces.size() - 3);
    MeshData outOfRange = Cube();
    outOfRange.faces[4] = 8;  // names no vertex: the face is not built and the box is open
    SolidRecord* torus = SolidCreateTorus(1, 12, 0.3, 8);
    ASSERT_NE(torus, nullptr);
    const MeshData ring = FromSolid(torus);
    SolidDestroy(&torus);
    const std::string camera = Chunk(0x4000, Name("camera") + Chunk(0x4700, std::string(32, '\0')));
    const struct {
        const char* name;
        std::string file;
        std::vector<uint32_t> faces;  // of each solid made
    } cases[] = {
        {"open box", File(Object("box", open)), {}},
        {"face index out of range", File(Object("box", outOfRange)), {}},
        {"closed torus", File(Object("ring", ring)), {static_cast<uint32_t>(ring.faces.size() / 3)}},
        {"camera then mesh", File(camera + Object("cube", Cube())), {12}},
        {"keyframer after the editor", File(Object("cube", Cube()), Chunk(0xB000, Chunk(0xB008, Dword(0)))), {12}},
        {"two meshes", File(Object("a", Cube()) + Object("b", Cube())), {12, 12}},
        {"not a 3DS file", "PK" + File(Object("cube", Cube())), {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = ExchangeOpenBytes(c.file);
        EXPECT_EQ(Read3dsMeshes(f, local.list), static_cast<int32_t>(c.faces.size()));
        std::fclose(f);
        ASSERT_EQ(local.list->count, c.faces.size());
        for (size_t i = 0; i < c.faces.size(); ++i)
            EXPECT_EQ(static_cast<SolidRecord*>(ListItemAt(local.list, i))->faces->count, c.faces[i]);
    }
}

TEST_F(Mesh3dsTest, PlacedByTheSite)
{
    g_document->currentUser->origin = Vec4Make(1, 2, 3);
    ASSERT_EQ(Read(File(Object("cube", Cube()))), 1);
    EXPECT_NEAR(Solid(0)->box.min.x, 1, 1e-9);
    EXPECT_NEAR(Solid(0)->box.min.y, 2, 1e-9);
    EXPECT_NEAR(Solid(0)->box.min.z, 3, 1e-9);
}

TEST_F(Mesh3dsTest, DamagedFilesEnd)
{
    const std::string good = File(Object("cube", Cube()));
    std::string shortChunk = good;
    shortChunk.replace(shortChunk.find(Word(0x4100)) + 2, 4, Dword(2));  // a length below its own header
    std::string zeroLength = File(Chunk(0x1234, "") + Object("cube", Cube()));
    zeroLength.replace(zeroLength.find(Word(0x1234)) + 2, 4, Dword(0));
    std::string longName = File(Object(std::string(5000, 'n'), Cube()));
    std::string cutVertices = good.substr(0, good.find(Word(0x4120)) - 40);
    std::string hugeCount = good;
    hugeCount.replace(hugeCount.find(Word(0x4110)) + 6, 2, Word(65535));  // more vertices than the file holds
    const std::string hugeLength = Chunk(0x4D4D, "") .substr(0, 2) + Dword(0xFFFFFFFF) + std::string(10, '\0') + Chunk(0x3D3D, Chunk(0x4000, "x"));
    const struct {
        const char* name;
        const std::string& bytes;
        int32_t solids;
    } cases[] = {
        {"length below the header ends the object", shortChunk, 0},
        {"zero length ends the editor", zeroLength, 0},
        {"long name", longName, 1},
        {"vertices cut by the end", cutVertices, 0},
        {"count beyond the chunk", hugeCount, 1},
        {"length beyond the file", hugeLength, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = ExchangeOpenBytes(c.bytes);
        EXPECT_EQ(Read3dsMeshes(f, local.list), c.solids);
        std::fclose(f);
        EXPECT_EQ(local.list->count, static_cast<uint32_t>(c.solids));
    }
}

// Files written by assimp stand for those of other programs.
TEST_F(Mesh3dsTest, ReadsAssimpExports)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string cube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                             "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
    const std::string tetrahedron = "v 3 0 0\nv 4 0 0\nv 3 1 0\nv 3 0 1\nf 9 11 10\nf 9 10 12\nf 9 12 11\nf 10 11 12\n";
    std::ofstream(folder.path + "/cube.obj") << cube;
    std::ofstream(folder.path + "/scene.obj") << "o box\n" << cube << "o pyramid\n" << tetrahedron;
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> solids;  // vertices, faces
    } cases[] = {{"cube", {{8, 12}}}, {"scene", {{8, 12}, {4, 4}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = folder.path + "/" + c.name + ".obj", out = folder.path + "/" + c.name + ".3ds";
        ExchangeRun("assimp export '" + in + "' '" + out + "' 2>&1");
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = std::fopen(out.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        Read3dsMeshes(f, local.list);
        std::fclose(f);
        ASSERT_EQ(local.list->count, c.solids.size());
        for (size_t i = 0; i < c.solids.size(); ++i) {
            const SolidRecord* s = static_cast<SolidRecord*>(ListItemAt(local.list, i));
            EXPECT_EQ(s->vertices->count, c.solids[i].first);
            EXPECT_EQ(s->faces->count, c.solids[i].second);
        }
    }
}

// Many writers give colours as three floats from 0 to 1 (chunk 0x0010) instead of three bytes.
TEST_F(Mesh3dsTest, FloatColoursAreRead)
{
    const auto material = [](const std::string& name, const std::string& diffuse) {
        return Chunk(0xAFFF, Chunk(0xA000, Name(name)) + Chunk(0xA010, Chunk(0x0010, Float(1) + Float(1) + Float(1))) +
                                 Chunk(0xA020, diffuse));
    };
    const struct {
        const char* name;
        std::string diffuse;
        double r, g, b;
    } cases[] = {
        {"floats", Chunk(0x0010, Float(0.5f) + Float(0.25f) + Float(1)), 128 / 255.0, 64 / 255.0, 1},
        // Beyond 0 to 1 is clamped.
        {"clamped", Chunk(0x0010, Float(1.5f) + Float(-0.2f) + Float(0)), 1, 0, 0},
        {"bytes then floats: the last wins", Chunk(0x0011, "\x10\x20\x30") + Chunk(0x0010, Float(0) + Float(1) + Float(0)),
         0, 1, 0},
        {"floats then bytes", Chunk(0x0010, Float(0) + Float(1) + Float(0)) + Chunk(0x0011, std::string("\x33\x66\x99")),
         0.2, 0.4, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = ExchangeOpenBytes(File(material("m", c.diffuse) + Object("cube", Cube(), "m")));
        ASSERT_EQ(Read3dsMeshes(f, local.list), 1);
        std::fclose(f);
        const SolidRecord* s = static_cast<SolidRecord*>(ListItemAt(local.list, 0));
        EXPECT_NEAR(s->colour[0], c.r, 1e-9);
        EXPECT_NEAR(s->colour[1], c.g, 1e-9);
        EXPECT_NEAR(s->colour[2], c.b, 1e-9);
    }
}

// A vertex that is not finite or lies beyond the extent, or a colour that is not finite,
// refuses the whole file, naming the byte offset of its chunk; a file that makes no solid
// says that nothing was imported.
TEST_F(Mesh3dsTest, BadNumbersAndEmptyFilesAreSaid)
{
    const auto withVertex = [](float x) {
        MeshData m = Cube();
        m.vertices[3].x = x;
        return File(Object("bad", m));
    };
    const auto vertexChunk = [](const std::string& file) {
        return std::to_string(file.find(Word(0x4110) + Dword(6 + 2 + 8 * 12)));
    };
    const std::string nanVertex = withVertex(NAN), infVertex = withVertex(INFINITY), farVertex = withVertex(2e8f);
    // A cube as wide as the extent: a single far corner would leave thin faces that measure no area.
    const std::string nearVertex = File(Object("wide", [] {
        MeshData m = Cube();
        for (Vec4& v : m.vertices) v = Vec4Make(-1e8 * v.x, -1e8 * v.y, -1e8 * v.z);
        return m;
    }()));
    const std::string nanColour =
        File(Chunk(0xAFFF, Chunk(0xA000, Name("m")) + Chunk(0xA020, Chunk(0x0010, Float(0) + Float(NAN) + Float(0)))) +
             Object("cube", Cube(), "m"));
    const std::string twoObjects = File(Object("good", Cube()) + Object("bad", [] {
                                            MeshData m = Cube();
                                            m.vertices[0].z = INFINITY;
                                            return m;
                                        }()));
    MeshData open = Cube();
    open.faces.resize(open.faces.size() - 3);
    std::string random;
    for (int i = 0; i < 300; ++i) random += static_cast<char>((i * 131 + 7) % 256);
    const struct {
        const char* name;
        std::string bytes;
        int32_t solids;
        std::string prompt;
    } cases[] = {
        {"nan vertex", nanVertex, 0, "1251 " + vertexChunk(nanVertex)},
        {"infinite vertex", infVertex, 0, "1251 " + vertexChunk(infVertex)},
        {"vertex beyond the extent", farVertex, 0, "1251 " + vertexChunk(farVertex)},
        {"vertex within the extent", nearVertex, 1, "none"},
        {"nan colour", nanColour, 0, "1251 " + std::to_string(nanColour.find(Word(0x0010) + Dword(18)))},
        {"a good object before a bad one", twoObjects, 0, "1251 " + std::to_string(twoObjects.rfind(Word(0x4110) + Dword(104)))},
        {"empty", "", 0, "1250 "},
        {"plain text", "solid cube\nfacet normal 0 0 1\n", 0, "1250 "},
        {"random bytes", random, 0, "1250 "},
        {"only an open mesh", File(Object("open", open)), 0, "1250 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        local.destroy = made.destroy;
        fake.prompts.clear();
        FILE* f = ExchangeOpenBytes(c.bytes);
        EXPECT_EQ(Read3dsMeshes(f, local.list), c.solids);
        std::fclose(f);
        EXPECT_EQ(local.list->count, static_cast<uint32_t>(c.solids));
        EXPECT_EQ(LastPrompt(), c.prompt);
    }
}

// Each vertex is found among those already made through an index: the work charged grows
// in proportion to the vertices, not to their square, and is charged at all, so that a
// budget can stop a large import.
TEST_F(Mesh3dsTest, ImportCostGrowsWithTheVertices)
{
    uint64_t units[2] = {};
    for (int32_t pass = 0; pass < 2; ++pass) {
        const MeshData ring = Torus(64 << pass, 64);
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = ExchangeOpenBytes(File(Object("ring", ring)));
        {
            CountingSeam seam;
            ASSERT_EQ(Read3dsMeshes(f, local.list), 1);
            units[pass] = CountingSeam::charged;
        }
        std::fclose(f);
        EXPECT_EQ(static_cast<SolidRecord*>(ListItemAt(local.list, 0))->vertices->count, ring.vertices.size());
    }
    EXPECT_GE(units[0], 4096u);  // some units a vertex
    EXPECT_LE(static_cast<double>(units[1]), 2.2 * static_cast<double>(units[0])) << units[0] << " then " << units[1];
}

// Told to stop, the import makes nothing, not even the meshes it had finished, and does not
// say that the file holds no solid; the next import reads the file whole.
TEST_F(Mesh3dsTest, StoppedImportMakesNothing)
{
    const std::string bytes = File(Object("cube", Cube()) + Object("ring", Torus(32, 16)));
    for (uint64_t stopAt : {1u, 3000u}) {
        SCOPED_TRACE(stopAt);
        fake.prompts.clear();
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = ExchangeOpenBytes(bytes);
        {
            CountingSeam seam(stopAt);
            EXPECT_EQ(Read3dsMeshes(f, local.list), 0);
        }
        std::fclose(f);
        EXPECT_EQ(local.list->count, 0u);
        EXPECT_EQ(LastPrompt(), "none");
    }
    EXPECT_EQ(Read(bytes), 2);
}

// Corners a file gives once or many times, exactly or within the tolerance, make one vertex
// each, kept where its first use puts it and in the order of first use; corners beyond the
// tolerance stay apart.
TEST_F(Mesh3dsTest, RepeatedCornersMakeTheSameSolid)
{
    const MeshData cube = Cube();
    // Each face with corners of its own: copy c of a corner is nudged by (c % 3 - 1) * 0.45
    // EPSILON on its zero coordinates, all copies within EPSILON of each other.
    const auto copies = [&](double nudge) {
        MeshData m;
        std::vector<int32_t> seen(8, 0);
        for (int32_t corner : cube.faces) {
            const double d = (seen[corner]++ % 3 - 1) * nudge;
            const Vec4& v = cube.vertices[corner];
            m.vertices.push_back(Vec4Make(v.x ? v.x : d, v.y ? v.y : d, v.z ? v.z : d));
            m.faces.push_back(static_cast<int32_t>(m.faces.size()));
        }
        return m;
    };
    // The cube and one beside it, 1.5 EPSILON away.
    MeshData two = cube;
    for (const Vec4& v : cube.vertices) two.vertices.push_back(Vec4Make(v.x ? -1.5 * EPSILON : -1, v.y, v.z));
    for (int32_t corner : cube.faces) two.faces.push_back(corner + 8);
    // The cube's corners in the order of first use, and the file vertex of each first use
    // when every face has its own corners.
    const std::vector<int32_t> firstUse = {0, 2, 3, 1, 4, 5, 7, 6}, firstCopy = {0, 1, 2, 5, 6, 7, 8, 11};
    std::vector<int32_t> twoFirstUse = firstUse;
    for (int32_t corner : firstUse) twoFirstUse.push_back(corner + 8);
    const struct {
        const char* name;
        MeshData file;
        std::vector<int32_t> kept;  // the file vertex each solid vertex is, in order
    } cases[] = {
        {"shared corners", cube, firstUse},
        {"exact copies", copies(0), firstCopy},
        {"copies within the tolerance", copies(0.45 * EPSILON), firstCopy},
        {"corners beyond the tolerance", two, twoFirstUse},
    };
    const auto stored = [](const Vec4& v) {  // as the file holds it
        return Vec4Make(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
    };
    const auto same = [](const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        local.destroy = made.destroy;
        FILE* f = ExchangeOpenBytes(File(Object("mesh", c.file)));
        ASSERT_EQ(Read3dsMeshes(f, local.list), 1);
        std::fclose(f);
        const MeshData got = FromSolid(static_cast<SolidRecord*>(ListItemAt(local.list, 0)));
        ASSERT_EQ(got.vertices.size(), c.kept.size());
        for (size_t k = 0; k < c.kept.size(); ++k)
            EXPECT_TRUE(same(got.vertices[k], stored(c.file.vertices[c.kept[k]]))) << "vertex " << k;
        // Face by face, each corner is the solid vertex kept for the file's corner: the one
        // within the tolerance of it.
        const auto keptFor = [&](int32_t fileVertex) {
            const Vec4 p = stored(c.file.vertices[fileVertex]);
            for (size_t k = 0; k < c.kept.size(); ++k) {
                const Vec4 q = stored(c.file.vertices[c.kept[k]]);
                if (Vec4Compare(&p, &q) == 0) return static_cast<int32_t>(k);
            }
            return -1;
        };
        ASSERT_EQ(got.faces.size(), c.file.faces.size());
        for (size_t i = 0; i < got.faces.size(); ++i) EXPECT_EQ(got.faces[i], keptFor(c.file.faces[i])) << "corner " << i;
    }
}

}  // namespace
