#pragma once
// What the Import and Export commands decide apart from the windows: the format of a
// chosen file from its extension, the dialogs' file types, the text of an interoperable
// script file and the pane whose picture a PNG export takes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum ExchangeAction : int32_t {
    EXCHANGE_NONE,
    EXCHANGE_SCRIPT,  // interoperable script file (qox)
    EXCHANGE_XYZ,
    EXCHANGE_DXF,
    EXCHANGE_SHP,
    EXCHANGE_3DS,
    EXCHANGE_IFC,
    EXCHANGE_CSV,  // the current group's table
    EXCHANGE_PNG,
    EXCHANGE_STL,
    EXCHANGE_HTM,  // the last report
};

struct ExchangeEntry {
    const char* extension;
    int32_t filter;  // message: "description|pattern"
    ExchangeAction action;
    const char* alias = nullptr;  // another spelling of the extension, with no filter of its own
};

// In the dialogs' order, which is also the order of the comparisons.
extern const ExchangeEntry g_importTable[];
extern const size_t g_importCount;
extern const ExchangeEntry g_exportTable[];
extern const size_t g_exportCount;

// The text after the path's last "."; the whole path when it holds none. A path without
// "." names no format.
std::wstring ExchangeExtension(const std::wstring& path);
// Either takes an extension in any case, and its alias ("html" for "htm").
ExchangeAction ImportActionOf(const std::wstring& path);
ExchangeAction ExportActionOf(const std::wstring& path);
// The extensions export knows, aliases included, as the user would type them: "png, ifc, ...".
std::string ExportExtensionList();
// The STL files are named from the path less its extension and dot.
std::wstring StlStem(const std::wstring& path);

// The pieces an interoperable file is read in: between two of them Escape is read, so
// that the user may stop the import however large the file.
constexpr size_t INTEROPERABLE_PIECE_BYTES = size_t{256} << 10;
// The script of an interoperable file, made in one pass as `read` hands over its bytes a
// piece at a time (it fills at most `room` bytes and says how many, 0 at the end; room for
// the script is made at once for `length`, the file's size): the file's lines joined by
// line ends (a line end separates two tokens as a blank does; "\r" before a line end is
// part of the line end), from the first "(" on, without blanks at either end but after as
// many line ends as the file has before its first token, so that the lines of the script
// are those of the file; "(" alone, which the reader refuses, when there is no "(". 1 with
// the script; 0 with none when a piece is not text (ScriptFileIsText's note names the
// file's line) or Escape, read before each piece, was held (with the note of an interrupt).
int32_t InteroperableScript(const std::function<size_t(char*, size_t)>& read, size_t length, std::string* script);
// Imports an interoperable file read by `read`: its script (above), when there is one,
// runs in the document's state of imported files.
void InteroperableFileRun(const std::function<size_t(char*, size_t)>& read, size_t length);

// The active view kind of the PNG export's source: the plan (1), the facade (2), the
// schedule (0x10), the sheet layout (0x200, which has no picture) or a chart page (8)
// when that pane is maximised, showing that page; the 3D view (4) otherwise. maximised is the view bit of the maximised pane (0: none),
// page the page the analysis host shows.
int32_t PictureSourceOf(uint32_t maximised, int32_t page);
