#pragma once
// Dates of the proleptic Gregorian calendar as plain numbers.
#include <cstdint>
#include <string>

struct CivilDate {
    int32_t year, month, day;  // month 1-12, day 1-31
};

inline bool operator==(const CivilDate& a, const CivilDate& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The date a whole number of days after (before, when negative) a date of the
// proleptic Gregorian calendar.
CivilDate CivilDateAddDays(const CivilDate& date, int64_t days);
// Days from one date to another.
int64_t CivilDateDaysBetween(const CivilDate& from, const CivilDate& to);
// 0 Sunday .. 6 Saturday.
int32_t CivilDateWeekday(const CivilDate& date);
// "%Y-%m-%d".
std::string CivilDateText(const CivilDate& date);
