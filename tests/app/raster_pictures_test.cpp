// Raster pictures read from real image files the test writes (PNG with alpha, JPEG),
// damaged and missing files answered through the file dialog seam, and the rectified copy.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include "app/raster_pictures.h"
#include "app/status_services.h"
#include "app_test_support.h"
#include "base/services.h"
#include "geometry/path.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/io/project_file.h"
#include "model/messages.h"
#include "model/raster.h"
#include "tests/gui_support/counting_png.h"
#include "tests/model/raster_support.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

struct Prompt {
    int32_t message;
    std::string text;
};
std::vector<Prompt> s_prompts;

// What the file dialog was asked, and the answer it gives.
struct Dialog {
    int calls = 0;
    wxWindow* parent = nullptr;
    wxString title, wildcard;
    long style = 0;
    wxString answer;
};
Dialog s_dialog;

class RasterPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        g_language = 2;
        savedPrompts_ = g_deskPrompts;
        InstallInterfaceServices();
        g_services.ShowPrompt = [](int32_t message, const char* text) { s_prompts.push_back({message, text}); };
        g_deskPrompts.chooseFile = [](wxWindow* parent, const wxString& title, const wxString& wildcard, long style) {
            ++s_dialog.calls;
            s_dialog.parent = parent;
            s_dialog.title = title;
            s_dialog.wildcard = wildcard;
            s_dialog.style = style;
            return s_dialog.answer;
        };
        s_prompts.clear();
        s_dialog = Dialog{};
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
        DocumentCreate(0);
        raster = RasterCreate();
    }
    void TearDown() override
    {
        RasterDestroy(&raster);
        DocumentDestroy();
        g_deskPrompts = savedPrompts_;
        ServicesReset();
        g_language = savedLanguage_;
    }
    // A file in the scratch folder, its name carrying the process id.
    wxString Path(const char* name) const { return folder_.File(wxString::Format("%d-%s", int(getpid()), name)); }
    // A w x h picture whose pixel (x, y) has red x, green y, blue 7 and, with alpha,
    // alpha 10 x + y.
    static wxImage Picture(int w, int h, bool alpha)
    {
        wxImage image(w, h);
        if (alpha) image.InitAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                image.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7);
                if (alpha) image.SetAlpha(x, y, static_cast<unsigned char>(10 * x + y));
            }
        return image;
    }
    wxString Write(const char* name, const wxImage& image, wxBitmapType type) const
    {
        wxString path = Path(name);
        EXPECT_TRUE(image.SaveFile(path, type)) << name;
        return path;
    }
    wxString WriteBytes(const char* name, const std::string& bytes) const
    {
        wxString path = Path(name);
        FILE* f = fopen(path.utf8_str(), "wb");
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }
    static std::string FileBytes(const wxString& path)
    {
        std::string bytes;
        FILE* f = fopen(path.utf8_str(), "rb");
        if (!f) return bytes;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        fclose(f);
        return bytes;
    }
    void Name(const wxString& path) { std::strcpy(raster->fileName, path.utf8_str()); }
    void Size(int32_t w, int32_t h)
    {
        raster->width = w;
        raster->height = h;
    }
    size_t Pixels() const { return static_cast<size_t>(raster->width) * raster->height; }
    bool Black() const
    {
        for (size_t i = 0; i < Pixels() * 3; ++i)
            if (raster->pixels[i] != 0) return false;
        for (size_t i = 0; i < Pixels(); ++i)
            if (raster->alpha[i] != 255) return false;
        return true;
    }

    RasterRecord* raster = nullptr;

private:
    ScratchFolder folder_;
    int savedLanguage_ = 1;
    DeskPrompts savedPrompts_{};
};

TEST_F(RasterPicturesTest, APngKeepsItsAlphaAndAJpegIsOpaque)
{
    Name(Write("alpha.png", Picture(3, 2, true), wxBITMAP_TYPE_PNG));
    Size(3, 2);
    LoadRasterImage(raster);  // through the service the shell installs
    ASSERT_EQ(s_dialog.calls, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* rgb = raster->pixels + 3 * (y * 3 + x);  // rows from the top
            EXPECT_EQ(rgb[0], x);
            EXPECT_EQ(rgb[1], y);
            EXPECT_EQ(rgb[2], 7);
            EXPECT_EQ(raster->alpha[y * 3 + x], 10 * x + y);
        }

    wxImage plain(8, 8);
    plain.SetRGB(wxRect(0, 0, 8, 8), 200, 100, 50);
    Name(Write("plain.jpg", plain, wxBITMAP_TYPE_JPEG));
    Size(8, 8);
    LoadRasterImage(raster);
    ASSERT_EQ(s_dialog.calls, 0);
    for (size_t i = 0; i < Pixels(); ++i) ASSERT_EQ(raster->alpha[i], 255) << i;
    EXPECT_NEAR(raster->pixels[0], 200, 4);
    EXPECT_NEAR(raster->pixels[1], 100, 4);
    EXPECT_TRUE(s_prompts.empty());
}

// A stored picture of another size is scaled to the record's by nearest pixel; the
// record's size stays.
TEST_F(RasterPicturesTest, AStoredPictureOfAnotherSizeIsScaled)
{
    Name(Write("big.png", Picture(4, 2, false), wxBITMAP_TYPE_PNG));
    Size(2, 1);
    LoadRasterImage(raster);
    EXPECT_EQ(raster->width, 2);
    EXPECT_EQ(raster->height, 1);
    EXPECT_EQ(raster->pixels[0], 0);  // source pixel (0, 0)
    EXPECT_EQ(raster->pixels[3], 2);  // source pixel (2, 0)
    EXPECT_EQ(raster->alpha[1], 255);
}

// A missing or damaged file asks for another through the dialog; every way the answer
// can fail leaves an opaque black picture of the record's size, the stored name, and the
// alert on the prompt line.
TEST_F(RasterPicturesTest, AnUnreadableFileAsksForAnotherAndFailsSafely)
{
    wxString good = Write("good.png", Picture(3, 2, true), wxBITMAP_TYPE_PNG);
    wxString other = Write("other.png", Picture(2, 3, false), wxBITMAP_TYPE_PNG);
    std::string png;
    {
        FILE* f = fopen(good.utf8_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[4096];
        size_t n = fread(buffer, 1, sizeof buffer, f);
        fclose(f);
        png.assign(buffer, n);
    }
    wxString cut = WriteBytes("cut.png", png.substr(0, png.size() / 2));
    wxString junk = WriteBytes("junk.jpg", "not a picture at all");
    wxString empty = WriteBytes("empty.png", "");
    std::string longName(300, 'n');
    struct Case {
        const char* what;
        wxString stored, answer;
    };
    const Case kCases[] = {
        {"missing, cancelled", Path("gone.png"), ""},
        {"cut short, cancelled", cut, ""},
        {"junk, answered with junk", junk, junk},
        {"empty, answered with another size", empty, other},
        {"missing, answered with a missing file", Path("gone.png"), Path("also-gone.png")},
        {"missing, answered with a path too long to keep", Path("gone.png"), Path(longName.c_str())},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Name(c.stored);
        Size(3, 2);
        s_prompts.clear();
        s_dialog = Dialog{};
        s_dialog.answer = c.answer;
        LoadRasterImage(raster);
        EXPECT_EQ(s_dialog.calls, 1);
        EXPECT_EQ(s_dialog.title, MessageText(403) + " " + c.stored);
        EXPECT_EQ(s_dialog.wildcard, "Joint photographic experts group file (*.jpg)|*.jpg|"
                                     "Portable network graphics (*.png)|*.png|"
                                     "Tagged image file format (*.tif)|*.tif|"
                                     "Bit map picture file (*.bmp)|*.bmp");
        EXPECT_EQ(s_dialog.style, long(wxFD_OPEN));
        EXPECT_EQ(s_dialog.parent, nullptr);  // no main window yet
        EXPECT_EQ(wxString::FromUTF8(raster->fileName), c.stored);
        EXPECT_EQ(raster->width, 3);
        EXPECT_EQ(raster->height, 2);
        EXPECT_TRUE(Black());
        ASSERT_EQ(s_prompts.size(), 1u);
        EXPECT_EQ(s_prompts[0].message, 403);
        EXPECT_EQ(wxString::FromUTF8(s_prompts[0].text.c_str()), c.stored);
    }

    // A readable replacement of the record's size is taken, and its name kept.
    Name(cut);
    s_prompts.clear();
    s_dialog = Dialog{};
    s_dialog.answer = good;
    LoadRasterImage(raster);
    EXPECT_EQ(wxString::FromUTF8(raster->fileName), good);
    EXPECT_EQ(raster->alpha[5], 21);
    EXPECT_EQ(raster->pixels[3 * 5], 2);
    EXPECT_TRUE(s_prompts.empty());
}

TEST_F(RasterPicturesTest, TheDialogSitsOnTheMainWindow)
{
    TestDesk desk;
    Name(Path("gone.png"));
    Size(2, 2);
    LoadRasterImage(raster);
    EXPECT_EQ(s_dialog.calls, 1);
    EXPECT_EQ(s_dialog.parent, desk.desk);
}

// Sizes only a damaged project could give, or beyond what a raster may hold, are refused
// before anything is decoded or held: the raster keeps its size and holds no picture.
TEST_F(RasterPicturesTest, ASizeNoPictureCanHaveIsRefused)
{
    Name(Write("small.png", Picture(2, 2, false), wxBITMAP_TYPE_PNG));
    const int32_t kSizes[][2] = {{0, 2}, {2, -1}, {INT32_MAX, INT32_MAX}, {70000, 70000}, {8193, 8192}};
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size[0]);
        Size(size[0], size[1]);
        s_prompts.clear();
        LoadRasterImage(raster);
        EXPECT_EQ(s_dialog.calls, 0);
        EXPECT_EQ(raster->width, size[0]);
        EXPECT_EQ(raster->height, size[1]);
        EXPECT_EQ(raster->pixels, nullptr);
        EXPECT_EQ(raster->alpha, nullptr);
        ASSERT_EQ(s_prompts.size(), 1u);
        EXPECT_EQ(s_prompts[0].message, 403);
        RasterRecord* copy = RasterCopy(raster);  // copies no pixels, and reads none
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pixels, nullptr);
        RasterDestroy(&copy);
        RotateRasterImage(raster);  // turns nothing
    }
}

// Opening a project whose raster is too big to hold, then saving it, writes back the size the
// file gave, not a size of one pixel: the project keeps its raster as the user made it.
TEST_F(RasterPicturesTest, ARefusedRasterKeepsItsSizeThroughOpenAndSave)
{
    const wxString small = Write("small.png", Picture(2, 2, false), wxBITMAP_TYPE_PNG);
    const wxString first = Path("first.okf"), second = Path("second.okf");
    const int32_t kSizes[][2] = {{10000, 10000}, {8193, 8192}, {2, 2}};
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size[0]);
        NewDocument();
        RasterRecord* made = RasterCopy(g_document->rasterTemplate);
        ASSERT_NE(made, nullptr);
        std::strcpy(made->fileName, small.utf8_str());
        made->width = size[0];
        made->height = size[1];
        RasterLink(made);
        ASSERT_EQ(ProjectFileWrite(first.wc_str()), 1);

        NewDocument();
        s_prompts.clear();
        ASSERT_EQ(ProjectFileRead(first.wc_str(), 0), 1);
        const RasterRecord* opened = nullptr;
        for (const FloorRecord* floor : ListItems<const FloorRecord>(g_document->floors))
            for (const RasterRecord* r : ListItems<const RasterRecord>(floor->rasters)) opened = r;
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->width, size[0]);
        EXPECT_EQ(opened->height, size[1]);
        const bool held = size[0] == 2;
        EXPECT_EQ(opened->pixels != nullptr, held);
        EXPECT_EQ(s_prompts.size(), held ? 0u : 1u);
        if (!held && !s_prompts.empty()) EXPECT_EQ(s_prompts[0].message, 403);

        ASSERT_EQ(ProjectFileWrite(second.wc_str()), 1);
        EXPECT_EQ(FileBytes(second), FileBytes(first)) << "saving writes back what was opened";
    }
}

// A picture is decoded only when its header gives a size a raster may hold (and, for a
// replacement, the record's size): a small file that claims billions of pixels costs nothing.
TEST_F(RasterPicturesTest, APictureBeyondThePixelLimitIsNeverDecoded)
{
    CountingPng counting;
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0x65, 0x90, 0, 0, 0x65, 0x90, 1, 3, 0, 0, 0, 0, 0, 0, 0};
    const wxString big = WriteBytes("big.png", std::string(reinterpret_cast<const char*>(header), sizeof header));
    const wxString small = Write("small.png", Picture(3, 2, false), wxBITMAP_TYPE_PNG);
    const wxString other = Write("other.png", Picture(2, 3, false), wxBITMAP_TYPE_PNG);
    struct Case {
        const char* what;
        wxString stored, answer;
        int32_t width, height;
        int dialogs;
        int32_t keptWidth, keptHeight;
    };
    const Case kCases[] = {
        {"stored picture beyond the limit, cancelled", big, "", 3, 2, 1, 3, 2},
        {"stored picture beyond the limit, answered with one too", big, big, 3, 2, 1, 3, 2},
        {"answered with another size", big, other, 3, 2, 1, 3, 2},
        // A record beyond the limit would take its memory even in black.
        {"record beyond the limit", small, "", 8193, 8192, 0, 8193, 8192},
        {"record far beyond the limit", small, "", 26000, 26000, 0, 26000, 26000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Name(c.stored);
        Size(c.width, c.height);
        s_prompts.clear();
        s_dialog = Dialog{};
        s_dialog.answer = c.answer;
        CountingPngHandler::Decodes() = 0;
        LoadRasterImage(raster);
        EXPECT_EQ(CountingPngHandler::Decodes(), 0);
        EXPECT_EQ(s_dialog.calls, c.dialogs);
        EXPECT_EQ(raster->width, c.keptWidth);
        EXPECT_EQ(raster->height, c.keptHeight);
        // A record beyond the limit holds no picture; the others show black in its place.
        if (c.dialogs) EXPECT_TRUE(Black());
        else EXPECT_EQ(raster->pixels, nullptr);
        ASSERT_EQ(s_prompts.size(), 1u);
        EXPECT_EQ(s_prompts[0].message, 403);
    }
    // One that may be held is decoded once.
    Name(small);
    Size(3, 2);
    CountingPngHandler::Decodes() = 0;
    LoadRasterImage(raster);
    EXPECT_EQ(CountingPngHandler::Decodes(), 1);
    EXPECT_EQ(raster->pixels[3 * 4], 1);  // red of pixel (1, 1) is its x
}

class RasterRotateTest : public RasterPicturesTest {
protected:
    void SetCorners(const Vec4 (&c)[4]) { RasterTestSetCorners(raster, c); }
    void Anchor(double ix, double iy, double wx, double wy) { RasterTestAnchor(raster, ix, iy, wx, wy); }
    // The w x h picture of Picture() in the raster's source buffers.
    void Fill(int w, int h)
    {
        wxImage image = Picture(w, h, true);
        Size(w, h);
        free(raster->pixels);
        free(raster->alpha);
        raster->pixels = static_cast<uint8_t*>(malloc(Pixels() * 3));
        raster->alpha = static_cast<uint8_t*>(malloc(Pixels()));
        memcpy(raster->pixels, image.GetData(), Pixels() * 3);
        memcpy(raster->alpha, image.GetAlpha(), Pixels());
    }
    Vec4 Rectified(int i) const { return static_cast<PointNode*>(ListItemAt(raster->rectifiedCorners->points, i))->position; }
};

// Without a turn the rectified copy is the source, byte for byte, and lies on its corners.
TEST_F(RasterRotateTest, NoTurnCopiesTheSource)
{
    Fill(5, 3);
    const Vec4 corners[4] = {{0, 3, 1, 1}, {0, 0, 1, 1}, {5, 0, 1, 1}, {5, 3, 1, 1}};
    SetCorners(corners);
    Anchor(1, 1, 4, 4);  // one anchor cannot rectify
    RotateRasterImage(raster);
    ASSERT_EQ(raster->rectifiedWidth, 5);
    ASSERT_EQ(raster->rectifiedHeight, 3);
    EXPECT_NE(raster->rectifiedPixels, raster->pixels);
    EXPECT_EQ(memcmp(raster->rectifiedPixels, raster->pixels, 45), 0);
    EXPECT_EQ(memcmp(raster->rectifiedAlpha, raster->alpha, 15), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Rectified(i).z, 1.0) << i;
    EXPECT_EQ(Rectified(3).x, 5.0);
}

// The anchors turn the picture a quarter counter-clockwise: its top row becomes its left
// column, read from the bottom up, and its pixels outside the picture are transparent;
// the source stays as it was.
TEST_F(RasterRotateTest, AnchorsTurnThePicture)
{
    Fill(4, 2);
    std::vector<uint8_t> pixels(raster->pixels, raster->pixels + 24), alpha(raster->alpha, raster->alpha + 8);
    Anchor(0, 0, 10, 10);
    Anchor(4, 2, 8, 14);  // a quarter turn, one world unit a pixel
    RotateRasterImage(raster);
    EXPECT_NEAR(Rectified(0).x, 8, 1e-12);
    EXPECT_NEAR(Rectified(0).y, 10, 1e-12);
    EXPECT_NEAR(Rectified(3).x, 8, 1e-12);
    EXPECT_NEAR(Rectified(3).y, 14, 1e-12);
    // The toolkit pads the turned picture's box by a pixel: find the picture's top-left,
    // source pixel (3, 0), the first with any opacity.
    const int w = raster->rectifiedWidth, h = raster->rectifiedHeight;
    ASSERT_GE(w, 2);
    ASSERT_GE(h, 4);
    int first = 0;
    while (first < w * h && raster->rectifiedAlpha[first] == 0) ++first;
    const int row = first / w, column = first % w;
    ASSERT_LE(row + 4, h);
    ASSERT_LE(column + 2, w);
    // Source pixel (x, y) lands at row 3 - x, column y of that block.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            size_t at = static_cast<size_t>((row + 3 - x) * w + column + y);
            EXPECT_EQ(raster->rectifiedPixels[3 * at], x);
            EXPECT_EQ(raster->rectifiedPixels[3 * at + 1], y);
            EXPECT_EQ(raster->rectifiedAlpha[at], 10 * x + y);
        }
    int opaque = 0;
    for (int i = 0; i < w * h; ++i) opaque += raster->rectifiedAlpha[i] != 0;
    EXPECT_EQ(opaque, 7);  // the whole picture but its one transparent pixel, nothing else
    EXPECT_EQ(std::vector<uint8_t>(raster->pixels, raster->pixels + 24), pixels);
    EXPECT_EQ(std::vector<uint8_t>(raster->alpha, raster->alpha + 8), alpha);
}

// Pixels the turned picture does not cover are transparent.
TEST_F(RasterRotateTest, UncoveredPixelsAreTransparent)
{
    Fill(20, 20);
    const Vec4 corners[4] = {{0, 20, 0, 1}, {0, 0, 0, 1}, {20, 0, 0, 1}, {20, 20, 0, 1}};
    SetCorners(corners);
    Anchor(0, 0, 0, 0);
    Anchor(20, 10, 10, 20);  // turned by atan2(20, 10) - atan2(10, 20)
    RotateRasterImage(raster);
    ASSERT_GT(raster->rectifiedWidth, 20);
    EXPECT_EQ(raster->rectifiedAlpha[0], 0);
    EXPECT_EQ(raster->rectifiedPixels[0], 0);
}

}  // namespace
