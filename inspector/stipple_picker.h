#pragma once
// The line-pattern picker as data: the sample picture (six dashed lines on white), which
// pattern a point of it names, which pattern is marked and where a chosen pattern is
// written before the stipple tool (47) applies it to the selected curves and slabs.
#include <cstdint>
#include <vector>

struct DocumentState;

// The picture: 219 x 400 pixels; pattern i owns the band of rows 20 i .. 20 i + 19 and
// its line lies on row 20 i + 10 from x 20 to x 199. Only the top 120 rows carry samples.
constexpr int32_t STIPPLE_PICKER_WIDTH = 219;
constexpr int32_t STIPPLE_PICKER_HEIGHT = 400;
constexpr int32_t STIPPLE_PICKER_BAND = 20;
constexpr int32_t STIPPLE_PICKER_PATTERNS = 6;
constexpr int32_t STIPPLE_PICKER_LINE_FROM = 20;
constexpr int32_t STIPPLE_PICKER_LINE_TO = 200;  // first column past the line

// The pattern under (x, y): y div 20 for x 0..219 and y 0..119, else -1. The width
// accepted is one column wider than the picture.
int32_t StipplePickerPatternAt(int32_t x, int32_t y);
// Whether the line of `pattern` inks column x of the unmirrored picture (dashes counted
// from the line's start); false outside the line and for an unknown pattern.
bool StipplePickerInk(int32_t pattern, int32_t x);
// The picture as red, green, blue bytes, rows from the top; `mirrored` gives its left-right
// mirror image, as the right-to-left interface shows it.
std::vector<uint8_t> StipplePickerPicture(bool mirrored);
// The pattern the picker marks: the picked slab's or curve's, else the slab template's.
int32_t StipplePickerChosen(const DocumentState* d);
// Writes `pattern` where the stipple tool reads it and runs that tool on the selection.
// An unknown pattern is ignored.
void StipplePickerApply(DocumentState* d, int32_t pattern);
