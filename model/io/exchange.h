#pragma once
// The exchange commands: one operation per format, which opens the file, runs its reader or
// writer and reports an open failure on the prompt line (message 17 reading, 26 writing).
//
// Writers write a temporary file beside the target and rename it over the target only once
// every byte is written, so a failed export never costs the user the file that was there.
// Importers create their elements unlinked and hand them back in `made`; the caller links
// and records them as one undoable step (tools/exchange_imports), so an import that fails
// half-way, or a caller that drops the list, leaves the document as it was.
#include <cstdint>
#include <cstdio>
#include <string>

struct List;
struct Matrix4;
struct SolidRecord;

// "Nothing was imported: the file is not of its kind, or holds nothing to import".
constexpr int32_t MSG_NOTHING_OF_ITS_KIND = 1250;
// "Nothing was imported: a number that is not finite, or a coordinate beyond the extent",
// followed by the line (or record) that holds it.
constexpr int32_t MSG_NUMBER_REFUSED = 1251;

// The model extent: no coordinate read from an exchange file lies farther than this from
// the file's origin, in metres. Projected map grids stay within 2e7 m (UTM northings reach
// 1e7 m, web Mercator 2e7 m), so survey coordinates fit with room to spare, while squares
// and products of coordinates (areas, cross products) stay far from overflow.
constexpr double EXCHANGE_COORDINATE_LIMIT = 1e8;

// A number read from a file that may stand as a coordinate: finite and within the extent.
bool ExchangeCoordinateUsable(double v);
// Message 1251 with the line or record number.
void ExchangeRefuseNumber(int64_t line);

// Site rotation about z by g_siteHeading, then a move by the current user's origin.
void SiteTransform(Matrix4* m);

// Runs write on a temporary file in the folder of path (UTF-8) and renames it over path
// when write returned 1 and every byte reached the disc; 0, with path untouched, otherwise.
int32_t ExchangeWriteFile(const char* path, int32_t (*write)(std::FILE* file, void* context), void* context);

// One ASCII STL file; -3 when it cannot be written, else 0.
int32_t StlWriteSolid(const SolidRecord* solid, const char* path);
// prefix0.stl, prefix1.stl, ... one per solid with faces, named on the prompt line
// (message 1270 with WrittenFilesText); 0 with message 1271 when there is no such solid
// (MSG_NOTHING_BUT_GIVEN_UP with their count when elements a text from outside gave up
// have none yet), and 0 with message 26 when a file of the set could not be written.
int32_t ExportStl(const wchar_t* prefix);
// "Files written (how many, first, last):", for an export that writes a numbered set.
constexpr int32_t MSG_FILES_WRITTEN = 1270;
// "18, /home/ana/house0.stl … house17.stl": how many files a set has and its first and
// last file, the last by its name alone when it lies in the first one's folder; the one
// file alone when there is one. The user chose one name and the files carry others.
std::string WrittenFilesText(int32_t count, const std::string& first, const std::string& last);
// The current group's table; 0 without writing when the group has no fields (message 1238
// with its name), since that table is empty.
int32_t ExportGroupTable(const wchar_t* fileName);
// The last report or server reply; 0 without writing when there is none yet (message 1239).
int32_t ExportReport(const wchar_t* fileName);

// What a table read left to say: the first row (counted from 1) that had a cell cut to 255
// bytes, and the row of a number that is not finite, which refused the table.
struct TabTableNotes {
    int64_t cutRow;
    int64_t refusedRow;
};

// One row per line: a List (owning its cells) of UTF-8 texts of up to 255 bytes. A tab ends
// a cell; a tab that ends the line adds none. A cell that reads as a number must be finite:
// one that is not (nan, inf, 1e999) refuses the table with message 1251 and its row, and 0.
// A longer cell is cut; the caller says so once its import is done.
int32_t ImportTabTable(const wchar_t* fileName, List* rows, TabTableNotes* notes = nullptr);
// Destroys every row of rows and the list.
void TabTableDestroy(List** rows);

// Lines holding fewer than three numbers are skipped; their count is shown on the prompt
// line (message 20 with the count). Creates one symbol per good line. A number that is not
// finite or a coordinate beyond the extent refuses the whole file (message 1251 with its line);
// a file without one point says that nothing was imported (message 1250).
int32_t ImportXyz(const wchar_t* fileName, List* made);
// Points, arcs and polygons through shapelib: each outer ring of a polygon becomes a slab
// whose contours are that ring and then its holes. A vertex that is not finite or lies beyond
// the extent refuses the whole file (message 1251 with the record number).
int32_t ImportShapefile(const wchar_t* fileName, List* made);
// Destroys the unlinked elements of an import and empties the list.
void ExchangeDestroyMade(List* made);
// How an import ends once its file is closed: without ok (memory ran out, or the file could
// not be read) or with a refused number (its line or record, from 1), everything made is
// destroyed, the reason is said and the result is 0; otherwise 1, and a file that made
// nothing says so.
int32_t ExchangeImportEnd(List* made, bool ok, int64_t refused);

// Selects ("+") or deselects the members of the named group whose field compares with value
// by op ("=", "!=", "*"); any other op changes nothing. An unknown group, or an unknown field
// for "=" or "!=", shows message 863 ("Unknown") with its name and changes nothing. A member
// without a value in that field is neither equal nor different. Records no step.
void GroupSelectWhere(const char* action, const char* groupName, const char* fieldName, const char* op,
                      const char* value);
