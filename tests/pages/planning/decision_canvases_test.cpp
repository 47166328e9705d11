// The solver and relationship-matrix pages: their geometry and texts, the matrix drawn on
// a real canvas, and the Expansion tool stepping a relation through the canvas's mouse.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/space.h"
#include "pages/planning/decision_geometry.h"
#include "pages/planning/page_canvases.h"
#include "tests/gui_support/screen.h"
#include "tools/journal.h"
#include "views/gl_api_install.h"

namespace {

// One row per premise and consequence, but never less than one, so an empty skill still has a box.
TEST(DecisionGeometry, SkillBoxesAndHeaders)
{
    EXPECT_EQ(SkillBoxRows(2, 1), 3);
    EXPECT_EQ(SkillBoxRows(0, 0), 1);
    EXPECT_EQ(SkillHeaderText("Door", 2, 1, false, 0, 4), "[Door] <2, 1, ~> {4} ");
    // With the flag set the value follows the tilde as a percentage: 0.0015 appears as 1.50e-01.
    EXPECT_EQ(SkillHeaderText("Door", 2, 1, true, 0.0015, 4), "[Door] <2, 1, ~1.50e-01> {4} ");
}

TEST(DecisionGeometry, MatrixCellsAndLabels)
{
    // Spaces a < b: the centre of their cell lies at (L + (b - a) c / 2, (a + b + 1) c / 2).
    const struct {
        int32_t a, b;
    } pairs[] = {{0, 1}, {0, 3}, {2, 3}, {1, 4}};
    for (const auto& pair : pairs) {
        double points[5][2];
        // The second argument counts back from the space just before b: for the pair (1, 4) it is
        // 2, and the centre comes out at (5.75, 1.5). Entries 0 to 3 are the vertices, entry 4 is
        // the centre.
        CriteriaCellPoints(pair.b, pair.b - 1 - pair.a, points);
        EXPECT_DOUBLE_EQ(points[4][0], 5 + (pair.b - pair.a) * 0.25) << pair.a << "," << pair.b;
        EXPECT_DOUBLE_EQ(points[4][1], (pair.a + pair.b + 1) * 0.25) << pair.a << "," << pair.b;
    }
    double first[5][2];
    CriteriaCellPoints(1, 0, first);
    EXPECT_DOUBLE_EQ(first[0][0], 5);  // the left vertex is the corner (L, c) of the two boxes
    EXPECT_DOUBLE_EQ(first[0][1], 0.5);
    EXPECT_DOUBLE_EQ(first[1][1], 0.25);  // top and bottom: the two arrow tips
    EXPECT_DOUBLE_EQ(first[3][1], 0.75);

    const struct {
        // Sizes are held between 6 and 72 points. Zero, negative and NaN scales give 0 instead of
        // being clamped to the minimum.
        double unitsPerPixel;
        int32_t points;
    } sizes[] = {{0, 0}, {-1, 0}, {0.02, 12}, {1, 6}, {1e-6, 72}, {NAN, 0}};
    for (const auto& s : sizes) EXPECT_EQ(CriteriaLabelPoints(s.unitsPerPixel), s.points) << s.unitsPerPixel;
    EXPECT_EQ(CriteriaLabelText("  Kitchen ", 12.5), "Kitchen <12.50>");
    EXPECT_EQ(CriteriaRelationGrey(0), 1.0f);
    EXPECT_EQ(CriteriaRelationGrey(1), 0.8f);
    EXPECT_EQ(CriteriaRelationGrey(2), 0.0f);
    EXPECT_EQ(CriteriaRelationGrey(7), 0.0f);
}

constexpr int W = 600, H = 320;
// Tied to the view made in SetUp and to the width: 0.25 * 600 / 2 = 75. Changing the zoom or W
// without this constant makes clicks and pixel reads miss their cells.
constexpr double SCALE = 75;  // pixels per model unit

// Gives each test a document with spaces, an installed journal and a fixed view. The window is
// opened separately because its layout direction is taken from g_language at that moment, so a
// test has to choose the language before calling Open.
class CriteriaCanvasTest : public ::testing::Test {
protected:
    wxFrame* frame = nullptr;
    qoCriteriaCanvas* canvas = nullptr;
    int32_t language = g_language;

    void SetUp() override
    {
        g_language = 2;
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        JournalInstall();
        GlApiInstall();
        // Fills up whatever the new document already contains to four spaces. The count is read
        // while the new space is still outside the list, so the space gets one zeroed relation per
        // earlier space and the matrix stays triangular: the fourth space has three.
        while (g_document->spaces->count < 4) {
            SpaceRecord* space = SpaceCopy(g_document->spaceTemplate);
            std::snprintf(space->name, sizeof space->name, "Room %u", g_document->spaces->count + 1);
            space->area = 10 + g_document->spaces->count;
            space->flood = 2 + g_document->spaces->count;
            // One relation cell with every space already in the matrix, as the space tool adds.
            for (uint32_t k = 0; k < g_document->spaces->count; ++k)
                ListAppend(space->relations, std::calloc(1, sizeof(int32_t)));
            SpaceLink(space);
        }
        // Centred on (3.5, 1): the labels and the matrix fill the view.
        Matrix4 scale, shift;
        Mat4Scaling(&scale, 0.25, 0.25, 0.25);
        Mat4Translation(&shift, -3.5, -1, 0);
        // The point (3.5, 1) has to land on the origin, so the shift is meant to act before the
        // scale.
        Mat4Multiply(&g_document->transforms[4].view, &shift, &scale);
        // View and inverse are stored side by side, so replacing one requires recomputing the
        // other.
        Mat4Invert(&g_document->transforms[4].inverse, &g_document->transforms[4].view);
    }
    void Open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "criteria");
        if (g_language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        canvas = new qoCriteriaCanvas(frame, 4100, wxDefaultPosition, wxSize(W, H));
        frame->SetClientSize(W, H);
        frame->Show();
        // Lets the window settle before anything clicks or reads pixels. A failing ASSERT leaves
        // only Open; the calling test carries on.
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred, so the events have to run before the document
        // goes; otherwise the canvas could outlive the data it draws. The pointer is null when a
        // test has already closed its window.
        if (frame) frame->Destroy();
        RunEventsUntilSettled();
        DocumentDestroy();
        TransactionTypesReset();
        ServicesReset();
        SettingsReset();
        g_language = language;
    }
    // Converts model to window coordinates with y pointing down. The cell centre (5.25, 0.5)
    // becomes 300 + 131.25 and 160 + 37.5, rounded to (431, 198).
    static void Pixel(double x, double y, int* px, int* py)
    {
        *px = static_cast<int>(std::lround(W / 2.0 + SCALE * (x - 3.5)));
        *py = static_cast<int>(std::lround(H / 2.0 - SCALE * (y - 1)));
    }
    void Click(double x, double y)
    {
        int px = 0, py = 0;
        Pixel(x, y, &px, &py);
        SendLeftClick(canvas, px, py);
    }
    // Walks both lists without checking for their ends, so space k must exist and have more than j
    // relations.
    static int32_t Relation(int32_t k, int32_t j)
    {
        ListNode* n = g_document->spaces->head;
        for (int32_t i = 0; i < k; ++i) n = n->next;
        ListNode* cell = static_cast<SpaceRecord*>(n->item)->relations->head;
        for (int32_t i = 0; i < j; ++i) cell = cell->next;
        return *static_cast<int32_t*>(cell->item);
    }
    // Takes a new snapshot per call, so it shows the state after the latest click. One channel is
    // enough because the cells are grey.
    unsigned char GreyAt(double x, double y)
    {
        const wxImage image = canvas->Snapshot();
        int px = 0, py = 0;
        Pixel(x, y, &px, &py);
        return image.GetRed(px, py);
    }
};

// Each click moves the relation one step through 0, 1, 2 and back to 0, and each is a journal
// entry of its own. Undoing from the final 0 therefore passes 2 and 1 before reaching the initial
// 0.
TEST_F(CriteriaCanvasTest, ExpansionStepsTheCellThroughTheCanvasAndUndoStepsBack)
{
    Open();
    g_document->currentTool = TOOL_EXPANSION;
    const double cx = 5.25, cy = 0.5;  // the cell of the first two spaces
    ASSERT_EQ(Relation(1, 0), 0);
    EXPECT_EQ(GreyAt(cx, cy), 255);
    const int32_t values[] = {1, 2, 0};
    // The relation greys 0.8, 0 and 1 in eight bits: 0.8 * 255 = 204.
    const unsigned char greys[] = {204, 0, 255};
    for (int i = 0; i < 3; ++i) {
        Click(cx, cy);
        EXPECT_EQ(Relation(1, 0), values[i]);
        EXPECT_NEAR(GreyAt(cx, cy), greys[i], 2);
    }
    EXPECT_EQ(g_document->journal->count, 3u);
    const int32_t undone[] = {2, 1, 0};
    for (int32_t value : undone) {
        UndoTransaction();
        EXPECT_EQ(Relation(1, 0), value);
    }
    // While connected the press changes nothing and records nothing.
    g_document->connected = 1;
    Click(cx, cy);
    EXPECT_EQ(Relation(1, 0), 0);
    g_document->connected = 0;
}

TEST_F(CriteriaCanvasTest, LegendStandsAtTheReadingSide)
{
    // The reading side is the left for language 2 and the right for language 1. Checking the
    // mirrored pixel as well rules out a legend on both sides.
    for (int32_t lang : {2, 1}) {
        g_language = lang;
        Open();
        const wxImage image = canvas->Snapshot();
        // The adjacency disc: black, 30 pixels in from the reading side, third row.
        const int x = lang == 1 ? W - 30 : 30, y = 30 + 40;
        EXPECT_LT(image.GetRed(x, y), 40) << lang;
        EXPECT_GT(image.GetRed(W - 1 - x, y), 200) << lang;
        frame->Destroy();
        // Cleared so that TearDown doesn't destroy the same window again.
        frame = nullptr;
        RunEventsUntilSettled();
    }
}

}  // namespace

// The same fixture under its own suite name, which lets a test filter select or skip the
// screenshots.
class ScreenshotDecisionPages : public CriteriaCanvasTest {};

TEST_F(ScreenshotDecisionPages, MatrixAndSolverInEnglishAndArabic)
{
    SkillRecord* skill = SkillCopy(g_document->skillTemplate);
    std::snprintf(skill->name, sizeof skill->name, "Door");
    skill->premiseCount = 2;
    skill->consequenceCount = 1;
    skill->position = Vec4Make(1.5, 1.55, 0);  // above the new document's skill
    SkillLink(skill);
    // Copies the whole entry, so view and inverse remain a matching pair.
    g_document->transforms[3] = g_document->transforms[4];
    for (int32_t lang : {2, 1}) {
        g_language = lang;
        Open();
        g_document->currentTool = TOOL_EXPANSION;
        // One click on the cell of spaces one and two and two on that of one and three bring them
        // to 1 and 2, so the first picture shows both greys. The document is not rebuilt between
        // languages; the second pass continues from the values left by the first.
        Click(5.25, 0.5);
        Click(5.5, 0.75);
        Click(5.5, 0.75);
        EXPECT_FALSE(SaveScreenshot(frame, lang == 1 ? "criteria_arabic" : "criteria_english").empty());
        frame->Destroy();
        RunEventsUntilSettled();
        // Reuses the fixture's pointer, so TearDown closes this window if the test ends early. The
        // canvas member still refers to the destroyed matrix canvas and must not be used until the
        // next Open.
        frame = new wxFrame(nullptr, wxID_ANY, "solver");
        if (lang == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        // The frame owns its child and deletes it, so the pointer isn't kept.
        new qoSolverCanvas(frame, 4200, wxDefaultPosition, wxSize(W, H));
        frame->SetClientSize(W, H);
        frame->Show();
        EXPECT_FALSE(SaveScreenshot(frame, lang == 1 ? "solver_arabic" : "solver_english").empty());
        frame->Destroy();
        frame = nullptr;
        RunEventsUntilSettled();
    }
}
