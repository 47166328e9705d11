#pragma once
// The native project file (.okf): the whole project in one file. The writer always writes
// the newest version; the reader reads all 35.
#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "model/io/project_stream.h"
#include "base/services.h"

struct ElementHeader;

constexpr int32_t PROJECT_THUMBNAIL_SIZE = 12288;  // 64 x 64 pixels, red, green, blue

// The thumbnail saved with every project; MakeThumbnail fills it before a save.
extern unsigned char g_thumbnail[PROJECT_THUMBNAIL_SIZE];
// The far distance of the views' projections; kept across new documents. Another name of
// the setting g_visibility (model/settings.h), which the flight form edits: one value, so
// that the user's edit reaches the views and is saved with the project.
extern double& g_farDistance;
// Page setup: paper index (0 A0 to 4 A4), orientation (0 landscape, 1 portrait), then the
// top, left, bottom and right margins in whole centimetres.
extern int32_t g_pageSetup[6];
constexpr int32_t PAPER_FORMAT_COUNT = 5;

// Writes the whole document in the newest version. The file is written beside the target
// under a temporary name and renamed over it only when every byte is on disk; only then
// does the document path move (the caller marks the journal saved: ProjectSave). 0 with
// message 26 when it fails.
int32_t ProjectFileWrite(const wchar_t* name);
// Opens (merge 0) or merges (merge 1) a project file. The whole file is checked before the
// document is touched; a file that cannot be read (not a regular file, or not found after
// following links), is not a whole project file of a known version, or cannot be built for
// want of memory gives message 17 and 0 and leaves the document as it was.
int32_t ProjectFileRead(const wchar_t* name, int32_t merge);

// Test seam: when not 0, the pass that builds the records of the next read fails at its
// nth list append, as when memory runs out there. The read takes the value and puts 0 back.
extern uint32_t g_projectReadFailAt;

// The bytes ProjectFileWrite would write, without touching the document, its path or its
// save mark (MakeThumbnail still runs).
void ProjectFileEncode(ProjectOut* out);
// ProjectFileRead on bytes already in memory; name becomes the document path when opening.
int32_t ProjectFileReadBytes(const uint8_t* data, size_t size, int32_t merge, const wchar_t* name);

// The element's group reference and attribute texts; groupIndex is the group's index in the
// document's group list (-1 when it has none).
void WriteGroupBlock(const ElementHeader* element, int32_t groupIndex, ProjectOut* out);
