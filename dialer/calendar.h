// The calendar's date steps and the geometry of its month grid.
//
// A month is shown as seven columns (Sunday first) and six rows of cells.
// lead = weekday of the 1st (Sunday 0 ... Saturday 6); day d sits in cell
// k = d - 1 + lead, column k mod 7, row k div 7. A cell is
// (surface width - one pixel) / 7 wide and (surface height - one pixel) / 6
// high, in whole units.
#pragma once

#include <chrono>
#include <optional>

namespace calendar {

using Date = std::chrono::year_month_day;

Date addDays(Date date, int days);
// Keeps the day, clamped to the last day of the target month (31 January
// + 1 month = 28 or 29 February).
Date addMonths(Date date, int months);
bool sameMonth(Date a, Date b);
int daysInMonth(Date date);
// Weekday of the month's 1st, Sunday = 0.
int lead(Date date);

struct Cell {
    int x = 0, y = 0;  // top-left corner
};

class MonthGrid {
public:
    // `month`: any day of the shown month; the surface size and one
    // pixel's size in the surface's units.
    MonthGrid(Date month, int surfaceWidth, int surfaceHeight, int pixelWidth = 1, int pixelHeight = 1);

    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int lead() const { return lead_; }
    int days() const { return days_; }

    Cell cellOf(int day) const;
    // The day under a click at (x, y), or nullopt on an empty cell.
    std::optional<int> dayAt(double x, double y) const;

private:
    int lead_, days_, cellWidth_, cellHeight_;
};

}  // namespace calendar
