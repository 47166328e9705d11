/*
 * Turns a schedule's zoom, origin and dates into plain lists of what to draw. ScheduleGridOf picks
 * a mode from the pixels per day, collects day indices counted from the project date, turns each
 * into a flagged line, and adds hour lines once a day is wide enough. RulerColumnsOf does the like
 * for columns of a given width but with its own zoom bands, whose finer limits RulerTimeStep
 * repeats. No state is kept between calls.
 */
#include "pages/planning/schedule_dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Beyond a million years either way the calendar has nothing useful to show, and day
// indices stay far from overflowing.
constexpr double DAY_LIMIT = 3.6e8;

}  // namespace

ScheduleGridMode ScheduleGridModeOf(double pixelsPerDay)
{
    if (pixelsPerDay >= 20) return SCHEDULE_GRID_DAYS;
    if (pixelsPerDay >= 5) return SCHEDULE_GRID_WEEKS;
    if (pixelsPerDay >= 1) return SCHEDULE_GRID_MONTHS;
    return SCHEDULE_GRID_YEARS;
}

std::string ScheduleHourLabel(int64_t hour)
{
    // A remainder of a negative number is negative or zero in C++, so 24 is added before the
    // second one: hour -29 gives -5, then 19.
    const int64_t r = ((hour % 24) + 24) % 24;
    return std::to_string(r) + ":00";
}

ScheduleGrid ScheduleGridOf(double originX, double pixelsPerDay, int32_t width, const CivilDate& project,
                            const CivilDate& today, const CivilDate& sun)
{
    ScheduleGrid grid;
    if (!(pixelsPerDay > 0) || !std::isfinite(pixelsPerDay) || !std::isfinite(originX) || width <= 0) return grid;
    const double k0 = originX / pixelsPerDay;
    // Bounds the left edge and the span in days, so that the casts to int64_t below stay in range.
    if (std::fabs(k0) > DAY_LIMIT || std::fabs(width / pixelsPerDay) > DAY_LIMIT) return grid;
    // The first day whose line lies at or right of the left edge (within a day).
    const int64_t first = originX > 0 ? -static_cast<int64_t>(std::floor(k0)) : -static_cast<int64_t>(std::ceil(k0));
    // Window x of day d. At 100 pixels a day, originX 250 makes first -2 at x 50; originX -250
    // makes it 2 at x -50, just off the left edge.
    const auto xOf = [&](int64_t d) { return pixelsPerDay * static_cast<double>(d) + originX; };
    const int64_t todayIndex = CivilDateDaysBetween(project, today);
    const int64_t sunIndex = CivilDateDaysBetween(project, sun);
    const ScheduleGridMode mode = ScheduleGridModeOf(pixelsPerDay);

    // The days that get a line, in order; zoomed out only the firsts of months or years
    // are visited, one per pixel column at most.
    std::vector<int64_t> chosen;
    if (mode == SCHEDULE_GRID_DAYS || mode == SCHEDULE_GRID_WEEKS) {
        for (int64_t d = first; xOf(d) < width; ++d) {
            const CivilDate date = CivilDateAddDays(project, d);
            if (mode == SCHEDULE_GRID_DAYS || CivilDateWeekday(date) == 0 || d == sunIndex || d == todayIndex)
                chosen.push_back(d);
        }
    } else {
        const CivilDate start = CivilDateAddDays(project, first);
        const int64_t lastDay = first + static_cast<int64_t>(std::ceil((width - xOf(first)) / pixelsPerDay));
        int32_t year = start.year, month = start.month;
        // Moves forward to the next first unless the start already is one: 15 March becomes 1
        // April, or 1 January of the next year in the yearly mode. December rolls over into the
        // next year.
        if (start.day != 1 || (mode == SCHEDULE_GRID_YEARS && start.month != 1)) {
            if (mode == SCHEDULE_GRID_YEARS) {
                ++year;
                month = 1;
            } else if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        if (mode == SCHEDULE_GRID_YEARS) month = 1;
        // Years far apart on screen are taken one by one; packed tighter than a pixel only
        // every so many.
        const int32_t yearStep =
            mode == SCHEDULE_GRID_YEARS ? static_cast<int32_t>(std::max(1.0, std::ceil(1.0 / (pixelsPerDay * 365.0)))) : 1;
        // At 0.001 pixels a day a year covers 0.365 pixels, so yearStep is 3 and lines lie about
        // 1.1 pixels apart. The initial value matches no reachable pixel, so the first candidate
        // is kept.
        int64_t lastPixel = INT64_MIN;
        for (;;) {
            const int64_t d = CivilDateDaysBetween(project, CivilDate{year, month, 1});
            if (d > lastDay || xOf(d) >= width) break;
            const int64_t pixel = static_cast<int64_t>(std::floor(xOf(d)));
            if (pixel != lastPixel) chosen.push_back(d);
            lastPixel = pixel;
            if (mode == SCHEDULE_GRID_YEARS) {
                year += yearStep;
            } else if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        // Today is rarely a first, so it is added when visible; upper_bound relies on chosen being
        // sorted and keeps it so.
        if (todayIndex >= first && xOf(todayIndex) < width &&
            std::find(chosen.begin(), chosen.end(), todayIndex) == chosen.end()) {
            chosen.insert(std::upper_bound(chosen.begin(), chosen.end(), todayIndex), todayIndex);
        }
    }

    for (int64_t d : chosen) {
        ScheduleDayLine line{};
        line.x = static_cast<float>(xOf(d));
        line.date = CivilDateAddDays(project, d);
        line.today = d == todayIndex;
        if (mode == SCHEDULE_GRID_DAYS) {
            const int32_t weekday = CivilDateWeekday(line.date);
            line.initial = 504 + weekday;
            line.dated = weekday == 0 || weekday == 6 || d == sunIndex || line.today;
        } else {
            line.dated = 1;
        }
        grid.days.push_back(line);
    }

    if (pixelsPerDay >= 400) {
        // Same edge rounding as for days: at 480 pixels a day and originX 250, hours is 12.5 and h
        // is -12, drawn at x 10 as "12:00". x and h must advance together, because the label comes
        // from h alone.
        const double hours = 24.0 * k0;
        int64_t h = originX > 0 ? -static_cast<int64_t>(std::floor(hours)) : -static_cast<int64_t>(std::ceil(hours));
        for (double x = pixelsPerDay * static_cast<double>(h) / 24.0 + originX; x < width; x += pixelsPerDay / 24.0) {
            grid.hours.push_back(ScheduleHourLine{static_cast<float>(x), ScheduleHourLabel(h)});
            ++h;
        }
    }
    return grid;
}

std::string ScheduleTaskLabel(const std::string& outline, double startX, double endX, const std::string& attribute)
{
    // The fraction is dropped, not rounded, so 7.9 days print as <7>; an infinite or NaN length
    // prints as <0>.
    const double days = std::trunc(endX - startX);
    char duration[48];
    std::snprintf(duration, sizeof duration, "<%.0f> ", std::isfinite(days) ? days : 0.0);
    return "[" + outline + "] " + duration + attribute;
}

std::string ScheduleCompletionText(double percent)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%%", percent);
    return text;
}

bool ScheduleCompletionSpan(double sx, double v, double* from, double* to)
{
    *from = sx + 2;
    *to = sx + v - 2;
    // Both ends are written even when the result is false. A bar needs more than 4 pixels: at v =
    // 4 both ends are sx + 2.
    return *to > *from;
}
std::vector<RulerColumn> RulerColumnsOf(double x0, double visibleWidth, double factor, double dx, double dy,
                                        const CivilDate& project, const CivilDate& today, const CivilDate& sun,
                                        int64_t maxColumns)
{
    std::vector<RulerColumn> columns;
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(x0) || !std::isfinite(visibleWidth) ||
        !std::isfinite(dx) || !std::isfinite(dy) || visibleWidth < 0)
        return columns;
    const double firstColumn = std::floor(x0 / factor);
    // The extra column makes up for the first one starting left of x0: with x0 2.5, factor 1 and
    // width 10, columns 2 to 12 cover the view, which ends at 12.5.
    const double count = std::ceil(visibleWidth / factor) + 1;
    if (std::fabs(firstColumn) * factor > DAY_LIMIT || std::fabs(firstColumn) > DAY_LIMIT) return columns;
    // Limited while still a double, since a tiny factor can push count beyond int64_t; a negative
    // maxColumns yields no columns.
    const int64_t n = static_cast<int64_t>(std::min(count, static_cast<double>(std::max<int64_t>(maxColumns, 0))));
    const bool daily = dx > 20 && dy > 20;
    const bool weekly = dx >= 5 && dx <= 20 && dy >= 5 && dy <= 20;
    // Both sizes must lie in the same band, and exactly 5 counts as weekly. A pair such as dx 30
    // and dy 10 fits no band and takes the yearly rule in the last branch.
    const bool monthly = !weekly && dx >= 1 && dx <= 5 && dy >= 1 && dy <= 5;
    for (int64_t i = 0; i < n; ++i) {
        RulerColumn column{};
        column.column = static_cast<int64_t>(firstColumn) + i;
        column.date = CivilDateAddDays(project, static_cast<int64_t>(std::trunc(column.column * factor)));
        const bool isSun = column.date == sun;
        const bool isToday = column.date == today;
        const int32_t monthName = 485 + column.date.month - 1;
        if (daily) {
            const int32_t weekday = CivilDateWeekday(column.date);
            column.line = 1;
            column.nameMessage = 504 + weekday;
            column.dated = weekday == 0 || weekday == 6 || isSun || isToday;
            column.today = isToday;
            column.hourLines = dx > 400 && dy > 400 ? 24 : 0;
            column.minuteLines = dx > 16000 && dy > 16000;
        } else {
            const int32_t day = column.date.day;
            bool marked = isToday;
            if (weekly) {
                // These marks follow the day of the month, not the weekday, so the spacing
                // restarts on each 1st.
                marked = marked || isSun || day == 1 || day == 8 || day == 15 || day == 22 || day == 29;
                if (day == 1) column.nameMessage = monthName;
            } else if (monthly) {
                marked = marked || isSun || day == 1;
                if (day == 1) column.nameMessage = monthName;
            } else {
                marked = marked || (day == 1 && column.date.month == 1);
                if (day == 1 && column.date.month == 1) column.nameMessage = monthName;
            }
            column.line = column.dated = marked;
        }
        columns.push_back(column);
    }
    return columns;
}

double RulerTimeStep(double dx, double dy, double current)
{
    // Tested from the finest step down, because a zoom above 16000 passes the other limits too.
    // Both axes must exceed a limit.
    if (dx > 16000 && dy > 16000) return 1.0 / 1440.0;
    if (dx > 400 && dy > 400) return 1.0 / 24.0;
    if (dx > 20 && dy > 20) return 1.0;
    return current;
}
