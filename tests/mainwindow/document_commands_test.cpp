#include <gtest/gtest.h>

#include "mainwindow/document_commands.h"

// Yes goes on only when the file was written: a cancelled Save as or a failed write keeps
// the document that the command would have replaced.
TEST(DocumentCommands, SaveOfferGoesOnOnlyWithoutUnsavedWorkAtStake)
{
    const struct {
        bool modified;
        SaveAnswer answer;
        bool saved;
        bool goesOn;
    } cases[] = {
        {false, ANSWER_CANCEL, false, true},  // nothing to save: never asked
        {true, ANSWER_NO, false, true},       // the user lets the changes go
        {true, ANSWER_YES, true, true},
        {true, ANSWER_YES, false, false},     // Save as cancelled, or the write failed
        {true, ANSWER_CANCEL, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveOfferGoesOn(c.modified, c.answer, c.saved), c.goesOn)
            << c.modified << " " << c.answer << " " << c.saved;
    }
}

TEST(DocumentCommands, EachCommandResetsItsOwnPartOfTheInterface)
{
    const uint32_t common = RESET_PANES | RESET_BROWSER | RESET_INSPECTOR;
    const struct {
        DocumentCommand command;
        uint32_t steps;
        uint32_t refreshMask;
    } cases[] = {
        {DOCUMENT_NEW, common | RESET_VIEW_MODE_WORD | RESET_TITLE_BLANK | RESET_PAGES | RESET_3D_VIEW, 0},
        {DOCUMENT_OPEN, common | RESET_TITLE_FILE | RESET_PAGES | RESET_3D_VIEW | RESET_RUN_SCRIPT | RESET_REBUILD, 0},
        // A merge keeps the title, the 3D view, the language and the panes, and leaves the
        // document changed.
        {DOCUMENT_MERGE, common | RESET_PAGES | RESET_KEEP_LANGUAGE | RESET_MARK_CHANGED, 0},
        // A drop rebuilds as Open does and refreshes the model views and the analysis host.
        {DOCUMENT_DROP, common | RESET_TITLE_FILE | RESET_PAGES | RESET_3D_VIEW | RESET_RUN_SCRIPT | RESET_REBUILD, 0xF},
        {DOCUMENT_CLOSE, 0, 0},
    };
    for (const auto& c : cases) {
        const DocumentReset reset = DocumentResetFor(c.command);
        EXPECT_EQ(reset.steps, c.steps) << c.command;
        EXPECT_EQ(reset.refreshMask, c.refreshMask) << c.command;
    }
}

TEST(DocumentCommands, ARebuildFollowsAChangedLanguageOrViewModeWord)
{
    EXPECT_FALSE(InterfaceNeedsRebuild(2, 0x78001F, 2, 0x78001F));
    EXPECT_TRUE(InterfaceNeedsRebuild(2, 0x78001F, 3, 0x78001F));
    EXPECT_TRUE(InterfaceNeedsRebuild(2, 0x78001F, 2, 0x38001F));
}

TEST(DocumentCommands, ADropIsRefusedWhileConnected)
{
    EXPECT_TRUE(DropAccepted(0));
    EXPECT_FALSE(DropAccepted(1));
}
