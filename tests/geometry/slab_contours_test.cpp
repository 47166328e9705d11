#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/random.h"
#include "geometry/region.h"
#include "geometry/solid_primitives.h"
#include "slab_fixtures.h"
#include "solid_checks.h"

namespace {

// FNV-1a over the bits of every vertex, in order, and the vertex indexes of every face.
void HashSolid(const SolidRecord* s, uint64_t* hash)
{
    auto add = [&](const void* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; i++) {
            *hash ^= static_cast<const unsigned char*>(bytes)[i];
            *hash *= 1099511628211ull;
        }
    };
    if (!s) {
        add("none", 4);
        return;
    }
    std::unordered_map<const PointNode*, uint32_t> index;
    for (const PointNode* p : ListItems<PointNode>(s->vertices)) {
        index.emplace(p, static_cast<uint32_t>(index.size()));
        add(&p->position.x, sizeof(double));
        add(&p->position.y, sizeof(double));
        add(&p->position.z, sizeof(double));
    }
    for (const FaceRecord* f : ListItems<FaceRecord>(s->faces))
        for (const PointNode* p : {f->a, f->b, f->c}) add(&index[p], sizeof(uint32_t));
}

}  // namespace

// Slabs whose holes lie apart come out vertex for vertex and face for face as they did before
// touching holes were joined as they are: five hundred squares with random holes on the
// lattice of 0.1, and grids of holes, all hashed.
TEST(SlabContours, HolesApartComeOutAsBefore)
{
    uint64_t hash = 14695981039346656037ull;
    auto extrude = [&](const std::vector<std::vector<Vec4>>& contours) {
        RegionRecord* region = MakeRegion(contours);
        SolidPtr s(SolidExtrude(region, 1, 1, 0));
        RegionDestroy(&region);
        HashSolid(s.get(), &hash);
    };
    for (uint32_t seed : {1u, 2024u, 31337u, 65521u, 777777u}) {
        RandomSeed(seed);
        for (int k = 0; k < 100; k++) extrude(RandomLatticeSlab().contours);
    }
    LatticeSlab linedUp = LatticeSquare(100);
    for (int k = 0; k < 100; k++) {
        int x = k % 10 * 10, y = k / 10 * 10;
        CutLatticeHole(&linedUp, LatticeBoxHole(x + 2, y + 2, x + 6, y + 7, 4, 0));
    }
    extrude(linedUp.contours);
    extrude(HoledSquare(10, 100));
    extrude(HoledSquare(55, 3000));
    EXPECT_EQ(hash, 1065004774220436374ull);
}
