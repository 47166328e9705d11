/*
 * Date arithmetic here goes through a single day count, so month lengths and leap years are
 * handled only in the two conversions.
 */
#include "base/civil_date.h"

#include <cstdio>

namespace {

// Days since 1970-01-01 of a civil date and back (the proleptic Gregorian calendar,
// eras of 400 years).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years run from March, which puts the leap day last; January and February count to the year
    // before.
    y -= m <= 2;
    // The bias makes the division round down: year -1 gives era -1 and yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // March 1 is day 0, and April 1 gives (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Taking out the leap days first keeps the era's last day, 146096, in year 399: 145999 / 365.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    return CivilDate{static_cast<int32_t>(yoe + era * 400 + (m <= 2)), static_cast<int32_t>(m),
                     static_cast<int32_t>(d)};
}

int64_t DaysOf(const CivilDate& date) { return DaysFromCivil(date.year, date.month, date.day); }

}  // namespace

CivilDate CivilDateAddDays(const CivilDate& date, int64_t days) { return CivilFromDays(DaysOf(date) + days); }

int64_t CivilDateDaysBetween(const CivilDate& from, const CivilDate& to) { return DaysOf(to) - DaysOf(from); }

int32_t CivilDateWeekday(const CivilDate& date)
{
    // A negative remainder is lifted into 0..6: -5 gives 6, a Saturday.
    const int64_t z = DaysOf(date);
    // 1970-01-01 was a Thursday.
    return static_cast<int32_t>(((z + 4) % 7 + 7) % 7);
}

std::string CivilDateText(const CivilDate& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}
