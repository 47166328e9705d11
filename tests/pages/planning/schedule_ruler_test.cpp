// The schedule's calendar ruler on a device context: where its lines fall, what the zoom
// makes of the snapping time step, and nothing for a column width that is not positive.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "base/services.h"
#include "model/document.h"
#include "model/settings.h"
#include "pages/planning/schedule_ruler.h"

namespace {

constexpr int W = 600, H = 200;

class ScheduleRulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        g_document->startDate = Vec4Make(2024, 3, 4);
        Zoom(0.1);
    }
    void TearDown() override
    {
        DocumentDestroy();
        SettingsReset();
    }
    // Centred on day 8: 300 * scale pixels a day.
    static void Zoom(double scale)
    {
        Matrix4 s, shift;
        Mat4Scaling(&s, scale, scale, scale);
        Mat4Translation(&shift, -8, -3, 0);
        Mat4Multiply(&g_document->transforms[2].view, &shift, &s);
        Mat4Invert(&g_document->transforms[2].inverse, &g_document->transforms[2].view);
    }
    // Pixels that are not white in column x below the labels.
    static int InkInColumn(const wxImage& image, int x)
    {
        int n = 0;
        for (int y = 100; y < H; ++y)
            if (image.GetRed(x, y) < 250) ++n;
        return n;
    }
    static wxImage Draw()
    {
        wxBitmap bitmap(W, H, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawScheduleDateRulerInto(dc, W, H);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
};

TEST_F(ScheduleRulerTest, DailyLinesAtTheColumnEdges)
{
    g_document->grid.w = 1;  // a column a day: 30 pixels
    const wxImage image = Draw();
    // Edges are truncated to whole pixels: 60 may come out as 59.
    EXPECT_GT(InkInColumn(image, 59) + InkInColumn(image, 60), 10) << "the project date's line";
    EXPECT_GT(InkInColumn(image, 89) + InkInColumn(image, 90), 10);
    EXPECT_EQ(InkInColumn(image, 75), 0);
    EXPECT_DOUBLE_EQ(g_document->snapStep.w, 1);
}

TEST_F(ScheduleRulerTest, TimeStepFollowsTheZoom)
{
    const struct {
        double scale, factor, step;
    } cases[] = {
        {1.5, 1, 1.0 / 24},      // 450 pixels a column
        {0.1, 1, 1},             // 30
        {0.1, 1.0 / 3, 0.25},    // 10: left as it was
        {0.1, 0, 0.25},          // no columns at all
        {0.1, -1, 0.25},
    };
    for (const auto& c : cases) {
        Zoom(c.scale);
        g_document->grid.w = c.factor;
        g_document->snapStep.w = 0.25;
        const wxImage image = Draw();
        EXPECT_DOUBLE_EQ(g_document->snapStep.w, c.step) << c.scale << " " << c.factor;
        if (c.factor <= 0) {
            int ink = 0;
            for (int x = 0; x < W; ++x) ink += InkInColumn(image, x);
            EXPECT_EQ(ink, 0);
        }
    }
}

}  // namespace
