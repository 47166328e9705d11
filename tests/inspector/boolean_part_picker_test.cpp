// The boolean-operation and part pickers: the operation pictures, the part labels and
// thumbnails, and a pick that stores its index for the boolean or the part tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "inspector/boolean_part_picker.h"
#include "inspector/qoIconListPage.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "model/part.h"
#include "tests/inspector/inspector_fixture.h"
#include "tests/tools/transform_test_support.h"
#include "tools/boolean_tool.h"
#include "tools/creation_tools.h"
#include "tools/journal.h"
#include "widgets/texts.h"

namespace {

// Points of the pictures: on the first plate only, on the second only, on both, outside.
const wxPoint kOnlyFirst(12, 30), kOnlySecond(48, 32), kBoth(30, 30), kOutside(2, 2);

// What each operation keeps: light where it keeps the plate, dark where it takes it away.
TEST(BooleanPicker, PicturesShowWhatEachOperationKeeps)
{
    const uint8_t K = BOOLEAN_KEPT_GREY, R = BOOLEAN_REMOVED_GREY;
    const struct {
        int op;
        uint8_t first, second, both;
    } ops[] = {{0, R, R, K}, {1, K, R, R}, {2, K, K, K}, {3, K, K, R}};
    for (const auto& o : ops) {
        const std::vector<uint8_t> picture = BooleanPicture(o.op);
        ASSERT_EQ(picture.size(), size_t(64 * 64 * 4));
        auto at = [&](wxPoint p, int channel) { return picture[(size_t(p.y) * 64 + p.x) * 4 + channel]; };
        EXPECT_EQ(at(kOnlyFirst, 0), o.first) << o.op;
        EXPECT_EQ(at(kOnlySecond, 0), o.second) << o.op;
        EXPECT_EQ(at(kBoth, 0), o.both) << o.op;
        EXPECT_EQ(at(kBoth, 3), 255) << o.op;
        EXPECT_EQ(at(kOutside, 3), 0) << o.op;
        // Greys only.
        for (size_t k = 0; k < picture.size(); k += 4) ASSERT_TRUE(picture[k] == picture[k + 1] && picture[k] == picture[k + 2]);
    }
    EXPECT_NE(BooleanPicture(1), BooleanPicture(0));
    EXPECT_EQ(BooleanPicture(7), BooleanPicture(0));
    EXPECT_EQ(BooleanPicture(-1), BooleanPicture(0));
}

TEST(BooleanPicker, LabelsAndMarkedItem)
{
    const struct {
        int stored, message, marked;
    } cases[] = {{0, 723, 0}, {1, 836, 1}, {2, 862, 2}, {3, 689, 3}, {4, 723, -1}, {-1, 723, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(BooleanPickerMessage(c.stored), c.message) << c.stored;
        EXPECT_EQ(BooleanPickerSelection(c.stored), c.marked) << c.stored;
    }
}

TEST(PartPicker, LabelIsTheBaseNameOfThePath)
{
    const struct {
        const char* name;
        const wchar_t* label;
    } cases[] = {
        {"/home/user/parts/Door.okf", L"Door"},
        {"C:\\Parts\\Door.prt", L"Door"},
        {"Door", L"Door"},
        {"parts.v2/Door", L"Door"},
        {"Door.tar.okf", L"Door.tar"},
        {".hidden", L".hidden"},
        {"/parts/", L""},
        {"", L""},
        {"/parts/Fen\xc3\xaatre.okf", L"Fen\u00eatre"},
        {"/parts/\xd8\xa8\xd8\xa7\xd8\xa8.okf", L"\u0628\u0627\u0628"},
    };
    for (const auto& c : cases) EXPECT_EQ(PartPickerLabel(c.name), c.label) << c.name;
    EXPECT_EQ(PartPickerLabel(nullptr), L"");
}

TEST(PartPicker, IndexStaysInTheLibrary)
{
    const struct {
        int wanted, count, index;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 2}, {-1, 3, 0}, {0, 0, 0}, {5, 0, 0}, {5, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(PartPickerIndex(c.wanted, c.count), c.index) << c.wanted << " of " << c.count;
}

PartRecord* LibraryPart(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    PartRecord* part = PartCreate();
    std::strncpy(part->name, name, sizeof part->name - 1);
    part->thumbnail = static_cast<uint8_t*>(std::malloc(PROJECT_THUMBNAIL_SIZE));
    for (int k = 0; k < PROJECT_THUMBNAIL_SIZE; k += 3) {
        part->thumbnail[k] = r;
        part->thumbnail[k + 1] = g;
        part->thumbnail[k + 2] = b;
    }
    ListAppend(g_parts, part);
    return part;
}

class ScreenshotIconListPages : public InspectorWindow<HandlerTest> {
protected:
    int32_t savedOp = 0, savedPart = 0;
    void SetUp() override
    {
        InspectorWindow::SetUp();
        savedOp = g_booleanOp;
        savedPart = g_currentPart;
    }
    void TearDown() override
    {
        InspectorWindow::TearDown();
        g_booleanOp = savedOp;
        g_currentPart = savedPart;
    }
    void OpenInspector() { InspectorWindow::OpenInspector(wxSize(260, 440)); }
    // The inspector showing the page of `tool`, a page of class Page made for it.
    template <class Page>
    Page* OpenPage(int32_t tool, wxWindowID id)
    {
        OpenInspector();
        auto* picker = new Page(page, id);
        page->AddSubPage(tool, picker);
        Show(tool);
        return picker;
    }
    // Presses and releases the pointer over item i, as the user picks it.
    static void Pick(qoIconListPage* page, long i)
    {
        wxListCtrl* list = page->GetList();
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(i, rect, wxLIST_RECT_ICON));
        wxWindow* area = list->GetChildren().GetFirst()->GetData();
        const wxPoint p = area->ScreenToClient(list->ClientToScreen(rect.GetPosition() + wxPoint(32, 32)));
        SendMouse(area, wxEVT_LEFT_DOWN, p);
        SendMouse(area, wxEVT_LEFT_UP, p);
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    // Whether item i shows `rgba` (64 x 64 red, green, blue, alpha) on screen: every opaque
    // pixel of it, somewhere within the item.
    static bool ShowsPicture(qoIconListPage* page, long i, const std::vector<uint8_t>& rgba)
    {
        wxListCtrl* list = page->GetList();
        wxRect rect;
        if (!list->GetItemRect(i, rect)) return false;
        const wxImage shown = CaptureScreen(wxRect(list->ClientToScreen(rect.GetPosition()), rect.GetSize()));
        for (int dy = 0; dy + 64 <= shown.GetHeight(); dy++) {
            for (int dx = 0; dx + 64 <= shown.GetWidth(); dx++) {
                bool same = true;
                for (int k = 0; same && k < 64 * 64; k++) {
                    const uint8_t* p = &rgba[size_t(k) * 4];
                    const int x = dx + k % 64, y = dy + k / 64;
                    same = p[3] == 0 || (shown.GetRed(x, y) == p[0] && shown.GetGreen(x, y) == p[1] && shown.GetBlue(x, y) == p[2]);
                }
                if (same) return true;
            }
        }
        return false;
    }
    static std::vector<uint8_t> Opaque(const std::vector<uint8_t>& rgb)
    {
        std::vector<uint8_t> rgba;
        for (size_t k = 0; k < rgb.size(); k += 3) rgba.insert(rgba.end(), {rgb[k], rgb[k + 1], rgb[k + 2], 255});
        return rgba;
    }
};

// The page lists the four operations with their pictures and marks the stored one; a
// pick stores the operation for the boolean tool and leaves the slabs alone.
TEST_F(ScreenshotIconListPages, BooleanPickStoresTheOperation)
{
    SlabRecord* slab = AddSlabRect(0, 0, 2, 2);
    slab->selected = 1;
    g_booleanOp = 2;
    auto* page = OpenPage<qoBooleanPage>(TOOL_BOOLEAN, 2800);
    ASSERT_TRUE(page->IsShown());
    wxListCtrl* list = page->GetList();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(0), "Intersection");
    EXPECT_EQ(list->GetItemText(3), "Exclusion");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    for (long i = 0; i < 4; i++) EXPECT_TRUE(ShowsPicture(page, i, BooleanPicture(int32_t(i)))) << i;
    EXPECT_FALSE(ShowsPicture(page, 0, BooleanPicture(3)));

    const size_t journal = g_document->journal->count;
    Pick(page, 3);
    EXPECT_EQ(g_booleanOp, 3);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(floor->slabs->count, 1u);
    EXPECT_EQ(slab->selected, 1);
}

// A stored operation outside the four marks no item, and showing the page keeps it.
TEST_F(ScreenshotIconListPages, UnknownOperationMarksNothing)
{
    g_booleanOp = 6;
    auto* page = OpenPage<qoBooleanPage>(TOOL_BOOLEAN, 2800);
    EXPECT_EQ(page->GetList()->GetSelectedItemCount(), 0);
    EXPECT_EQ(g_booleanOp, 6);
}

// One item per library part with its base name and a copy of its thumbnail; a pick sets
// the part the part tool places.
TEST_F(ScreenshotIconListPages, PartPickSetsTheCurrentPart)
{
    PartRecord* door = LibraryPart("/home/user/parts/Door.okf", 200, 0, 0);
    LibraryPart("C:\\other\\Door.prt", 0, 0, 200);
    const uint8_t* bytes = door->thumbnail;
    auto* page = OpenPage<qoPartPage>(TOOL_PART, 4300);
    wxListCtrl* list = page->GetList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0), "Door");
    EXPECT_EQ(list->GetItemText(1), "Door");
    EXPECT_TRUE(ShowsPicture(page, 0, Opaque(PartPickerThumbnail(door))));
    EXPECT_FALSE(ShowsPicture(page, 1, Opaque(PartPickerThumbnail(door))));

    Pick(page, 1);
    EXPECT_EQ(g_currentPart, 1);
    Pick(page, 0);
    EXPECT_EQ(g_currentPart, 0);
    // The page kept copies: the library's bytes are untouched by its end and freed once,
    // by the library.
    CloseFrame();
    EXPECT_EQ(door->thumbnail, bytes);
    EXPECT_EQ(door->thumbnail[0], 200);
}

// An empty library lists nothing, and a current part left beyond the library is brought
// back to its start.
TEST_F(ScreenshotIconListPages, EmptyLibraryListsNothing)
{
    ASSERT_EQ(g_parts->count, 0u);
    g_currentPart = 4;
    auto* page = OpenPage<qoPartPage>(TOOL_PART, 4300);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(page->GetList()->GetItemCount(), 0);
    EXPECT_EQ(g_currentPart, 0);
}

class ScreenshotIconLists : public ScreenshotIconListPages {};

TEST_F(ScreenshotIconLists, BooleanAndPartPickersInEnglishAndArabic)
{
    LibraryPart("/parts/Door.okf", 180, 120, 60);
    LibraryPart("/parts/Window.okf", 90, 150, 210);
    LibraryPart("/parts/Stair.okf", 120, 180, 90);
    g_booleanOp = 1;
    for (int32_t l : {2, 1}) {
        language = l;
        const wxString suffix = language == 1 ? "_arabic" : "_english";
        OpenInspector();
        auto* booleans = new qoBooleanPage(page, 2800);
        auto* parts = new qoPartPage(page, 4300);
        page->AddSubPage(TOOL_BOOLEAN, booleans);
        page->AddSubPage(TOOL_PART, parts);
        Show(TOOL_BOOLEAN);
        EXPECT_EQ(booleans->GetList()->GetItemText(1), MessageText(836));
        EXPECT_FALSE(SaveScreenshot(frame, "boolean_picker" + suffix).empty());
        Show(TOOL_PART);
        EXPECT_FALSE(SaveScreenshot(frame, "part_picker" + suffix).empty());
        CloseFrame();
    }
}

}  // namespace
