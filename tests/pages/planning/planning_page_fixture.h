#pragma once
// The default project with the journal installed and the prompt line recorded: what the
// planning pages' edits run against.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "base/services.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "pages/planning/expertise_page.h"
#include "pages/planning/grid_model.h"
#include "tests/gui_support/screen.h"
#include "tools/journal.h"

inline std::vector<int32_t>& RecordedPrompts()
{
    static std::vector<int32_t> prompts;
    return prompts;
}

class PlanningPageTest : public ::testing::Test {
protected:
    int32_t language = g_language;

    void SetUp() override
    {
        g_language = 2;
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        JournalInstall();
        RecordedPrompts().clear();
        g_services.ShowPrompt = [](int32_t message, const char*) { RecordedPrompts().push_back(message); };
    }
    void TearDown() override
    {
        DocumentDestroy();
        TransactionTypesReset();
        ServicesReset();
        SettingsReset();
        g_language = language;
    }

    static int32_t LastPrompt() { return RecordedPrompts().empty() ? -1 : RecordedPrompts().back(); }
    static uint32_t Steps() { return g_document->journal->count; }
    static void Run(const GridEdit& edit) { GridEditRun(edit); }
};

// A row of a decision table: the cell and its text, the tool posted there (0 for none)
// with its point, or the refusal shown.
struct EditCase {
    const char* what;
    int32_t row, column;
    const char* text;
    int32_t tool, x, y;
    const char* posted;
    int32_t refusal;
};

inline void ExpectEdit(const EditCase& c, const GridEdit& e)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(e.tool, c.tool);
    EXPECT_EQ(e.refusal, c.refusal);
    if (c.tool) {
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.text, c.posted);
    }
}

// A picture of a page in English, then in Arabic: each in a new document that fill
// prepares, the page made by make in a frame of the given client size (mirrored for
// Arabic), shown, checked by check and saved as name_english.png or name_arabic.png.
inline void PictureInBothScripts(const char* name, const wxSize& size, const std::function<void()>& fill,
                                 const std::function<wxWindow*(wxWindow*)>& make,
                                 const std::function<void(wxWindow*)>& check)
{
    const int32_t language = g_language;
    for (int32_t lang : {2, 1}) {
        g_language = lang;
        DocumentCreate(0);
        JournalInstall();
        fill();
        auto* frame = new wxFrame(nullptr, wxID_ANY, name);
        if (lang == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        wxWindow* page = make(frame);
        frame->SetClientSize(size);
        frame->Show();
        page->Show(true);
        check(page);
        EXPECT_FALSE(SaveScreenshot(frame, wxString(name) + (lang == 1 ? "_arabic" : "_english")).empty());
        frame->Destroy();
        RunEventsUntilSettled();
        DocumentDestroy();
        TransactionTypesReset();
    }
    ServicesReset();
    g_language = language;
}

// Height (a number) >= 10 is known; the rule "-" concludes class = tall from it.
inline void BuildTallRule()
{
    auto edit = [](ExpertiseGrid g, int r, int c, const std::string& text) {
        GridEditRun(ExpertiseGridEdit(g_document, g, r, c, text));
    };
    edit(EXPERTISE_CONCEPTS, 2, 0, "height");
    edit(EXPERTISE_CONCEPTS, 2, 1, GridMessage(751));  // "Number" in the interface language
    edit(EXPERTISE_CONCEPTS, 3, 0, "class");
    edit(EXPERTISE_CONCEPTS, 3, 3, "1");
    edit(EXPERTISE_FACTS, 1, 0, "height");
    edit(EXPERTISE_FACTS, 1, 1, ">=");
    edit(EXPERTISE_FACTS, 1, 2, "10.0");
    edit(EXPERTISE_PREMISES, 1, 0, "height");
    edit(EXPERTISE_PREMISES, 1, 1, ">=");
    edit(EXPERTISE_PREMISES, 1, 2, "10");
    edit(EXPERTISE_CONSEQUENCES, 1, 0, "class");
    edit(EXPERTISE_CONSEQUENCES, 1, 2, "tall");
}
