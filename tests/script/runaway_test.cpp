// Runaway texts and ordinary work on the real entry points, each in a forked child under
// limits only a real hang or blow-up reaches (tests/script/runaway_harness.h).
#include "tests/script/runaway_harness.h"

namespace {

using namespace runaway_test;

// journal, and the user's array of cubes.
TEST_F(RunawayTest, OrdinaryWorkPassesWhole)
{
    const std::string index = std::to_string(ListIndexOf(g_document->composites, composite));
    const auto walls = [&index](int32_t count) {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += "(جدار 0 0 1 " + index + " 3 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0)\n";
        return text;
    };
    const uint32_t before = floor->walls->count;
    const auto built = [before](uint32_t count) {
        return [before, count](ScriptState*) -> std::string {
            const uint32_t made = g_document->currentFloor->walls->count - before;
            return made == count ? "" : std::to_string(made) + " walls built";
        };
    };
    Run(Case{"100,000 walls", Entry::File, "", walls(100000), {}, false, 0, false, built(100000), nullptr});
    Run(Case{"10,000 walls", Entry::Peer, "", walls(10000), {}, false, 0, false, built(10000), nullptr});
    Run(Case{"an array of 600 cubes", Entry::User, "", "(صفيف 600 1 2 (مكعب 1))", {}, false, 0, false,
             [](ScriptState*) -> std::string {
                 return g_document->solids->count == 600 ? "" : std::to_string(g_document->solids->count) + " solids";
             },
             nullptr});
}

}  // namespace
