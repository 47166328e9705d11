/*
 * Checks date arithmetic from a table: each start date is moved by a signed day count, and the
 * result must match in text, distance and weekday.
 */
#include "base/civil_date.h"

#include <gtest/gtest.h>

namespace {

TEST(CivilDate, CalendarArithmetic)
{
    struct Case {
        CivilDate from;
        int64_t days;
        CivilDate to;
        // Counted from Sunday as 0: 2 March 2025 gives 0, 27 December 1969 gives 6.
        int32_t weekday;  // of to
    } cases[] = {
        {{2010, 1, 30}, 3, {2010, 2, 2}, 2},
        {{2024, 2, 28}, 1, {2024, 2, 29}, 4},
        {{2023, 2, 28}, 1, {2023, 3, 1}, 3},
        {{2000, 1, 1}, -1, {1999, 12, 31}, 5},
        {{1970, 1, 1}, -5, {1969, 12, 27}, 6},
        {{2024, 3, 1}, 366, {2025, 3, 2}, 0},
    };
    for (const Case& c : cases) {
        const CivilDate got = CivilDateAddDays(c.from, c.days);
        EXPECT_EQ(CivilDateText(got), CivilDateText(c.to));
        EXPECT_EQ(CivilDateDaysBetween(c.from, got), c.days);
        EXPECT_EQ(CivilDateWeekday(got), c.weekday) << CivilDateText(got);
    }
}

}  // namespace
