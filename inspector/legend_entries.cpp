#include "inspector/legend_entries.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "model/legend.h"
#include "model/palette.h"
#include "model/text.h"

namespace {

bool Blank(const std::string& text)
{
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

// A 256-byte buffer holding `text` cut at the last whole character that fits.
char* EntryBuffer(const std::string& text)
{
    char* buffer = static_cast<char*>(std::calloc(LEGEND_TEXT_MAX + 1, 1));
    if (buffer) Utf8CopyBounded(buffer, LEGEND_TEXT_MAX + 1, text.c_str());
    return buffer;
}

}  // namespace

long LegendTagValue(const std::string& tag)
{
    return std::strtol(tag.c_str(), nullptr, 10);
}

std::vector<std::string> LegendEntriesOfLines(const std::vector<LegendLine>& lines)
{
    std::vector<std::string> entries;
    for (const LegendLine& line : lines) {
        if (Blank(line.tag) && Blank(line.record)) continue;
        long tag = LegendTagValue(line.tag);
        if (tag < 0 || tag >= PALETTE_SIZE) tag = 0;
        char* cut = EntryBuffer(std::to_string(tag) + "\t" + line.record);
        entries.push_back(cut ? cut : "");
        std::free(cut);
    }
    return entries;
}

LegendLine LegendEntrySplit(const std::string& entry)
{
    const size_t tab = entry.find('\t');
    if (tab == std::string::npos) return {entry, entry};
    return {entry.substr(0, tab), entry.substr(tab + 1)};
}

uint32_t LegendSwatch(long tag)
{
    return tag >= 0 && tag < PALETTE_SIZE ? g_palette[tag] : 0xffffffu;
}

uint32_t LegendInk(uint32_t swatch)
{
    const uint32_t r = (swatch >> 16) & 0xff, g = (swatch >> 8) & 0xff, b = swatch & 0xff;
    // Perceived lightness, weights of the television luma.
    return 299 * r + 587 * g + 114 * b >= 128 * 1000 ? 0x000000u : 0xffffffu;
}

bool LegendSetEntries(LegendRecord* legend, const std::vector<std::string>& entries)
{
    std::vector<char*> buffers;
    for (const std::string& entry : entries) {
        char* buffer = EntryBuffer(entry);
        if (!buffer) {
            for (char* b : buffers) std::free(b);
            return false;
        }
        buffers.push_back(buffer);
    }
    ListClear(legend->entries);
    for (size_t k = 0; k < buffers.size(); k++) {
        if (ListAppend(legend->entries, buffers[k])) continue;
        for (size_t j = k; j < buffers.size(); j++) std::free(buffers[j]);
        return false;
    }
    return true;
}

void LegendSetName(LegendRecord* legend, const char* utf8)
{
    Utf8CopyBounded(legend->name, sizeof legend->name, utf8 ? utf8 : "");
}
