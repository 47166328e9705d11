#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/image.h>

#include "widgets/hatch_patterns.h"
#include "widgets/value_pictures.h"

namespace {

// One XPM picture taken apart: its header, its colours by key and its pixel keys.
struct Xpm {
    int width = 0, height = 0, colours = 0, chars = 0;
    std::vector<std::string> keys;                  // in listed order
    std::map<std::string, std::string> colourOf;  // key -> "None" or "#RRGGBB"
    std::vector<std::vector<std::string>> pixels;   // [y][x] keys
    std::set<std::string> used;                     // colours that some pixel uses
};

Xpm Parse(const char* const* data)
{
    Xpm x;
    EXPECT_EQ(std::sscanf(data[0], "%d %d %d %d", &x.width, &x.height, &x.colours, &x.chars), 4);
    for (int k = 0; k < x.colours; k++) {
        const std::string line = data[1 + k];
        const std::string key = line.substr(0, x.chars);
        EXPECT_EQ(line.substr(x.chars, 3), " c ") << line;
        EXPECT_EQ(x.colourOf.count(key), 0u) << "key listed twice: " << line;
        x.keys.push_back(key);
        x.colourOf[key] = line.substr(x.chars + 3);
    }
    for (int y = 0; y < x.height; y++) {
        const std::string row = data[1 + x.colours + y];
        EXPECT_EQ(static_cast<int>(row.size()), x.width * x.chars) << "row " << y;
        std::vector<std::string> keys;
        for (int p = 0; p + x.chars <= static_cast<int>(row.size()); p += x.chars) {
            const std::string key = row.substr(p, x.chars);
            EXPECT_EQ(x.colourOf.count(key), 1u) << "unlisted key in row " << y;
            keys.push_back(key);
            x.used.insert(x.colourOf[key]);
        }
        x.pixels.push_back(keys);
    }
    return x;
}

bool IsGrey(const std::string& colour, int lowest, int highest)
{
    unsigned r = 0, g = 0, b = 0;
    if (colour.size() != 7 || std::sscanf(colour.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) return false;
    return r == g && g == b && static_cast<int>(r) >= lowest && static_cast<int>(r) <= highest;
}

std::vector<std::string> ColoursOf(const Xpm& x)
{
    std::vector<std::string> out;
    for (const std::string& key : x.keys) out.push_back(x.colourOf.at(key));
    return out;
}

}  // namespace

// Every picture of every set is a well-formed XPM of its set's size that the toolkit reads,
// each different from the others of its set, with a transparent first colour.
TEST(ValuePictures, SetsHaveTheirCountsSizesAndReadableXpm)
{
    const struct {
        PictureSet set;
        int count, width, height, rowHeight;
    } cases[] = {
        {PICTURES_HATCH, 34, 16, 16, 0},       {PICTURES_TEXTURE, 8, 32, 16, 0},
        {PICTURES_SYMBOL, 16, 24, 24, 26},     {PICTURES_OPENING, 3, 64, 64, 64},
        {PICTURES_DISTRIBUTION, 10, 48, 48, 48},
    };
    for (const auto& c : cases) {
        const PictureSetShape& shape = PictureSetOf(c.set);
        ASSERT_EQ(shape.count, c.count) << c.set;
        EXPECT_EQ(shape.width, c.width);
        EXPECT_EQ(shape.height, c.height);
        EXPECT_EQ(shape.rowHeight, c.rowHeight);
        std::set<std::vector<std::vector<std::string>>> distinct;
        for (int k = 0; k < c.count; k++) {
            SCOPED_TRACE(testing::Message() << "set " << c.set << " picture " << k);
            ASSERT_NE(shape.images[k], nullptr);
            const Xpm x = Parse(shape.images[k]);
            EXPECT_EQ(x.width, c.width);
            EXPECT_EQ(x.height, c.height);
            EXPECT_EQ(x.colourOf.at(x.keys.front()), "None");
            distinct.insert(x.pixels);
            const wxImage image(shape.images[k]);
            ASSERT_TRUE(image.IsOk());
            EXPECT_EQ(image.GetSize(), wxSize(c.width, c.height));
        }
        EXPECT_EQ(static_cast<int>(distinct.size()), c.count) << "a picture repeats in set " << c.set;
    }
}

// Hatch pictures are the composite page's fill patterns, black on transparent; the first
// is wholly transparent and lists no black.
TEST(ValuePictures, HatchesAreTheFillPatternsInBlack)
{
    for (int k = 0; k < HATCH_IMAGE_COUNT; k++) {
        const Xpm x = Parse(g_hatchImages[k]);
        const std::vector<std::string> expected =
            k == 0 ? std::vector<std::string>{"None"} : std::vector<std::string>{"None", "#000000"};
        EXPECT_EQ(ColoursOf(x), expected) << k;
        for (int y = 0; y < 16; y++)
            for (int px = 0; px < 16; px++) {
                const bool black = (g_hatchPatterns[k][y] & (0x8000 >> px)) != 0;
                ASSERT_EQ(x.colourOf.at(x.pixels[y][px]), black ? "#000000" : "None") << k << " at " << px << "," << y;
            }
    }
}

// Textures: the first wholly transparent; the others opaque greys, with their own counts
// of colour entries and characters per pixel, a "None" listed but unused.
TEST(ValuePictures, TexturesAreOpaqueGreySwatchesButTheFirst)
{
    const int entries[] = {1, 89, 93, 38, 41, 165, 190, 58};
    const int chars[] = {1, 1, 2, 1, 1, 2, 2, 1};
    for (int k = 0; k < TEXTURE_IMAGE_COUNT; k++) {
        SCOPED_TRACE(k);
        const Xpm x = Parse(g_textureImages[k]);
        EXPECT_EQ(x.colours, entries[k]);
        EXPECT_EQ(x.chars, chars[k]);
        if (k == 0) {
            EXPECT_EQ(x.used, std::set<std::string>{"None"});
            continue;
        }
        EXPECT_EQ(x.used.count("None"), 0u) << "opaque";
        for (size_t c = 1; c < x.keys.size(); c++) EXPECT_TRUE(IsGrey(x.colourOf.at(x.keys[c]), 0, 255));
        EXPECT_GT(x.used.size(), 3u) << "a swatch, not a flat fill";
    }
}

// Symbols list exactly transparent, black and light grey; openings "None" and greys from
// #333333 to white; distributions only the colours they use from a fixed six.
TEST(ValuePictures, SymbolOpeningAndDistributionColours)
{
    for (int k = 0; k < SYMBOL_IMAGE_COUNT; k++) {
        const Xpm x = Parse(g_symbolImages[k]);
        EXPECT_EQ(ColoursOf(x), (std::vector<std::string>{"None", "#000000", "#DFDFDF"})) << k;
        EXPECT_EQ(x.used.size(), 3u) << "outline, fill and transparent ground in symbol " << k;
        EXPECT_EQ(x.colourOf.at(x.pixels[0][0]), "None") << k;
    }
    const int openingEntries[] = {7, 16, 12};
    for (int k = 0; k < OPENING_IMAGE_COUNT; k++) {
        const Xpm x = Parse(g_openingImages[k]);
        const std::vector<std::string> colours = ColoursOf(x);
        EXPECT_EQ(x.colours, openingEntries[k]);
        EXPECT_EQ(colours[1], "#333333");
        EXPECT_EQ(colours.back(), "#FFFFFF");
        for (size_t c = 1; c < colours.size(); c++) EXPECT_TRUE(IsGrey(colours[c], 0x33, 0xFF)) << colours[c];
        EXPECT_EQ(x.colourOf.at(x.pixels[0][0]), "None") << "transparent ground, opening " << k;
        EXPECT_GT(x.used.size(), 3u) << "shaded, opening " << k;
    }
    const std::vector<std::string> allowed = {"None", "#000000", "#DFDFDF", "#BFBFBF", "#A6A6A6", "#8C8C8C"};
    for (int k = 0; k < DISTRIBUTION_IMAGE_COUNT; k++) {
        const Xpm x = Parse(g_distributionImages[k]);
        EXPECT_GE(x.colours, 3) << k;
        EXPECT_LE(x.colours, 6) << k;
        size_t next = 0;  // listed in the fixed order, each one used
        for (const std::string& colour : ColoursOf(x)) {
            while (next < allowed.size() && allowed[next] != colour) next++;
            EXPECT_LT(next, allowed.size()) << colour << " in distribution " << k;
            EXPECT_EQ(x.used.count(colour), 1u) << colour << " listed but unused in distribution " << k;
        }
        EXPECT_EQ(x.colourOf.at(x.pixels[0][0]), "None") << k;
    }
}

// A stored number picks its picture by its integer part; anything outside the set, or
// not a number, picks picture 0.
TEST(ValuePictures, StoredNumbersPickTheirPictureOrTheFirst)
{
    const struct {
        PictureSet set;
        double stored;
        int32_t index;
    } cases[] = {
        {PICTURES_HATCH, 12.7, 12},          {PICTURES_HATCH, 33, 33},
        {PICTURES_HATCH, 34, 0},             {PICTURES_HATCH, -0.5, 0},
        {PICTURES_HATCH, -1, 0},             {PICTURES_HATCH, std::nan(""), 0},
        {PICTURES_HATCH, HUGE_VAL, 0},       {PICTURES_TEXTURE, 7.99, 7},
        {PICTURES_TEXTURE, 8, 0},            {PICTURES_SYMBOL, 15, 15},
        {PICTURES_SYMBOL, 16, 0},            {PICTURES_OPENING, 2, 2},
        {PICTURES_OPENING, 3, 0},            {PICTURES_DISTRIBUTION, 9, 9},
        {PICTURES_DISTRIBUTION, -2147483648.0, 0}, {PICTURES_DISTRIBUTION, 1e300, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureIndex(c.set, c.stored), c.index) << c.set << " " << c.stored;
}
