// Solids their openings could not be cut out of, as the user meets them: the walls and the
// openings typed in the console, and the prompt line saying how many stand whole in their
// openings while any does, in either language.
#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "base/list.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/wall.h"
#include "tests/gui_support/screen.h"
#include "tests/gui_support/user_session.h"
#include "widgets/texts.h"

namespace {

class RealInputOpeningsUncut : public UserSessionTest {};

const wxString kWall = wxString::FromUTF8("\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1");          // the wall primitive
const wxString kOpening = wxString::FromUTF8("\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9");       // the opening's
const wxString kDelete = wxString::FromUTF8("\xD8\xAD\xD8\xB0\xD9\x81");                // the deletion's

}  // namespace

// Four walls from one point, a cross, each with a window from a metre before the joint to a
// metre after it, from below the floor to above the walls' top, the fill's cut refused as when
// neither cut can be made, so the fill stands whole in them. The prompt line says so with the count once the text is typed, beside what the
// console's command said, and lets it go once the openings are deleted.
TEST_F(RealInputOpeningsUncut, SolidsLeftWholeInTheirOpeningsAreSaidWithTheirCount)
{
    g_maquetteFillCutsRefused = true;
    struct Again {
        ~Again() { g_maquetteFillCutsRefused = false; }
    } again;
    qoDesk* desk = session_.Start();
    ASSERT_NE(desk, nullptr);
    for (int language : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        desk = session_.DeskInLanguage(language);
        ASSERT_NE(desk, nullptr);
        const wxString notice = MessageText(MSG_OPENINGS_UNCUT);
        auto* bar = dynamic_cast<qoStatusBar*>(desk->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        const uint32_t before = g_document->currentFloor->walls->count;
        session_.ConsoleLine("(" + kWall + " 0 0 0 0 3 0 0 5 0) (" + kWall + " 0 0 0 0 3 0 0 0 5) (" + kWall +
                             " 0 0 0 0 3 0 0 -5 0) (" + kWall + " 0 0 0 0 3 0 0 0 -5)");
        ASSERT_EQ(g_document->currentFloor->walls->count, before + 4);
        wxString openings, deletion;
        for (uint32_t k = before; k < before + 4; k++) {
            const auto* wall = static_cast<const WallRecord*>(ListItemAt(g_document->currentFloor->walls, k));
            openings += "(" + kOpening + " 0 0 0 " + std::to_string(wall->id) + " -1 1 -0.5 4 0) ";
            deletion += "(" + kDelete + " " + std::to_string(wall->id) + ") ";
        }
        EXPECT_FALSE(bar->KeepsPrompt(notice));
        session_.ConsoleLine(openings);
        ASSERT_TRUE(RunEventsUntil([&] { return bar->KeepsPrompt(notice); }, 30000));
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(MaquetteOpeningsUncutCount(), 1u);
        EXPECT_NE(bar->PromptAsDrawn().Find(notice + " " + IsolatedText("1")), wxNOT_FOUND) << bar->PromptAsDrawn();
        EXPECT_FALSE(session_.Screenshot(language == 1 ? "openings_uncut_arabic" : "openings_uncut_english").empty());
        // The walls deleted, their fill and boxes go: nothing stands whole any more.
        session_.ConsoleLine(deletion);
        EXPECT_EQ(MaquetteOpeningsUncutCount(), 0u);
        EXPECT_TRUE(RunEventsUntil([&] { return !bar->KeepsPrompt(notice); }, 30000));
        EXPECT_EQ(bar->PromptAsDrawn().Find(notice), wxNOT_FOUND);
    }
}
