#include "pages/planning/schedule_dates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const CivilDate kProject{2024, 3, 1};  // a Friday
const CivilDate kFar{1900, 1, 1};      // today and the sun far away unless a case sets them

TEST(ScheduleDates, ModeBoundaries)
{
    EXPECT_EQ(ScheduleGridModeOf(20), SCHEDULE_GRID_DAYS);
    EXPECT_EQ(ScheduleGridModeOf(19.99), SCHEDULE_GRID_WEEKS);
    EXPECT_EQ(ScheduleGridModeOf(5), SCHEDULE_GRID_WEEKS);
    EXPECT_EQ(ScheduleGridModeOf(4.99), SCHEDULE_GRID_MONTHS);
    EXPECT_EQ(ScheduleGridModeOf(1), SCHEDULE_GRID_MONTHS);
    EXPECT_EQ(ScheduleGridModeOf(0.99), SCHEDULE_GRID_YEARS);
    EXPECT_TRUE(ScheduleGridOf(0, 400, 800, kProject, kFar, kFar).hours.size() > 0);
    EXPECT_TRUE(ScheduleGridOf(0, 399, 800, kProject, kFar, kFar).hours.empty());
}

TEST(ScheduleDates, DailyGridStartsAtTheLeftEdgeWithInitialsAndWeekendDates)
{
    for (double origin : {-95.0, -100.0, 0.0, 35.0, 140.0}) {
        const ScheduleGrid grid = ScheduleGridOf(origin, 50, 400, kProject, kFar, kFar);
        ASSERT_FALSE(grid.days.empty());
        // Within one day of the left edge, on its side of it.
        if (origin > 0) {
            EXPECT_GE(grid.days[0].x, 0);
            EXPECT_LT(grid.days[0].x, 50);
        } else {
            EXPECT_LE(grid.days[0].x, 0);
            EXPECT_GT(grid.days[0].x, -50);
        }
        EXPECT_LT(grid.days.back().x, 400);
        EXPECT_GE(grid.days.back().x + 50, 400);
        for (const ScheduleDayLine& day : grid.days) {
            const int32_t weekday = CivilDateWeekday(day.date);
            EXPECT_EQ(day.initial, 504 + weekday);
            EXPECT_EQ(day.dated, weekday == 0 || weekday == 6);
            // The line of a day sits where its date projects.
            EXPECT_NEAR(day.x, origin + 50 * CivilDateDaysBetween(kProject, day.date), 1e-3);
        }
    }
    // The sun's date and today are dated and today is marked.
    const CivilDate wednesday{2024, 3, 6};
    const ScheduleGrid grid = ScheduleGridOf(0, 50, 400, kProject, wednesday, CivilDate{2024, 3, 5});
    int dated = 0, today = 0;
    for (const ScheduleDayLine& day : grid.days) {
        dated += day.dated;
        today += day.today;
    }
    EXPECT_EQ(today, 1);
    EXPECT_EQ(dated, 4);  // Sat 2, Sun 3, the sun's Tue 5, today Wed 6
}

TEST(ScheduleDates, CoarseGridsMarkTheirDaysAndToday)
{
    const CivilDate today{2024, 5, 17};
    // Weekly: Sundays, the sun date and today.
    for (const ScheduleDayLine& day : ScheduleGridOf(0, 10, 800, kProject, today, CivilDate{2024, 4, 3}).days) {
        const CivilDate sun{2024, 4, 3};
        EXPECT_TRUE(CivilDateWeekday(day.date) == 0 || day.date == today || day.date == sun);
        EXPECT_EQ(day.initial, 0);
        EXPECT_TRUE(day.dated);
    }
    // Monthly: the firsts of months and today, in order.
    const ScheduleGrid monthly = ScheduleGridOf(0, 2, 800, kProject, today, kFar);
    ASSERT_EQ(monthly.days.size(), 15u);  // 1 Mar .. 1 Apr 2025 is 14 months' firsts, and today
    float last = -1;
    for (const ScheduleDayLine& day : monthly.days) {
        EXPECT_TRUE(day.date.day == 1 || day.today);
        EXPECT_GT(day.x, last);
        last = day.x;
    }
    // Yearly: the firsts of January.
    const ScheduleGrid yearly = ScheduleGridOf(-10, 0.1, 800, kProject, kFar, kFar);
    ASSERT_FALSE(yearly.days.empty());
    for (const ScheduleDayLine& day : yearly.days) {
        EXPECT_EQ(day.date.month, 1);
        EXPECT_EQ(day.date.day, 1);
    }
    EXPECT_EQ(yearly.days[0].date.year, 2025);
}

TEST(ScheduleDates, ExtremeScalesStayBounded)
{
    // A zero, negative or non-finite scale draws no grid instead of dividing by zero.
    for (double ppd : {0.0, -3.0, double(NAN), double(INFINITY)}) EXPECT_TRUE(ScheduleGridOf(0, ppd, 800, kProject, kFar, kFar).days.empty());
    // Zoomed far out the grid keeps at most a line per pixel column and does not visit
    // every day or year.
    const ScheduleGrid far = ScheduleGridOf(0, 1e-5, 800, kProject, kFar, kFar);
    EXPECT_LE(far.days.size(), 801u);
    EXPECT_GT(far.days.size(), 100u);
    // Hours at the finest zoom are bounded by the window too.
    EXPECT_LE(ScheduleGridOf(0, 1e6, 800, kProject, kFar, kFar).hours.size(), 800u);
}

TEST(ScheduleDates, HourLabelsAreClockHours)
{
    struct Case {
        int64_t hour;
        const char* label;
    } cases[] = {{-5, "19:00"}, {24, "0:00"}, {-24, "0:00"}, {25, "1:00"}, {48, "0:00"}, {7, "7:00"}, {-49, "23:00"}};
    for (const Case& c : cases) EXPECT_EQ(ScheduleHourLabel(c.hour), c.label) << c.hour;
    // The first hour line of a zoomed-in grid lies at or right of the left edge.
    const ScheduleGrid grid = ScheduleGridOf(-130, 480, 800, kProject, kFar, kFar);
    ASSERT_FALSE(grid.hours.empty());
    EXPECT_GE(grid.hours[0].x, -20.0f);
    EXPECT_LE(grid.hours[0].x, 0.0f);
    EXPECT_EQ(grid.hours[0].label, "6:00");  // 130 px = 6.5 hours after the project's midnight
}

TEST(ScheduleDates, TaskTexts)
{
    EXPECT_EQ(ScheduleTaskLabel("1.2", 3, 10, "Walls"), "[1.2] <7> Walls");
    EXPECT_EQ(ScheduleTaskLabel("1", 0, 4.9, ""), "[1] <4> ");
    EXPECT_EQ(ScheduleCompletionText(37.5), "37.50%");
    double from, to;
    // 0 % draws nothing instead of a stub running backwards.
    EXPECT_FALSE(ScheduleCompletionSpan(100, 0, &from, &to));
    ASSERT_TRUE(ScheduleCompletionSpan(100, 60, &from, &to));
    EXPECT_EQ(from, 102);
    EXPECT_EQ(to, 158);
}

TEST(ScheduleDates, RulerColumns)
{
    const CivilDate project{2010, 1, 30};
    // The column's date is the project date plus the whole days of column x factor.
    EXPECT_EQ(RulerColumnsOf(3, 0, 1, 30, 30, project, kFar, kFar, 100)[0].date, (CivilDate{2010, 2, 2}));
    EXPECT_EQ(RulerColumnsOf(1.5, 0, 0.5, 30, 30, project, kFar, kFar, 100)[0].date, (CivilDate{2010, 1, 31}));
    // Ten pixels a column: days 1, 8, 15, 22 and 29 are marked, the month named on day 1.
    int marked = 0;
    for (const RulerColumn& column : RulerColumnsOf(0, 60, 1, 10, 10, project, kFar, kFar, 100)) {
        const int32_t day = column.date.day;
        EXPECT_EQ(column.dated, day == 1 || day == 8 || day == 15 || day == 22 || day == 29) << day;
        EXPECT_EQ(column.nameMessage, day == 1 ? 485 + column.date.month - 1 : 0);
        marked += column.dated;
    }
    EXPECT_EQ(marked, 9);  // 1, 8, 15 and 22 February; 1, 8, 15, 22 and 29 March
    // Daily zoom: every column has its line and initial; hour lines past 400 px.
    const std::vector<RulerColumn> daily = RulerColumnsOf(0, 3, 1, 500, 500, project, kFar, kFar, 100);
    ASSERT_EQ(daily.size(), 4u);
    EXPECT_TRUE(daily[0].line);
    EXPECT_EQ(daily[0].nameMessage, 504 + 6);  // 2010-01-30 was a Saturday
    EXPECT_EQ(daily[0].hourLines, 24);
    // Today is marked at every zoom; the sun's date at all but the yearly one.
    const CivilDate today{2010, 2, 10}, sun{2010, 2, 12};
    for (double px : {10.0, 3.0, 0.5}) {
        int todayMarked = 0, sunMarked = 0;
        for (const RulerColumn& column : RulerColumnsOf(0, 30, 1, px, px, project, today, sun, 100)) {
            if (column.date == today) todayMarked = column.dated;
            if (column.date == sun) sunMarked = column.dated;
        }
        EXPECT_EQ(todayMarked, 1) << px;
        EXPECT_EQ(sunMarked, px >= 1 ? 1 : 0) << px;
    }
    // A factor that is not positive draws nothing; the column count is capped.
    EXPECT_TRUE(RulerColumnsOf(0, 10, 0, 30, 30, project, kFar, kFar, 100).empty());
    EXPECT_TRUE(RulerColumnsOf(0, 10, -1, 30, 30, project, kFar, kFar, 100).empty());
    EXPECT_TRUE(RulerColumnsOf(0, 10, NAN, 30, 30, project, kFar, kFar, 100).empty());
    EXPECT_EQ(RulerColumnsOf(0, 1e9, 1e-6, 30, 30, project, kFar, kFar, 2000).size(), 2000u);
    // The time step follows the zoom, and is left alone when coarse.
    EXPECT_DOUBLE_EQ(RulerTimeStep(500, 500, 1), 1.0 / 24);
    EXPECT_DOUBLE_EQ(RulerTimeStep(20000, 20000, 1), 1.0 / 1440);
    EXPECT_DOUBLE_EQ(RulerTimeStep(30, 30, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(RulerTimeStep(10, 10, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(RulerTimeStep(500, 10, 0.5), 0.5);  // both sides must pass
}

}  // namespace
