#pragma once
// The default project with the journal installed and the prompt line recorded: what the
// planning pages' edits run against.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/services.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "pages/planning/grid_model.h"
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
