// What the section says of the solids it met and could not cut.
#include "desk_commands_support.h"

#include "app/view_refresh.h"
#include "base/view_bits.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "mainwindow/prompt_box.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/maquette.h"
#include "script/script_runner.h"
#include "widgets/texts.h"

namespace {

// Two boxes' surfaces in one mesh, overlapping: where a plane crosses both, neither the cut
// face by face nor the exact boolean can make a side of it.
SolidRecord* CrossingSolid()
{
    SolidRecord* crossing = SolidCreate();
    for (const double shift : {0.0, 0.3}) {
        SolidRecord* part = SolidCreateBox(1, 1, 1, 0.0);
        SolidTranslate(part, shift, shift, shift);
        for (const FaceRecord* f : ListItems<FaceRecord>(part->faces))
            SolidAddFace(crossing, SolidAddVertex(crossing, &f->a->position, 0),
                         SolidAddVertex(crossing, &f->b->position, 0), SolidAddVertex(crossing, &f->c->position, 0));
        SolidDestroy(&part);
    }
    crossing->originFlags = SOLID_ORIGIN_MAQUETTE;
    return crossing;
}

class ScreenshotSectionNotice : public DeskCommandsTest {};

// The model's refresh with the current elevation across such a solid: the solid is left whole,
// never emptied, and the prompt line says how many solids were left so; in English and Arabic,
// looked at.
TEST_F(ScreenshotSectionNotice, ASolidTheSectionCannotCutIsLeftWholeAndSaidInEnglishAndArabic)
{
    for (int32_t language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        qoDesk* d = desk.desk;
        d->SetSize(0, 0, 1280, 1000);
        d->Raise();
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        ScriptEvaluateScript("(\xD9\x88\xD8\xA7\xD8\xAC\xD9\x87\xD8\xA9 0 0.5 -5 0.5 5)", 0);
        ASSERT_GT(g_document->elevations->count, 0u);
        DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
        SolidRecord* crossing = CrossingSolid();
        const double volume = SolidVolume(crossing);
        ListAppend(g_document->solids, crossing);
        UpdateViews(VIEW_MODEL, REFRESH_MODEL_PROCEDURE);
        EXPECT_TRUE(RunEventsUntilSettled());
        ASSERT_EQ(g_document->solids->count, 1u);
        EXPECT_EQ(SolidVolume(static_cast<const SolidRecord*>(g_document->solids->head->item)), volume);
        EXPECT_EQ(MaquetteSectionUncutCount(), 1u);
        EXPECT_EQ(PromptLine(d), MessageText(MSG_SECTION_UNCUT) + " 1");
        EXPECT_EQ(dynamic_cast<qoStatusBar*>(d->GetStatusBar())->PromptAsDrawn(),
                  MessageText(MSG_SECTION_UNCUT) + " " + IsolatedText("1"));
        EXPECT_FALSE(SaveScreenshot(d, "section_uncut" + suffix).empty());
    }
}

}  // namespace
