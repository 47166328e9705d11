/*
 * Checks the replaceable service calls, the display flags looked up by id, and the copying of wide
 * text into UTF-8. Services and flags are global state shared by the tests, so each test puts back
 * what it changed, by a reset call or by letting FakeServices go out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/services.h"
#include "base/view_bits.h"
#include "model/text.h"
#include "tests/support/fake_services.h"

namespace {

TEST(Services, DefaultsAreHarmless)
{
    ServicesReset();
    ShowPrompt(17, "");
    ShowProgress(50);
    UpdateViews(-1, 6);
    EvaluateScript("(model)", 0);
    RunModelProcedure();
    MakeThumbnail();
    LoadRasterImage(nullptr);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(JournalLastApplied(), nullptr);
    EXPECT_GT(ClockNow(), 1600000000);
    g_services.ShowPrompt = nullptr;  // a blanked service still does nothing
    ShowPrompt(1, "x");
    ServicesReset();
}

TEST(Services, FakeRecordsAndRestores)
{
    {
        FakeServices fake;
        ShowPrompt(26, "plan.okf");
        ShowProgress(40);
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        EvaluateScript("(+ 1 2)", 1);
        RunFitnessProcedure();
        fake.keys[0] = true;
        EXPECT_EQ(IsKeyDown(0), 1);
        EXPECT_EQ(IsKeyDown(2), 0);
        EXPECT_EQ(IsKeyDown(7), 0);
        EXPECT_EQ(ClockNow(), fake.now);
        ASSERT_EQ(fake.prompts.size(), 1u);
        EXPECT_EQ(fake.prompts[0].message, 26);
        EXPECT_EQ(fake.prompts[0].text, "plan.okf");
        EXPECT_EQ(fake.progress, std::vector<int>{40});
        // Pins the numbers behind the two constants passed above: 0x7 for the views, 2 for the
        // refresh.
        EXPECT_EQ(fake.updates[0], std::make_pair(0x7, 2));
        EXPECT_EQ(fake.scripts[0].first, "(+ 1 2)");
        EXPECT_EQ(fake.fitnessRuns, 1);

        fake.escapeAfterPolls = 2;  // a long operation sees Escape on its third poll
        EXPECT_EQ(IsKeyDown(1), 0);
        EXPECT_EQ(IsKeyDown(1), 0);
        EXPECT_EQ(IsKeyDown(1), 1);
    }
    // Key 0 was held down in the fake, so a 0 here shows that the end of its scope brought the
    // default back.
    EXPECT_EQ(IsKeyDown(0), 0);
}

TEST(DisplayFlags, StartValuesAndIds)
{
    DisplayFlagsReset();
    EXPECT_EQ(g_displayFlags.grid, 1);
    EXPECT_EQ(g_displayFlags.heliodon, 1);
    int on = 0;
    const int ids[] = {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048,
                       1050, 1051, 1052, 1082, 1083, 1092, 1093};
    for (int id : ids) {
        ASSERT_NE(DisplayFlagById(id), nullptr) << id;
        on += *DisplayFlagById(id);
    }
    // The sum over the sixteen ids, so a flag that starts with another value changes it.
    EXPECT_EQ(on, 2);
    EXPECT_EQ(DisplayFlagById(1049), nullptr);
    EXPECT_EQ(DisplayFlagById(1093), &g_displayFlags.demo);
    *DisplayFlagById(1046) = 1;
    // The lookup returns a pointer into g_displayFlags itself, so writing through it sets the
    // flag.
    EXPECT_EQ(g_displayFlags.radiation, 1);
    DisplayFlagsReset();
}

TEST(Text, CopyWideToUtf8)
{
    char buf[64];
    CopyWideToUtf8(buf, L"Wall \u00b2 \u0645\u062c\u0633\u0645 \U0001F600");
    EXPECT_STREQ(buf, "Wall \xC2\xB2 \xD9\x85\xD8\xAC\xD8\xB3\xD9\x85 \xF0\x9F\x98\x80");
    CopyWideToUtf8(buf, nullptr);
    EXPECT_STREQ(buf, "");
    // A lone surrogate and the value just past the last code point, 0x10FFFF: each becomes U+FFFD,
    // the bytes EF BF BD.
    const wchar_t bad[] = {0xD800, static_cast<wchar_t>(0x110000), 0};
    CopyWideToUtf8(buf, bad);
    EXPECT_STREQ(buf, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
