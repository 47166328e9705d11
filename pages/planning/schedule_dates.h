#pragma once
// The date arithmetic of the schedule: which days of the visible span get a grid line, a
// date and a day initial at a given zoom, the hour lines, and the texts of the task bars.
// Pure functions over plain numbers; the canvas and the date ruler only draw what they
// return.
#include <cstdint>
#include <string>
#include <vector>

#include "base/civil_date.h"

// The date grid's density by pixels per day: every day with its initial (20 and more),
// Sundays (5 to under 20), first days of months (1 to under 5), first days of years.
enum ScheduleGridMode { SCHEDULE_GRID_YEARS, SCHEDULE_GRID_MONTHS, SCHEDULE_GRID_WEEKS, SCHEDULE_GRID_DAYS };
ScheduleGridMode ScheduleGridModeOf(double pixelsPerDay);

struct ScheduleDayLine {
    float x;             // window pixels from the left
    CivilDate date;
    int32_t today;       // drawn black, the others grey
    int32_t dated;       // carries its date, rotated
    int32_t initial;     // message number of the day's initial, 0 for none
};

struct ScheduleHourLine {
    float x;
    std::string label;  // "19:00"
};

struct ScheduleGrid {
    std::vector<ScheduleDayLine> days;
    std::vector<ScheduleHourLine> hours;
};

// Grid of a schedule whose day 0 (the project date) projects to window x originX, at
// pixelsPerDay, over a window width pixels wide. Zoomed out, the grid steps by month or
// by year instead of visiting every day; at most one line per pixel column is kept, and a
// scale that is not positive and finite draws no grid.
ScheduleGrid ScheduleGridOf(double originX, double pixelsPerDay, int32_t width, const CivilDate& project,
                            const CivilDate& today, const CivilDate& sun);

// The clock label of hour index H counted from the project date's midnight: the hour of
// the day it falls on ("19:00" five hours before midnight).
std::string ScheduleHourLabel(int64_t hour);

// "[1.2] <7> Walls": the outline number, the whole days of the bar and the first
// attribute (nothing after the duration when there is none).
std::string ScheduleTaskLabel(const std::string& outline, double startX, double endX, const std::string& attribute);
// "%.2f%%".
std::string ScheduleCompletionText(double percent);
// The completion line of a bar starting at window x sx, covering v pixels: from sx + 2 to
// sx + v - 2. False when that span is empty or runs backwards (nothing to draw).
bool ScheduleCompletionSpan(double sx, double v, double* from, double* to);

// The calendar ruler of the schedule drawn on a device context: per column of width
// factor (schedule units), which columns are marked and labelled at the zoom given by the
// pixel size (dx, dy) of one column.
struct RulerColumn {
    int64_t column;
    CivilDate date;
    int32_t line;          // a vertical line at the column's left edge
    int32_t dated;         // its date, rotated
    int32_t nameMessage;   // weekday initial (daily zoom) or month abbreviation, 0 for none
    int32_t today;         // today's column in the daily zoom: drawn in a darker grey
    int32_t hourLines;     // 24 at more than 400 px per column, else 0
    int32_t minuteLines;   // the 5-minute marks within each hour at more than 16000 px
};

// Columns from floor(x0 / factor) over the visible width, at most maxColumns of them; an
// empty list when factor is not positive or the numbers are not finite.
std::vector<RulerColumn> RulerColumnsOf(double x0, double visibleWidth, double factor, double dx, double dy,
                                        const CivilDate& project, const CivilDate& today, const CivilDate& sun,
                                        int64_t maxColumns);
// The schedule's snapping time step after the ruler: a minute, an hour or a day by the
// zoom, else the current step.
double RulerTimeStep(double dx, double dy, double current);
