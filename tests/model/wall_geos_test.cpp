// Walls typed as the user's own text and built by the user's rebuild of the maquette: where a
// wall stands changes nothing of its solids (the same volume at the origin, at a national
// grid's coordinates and ten thousand kilometres out, every solid closed), and no face of a
// wall is left across an opening that reaches its bottom, top or ends.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/solid.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/geometry/solid_checks.h"
#include "tests/model/wall_rounds.h"
#include "tests/support/user_text_session.h"

namespace {

// What the user's rebuild makes of a text: every solid's volume summed, and the first solid
// that is not closed, if any.
struct Built {
    double volume = 0.0;
    double rounding = 0.0;  // how far the volume may move with its points' roundings where they stand
    int solids = 0;
    std::string open;
};

Built BuildTyped(const std::string& text)
{
    UserTextSession session;
    ScriptEvaluateScript(text.c_str(), 0);
    MaquetteRebuild();
    Built built;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        built.volume += SolidVolume(s);
        built.rounding += SolidArea(s) * WallRoundResolution(s);
        built.solids++;
        const ::testing::AssertionResult closed = SolidIsClosed(s, true);
        if (!closed && built.open.empty()) built.open = closed.message();
    }
    return built;
}

// The reporters' texts, far out and moved to the origin: the same volume, closed. Far out, the
// survey's wall came out 1.87 m3 short and the one at 1e7 open and larger than the uncut wall.
TEST(WallScript, AWallFarOutIsTheSameAsAtTheOrigin)
{
    const struct {
        const char* name;
        const char* far;
        const char* origin;
    } cases[] = {
        {"a wall at a national grid's coordinates with five openings",
         "(جدار 0 0 0 0 3.625 671450.75 4569549 671443.51639644278 4569568.714841607) (فتحة 0 0 0 7 7.625 9.875 "
         "2.625 1.875 0) (فتحة 0 0 0 7 10.5 12.375 -0.125 2.125 1) (فتحة 0 0 0 7 9.875 12.875 1.625 1.75 1) (فتحة 0 "
         "0 0 7 9.25 12.125 3.125 0.625 1) (فتحة 0 0 0 7 4.5000000449280622 7.6249999775359694 0 3.75 0)",
         "(جدار 0 0 0 0 3.625 0.0 0.0 -7.233603557222523 19.714841607026756) (فتحة 0 0 0 7 7.625 9.875 2.625 1.875 "
         "0) (فتحة 0 0 0 7 10.5 12.375 -0.125 2.125 1) (فتحة 0 0 0 7 9.875 12.875 1.625 1.75 1) (فتحة 0 0 0 7 9.25 "
         "12.125 3.125 0.625 1) (فتحة 0 0 0 7 4.5000000449280622 7.6249999775359694 0 3.75 0)",
        },
        {"a wall at 1e7 with a window past the top and a full-height door touching it",
         "(جدار 0 0 0 0 3.25 -12449972.625 -10134936.625 -12449997.77960832 -10134938.817756316) (فتحة 0 0 0 7 16.75 "
         "18.125 2.875 1.5 0) (فتحة 0 0 0 7 14.87500004441188 16.749999977794062 0 3.75 0)",
         "(جدار 0 0 0 0 3.25 0.0 0.0 -25.154608320444822 -2.1927563156932592) (فتحة 0 0 0 7 16.75 18.125 2.875 1.5 "
         "0) (فتحة 0 0 0 7 14.87500004441188 16.749999977794062 0 3.75 0)",
        },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Built far = BuildTyped(c.far), origin = BuildTyped(c.origin);
        EXPECT_EQ(far.open, "");
        EXPECT_EQ(origin.open, "");
        EXPECT_EQ(far.solids, origin.solids);
        EXPECT_NEAR(far.volume, origin.volume, 1e-9 * origin.volume + far.rounding + origin.rounding);
    }
}

}  // namespace
