#include "model/io/mesh_3ds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/services.h"
#include "base/work.h"
#include "geometry/solid.h"
#include "geometry/vertex_index.h"
#include "model/io/exchange.h"

namespace {

constexpr uint16_t CHUNK_MAIN = 0x4D4D;
constexpr uint16_t CHUNK_EDITOR = 0x3D3D;
constexpr uint16_t CHUNK_END = 0xFFFF;
constexpr uint16_t CHUNK_OBJECT = 0x4000;
constexpr uint16_t CHUNK_MESH = 0x4100;
constexpr uint16_t CHUNK_VERTICES = 0x4110;
constexpr uint16_t CHUNK_FACES = 0x4120;
constexpr uint16_t CHUNK_FACE_MATERIAL = 0x4130;
constexpr uint16_t CHUNK_MATERIAL = 0xAFFF;
constexpr uint16_t CHUNK_MATERIAL_NAME = 0xA000;
constexpr uint16_t CHUNK_AMBIENT = 0xA010;
constexpr uint16_t CHUNK_DIFFUSE = 0xA020;
constexpr uint16_t CHUNK_SPECULAR = 0xA030;
constexpr uint16_t CHUNK_COLOUR_FLOAT = 0x0010;
constexpr uint16_t CHUNK_COLOUR_24 = 0x0011;
constexpr long HEADER_SIZE = 6;
constexpr size_t NAME_SIZE = 200;

struct Mesh3ds {
    std::string name;
    std::vector<float> vertices;  // x, y, z of each
    std::vector<uint16_t> faces;  // a, b, c of each; the flags are not kept
    std::string firstGroup;       // the material of the first material group
    bool hasGroup = false;
};

struct Material3ds {
    std::string name;
    int32_t diffuse = 0;  // red * 65536 + green * 256 + blue
};

struct Reader3ds {
    FILE* file;
    long size;  // of the whole file: no count is believed beyond it
    std::vector<Mesh3ds> meshes;
    std::vector<Material3ds> materials;
    long refusedAt;  // the chunk of a number that refuses the file; -1 while none does
};

struct Chunk {
    long at;  // the header's position
    uint16_t id;
    uint32_t length;
};

int32_t Read3dsByte(Reader3ds* r, uint8_t* out)
{
    const int c = std::fgetc(r->file);
    if (c == EOF) return 0;
    *out = static_cast<uint8_t>(c);
    return 1;
}

int32_t Read3dsWord(Reader3ds* r, uint16_t* out)
{
    uint8_t b[2];
    if (!Read3dsByte(r, &b[0]) || !Read3dsByte(r, &b[1])) return 0;
    *out = static_cast<uint16_t>(b[0] + b[1] * 256);
    return 1;
}

int32_t Read3dsDword(Reader3ds* r, uint32_t* out)
{
    uint16_t w[2];
    if (!Read3dsWord(r, &w[0]) || !Read3dsWord(r, &w[1])) return 0;
    *out = w[0] + w[1] * 65536u;
    return 1;
}

int32_t ReadFloat(Reader3ds* r, float* out)
{
    uint32_t bits = 0;
    if (!Read3dsDword(r, &bits)) return 0;
    std::memcpy(out, &bits, sizeof bits);
    return 1;
}

// A zero-ended name; what does not fit is read and dropped, and the end of the file ends it.
void ReadName(Reader3ds* r, std::string* out)
{
    out->clear();
    uint8_t c = 0;
    while (Read3dsByte(r, &c) && c != 0)
        if (out->size() < NAME_SIZE - 1) out->push_back(static_cast<char>(c));
}

// 0 at the end of the file. A length too short to hold its own header cannot be stepped
// over and counts as the end too.
int32_t ReadHeader(Reader3ds* r, Chunk* chunk)
{
    chunk->at = std::ftell(r->file);
    if (chunk->at < 0 || !Read3dsWord(r, &chunk->id) || !Read3dsDword(r, &chunk->length)) return 0;
    return chunk->length >= HEADER_SIZE;
}

long ChunkEnd(const Chunk& chunk) { return chunk.at + static_cast<long>(chunk.length); }

// After a chunk the level does not handle: 1 to go on with the next header, 0 to end the
// level (the chunk belongs to the level above, or a bad length leads out of the file).
int32_t SkipOrLeave(Reader3ds* r, const Chunk& chunk, long levelEnd)
{
    if (chunk.at < levelEnd) return ChunkEnd(chunk) <= r->size && std::fseek(r->file, ChunkEnd(chunk), SEEK_SET) == 0;
    std::fseek(r->file, chunk.at, SEEK_SET);
    return 0;
}

// How many items of a list of count items of the given size the rest of the chunk holds.
uint32_t Fitting(Reader3ds* r, const Chunk& chunk, uint32_t count, uint32_t itemSize)
{
    const long here = std::ftell(r->file);
    const long end = ChunkEnd(chunk) < r->size ? ChunkEnd(chunk) : r->size;
    const long room = here >= 0 && end > here ? (end - here) / static_cast<long>(itemSize) : 0;
    return static_cast<long>(count) < room ? count : static_cast<uint32_t>(room);
}

// Whether a number read may stand where it was read; else the chunk refuses the file.
bool Usable(Reader3ds* r, const Chunk& chunk, bool usable)
{
    if (!usable && r->refusedAt < 0) r->refusedAt = chunk.at;
    return usable;
}

void Read3dsObject(Reader3ds* r, Mesh3ds* mesh, long end)
{
    Chunk chunk;
    while (r->refusedAt < 0 && ReadHeader(r, &chunk)) {
        uint16_t n = 0;
        switch (chunk.id) {
        case CHUNK_OBJECT:
            std::fseek(r->file, chunk.at, SEEK_SET);
            return;
        case CHUNK_MESH:
            break;
        case CHUNK_VERTICES: {
            if (!Read3dsWord(r, &n)) return;
            mesh->vertices.assign(3 * Fitting(r, chunk, n, 12), 0.0f);
            for (float& v : mesh->vertices)
                if (!ReadFloat(r, &v) || !Usable(r, chunk, ExchangeCoordinateUsable(v))) return;
            break;
        }
        case CHUNK_FACES: {
            if (!Read3dsWord(r, &n)) return;
            const uint32_t count = Fitting(r, chunk, n, 8);
            mesh->faces.assign(3 * count, 0);
            uint16_t flags = 0;
            for (uint32_t i = 0; i < count; ++i)
                if (!Read3dsWord(r, &mesh->faces[3 * i]) || !Read3dsWord(r, &mesh->faces[3 * i + 1]) ||
                    !Read3dsWord(r, &mesh->faces[3 * i + 2]) || !Read3dsWord(r, &flags))
                    return;
            break;  // the face list's sub-chunks follow
        }
        case CHUNK_FACE_MATERIAL: {
            std::string name;
            ReadName(r, &name);
            if (!mesh->hasGroup) mesh->firstGroup = name;
            mesh->hasGroup = true;
            // Which faces wear the material does not matter here: a solid has one colour.
            if (!SkipOrLeave(r, chunk, end)) return;
            break;
        }
        default:
            if (!SkipOrLeave(r, chunk, end)) return;
        }
    }
}

void Read3dsMaterial(Reader3ds* r, Material3ds* material, long end)
{
    Chunk chunk;
    int32_t* colour = nullptr;  // the one the last colour chunk chose
    int32_t ambient = 0, specular = 0;
    while (r->refusedAt < 0 && ReadHeader(r, &chunk)) {
        switch (chunk.id) {
        case CHUNK_MATERIAL_NAME:
            ReadName(r, &material->name);
            break;
        case CHUNK_AMBIENT:
        case CHUNK_DIFFUSE:
        case CHUNK_SPECULAR:
            colour = chunk.id == CHUNK_AMBIENT ? &ambient : chunk.id == CHUNK_DIFFUSE ? &material->diffuse : &specular;
            *colour = 0;
            break;
        case CHUNK_COLOUR_24:
            if (colour) {
                uint8_t rgb[3];
                if (!Read3dsByte(r, &rgb[0]) || !Read3dsByte(r, &rgb[1]) || !Read3dsByte(r, &rgb[2])) return;
                *colour = rgb[0] * 65536 + rgb[1] * 256 + rgb[2];
                break;
            }
            if (!SkipOrLeave(r, chunk, end)) return;
            break;
        case CHUNK_COLOUR_FLOAT:
            // Red, green and blue from 0 to 1, as many writers give them.
            if (colour) {
                float rgb[3];
                int32_t packed = 0;
                for (float& c : rgb) {
                    if (!ReadFloat(r, &c) || !Usable(r, chunk, std::isfinite(c))) return;
                    packed = packed * 256 + static_cast<int32_t>(std::lround(std::min(1.0f, std::max(0.0f, c)) * 255));
                }
                *colour = packed;
                break;
            }
            if (!SkipOrLeave(r, chunk, end)) return;
            break;
        default:
            if (!SkipOrLeave(r, chunk, end)) return;
        }
    }
}

void Read3dsEditor(Reader3ds* r, long end)
{
    r->meshes.clear();
    r->materials.clear();
    Chunk chunk;
    while (r->refusedAt < 0 && ReadHeader(r, &chunk)) {
        if (chunk.id == CHUNK_OBJECT) {
            r->meshes.emplace_back();
            ReadName(r, &r->meshes.back().name);
            Read3dsObject(r, &r->meshes.back(), ChunkEnd(chunk));
            // Lights, cameras and empty meshes.
            if (r->meshes.back().vertices.empty()) r->meshes.pop_back();
        } else if (chunk.id == CHUNK_MATERIAL) {
            r->materials.emplace_back();
            Read3dsMaterial(r, &r->materials.back(), ChunkEnd(chunk));
        } else if (!SkipOrLeave(r, chunk, end)) {
            return;
        }
    }
}

void Read3dsMain(Reader3ds* r)
{
    Chunk chunk;
    while (r->refusedAt < 0 && ReadHeader(r, &chunk)) {
        if (chunk.id == CHUNK_END) return;
        if (chunk.id == CHUNK_EDITOR) Read3dsEditor(r, ChunkEnd(chunk));
        else if (!SkipOrLeave(r, chunk, r->size)) return;
    }
}

int32_t Read3dsHeader(Reader3ds* r)
{
    uint16_t id = 0;
    // The main chunk is entered just after its header: the version chunk that most writers
    // put first is skipped like any other, and files without one (assimp's) read as well.
    return Read3dsWord(r, &id) && id == CHUNK_MAIN && std::fseek(r->file, HEADER_SIZE, SEEK_SET) == 0;
}

// Closed when every edge is shared by exactly two faces: unlike the Euler number, this
// holds for surfaces with holes through them (a torus) and fails for any open border.
bool EdgesClosed(const SolidRecord* solid)
{
    std::map<std::pair<const PointNode*, const PointNode*>, int32_t> uses;
    for (ListNode* n = solid->faces->head; n; n = n->next) {
        const FaceRecord* f = static_cast<const FaceRecord*>(n->item);
        const PointNode* corners[3] = {f->a, f->b, f->c};
        for (int32_t i = 0; i < 3; ++i) {
            const PointNode* p = corners[i];
            const PointNode* q = corners[(i + 1) % 3];
            ++uses[p < q ? std::make_pair(p, q) : std::make_pair(q, p)];
        }
    }
    if (uses.empty()) return false;
    for (const auto& use : uses)
        if (use.second != 2) return false;
    return true;
}

SolidRecord* BuildSolid(const Reader3ds& r, const Mesh3ds& mesh, const Matrix4& site)
{
    SolidRecord* solid = SolidCreate();
    if (!solid) return nullptr;
    solid->shapeCode = SOLID_SHAPE_DEFAULT;
    const size_t vertexCount = mesh.vertices.size() / 3;
    // Each corner is looked for among the vertices already made through an index, so that
    // a mesh costs in proportion to its vertices, not to their square.
    VertexIndex* index = VertexIndexCreate(solid, static_cast<uint32_t>(vertexCount));
    if (!index) {
        SolidDestroy(&solid);
        return nullptr;
    }
    std::vector<PointNode*> nodes(vertexCount, nullptr);  // added once each, when a face first uses it
    for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
        PointNode* corners[3] = {};
        for (size_t k = 0; k < 3; ++k) {
            const size_t i = mesh.faces[f + k];
            if (i >= vertexCount) break;  // a face naming no vertex of the object is not built
            if (!nodes[i]) {
                const Vec4 p = Vec4Make(mesh.vertices[3 * i], mesh.vertices[3 * i + 1], mesh.vertices[3 * i + 2]);
                nodes[i] = VertexIndexAdd(index, &p, 0);
            }
            corners[k] = nodes[i];
        }
        if (corners[0] && corners[1] && corners[2]) SolidAddFace(solid, corners[0], corners[1], corners[2]);
    }
    // Told to stop, the index failed the adds that followed: the mesh is not whole.
    const bool stopped = VertexIndexStopped(index);
    VertexIndexDestroy(&index);
    if (stopped) {
        SolidDestroy(&solid);
        return nullptr;
    }
    if (!EdgesClosed(solid)) {
        SolidDestroy(&solid);
        return nullptr;
    }
    if (mesh.hasGroup) {
        for (const Material3ds& m : r.materials) {
            if (m.name != mesh.firstGroup) continue;
            solid->colour[0] = (m.diffuse >> 16 & 255) / 255.0;
            solid->colour[1] = (m.diffuse >> 8 & 255) / 255.0;
            solid->colour[2] = (m.diffuse & 255) / 255.0;
            solid->colour[3] = 1;
            break;
        }
    }
    solid->ownerId = -1;
    solid->originFlags = SOLID_ORIGIN_3DS;
    SolidTransform(solid, &site);
    return solid;
}

}  // namespace

int32_t Read3dsMeshes(FILE* file, List* made)
{
    if (!file || !made) return -1;
    Reader3ds r{file, 0, {}, {}, -1};
    if (std::fseek(file, 0, SEEK_END) != 0 || (r.size = std::ftell(file)) < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return 0;
    if (Read3dsHeader(&r)) Read3dsMain(&r);
    if (r.refusedAt >= 0) {
        ExchangeRefuseNumber(r.refusedAt);
        return 0;
    }
    Matrix4 site;
    SiteTransform(&site);
    // The solids are kept aside until every mesh is built: an import told to stop half way
    // makes nothing.
    const uint64_t stops = g_workStops;
    std::vector<SolidRecord*> solids;
    solids.reserve(r.meshes.size());
    for (const Mesh3ds& mesh : r.meshes) {
        if (g_workStops != stops) break;
        if (SolidRecord* solid = BuildSolid(r, mesh, site)) solids.push_back(solid);
    }
    if (g_workStops != stops) {
        for (SolidRecord*& solid : solids) SolidDestroy(&solid);
        return 0;
    }
    int32_t count = 0;
    for (SolidRecord*& solid : solids) {
        if (ListAppend(made, solid)) ++count;
        else SolidDestroy(&solid);
    }
    // Not a 3DS file, or one without a closed mesh.
    if (count == 0) ShowPrompt(MSG_NOTHING_OF_ITS_KIND, "");
    return count;
}
