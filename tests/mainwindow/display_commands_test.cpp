/*
 * Pins down the data and the small functions behind the display commands. The switch table is
 * compared row by row with a list of expected values, and every listed switch must also have a
 * flag behind it. The demo's day stepping runs on task lists built here, and each returned day is
 * the start of the next step, so whole walks are checked.
 */
#include <cfloat>
#include <vector>

#include <gtest/gtest.h>

#include "base/services.h"
#include "mainwindow/display_commands.h"
#include "project_fixture.h"

TEST(DisplayCommands, EachSwitchRefreshesTheViewsThatShowIt)
{
    const struct {
        int32_t id;
        uint32_t mask;
        int32_t what;
        SwitchAction action;
    } cases[] = {
        {1040, 0x217, 1, SWITCH_REFRESH_ONLY},   {1041, 0x207, 1, SWITCH_REFRESH_ONLY},
        {1042, 0x207, 1, SWITCH_REFRESH_ONLY},   {1043, 0x207, 1, SWITCH_REFRESH_ONLY},
        {1044, 0, 0, SWITCH_RESET_3D},           {1045, 0, 0, SWITCH_RESET_3D},
        {1046, 4, 1, SWITCH_REFRESH_ONLY},       {1047, 1, 1, SWITCH_THERMAL},
        {1048, 5, 2, SWITCH_REFRESH_ONLY},       {1050, 0x205, 1, SWITCH_REFRESH_ONLY},
        {1051, 0x2247, 1, SWITCH_REFRESH_ONLY},  {1052, 0x201, 1, SWITCH_DISTRIBUTION},
        {1082, 4, 1, SWITCH_SETTINGS_PAGE},      {1083, 5, 2, SWITCH_REFRESH_ONLY},
        {1092, 2, 1, SWITCH_SETTINGS_PAGE},      {1093, 0, 0, SWITCH_DEMO_TIMER},
    };
    // Ties the list above to the real table: a switch added there without a case here stops the
    // test.
    ASSERT_EQ(g_displaySwitchCount, 16);
    for (const auto& c : cases) {
        const DisplaySwitch* row = FindDisplaySwitch(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->refreshMask, c.mask) << c.id;
        EXPECT_EQ(row->refreshWhat, c.what) << c.id;
        EXPECT_EQ(row->action, c.action) << c.id;
        // The next test dereferences the flag of each row, so an id without one would break it.
        EXPECT_NE(DisplayFlagById(c.id), nullptr) << c.id;
    }
    EXPECT_EQ(FindDisplaySwitch(1082)->settingsTool, 32);
    EXPECT_EQ(FindDisplaySwitch(1092)->settingsTool, 38);
    EXPECT_EQ(FindDisplaySwitch(1049), nullptr);  // Run is a command, not a switch
}

TEST(DisplayCommands, GridAndHeliodonStartOn)
{
    // The flags are shared, and another test may have switched them, so the start values are set
    // again first.
    DisplayFlagsReset();
    for (const DisplaySwitch* row = g_displaySwitches; row < g_displaySwitches + g_displaySwitchCount; ++row) {
        const bool on = row->id == CMD_GRID || row->id == CMD_HELIODON;
        EXPECT_EQ(*DisplayFlagById(row->id), on ? 1 : 0) << row->id;
    }
}

TEST(DisplayCommands, DemoDaysStepThroughTheTaskDates)
{
    // From day 0, the tasks {5, 8} and {5, 6} lead to 5, the earliest start, then through 6 and 7
    // to 8, the latest end, and back to 5. Day 40, past an end of 3, goes back to the start as
    // well.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> tasks;
        double from;
        std::vector<double> days;
    } cases[] = {
        {"tasks over 0..10", {{0, 4}, {2, 10}}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}},
        {"all starting at 5", {{5, 8}, {5, 6}}, 0, {5, 6, 7, 8, 5}},
        {"a day past the end", {{0, 3}}, 40, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        List* tasks = ListCreate(nullptr, nullptr);  // the dates alone, not the document's tree
        // Sized once before the loop, because the list is given the address of each element and
        // growth would move them.
        std::vector<TaskRecord> records(c.tasks.size());
        for (size_t i = 0; i < c.tasks.size(); ++i) {
            records[i].start.x = c.tasks[i].first;
            records[i].end.x = c.tasks[i].second;
            ListAppend(tasks, &records[i]);
        }
        double day = c.from;
        for (double expected : c.days) {
            bool stepped = false;
            day = DemoNextDay(tasks, day, &stepped);
            EXPECT_TRUE(stepped);
            EXPECT_EQ(day, expected);
        }
        ListDestroy(&tasks);
    }
}

// Without a task there is nothing to step through: the day stays, where it used to jump
// to the largest double.
TEST(DisplayCommands, DemoWithoutTasksLeavesTheDay)
{
    List* tasks = ListCreate(nullptr, nullptr);
    // Starts true, so the false expected below must come from the call.
    bool stepped = true;
    EXPECT_EQ(DemoNextDay(tasks, 7, &stepped), 7);
    EXPECT_FALSE(stepped);
    ListDestroy(&tasks);
}

TEST(DisplayCommands, PageCommandsShowTheirAnalysisPages)
{
    // 1049 is the Run command, which has no page and answers 0.
    const std::pair<int32_t, int32_t> pages[] = {
        {1077, 2300}, {1074, 3500}, {1075, 2200}, {1076, 3600}, {1079, 3800}, {1080, 3200}, {1081, 3300},
        {1071, 1800}, {1073, 2000}, {1072, 4200}, {1070, 4100}, {1085, 3400}, {1078, 3900}, {1084, 3100},
        {1049, 0},
    };
    for (const auto& p : pages) EXPECT_EQ(AnalysisPageOf(p.first), p.second) << p.first;
}
