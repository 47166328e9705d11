// The schedule's calendar ruler drawn on behalf of the main window: into the drawing
// context while the main window holds one, and then nowhere else; onto the schedule page
// itself otherwise. The page is read back from the display, so the suite takes pictures.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "app/schedule_ruler.h"
#include "app_test_support.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "model/messages.h"
#include "pages/planning/page_canvases.h"
#include "tests/gui_support/screen.h"

namespace {

class ScreenshotScheduleRuler : public ::testing::Test {
protected:
    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        g_document->startDate = Vec4Make(2010, 1, 30);
        g_document->grid.w = 1;
        desk_ = new TestDesk();
        desk_->desk->GetAnalysisCanvas()->ShowPage(PAGE_SCHEDULE);
        ASSERT_TRUE(RunEventsUntilSettled());
        canvas_ = dynamic_cast<qoScheduleCanvas*>(desk_->desk->GetAnalysisCanvas()->GetPage(PAGE_SCHEDULE));
        ASSERT_NE(canvas_, nullptr);
        ASSERT_TRUE(canvas_->IsShownOnScreen());
    }
    void TearDown() override
    {
        desk_->desk->SetDrawingDC(nullptr);
        delete desk_;
        DocumentDestroy();
        SettingsReset();
    }
    // `scale` view units a schedule unit: the page is two view units wide, so a column of
    // one day is scale x width / 2 pixels wide.
    void Zoom(double scale)
    {
        Matrix4 s, shift;
        Mat4Scaling(&s, scale, scale, scale);
        Mat4Translation(&shift, -8, -3, 0);
        Mat4Multiply(&g_document->transforms[2].view, &shift, &s);
        Mat4Invert(&g_document->transforms[2].inverse, &g_document->transforms[2].view);
    }
    wxImage Page() const { return CaptureScreen(canvas_->GetScreenRect()); }
    // The ruler drawn into a white bitmap of the page's size lent as the drawing context.
    wxImage DrawLent()
    {
        const wxSize size = canvas_->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            desk_->desk->SetDrawingDC(&dc);
            DrawScheduleDateRuler();
            desk_->desk->SetDrawingDC(nullptr);
        }
        return bitmap.ConvertToImage();
    }
    static long Differences(const wxImage& a, const wxImage& b)
    {
        if (a.GetSize() != b.GetSize()) return -1;
        long n = 0;
        const unsigned char *p = a.GetData(), *q = b.GetData();
        for (long i = 0; i < 3L * a.GetWidth() * a.GetHeight(); i++) n += p[i] != q[i];
        return n;
    }
    static bool Save(const wxImage& image, const wxString& name)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        return image.SaveFile(ScreenshotFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
    static long Ink(const wxImage& image)
    {
        long n = 0;
        for (int y = 0; y < image.GetHeight(); y++)
            for (int x = 0; x < image.GetWidth(); x++) n += image.GetRed(x, y) < 250;
        return n;
    }

    TestDesk* desk_ = nullptr;
    qoScheduleCanvas* canvas_ = nullptr;
};

TEST_F(ScreenshotScheduleRuler, DrawsOnlyIntoTheLentContextWhileOneIsSet)
{
    Zoom(0.1);  // tens of pixels a day: a line every day
    const wxImage before = Page();
    const wxImage lent = DrawLent();
    EXPECT_GT(Ink(lent), 100) << "the ruler went into the lent context";
    EXPECT_EQ(Differences(Page(), before), 0) << "and not onto the page";

    // Without a lent context the page itself gets the ruler.
    DrawScheduleDateRuler();
    const wxImage drawn = Page();
    EXPECT_GT(Differences(drawn, before), 100);
    ASSERT_TRUE(drawn.IsOk());
    EXPECT_TRUE(Save(drawn, "schedule_ruler_on_the_page"));
}

TEST_F(ScreenshotScheduleRuler, TimeStepFollowsTheZoomOfTheLentContext)
{
    const int width = canvas_->GetClientSize().x;
    const struct {
        double pixelsPerDay;
        double step;
    } cases[] = {
        {450, 1.0 / 24},  // more than 400 pixels a column: an hour
        {30, 1},          // a day
        {10, 0.25},       // ten pixels: left as it was
    };
    for (const auto& c : cases) {
        Zoom(2.0 * c.pixelsPerDay / width);
        g_document->snapStep.w = 0.25;
        DrawLent();
        EXPECT_DOUBLE_EQ(g_document->snapStep.w, c.step) << c.pixelsPerDay;
    }
}

TEST_F(ScreenshotScheduleRuler, PicturesInEnglishAndArabic)
{
    const int32_t saved = g_language;
    const int width = canvas_->GetClientSize().x;
    for (int32_t language : {2, 1}) {
        g_language = language;
        const wxString name = language == 1 ? "arabic" : "english";
        // Weekly (month names) and daily (weekday initials, hour lines).
        Zoom(2.0 * 10 / width);
        EXPECT_TRUE(Save(DrawLent(), "schedule_ruler_weeks_" + name));
        Zoom(2.0 * 450 / width);
        EXPECT_TRUE(Save(DrawLent(), "schedule_ruler_days_" + name));
    }
    g_language = saved;
}

}  // namespace
