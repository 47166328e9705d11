/*
 * Checks the text the interface services put into the main window's status bar and progress gauge.
 * A test sets the document's view kind, view matrix or dates, calls a free function such as
 * ShowPointerReadout, then reads the field back from the desk. Field 1 holds the prompt, 2 the
 * pointer's place, 3 the distance and 4 the scale. The services and the desk must both be set up
 * before such a call, and the globals the tests change are put back afterwards.
 */
#include <gtest/gtest.h>

#include <wx/statusbr.h>

#include "app/status_services.h"
#include "app_test_support.h"
#include "model/messages.h"
#include "base/services.h"

namespace {

class StatusServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected strings are English, so language 2 is in force before the services and the
        // desk are created. The decimals are saved too because a test sets them to 0.
        savedLanguage_ = g_language;
        savedDecimals_ = g_decimals;
        g_language = 2;
        InstallInterfaceServices();
        desk_ = new TestDesk();
    }
    void TearDown() override
    {
        delete desk_;
        ServicesReset();
        g_language = savedLanguage_;
        g_decimals = savedDecimals_;
    }
    wxString Field(int field) const { return desk_->desk->GetStatusBar()->GetStatusText(field); }
    void SetFields(const wxString& text)
    {
        for (int field = 2; field <= 4; ++field) desk_->desk->SetStatusText(text, field);
    }
    void SetPlanScale(double columnLength)
    {
        // Equal factors give the first column of the plan's matrix exactly this length, the length
        // the scale is read from.
        Mat4Scaling(&g_document->transforms[0].view, columnLength, columnLength, columnLength);
    }

    TestDesk* desk_ = nullptr;
    // Being a member, it is built before SetUp and destroyed after TearDown, so it outlives the
    // desk.
    TestDocument document_;

private:
    int32_t savedLanguage_ = 1;
    int32_t savedDecimals_ = 2;
};

}  // namespace

TEST_F(StatusServicesTest, PromptLineJoinsMessageBlankAndText)
{
    // The blank is added even when one side is empty: message 17 without text ends in it, and 1129
    // shows nothing but the blank and the text. A bad byte drops the whole text, the valid "abc"
    // included.
    const struct {
        int message;
        const char* text;
        const char* shown;
    } cases[] = {
        {17, nullptr, "Alert! Unable to read the given file with version 4.7.2 "},
        {17, "", "Alert! Unable to read the given file with version 4.7.2 "},
        {63, "5", "Selected objects:  5"},
        {63, "abc\xFF", "Selected objects:  "},  // malformed UTF-8 shows as empty
        {1129, "free text", " free text"},
    };
    for (const auto& c : cases) {
        ShowPrompt(c.message, c.text);
        EXPECT_EQ(Field(1), wxString::FromUTF8(c.shown)) << c.message;
    }
    ShowPrompt(1, "\xD9\x85");  // an Arabic letter passes unchanged
    EXPECT_EQ(Field(1), wxString(L"Welcome to Oskel \u0645"));
}

TEST_F(StatusServicesTest, ServicesWithoutMainWindowDoNothing)
{
    CurrentApplication()->SetDesk(nullptr);
    Vec4 p{1, 2, 3, 1};
    ShowPrompt(17, "no window");
    ShowPointerReadout(&p);
    ShowZoomScale();
    ShowProgress(50);
    UpdateViews(0xFFFFFF, 1);
    // Puts the desk back before the fixture tears it down; the checks below read its own bar and
    // gauge, which must have stayed untouched.
    CurrentApplication()->SetDesk(desk_->desk);
    EXPECT_NE(Field(1), wxString("Alert! Unable to read the given file with version 4.7.2 no window"));
    EXPECT_EQ(desk_->desk->GetProgressGauge()->GetValue(), 0);
}

TEST_F(StatusServicesTest, PlanReadoutGivesCoordinatesDistanceAndScale)
{
    g_document->activeViewKind = 1;
    Vec4 p{1, 2.5, 0, 1};
    ShowPointerReadout(&p);
    EXPECT_EQ(Field(2), "x:1.00, y:2.50, z:0.00");
    EXPECT_EQ(Field(3), "Distance: 2.69");
    EXPECT_EQ(Field(4), "Scale 1/13");

    g_decimals = 0;
    // The distance is measured from this origin too: (0, 1.5) gives 1.5, shown as 2, where 2.69
    // from zero would show 3.
    document_.user.origin = Vec4{1, 1, 0, 1};
    ShowPointerReadout(&p);
    EXPECT_EQ(Field(2), "x:0, y:2, z:0");  // relative to the user's origin
    EXPECT_EQ(Field(3), "Distance: 2");
}

TEST_F(StatusServicesTest, ReadoutFollowsTheActiveViewKind)
{
    // Hours are rounded as whole minutes, so 1.999 h is 119.94 minutes and reads 2:00, not 1:60.
    // Lengths of kind 0x20000 are divided by 100: 250 reads 2.50 m. The degree sign's literal is
    // split before "C", which would otherwise be read as another hex digit of the escape.
    const struct {
        int32_t kind;
        Vec4 point;
        const char* field2;
        const char* field3;
        const char* field4;
    } cases[] = {
        {0x4, {1, 2.5, 0, 1}, "x:1.00, y:2.50, z:0.00", "Distance: 2.69", ""},
        {0x200, {1, 2.5, 0, 1}, "x:1.00, y:2.50, z:0.00", "", "Scale 1/13"},
        {0x1000000, {1, 2.5, 0, 1}, "x:1.00, y:2.50, z:0.00", "Distance: 2.69", "Scale 1/13"},
        {0x40, {12, 3.7, 0, 1}, "Line: 12, Column: 4", "", ""},
        {0x80, {20, 7.5, 50, 1}, "20.00 (\xC2\xB0" "C), 7.50 (g/kg), 50.00 (%)", "", ""},
        {0x100, {90, 45, 0, 1}, "Azimuth: 90.00 (\xC2\xB0), Zenith: 45.00 (\xC2\xB0)", "", ""},
        {0x800, {200, 3.5, 0, 1}, "Thickness: 200.00 (mm), Time: 3:30 (h)", "", ""},
        {0x800, {200, 0.25, 0, 1}, "Thickness: 200.00 (mm), Time: 0:15 (h)", "", ""},
        {0x800, {200, 1.999, 0, 1}, "Thickness: 200.00 (mm), Time: 2:00 (h)", "", ""},
        {0x20000, {250, 1500, -2, 1}, "Length: 2.50 (m), Shear force: 1.50e+03 (N), Bending moment: -2.00e+00 (Nm)", "",
         ""},
        {0x800000, {1, 2, 3, 1}, "", "", ""},
    };
    for (const auto& c : cases) {
        // Stale text in the fields tells a cleared field from one never written: an empty
        // expectation means the read-out erased it.
        SetFields("before");
        g_document->activeViewKind = c.kind;
        ShowPointerReadout(&c.point);
        EXPECT_EQ(Field(2), wxString::FromUTF8(c.field2)) << c.kind;
        EXPECT_EQ(Field(3), wxString::FromUTF8(c.field3)) << c.kind;
        EXPECT_EQ(Field(4), wxString::FromUTF8(c.field4)) << c.kind;
    }
    // A kind without a read-out (the analysis host) leaves the fields alone.
    SetFields("before");
    g_document->activeViewKind = 8;
    Vec4 p{1, 2, 3, 1};
    ShowPointerReadout(&p);
    for (int field = 2; field <= 4; ++field) EXPECT_EQ(Field(field), "before");
}

TEST_F(StatusServicesTest, ScheduleReadoutCountsDaysTowardZero)
{
    g_document->activeViewKind = 0x10;
    g_document->startDate = Vec4{2024, 1, 30, 1};
    // A day is 100 units wide and the fraction is cut off: 250 is 2 days on, and -150 is 1 day
    // back, where rounding down would give 2.
    const struct {
        double x;
        const char* shown;
    } cases[] = {{250, "Day 2024-02-01"}, {-150, "Day 2024-01-29"}, {0, "Day 2024-01-30"}};
    for (const auto& c : cases) {
        Vec4 p{c.x, 0, 0, 1};
        ShowPointerReadout(&p);
        EXPECT_EQ(Field(2), c.shown) << c.x;
    }
    // A project date that is no date shows the label alone instead of failing.
    g_document->startDate = Vec4{2024, 13, 40, 1};
    Vec4 p{10, 0, 0, 1};
    ShowPointerReadout(&p);
    EXPECT_EQ(Field(2), "Day ");
}

TEST_F(StatusServicesTest, ZoomScaleFromTheViewMatrix)
{
    // The scale is 13.7 over the column's length, cut to a whole number: 0.5 gives 27.4, shown
    // 1/27. Past 13.7 it turns into a magnification, 20 / 13.7 = x1.46. The 0x10 row still expects
    // 1/13 because that view doesn't take its scale from the plan's matrix.
    const struct {
        int32_t kind;
        double columnLength;
        const char* shown;
    } cases[] = {
        {1, 1.0, "Scale 1/13"},  {1, 13.7, "Scale 1/1"},          {1, 0.5, "Scale 1/27"},
        {1, 20.0, "Scale x1.46"}, {0x10, 20.0, "Scale 1/13"},
    };
    for (const auto& c : cases) {
        g_document->activeViewKind = c.kind;
        SetPlanScale(c.columnLength);
        ShowZoomScale();
        EXPECT_EQ(Field(4), c.shown) << c.columnLength;
    }
    g_document->activeViewKind = 2;
    // Stretching x alone is enough for x2.00, so the first column decides the scale.
    Mat4Scaling(&g_document->transforms[1].view, 27.4, 1, 1);
    ShowZoomScale();
    EXPECT_EQ(Field(4), "Scale x2.00");
    // A degenerate view reads the largest denominator rather than overflowing.
    g_document->activeViewKind = 1;
    for (int i = 0; i < 3; ++i) g_document->transforms[0].view.m[i] = 0.0;
    ShowZoomScale();
    EXPECT_EQ(Field(4), "Scale 1/2147483647");
}

TEST_F(StatusServicesTest, ProgressGaugeTakesValuesInRange)
{
    wxGauge* gauge = desk_->desk->GetProgressGauge();
    ASSERT_NE(gauge, nullptr);
    // The steps share one gauge and their order matters: 101 and -5 are ignored and leave the
    // previous value, where clamping would give 100 and 0.
    const struct {
        int32_t percent;
        int expected;
    } steps[] = {{50, 50}, {101, 50}, {100, 100}, {-5, 100}, {0, 0}};
    for (const auto& s : steps) {
        ShowProgress(s.percent);
        EXPECT_EQ(gauge->GetValue(), s.expected) << s.percent;
    }
}
