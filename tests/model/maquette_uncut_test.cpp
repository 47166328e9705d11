// A solid its openings could not be cut out of is left whole, standing in them: the maquette
// counts it for the user to be told, while it stays so and no longer once it is made again cut
// or goes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "geometry/solid.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/maquette.h"
#include "model/opening.h"
#include "model/selection.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/model/junction_probes.h"
#include "tests/support/user_text_session.h"

namespace {

// While it lives, a junction's fill cut is refused.
struct FillCutsRefused {
    FillCutsRefused() { g_maquetteFillCutsRefused = true; }
    ~FillCutsRefused() { g_maquetteFillCutsRefused = false; }
};

// Four walls from one point, a cross, each with a window from a metre before the joint to a
// metre after it, from below the floor to above the walls' top: together they take the whole of
// the fill, which goes. The count's test refuses its cut, as when neither cut can be made.
const std::string kCross =
    "(جدار 0 0 0 0 3 0 0 5 0) (جدار 0 0 0 0 3 0 0 0 5) (جدار 0 0 0 0 3 0 0 -5 0) (جدار 0 0 0 0 3 0 0 0 -5) "
    "(فتحة 0 0 0 7 -1 1 -0.5 4 0) (فتحة 0 0 0 8 -1 1 -0.5 4 0) (فتحة 0 0 0 9 -1 1 -0.5 4 0) "
    "(فتحة 0 0 0 10 -1 1 -0.5 4 0)";

// The walls' solids and the fill (not the openings' frames and panes) that hold a point
// through an opening: those left standing in it.
std::set<const SolidRecord*> StandingInOpenings()
{
    std::set<const SolidRecord*> standing;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls))
        for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings))
            for (const Vec4& p : OpeningProbes(o))
                for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
                    if (ElementFromId(s->ownerId) && ElementKindOf(ElementFromId(s->ownerId)) == KIND_WALL && Inside(s, p))
                        standing.insert(s);
    return standing;
}

// The user's deletion of every opening of the floor's walls, as one text.
std::string DeleteEveryOpening()
{
    std::string text;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls))
        for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) text += "(حذف " + std::to_string(o->id) + ") ";
    return text;
}

// The solids left whole in their openings are counted, each one that stands in an opening and
// no other, and stay counted while the rebuild keeps them and once the section at an elevation
// through the joint has cut them (their cut parts replace them in the list). Once every opening
// is deleted, the elements made again (by a full rebuild, or by one of the noted elements alone,
// which takes out just what changed) are counted no more, until the same openings are typed
// again; and nothing is counted of a document that is gone.
TEST(MaquetteOpeningsUncut, SolidsTheirOpeningsCannotCutAreCountedUntilMadeAgain)
{
    const struct {
        const char* what;
        bool section;
        bool noted;
    } cases[] = {
        {"rebuilt whole", false, false},
        {"rebuilt whole, with a section through the joint", true, false},
        {"rebuilt by the noted elements", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const FillCutsRefused refused;
            UserTextSession session;
            ScriptEvaluateScript(kCross.c_str(), 0);
            MaquetteRebuild();
            const SolidRecord* fill = Fill();
            ASSERT_NE(fill, nullptr);
            // The premise: this joint's fill is left whole.
            ASSERT_NE(fill->shapeCode, SOLID_SHAPE_SUBTRACTION) << "the fill is cut: the test needs a joint whose cut fails";
            const std::set<const SolidRecord*> standing = StandingInOpenings();
            EXPECT_TRUE(standing.count(fill));
            const size_t uncut = standing.size();
            EXPECT_EQ(MaquetteOpeningsUncutCount(), uncut);
            MaquetteRebuild();
            EXPECT_EQ(Fill(), fill) << "kept as it was";
            EXPECT_EQ(MaquetteOpeningsUncutCount(), uncut);
            if (c.section) {
                const double x = (fill->box.min.x + fill->box.max.x) / 2;
                ScriptEvaluateScript(("(واجهة 0 " + std::to_string(x) + " -20 " + std::to_string(x) + " 20)").c_str(), 0);
                DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
                MaquetteRebuild();
                MaquetteClipAtElevation();
                EXPECT_NE(Fill(), fill) << "the section cut the fill";
                EXPECT_EQ(MaquetteOpeningsUncutCount(), uncut);
                // Kept as the section cut it.
                MaquetteRebuild();
                MaquetteClipAtElevation();
                EXPECT_EQ(MaquetteOpeningsUncutCount(), uncut);
            }
            ScriptEvaluateScript(DeleteEveryOpening().c_str(), 0);
            if (c.noted) MaquetteRebuildNoted();
            else MaquetteRebuild();
            if (c.section) MaquetteClipAtElevation();
            EXPECT_EQ(MaquetteOpeningsUncutCount(), 0u);
            ASSERT_NE(Fill(), nullptr);
            // The same openings typed again leave the same solids whole again.
            ScriptEvaluateScript(kCross.substr(kCross.find("(فتحة")).c_str(), 0);
            MaquetteRebuild();
            if (c.section) MaquetteClipAtElevation();
            EXPECT_EQ(MaquetteOpeningsUncutCount(), uncut);
        }
        EXPECT_EQ(MaquetteOpeningsUncutCount(), 0u);
    }
}

// The cross's openings take all of its fill: the cut leaves none of it, and nothing stands in an
// opening. Before, the empty cut was refused and the fill kept whole in the four windows.
TEST(MaquetteOpeningsUncut, AFillItsOpeningsTakeWholeGoes)
{
    UserTextSession session;
    ScriptEvaluateScript(kCross.c_str(), 0);
    MaquetteRebuild();
    EXPECT_EQ(Fill(), nullptr);
    EXPECT_TRUE(StandingInOpenings().empty());
    EXPECT_EQ(MaquetteOpeningsUncutCount(), 0u);
}

}  // namespace
