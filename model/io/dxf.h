#pragma once
// DXF exchange: POINT, LINE and POLYLINE/VERTEX entities come in as symbols, curves and
// slabs of the current floor; the solids go out as the 3DFACEs of an R12 file.
#include <array>
#include <cstdint>
#include <cstdio>

struct List;

// The DXF colour number written for each palette index.
extern const std::array<int32_t, 250> g_dxfColourTable;

// Reads from the file's current position to its end or to the EOF marker. The elements
// made are copies of the document's templates, placed by the site transform and appended
// to made in file order, but not linked: the caller links them as one transaction, so
// the document changes only when it records them. Returns the number made.
// A coordinate of a POINT, LINE or VERTEX that is not finite or lies beyond the extent
// refuses the whole file: nothing is made, message 1251 names the line. Otherwise entities of
// kinds the reader does not take are counted in one note (message 1252 with their kinds),
// and a file that gave nothing and left nothing out says so (message 1250).
int32_t DxfRead(FILE* file, List* made);
// Writes every face of the document's solids as a 3DFACE; returns 0, or -1 when a write
// failed.
int32_t DxfWrite(FILE* file);
// The export command: the whole file, written beside the target and renamed over it only
// when complete; 0 after message 26 when it cannot be written.
int32_t ExportDxf(const wchar_t* fileName);
