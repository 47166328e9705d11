#include "model/io/mesh_3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace
