#include "calendar.h"

#include <cmath>

namespace calendar {

using namespace std::chrono;

Date addDays(Date date, int days) { return Date{sys_days{date} + std::chrono::days{days}}; }

Date addMonths(Date date, int months) {
    const year_month target = year_month{date.year(), date.month()} + std::chrono::months{months};
    const day last = year_month_day_last{target.year(), month_day_last{target.month()}}.day();
    return Date{target.year(), target.month(), std::min(date.day(), last)};
}

bool sameMonth(Date a, Date b) { return a.year() == b.year() && a.month() == b.month(); }

int daysInMonth(Date date) {
    return static_cast<int>(unsigned{year_month_day_last{date.year(), month_day_last{date.month()}}.day()});
}

int lead(Date date) { return static_cast<int>(weekday{sys_days{date.year() / date.month() / 1}}.c_encoding()); }

MonthGrid::MonthGrid(Date month, int surfaceWidth, int surfaceHeight, int pixelWidth, int pixelHeight)
    : lead_(calendar::lead(month)),
      days_(daysInMonth(month)),
      cellWidth_((surfaceWidth - pixelWidth) / 7),
      cellHeight_((surfaceHeight - pixelHeight) / 6) {}

Cell MonthGrid::cellOf(int day) const {
    const int k = day - 1 + lead_;
    return {k % 7 * cellWidth_, k / 7 * cellHeight_};
}

std::optional<int> MonthGrid::dayAt(double x, double y) const {
    if (cellWidth_ <= 0 || cellHeight_ <= 0) return std::nullopt;
    // Rounded halves to even, as the Windows conversion to an integer does.
    const long column = std::lrint(x) / cellWidth_;
    const long row = std::lrint(y) / cellHeight_;
    if (x < 0 || y < 0 || column > 6 || row > 5) return std::nullopt;
    const long day = column + 1 + row * 7 - lead_;
    if (day < 1 || day > days_) return std::nullopt;
    return static_cast<int>(day);
}

}  // namespace calendar
