#include "mainwindow/document_commands.h"

#include "base/view_bits.h"

bool SaveOfferGoesOn(bool modified, SaveAnswer answer, bool saved)
{
    if (!modified) return true;
    switch (answer) {
    case ANSWER_YES: return saved;
    case ANSWER_NO: return true;
    default: return false;
    }
}

DocumentReset DocumentResetFor(DocumentCommand command)
{
    switch (command) {
    case DOCUMENT_NEW:
        return {RESET_VIEW_MODE_WORD | RESET_TITLE_BLANK | RESET_PANES | RESET_BROWSER | RESET_PAGES | RESET_3D_VIEW |
                    RESET_INSPECTOR,
                0};
    case DOCUMENT_OPEN:
        return {RESET_TITLE_FILE | RESET_PANES | RESET_BROWSER | RESET_PAGES | RESET_3D_VIEW | RESET_RUN_SCRIPT |
                    RESET_REBUILD | RESET_INSPECTOR,
                0};
    case DOCUMENT_MERGE:
        return {RESET_PANES | RESET_BROWSER | RESET_PAGES | RESET_KEEP_LANGUAGE | RESET_MARK_CHANGED | RESET_INSPECTOR,
                0};
    case DOCUMENT_DROP:
        // A drop refreshes the model views and the analysis host whatever is shown. It
        // replaces the document as Open does: the pages let go of the previous project, and
        // a project of another language or panes rebuilds the interface in one language.
        return {RESET_TITLE_FILE | RESET_PANES | RESET_BROWSER | RESET_PAGES | RESET_3D_VIEW | RESET_RUN_SCRIPT |
                    RESET_REBUILD | RESET_INSPECTOR,
                VIEW_MODEL | VIEW_ANALYSIS};
    default: return {0, 0};
    }
}

bool InterfaceNeedsRebuild(int32_t languageBefore, uint32_t viewModeBefore, int32_t languageAfter,
                           uint32_t viewModeAfter)
{
    return languageBefore != languageAfter || viewModeBefore != viewModeAfter;
}

bool DropAccepted(int32_t connected) { return connected == 0; }
