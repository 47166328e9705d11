/*
 * Checks the XPM icons and the button and tool pictures made from them, mostly pixel by pixel. One
 * table holds the expected size and colours of each icon; Parse splits the XPM text while Decode
 * lets wxWidgets read it, so the text and the decoded picture are checked apart. The picture tests
 * compare a maker's bitmap with the decoded icon and find the label by its opaque columns. The
 * makers' results depend on the global g_language, where 1 is Arabic and turns the layout, so it
 * must be set before a maker is called.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/xpmdecod.h>

#include "mainwindow/icons.h"
#include "model/messages.h"
#include "tests/support/saved_language.h"

namespace {

// What the XPM text of one icon must declare. The values are written out here and not read from
// the icon, so a changed icon needs its row changed too.
struct IconRow {
    const char* label;
    const char* const* xpm;
    int width;
    int height;
    int colours;     // the transparent colour included
    bool greyKey;    // colours given under the greyscale key only
    // Length of one pixel code. Render needs 2, since its 100 colours are more than the printable
    // ASCII characters can tell apart; a row of its 16 pixels is then 32 characters long.
    int charsPerPixel;
};

// The icon set as the toolbars and the tools pane expect it.
const IconRow ICONS[] = {
    {"New", g_iconNew, 16, 16, 21, false, 1},
    {"Open", g_iconOpen, 16, 16, 18, false, 1},
    {"Save", g_iconSave, 16, 16, 20, false, 1},
    {"Merge", g_iconMerge, 16, 16, 20, false, 1},
    {"Layout", g_iconLayout, 16, 16, 4, false, 1},
    {"Undo", g_iconUndo, 16, 16, 34, false, 1},
    {"Redo", g_iconRedo, 16, 16, 34, false, 1},
    {"About", g_iconAbout, 16, 16, 77, false, 1},
    {"Grid", g_iconGrid, 16, 16, 2, false, 1},
    {"Heliodon", g_iconHeliodon, 16, 16, 63, false, 1},
    {"Rose", g_iconRose, 16, 16, 4, false, 1},
    {"Trajectory", g_iconTrajectory, 16, 16, 5, false, 1},
    {"Orthographic", g_iconOrthographic, 16, 16, 3, false, 1},
    {"Walk", g_iconWalk, 16, 16, 3, false, 1},
    {"Radiation", g_iconRadiation, 16, 16, 32, false, 1},
    {"Thermal", g_iconThermal, 16, 16, 52, false, 1},
    {"Sequence", g_iconSequence, 16, 16, 90, false, 1},
    {"Georeference", g_iconGeoreference, 16, 16, 4, false, 1},
    {"Distribution", g_iconDistribution, 16, 16, 4, false, 1},
    {"Inspection", g_iconInspection, 16, 16, 5, false, 1},
    {"Arabic", g_iconArabic, 16, 16, 2, false, 1},
    {"English", g_iconEnglish, 16, 16, 2, false, 1},
    {"French", g_iconFrench, 16, 16, 2, false, 1},
    {"Spanish", g_iconSpanish, 16, 16, 2, false, 1},
    {"Group", g_iconGroup, 16, 16, 17, false, 1},
    {"Schedule", g_iconSchedule, 16, 16, 3, false, 1},
    {"Resource", g_iconResource, 16, 16, 29, false, 1},
    {"Criteria", g_iconCriteria, 16, 16, 4, false, 1},
    {"Composite", g_iconComposite, 16, 16, 70, false, 1},
    {"Mask", g_iconMask, 16, 16, 6, false, 1},
    {"PhaseShift", g_iconPhaseShift, 16, 16, 35, false, 1},
    {"Psychrometer", g_iconPsychrometer, 16, 16, 30, false, 1},
    {"Render", g_iconRender, 16, 16, 100, false, 2},
    {"Animation", g_iconAnimation, 16, 16, 4, false, 1},
    {"Stress", g_iconStress, 16, 16, 4, false, 1},
    {"Simulation", g_iconSimulation, 16, 16, 4, false, 1},
    {"Demo", g_iconDemo, 16, 16, 3, false, 1},
    {"Expertise", g_iconExpertise, 16, 16, 4, false, 1},
    {"Solver", g_iconSolver, 16, 16, 5, false, 1},
    {"Learning", g_iconLearning, 16, 16, 5, false, 1},
    {"Revision", g_iconRevision, 16, 16, 5, false, 1},
    {"Solve", g_iconSolve, 16, 16, 4, false, 1},
    {"Script", g_iconScript, 16, 16, 62, false, 1},
    {"Run", g_iconRun, 16, 16, 38, false, 1},
    {"Curve", g_iconCurve, 21, 21, 4, false, 1},
    {"Wall", g_iconWall, 21, 21, 5, false, 1},
    {"Opening", g_iconOpening, 21, 21, 5, false, 1},
    {"Beam", g_iconBeam, 21, 21, 5, false, 1},
    {"Post", g_iconPost, 21, 21, 5, false, 1},
    {"Slab", g_iconSlab, 21, 21, 3, false, 1},
    {"Symbol", g_iconSymbol, 21, 21, 4, false, 1},
    {"Dimension", g_iconDimension, 21, 21, 4, false, 1},
    {"Task", g_iconTask, 21, 21, 4, false, 1},
    {"Dependency", g_iconDependency, 21, 21, 4, false, 1},
    {"Skill", g_iconSkill, 16, 16, 4, false, 1},
    {"Space", g_iconSpace, 21, 21, 4, false, 1},
    {"Text", g_iconText, 21, 21, 2, false, 1},
    {"Text (Arabic)", g_iconTextArabic, 21, 21, 2, false, 1},
    {"Part", g_iconPart, 16, 16, 4, false, 1},
    {"Selection", g_iconSelection, 21, 21, 3, true, 1},
    {"Origin", g_iconOrigin, 21, 21, 3, false, 1},
    {"Displacement", g_iconDisplacement, 21, 21, 4, false, 1},
    {"Rotation", g_iconRotation, 21, 21, 5, false, 1},
    {"Symmetry", g_iconSymmetry, 21, 21, 4, false, 1},
    {"Expansion", g_iconExpansion, 21, 21, 3, false, 1},
    {"Boolean", g_iconBoolean, 21, 21, 4, false, 1},
    {"Duplication", g_iconDuplication, 21, 21, 5, false, 1},
    {"Colour", g_iconColour, 21, 21, 4, false, 1},
    {"Flooding", g_iconFlooding, 21, 21, 4, false, 1},
    {"Stipple", g_iconStipple, 21, 21, 2, false, 1},
    {"Optimal", g_iconOptimal, 16, 16, 4, false, 1},
    {"Variation", g_iconVariation, 21, 21, 4, false, 1},
    {"Deletion", g_iconDeletion, 21, 21, 3, false, 1},
    {"Raster", g_iconRaster, 21, 21, 4, false, 1},
    {"Anchor", g_iconAnchor, 21, 21, 3, false, 1},
    {"Camera", g_iconCamera, 21, 21, 3, true, 1},
    {"Elevation", g_iconElevation, 21, 21, 3, false, 1},
    {"Floor", g_iconFloor, 21, 21, 3, false, 1},
    {"Lamp", g_iconLamp, 21, 21, 3, false, 1},
    {"Panoramic", g_iconPanoramic, 21, 21, 3, false, 1},
    {"Enlargement", g_iconEnlargement, 21, 21, 3, false, 1},
    {"Reduction", g_iconReduction, 21, 21, 3, false, 1},
    {"Exhaustive", g_iconExhaustive, 21, 21, 3, true, 1},
    {"Information", g_iconInformation, 21, 21, 3, false, 1},
    {"Legend", g_iconLegend, 21, 21, 2, false, 1},
    {"View", g_iconView, 21, 21, 4, false, 1},
    {"Compass", g_iconCompass, 21, 21, 4, false, 1},
    {"Climate", g_iconClimate, 21, 21, 4, false, 1},
    {"Structure", g_iconStructure, 21, 21, 4, false, 1},
    {"Flight", g_iconFlight, 21, 21, 4, false, 1},
    {"Option", g_iconOption, 21, 21, 3, false, 1},
};

// One colour line of an XPM cut into its three parts: ". c None" gives the code ".", the key "c"
// and the value "None".
struct Colour {
    std::string code;
    std::string key;
    std::string value;
};

// After Parse, table holds as many entries as colours, and rows as many as height.
struct ParsedXpm {
    int width = 0, height = 0, colours = 0, cpp = 0;
    std::vector<Colour> table;
    std::vector<std::string> rows;
};

// The strings of an XPM come in a fixed order: the header, the colours, then the pixel rows. With
// the header "16 16 2 1", string 0 is the header, 1 and 2 are colours and 3 to 18 are rows. The
// strings are read by these counts, so the array must hold as many as its header announces.
ParsedXpm Parse(const char* const* xpm)
{
    ParsedXpm p;
    std::istringstream header(xpm[0]);
    header >> p.width >> p.height >> p.colours >> p.cpp;
    for (int i = 0; i < p.colours; ++i) {
        std::string line = xpm[1 + i];
        Colour c;
        // The code is cut by length and not read from a stream, because a space is a legal pixel
        // code and a stream would skip it.
        c.code = line.substr(0, p.cpp);
        std::istringstream rest(line.substr(p.cpp));
        rest >> c.key >> c.value;
        p.table.push_back(c);
    }
    for (int y = 0; y < p.height; ++y) p.rows.push_back(xpm[1 + p.colours + y]);
    return p;
}

// The reference picture that the makers' results are compared with. It does not go through the
// code under test; a failed read shows as an image that is not Ok.
wxImage Decode(const char* const* xpm)
{
    wxXPMDecoder decoder;
    return decoder.ReadData(xpm);
}

// The conversion carries the bitmap's mask over to the image, which is what makes IsTransparent
// meaningful for a maker's result.
wxImage Picture(const wxBitmap& bitmap)
{
    return bitmap.ConvertToImage();
}

// Equality as the eye sees it, with separate coordinates for the two pictures so that mirrored and
// shifted copies can be compared.
bool SamePixel(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by)
{
    // Two transparent pixels are equal whatever colour is stored beneath them; a transparent and
    // an opaque one always differ.
    if (a.IsTransparent(ax, ay) || b.IsTransparent(bx, by))
        return a.IsTransparent(ax, ay) == b.IsTransparent(bx, by);
    return a.GetRed(ax, ay) == b.GetRed(bx, by) && a.GetGreen(ax, ay) == b.GetGreen(bx, by) &&
           a.GetBlue(ax, ay) == b.GetBlue(bx, by);
}

// The columns holding opaque pixels of a picture, within [x0, x1).
std::set<int> OpaqueColumns(const wxImage& image, int x0, int x1)
{
    // The set is sorted, so begin() is the leftmost inked column and rbegin() the rightmost.
    // Callers must rule out an empty set before they dereference either.
    std::set<int> columns;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (!image.IsTransparent(x, y)) columns.insert(x);
    return columns;
}

// The width in the normal font, before any reduction to make a label fit. A memory DC needs a
// bitmap selected into it to measure text; the 10 x 10 size does not limit the extent.
int LabelWidth(const wxString& label)
{
    wxBitmap scratch(10, 10);
    wxMemoryDC dc(scratch);
    dc.SetFont(*wxNORMAL_FONT);
    return dc.GetTextExtent(label).GetWidth();
}

// The button-face colour written as the icons write theirs, so that it can be compared as text and
// put into an XPM line. It comes from the running theme, so it may differ between machines.
std::string FaceHex()
{
    wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Room for "#", six digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", face.Red(), face.Green(), face.Blue());
    return text;
}

// The tests here that write g_language run on this fixture; the IconSet and LabelFit tests leave
// the language alone.
class IconsTest : public SavedLanguageTest {};

}  // namespace

// Works on the XPM text first, where repeated codes and unused colours can still be seen, and then
// checks that wxWidgets decodes the same text to the same size.
TEST(IconSet, HoldsNinetyOneWellFormedIconsOfTheExpectedSizesAndColours)
{
    ASSERT_EQ(sizeof ICONS / sizeof ICONS[0], 91u);
    // Sharing is looked for twice: by address, for one array used under two labels, and by text,
    // for two arrays with the same content.
    std::set<const void*> distinct;
    std::set<std::string> contents;
    const std::string face = FaceHex();
    for (const IconRow& row : ICONS) {
        SCOPED_TRACE(row.label);
        distinct.insert(row.xpm);
        ParsedXpm p = Parse(row.xpm);
        EXPECT_EQ(p.width, row.width);
        EXPECT_EQ(p.height, row.height);
        EXPECT_EQ(p.colours, row.colours);
        EXPECT_EQ(p.cpp, row.charsPerPixel);

        int transparentColours = 0;
        std::set<std::string> codes, values;
        std::string transparentCode;
        for (const Colour& c : p.table) {
            EXPECT_EQ(c.key, row.greyKey ? "g" : "c");
            codes.insert(c.code);
            values.insert(c.value);
            if (c.value == "None") {
                ++transparentColours;
                transparentCode = c.code;
            } else {
                // Seven characters are "#" and six digits. The assertion comes before the access
                // to the first character below.
                ASSERT_EQ(c.value.size(), 7u);
                EXPECT_EQ(c.value[0], '#');
                EXPECT_NE(c.value, face) << "would vanish under the button-face mask";
            }
        }
        EXPECT_EQ(transparentColours, 1);
        // A set drops duplicates, so it is as large as the table only when nothing repeats. A code
        // declared twice would leave its pixels ambiguous.
        EXPECT_EQ(codes.size(), p.table.size()) << "pixel codes repeat";
        EXPECT_EQ(values.size(), p.table.size()) << "colours repeat";
        if (row.greyKey) {
            // Comparing the whole set demands all three values and admits no fourth.
            EXPECT_EQ(values, (std::set<std::string>{"None", "#000000", "#FFFFFF"}));
        }

        // Every row is complete, every code declared, every colour used.
        std::set<std::string> used;
        int transparentPixels = 0;
        for (const std::string& line : p.rows) {
            // Must hold before the row is cut up: substr throws when it starts past the end of a
            // short row.
            ASSERT_EQ(line.size(), static_cast<size_t>(p.width * p.cpp));
            for (int x = 0; x < p.width; ++x) {
                std::string code = line.substr(x * p.cpp, p.cpp);
                EXPECT_TRUE(codes.count(code)) << "undeclared code '" << code << "'";
                used.insert(code);
                if (code == transparentCode) ++transparentPixels;
            }
        }
        // Group declares a transparent colour but has no pixel of it, so exactly one of its codes
        // stays unused: 16 of 17 are used. The other icons must use every code, the transparent
        // one included.
        if (std::strcmp(row.label, "Group") == 0) {
            EXPECT_EQ(transparentPixels, 0);
            EXPECT_EQ(used.size(), codes.size() - 1);
        } else {
            EXPECT_GT(transparentPixels, 0);
            EXPECT_EQ(used.size(), codes.size());
        }

        wxImage image = Decode(row.xpm);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), row.width);
        EXPECT_EQ(image.GetHeight(), row.height);

        std::string all;
        // Joins all strings of the icon into one text, with a line end after each so that their
        // borders count too. The loop also stops at a null pointer, in case the array is shorter
        // than its header says.
        for (int i = 0; row.xpm[i] && i < 1 + p.colours + p.height; ++i) all += row.xpm[i], all += '\n';
        contents.insert(all);
    }
    EXPECT_EQ(distinct.size(), 91u);
    EXPECT_EQ(contents.size(), 91u) << "two controls share a picture";
}

// These are the three icons marked greyKey in the table. Their colours stand under the key "g"
// alone, so the test shows that the decoder accepts that key and does not lose the colours.
TEST(IconSet, GreyKeyIconsDecodeToBlackAndWhite)
{
    for (const char* const* xpm : {g_iconSelection, g_iconCamera, g_iconExhaustive}) {
        wxImage image = Decode(xpm);
        ASSERT_TRUE(image.IsOk());
        int black = 0, white = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                if (image.IsTransparent(x, y)) continue;
                // Each channel is at most 255, so a sum of 0 can only be black and 765, three
                // times 255, only white. One sum therefore settles all three channels.
                int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
                ASSERT_TRUE(sum == 0 || sum == 765);
                (sum == 0 ? black : white)++;
            }
        // Both counts must be above zero, or an icon decoded to one flat colour would pass.
        EXPECT_GT(black, 0);
        EXPECT_GT(white, 0);
    }
}

// Column x of Undo must equal column 15 - x of Redo, so 0 meets 15 and 7 meets 8. The swap of the
// two icons in Arabic, checked further down, rests on this.
TEST(IconSet, RedoIsTheUndoArrowTurnedRight)
{
    wxImage undo = Decode(g_iconUndo), redo = Decode(g_iconRedo);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_TRUE(SamePixel(undo, x, y, redo, 15 - x, y)) << x << "," << y;
}

TEST_F(IconsTest, ToolButtonWidthIsNarrowOnlyInArabic)
{
    // Besides the languages 1 to 4, the values 0, 5 and -1 are tried: whatever is not Arabic gets
    // the wide button.
    const std::pair<int, int> cases[] = {{1, 75}, {2, 100}, {3, 100}, {4, 100}, {0, 100}, {5, 100}, {-1, 100}};
    for (auto [language, width] : cases) {
        g_language = language;
        EXPECT_EQ(ToolButtonWidth(), width) << "language " << language;
    }
}

TEST_F(IconsTest, ButtonPictureIsTheIconOnAMaskedFace)
{
    g_language = 2;
    // Grid and Undo are 16 x 16 and fill the picture exactly; Wall is 21 x 21, so only its upper
    // left part may appear.
    for (const char* const* xpm : {g_iconGrid, g_iconUndo, g_iconWall}) {
        wxBitmap bitmap = MakeButtonBitmap(xpm);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), 16);
        EXPECT_EQ(bitmap.GetHeight(), 16);
        // Transparency is carried by the mask; without it the face colour would be opaque and the
        // comparison below would fail.
        ASSERT_NE(bitmap.GetMask(), nullptr);
        wxImage picture = Picture(bitmap), icon = Decode(xpm);
        // A larger icon is cut at 16 x 16, never scaled.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_TRUE(SamePixel(picture, x, y, icon, x, y)) << x << "," << y;
    }
}

// The same maker runs under both languages, so the only difference allowed is the turn about the
// vertical axis.
TEST_F(IconsTest, ArabicButtonPictureIsMirrored)
{
    g_language = 2;
    wxImage common = Picture(MakeButtonBitmap(g_iconUndo));
    g_language = 1;
    wxBitmap bitmap = MakeButtonBitmap(g_iconUndo);
    ASSERT_NE(bitmap.GetMask(), nullptr);
    wxImage arabic = Picture(bitmap);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_TRUE(SamePixel(arabic, x, y, common, 15 - x, y)) << x << "," << y;
}

TEST_F(IconsTest, OnlyThePreciseFaceColourTurnsTransparent)
{
    g_language = 2;
    const std::string face = FaceHex();
    wxColour near = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    char nearHex[8];
    // Flipping the lowest bit of blue gives the nearest possible other colour and stays within 0
    // to 255, where adding 1 to 255 would not.
    std::snprintf(nearHex, sizeof nearHex, "#%02X%02X%02X", near.Red(), near.Green(), near.Blue() ^ 1);
    // The two strings are kept in variables because the XPM array below stores only their c_str()
    // pointers, which must stay valid during the call.
    const std::string faceLine = "f c " + face, nearLine = std::string("n c ") + nearHex;
    // An icon of 2 x 1 pixels with two colours: the pixel at x = 0 has the face colour, the one at
    // x = 1 the colour next to it. Neither is declared as None, so transparency can come only from
    // the mask.
    const char* const xpm[] = {"2 1 2 1", faceLine.c_str(), nearLine.c_str(), "fn"};
    wxImage picture = Picture(MakeButtonBitmap(xpm));
    EXPECT_TRUE(picture.IsTransparent(0, 0));
    EXPECT_FALSE(picture.IsTransparent(1, 0));
}

TEST_F(IconsTest, UndecodableIconLeavesABareBackground)
{
    // The first entry cannot be read as a header, so decoding fails at once.
    const char* const broken[] = {"not an xpm header", nullptr};
    for (int language : {2, 1}) {
        g_language = language;
        // Tries an unreadable icon and a null pointer. The casts give both list entries one type,
        // without which the loop's list could not be deduced.
        for (const char* const* xpm : {static_cast<const char* const*>(broken), static_cast<const char* const*>(nullptr)}) {
            wxImage button = Picture(MakeButtonBitmap(xpm));
            EXPECT_TRUE(OpaqueColumns(button, 0, 16).empty());
            wxImage tool = Picture(MakeToolButtonBitmap(xpm, "Wall"));
            EXPECT_EQ(tool.GetWidth(), ToolButtonWidth());
            std::set<int> columns = OpaqueColumns(tool, 0, tool.GetWidth());
            ASSERT_FALSE(columns.empty()) << "the label is still drawn";
            if (language == 1) {
                // The icon's place is the last 25 columns, 50 to 74 of a picture 75 wide, so the
                // label may reach column 49 at most.
                EXPECT_LE(*columns.rbegin(), ToolButtonWidth() - 26);  // ends beside the icon's place
            } else {
                // The place of the icon stays empty: the label does not move left to fill it.
                EXPECT_GE(*columns.begin(), 25);
            }
        }
    }
}

TEST_F(IconsTest, ToolPictureHasTheIconAtTheLeftAndTheLabelFrom25)
{
    g_language = 2;
    const wxString label = "Opening";
    wxBitmap bitmap = MakeToolButtonBitmap(g_iconOpening, label);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 100);
    EXPECT_EQ(bitmap.GetHeight(), 21);
    ASSERT_NE(bitmap.GetMask(), nullptr);
    wxImage picture = Picture(bitmap), icon = Decode(g_iconOpening);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_TRUE(SamePixel(picture, x, y, icon, x, y)) << x << "," << y;
    // The search begins at 21, just past the icon, so that the icon's own pixels are not taken for
    // text.
    std::set<int> text = OpaqueColumns(picture, 21, 100);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(*text.begin(), 25);
    // The label starts at 25, so its last column lies before 25 plus its width.
    EXPECT_LT(*text.rbegin(), 25 + LabelWidth(label));
    // Right of the icon the top five rows must be empty, which fixes the height at which the label
    // is drawn.
    for (int x = 21; x < 100; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_TRUE(picture.IsTransparent(x, y)) << "text starts at y = 5";
}

// With an empty label, the 16 x 16 icon is the only thing drawn, so an opaque pixel outside it
// means that the icon was enlarged or moved.
TEST_F(IconsTest, SmallToolIconSitsAtTheTopUnscaled)
{
    g_language = 2;
    wxImage picture = Picture(MakeToolButtonBitmap(g_iconSkill, ""));
    wxImage icon = Decode(g_iconSkill);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            if (x < 16 && y < 16) ASSERT_TRUE(SamePixel(picture, x, y, icon, x, y)) << x << "," << y;
            else ASSERT_TRUE(picture.IsTransparent(x, y)) << x << "," << y;
        }
}

TEST_F(IconsTest, ArabicToolPictureIsTheMirrorOfTheLeftToRightOne)
{
    g_language = 1;
    const wxString label = wxString::FromUTF8("\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1");  // "wall"
    wxBitmap bitmap = MakeToolButtonBitmap(g_iconWall, label);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 75);
    EXPECT_EQ(bitmap.GetHeight(), 21);
    ASSERT_NE(bitmap.GetMask(), nullptr);
    wxImage picture = Picture(bitmap), icon = Decode(g_iconWall);
    // GTK shows the picture of a right-to-left button unturned: the icon, turned, stands at
    // the right edge, where the reading starts.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_TRUE(SamePixel(picture, 74 - x, y, icon, x, y)) << x << "," << y;
    // The label ends 25 pixels from that edge, as it starts 25 pixels from the left one in
    // the other languages (glyph ink may overhang the measured extent by a pixel).
    EXPECT_TRUE(OpaqueColumns(picture, 51, 54).empty());
    // The turned icon covers columns 54 to 74, since its column 0 goes to 74 and its column 20 to
    // 54. The search for text therefore ends before 54.
    std::set<int> text = OpaqueColumns(picture, 0, 54);
    ASSERT_FALSE(text.empty());
    // The label's edge is at 75 - 25 = 50, so its last regular column is 49; 50 allows the one
    // pixel of overhang.
    EXPECT_LE(*text.rbegin(), 50);
    // The label begins at 50 minus its width, and one more pixel is allowed for overhang here too.
    EXPECT_GE(*text.begin(), 49 - LabelWidth(label));
}

TEST_F(IconsTest, ArabicLabelReadsCorrectlyAfterTheTurn)
{
    // The toolkit shows the picture as it is, so the label must come out unmirrored: the
    // same glyphs as a left-to-right picture, moved from x = 25 to end at x = 50.
    const wxString label = wxString::FromUTF8("\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1");
    // No icon is passed in either language, so the label is the only ink in both pictures.
    g_language = 2;
    wxImage reading = Picture(MakeToolButtonBitmap(nullptr, label));
    g_language = 1;
    wxImage arabic = Picture(MakeToolButtonBitmap(nullptr, label));
    const int width = LabelWidth(label);
    int inked = 0;
    // For a label 20 wide, i = 0 compares Arabic column 30 with left-to-right column 25, and i =
    // 19 compares 49 with 44. Both run in the same direction, so a mirrored label would fail. The
    // two extra columns at either end take in overhanging ink.
    for (int y = 0; y < 21; ++y)
        for (int i = -2; i < width + 2; ++i) {
            ASSERT_TRUE(SamePixel(arabic, 50 - width + i, y, reading, 25 + i, y)) << i << "," << y;
            if (!arabic.IsTransparent(50 - width + i, y)) ++inked;
        }
    // Two blank pictures would match everywhere, so some ink must have been compared.
    EXPECT_GT(inked, 0);
}

TEST_F(IconsTest, LongLabelIsCutAtThePictureEdge)
{
    for (int language : {2, 1}) {
        g_language = language;
        wxImage picture = Picture(MakeToolButtonBitmap(g_iconText, "Exceedingly long label of a tool"));
        EXPECT_EQ(picture.GetWidth(), ToolButtonWidth());
        EXPECT_EQ(picture.GetHeight(), 21);
        // Too long even at the smallest size: drawn up to the far edge, where it is cut.
        std::set<int> columns = OpaqueColumns(picture, 0, picture.GetWidth());
        if (language == 1) {
            // In Arabic the label runs from its edge at 50 towards the left, so the cut is at
            // column 0. The small margin leaves room for a gap between letters there.
            EXPECT_LE(*columns.begin(), 3);
        } else {
            // From left to right the cut is at the right edge: in a picture 100 wide, ink must
            // reach at least column 96.
            EXPECT_GE(*columns.rbegin(), picture.GetWidth() - 4);
        }
    }
}

TEST(LabelFit, PicksTheLargestSizeAtWhichTheLabelFits)
{
    // A label measured at 10 down to 6 points; the room is 75 x 21 unless a case says
    // otherwise.
    const LabelExtent measured[] = {{10, 86, 17}, {9, 78, 16}, {8, 69, 14}, {7, 61, 13}, {6, 52, 11}};
    const LabelExtent unordered[] = {{7, 61, 13}, {10, 86, 17}, {6, 52, 11}, {9, 78, 16}, {8, 69, 14}};
    const LabelExtent tall[] = {{10, 40, 23}, {9, 37, 21}, {8, 33, 19}};
    // In a room 75 wide, 10 points (86) and 9 points (78) are too wide and 8 points (69) fits. A
    // room of exactly 78 takes 9 points, so the limits are inclusive, as the tall case shows for
    // the height with 21 in 21. Where nothing fits, the smallest size comes back and the label is
    // cut; with nothing measured the answer is 0, which is no usable size.
    const struct {
        const char* what;
        const LabelExtent* extents;
        size_t count;
        int width, height;
        int expected;
    } cases[] = {
        {"fits at every size", measured, 5, 100, 21, 10},
        {"too wide at the larger sizes", measured, 5, 75, 21, 8},
        {"exactly as wide as the room", measured, 5, 78, 21, 9},
        {"order of measuring does not matter", unordered, 5, 75, 21, 8},
        {"too tall at the largest size", tall, 3, 75, 21, 9},
        {"fits nowhere: the smallest size", measured, 5, 40, 21, 6},
        {"fits nowhere, unordered: the smallest size", unordered, 5, 40, 21, 6},
        {"nothing measured", measured, 0, 75, 21, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FitLabelPointSize(c.extents, c.count, c.width, c.height), c.expected) << c.what;
}

TEST_F(IconsTest, LanguageChoosesUndoRedoTextAndAboutPictures)
{
    g_language = 2;
    EXPECT_EQ(UndoToolIcon(), g_iconUndo);
    EXPECT_EQ(RedoToolIcon(), g_iconRedo);
    EXPECT_EQ(TextButtonIcon(), g_iconText);
    // Outside Arabic, the About picture is simply the common button picture of its icon.
    wxImage about = Picture(MakeAboutToolBitmap()), made = Picture(MakeButtonBitmap(g_iconAbout));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_TRUE(SamePixel(about, x, y, made, x, y));

    // In Arabic, Undo and Redo exchange their icons. As one arrow is the mirror of the other, each
    // command gets its own arrow turned round.
    g_language = 1;
    EXPECT_EQ(UndoToolIcon(), g_iconRedo);
    EXPECT_EQ(RedoToolIcon(), g_iconUndo);
    EXPECT_EQ(TextButtonIcon(), g_iconTextArabic);
    // Arabic About: the icon itself, neither mirrored nor laid on the face colour.
    wxBitmap bitmap = MakeAboutToolBitmap();
    // The size is checked first, since the loop below reads all 16 x 16 pixels.
    EXPECT_EQ(bitmap.GetWidth(), 16);
    EXPECT_EQ(bitmap.GetHeight(), 16);
    wxImage plain = Picture(bitmap), icon = Decode(g_iconAbout);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_TRUE(SamePixel(plain, x, y, icon, x, y)) << x << "," << y;
}

// Draws every icon at its size and four times larger, with its label, into a PNG beside
// the test program, and the tools-pane pictures as the makers lay them out in English and
// in Arabic, for a person to look at.
TEST_F(IconsTest, ContactSheet)
{
    // Saving as PNG at the end needs the PNG handler, which wxWidgets does not register by itself.
    wxInitAllImageHandlers();
    const int columns = 7, cellWidth = 150, cellHeight = 100;
    const int count = sizeof ICONS / sizeof ICONS[0];
    // Division rounded up, so a last, partly filled row still gets its space: 91 icons in 7
    // columns give 97 / 7 = 13 rows, and a 92nd would open row 14.
    const int rows = (count + columns - 1) / columns;
    wxBitmap sheet(columns * cellWidth, rows * cellHeight + 40 * 21 / 2 + 20);
    {
        wxMemoryDC dc(sheet);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxSMALL_FONT);
        for (int i = 0; i < count; ++i) {
            // Icons run along the rows: icon 10 is in column 3 of row 1, so its cell starts at
            // 450, 100.
            const int x = (i % columns) * cellWidth, y = (i / columns) * cellHeight;
            // A light grey cell makes both the white and the transparent pixels of an icon
            // visible.
            dc.SetBrush(wxBrush(wxColour(236, 236, 236)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(x + 4, y + 4, cellWidth - 8, cellHeight - 8);
            wxImage image = Decode(ICONS[i].xpm);
            ASSERT_TRUE(image.IsOk());
            dc.DrawBitmap(wxBitmap(image), x + 10, y + 10, true);
            // Nearest-neighbour scaling turns each pixel into a sharp 4 x 4 block; smoothing would
            // blur what is to be inspected.
            wxImage large = image.Scale(image.GetWidth() * 4, image.GetHeight() * 4, wxIMAGE_QUALITY_NEAREST);
            dc.DrawBitmap(wxBitmap(large), x + 40, y + 8, true);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(ICONS[i].label, x + 10, y + cellHeight - 20);
        }
        // The tools-pane pictures of the first twenty-three tools-pane icons, in English and in Arabic.
        const int top = rows * cellHeight + 10;
        int n = 0;
        // Index 44 is Curve, and the loop runs from there to the end of the table. The start is a
        // position, so an icon inserted before Curve moves it.
        for (int i = 44; i < count; ++i, ++n) {
            const int x = (n % 4) * 300, y = top + (n / 4) * 22;
            // The makers read g_language when called, so it is switched before each group of
            // pictures.
            g_language = 2;
            dc.DrawBitmap(MakeToolButtonBitmap(ICONS[i].xpm, ICONS[i].label), x + 10, y, true);
            g_language = 1;
            dc.DrawBitmap(MakeToolButtonBitmap(ICONS[i].xpm, ICONS[i].label), x + 120, y, true);
            dc.DrawBitmap(MakeButtonBitmap(ICONS[i].xpm), x + 205, y, true);
        }
        // The bitmap has to be released from the DC before it is used elsewhere, here for saving.
        dc.SelectObject(wxNullBitmap);
    }
    // The path is built from the program's own location, so the sheet lands there whatever the
    // working directory is.
    wxFileName file(wxStandardPaths::Get().GetExecutablePath());
    file.SetFullName("icon_contact_sheet.png");
    ASSERT_TRUE(sheet.SaveFile(file.GetFullPath(), wxBITMAP_TYPE_PNG));
}
