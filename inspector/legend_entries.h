#pragma once
// The legend's entries as the legend page edits them: each entry is a palette index (the
// tag), a tab and a text (the record), at most 255 bytes of UTF-8. The page's grid shows one
// entry a row; these functions turn rows into entries and entries back into rows.
#include <cstdint>
#include <string>
#include <vector>

struct LegendRecord;

// The two cells of a grid row, or the two halves of an entry (UTF-8).
struct LegendLine {
    std::string tag;
    std::string record;
};

// The bytes an entry and the legend's name hold, without the closing NUL.
constexpr size_t LEGEND_TEXT_MAX = 255;

// The integer a tag text reads as: leading blanks and a sign allowed, the digits up to the
// first other character; 0 when there are none.
long LegendTagValue(const std::string& tag);

// The entries of the grid's rows, in order. A tag outside 0..250 counts as 0; the record is
// kept as typed. A row blank in both cells is left out, the rows after it are kept. An
// entry longer than LEGEND_TEXT_MAX bytes is cut at the last whole character.
std::vector<std::string> LegendEntriesOfLines(const std::vector<LegendLine>& lines);

// An entry split at its first tab; an entry without a tab gives its whole text to both.
LegendLine LegendEntrySplit(const std::string& entry);

// The 0xRRGGBB colour behind a tag: its palette colour, white for a tag outside the palette.
uint32_t LegendSwatch(long tag);

// The 0xRRGGBB colour of a tag's text on `swatch`: black on light colours, white on dark
// ones, so that the number stays readable.
uint32_t LegendInk(uint32_t swatch);

// Replaces the legend's entries by `entries`, keeping its name; false, with the legend as
// it was, when memory runs out.
bool LegendSetEntries(LegendRecord* legend, const std::vector<std::string>& entries);

// The legend's name becomes `utf8`, cut at the last whole character that fits.
void LegendSetName(LegendRecord* legend, const char* utf8);
