#pragma once
// What each document command decides, apart from the windows: whether it may go on after
// the offer to save, which parts of the interface it resets afterwards, and when a read
// file asks for the whole interface to be built again. The frame's handlers only follow
// these answers.
#include <cstdint>

#include "widgets/prompts.h"

enum DocumentCommand : int32_t {
    DOCUMENT_NEW,
    DOCUMENT_OPEN,
    DOCUMENT_MERGE,
    DOCUMENT_DROP,
    DOCUMENT_CLOSE,
};

// Whether the command goes on after the save offer. An unmodified document is never
// asked about. Yes goes on only when the save really wrote the file: a cancelled Save as
// or a failed write would otherwise let the command discard the unsaved work.
bool SaveOfferGoesOn(bool modified, SaveAnswer answer, bool saved);

// The steps that bring the interface in line after a new, read or merged document.
enum ResetStep : uint32_t {
    RESET_VIEW_MODE_WORD = 0x1,   // recompute the view-mode word before anything else
    RESET_PANES = 0x2,            // restore a maximised pane and lay the panes out
    RESET_BROWSER = 0x4,          // the browser tree, whole
    RESET_PAGES = 0x8,            // the analysis pages
    RESET_3D_VIEW = 0x10,         // the 3D view from the current camera
    RESET_INSPECTOR = 0x20,       // selection tool, inspector, console, zoom read-out
    RESET_TITLE_BLANK = 0x40,     // the title without a document name
    RESET_TITLE_FILE = 0x80,      // the title with the file's name
    RESET_RUN_SCRIPT = 0x100,     // the project script, after the resets
    RESET_REBUILD = 0x200,        // rebuild the interface when the language or panes changed
    RESET_KEEP_LANGUAGE = 0x400,  // put back the language and view-mode word of before
    RESET_MARK_CHANGED = 0x800,   // the document now differs from its file
};

struct DocumentReset {
    uint32_t steps;
    // The views refreshed at the end (with the model procedure and the solids rebuilt);
    // 0 means the panes the view-mode word shows.
    uint32_t refreshMask;
};

// The resets of a command that replaced or extended the document (not Close).
DocumentReset DocumentResetFor(DocumentCommand command);

// A read file rebuilds the interface when it changed the language or the shown panes.
bool InterfaceNeedsRebuild(int32_t languageBefore, uint32_t viewModeBefore, int32_t languageAfter,
                           uint32_t viewModeAfter);

// A dropped file replaces the document; while connected to the collaboration server that
// would leave the peers editing a document this window no longer shows.
bool DropAccepted(int32_t connected);
