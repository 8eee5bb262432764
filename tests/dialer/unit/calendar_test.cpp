// The calendar's month grid and date steps.
#include "calendar.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using calendar::Date;
using calendar::MonthGrid;

namespace {

Date ymd(int y, unsigned m, unsigned d) { return Date{year{y}, month{m}, day{d}}; }

// A surface of seven 34-unit columns and six 24-unit rows, plus one pixel.
MonthGrid gridOf(Date month) { return MonthGrid(month, 7 * 34 + 1, 6 * 24 + 1); }

}  // namespace

TEST(Calendar, LeadAndCellsFollowTheWeekdayOfTheFirst) {
    struct {
        Date month;
        int lead, days;
        calendar::Cell first, last;
    } cases[] = {
        // 1 January 2023 is a Sunday: the top-left cell.
        {ymd(2023, 1, 1), 0, 31, {0, 0}, {2 * 34, 4 * 24}},
        // 1 October 2022 is a Saturday: the seventh column; the 31st needs the sixth row.
        {ymd(2022, 10, 15), 6, 31, {6 * 34, 0}, {1 * 34, 5 * 24}},
        // February 2015 starts on a Sunday and fills exactly four rows.
        {ymd(2015, 2, 9), 0, 28, {0, 0}, {6 * 34, 3 * 24}},
        {ymd(2024, 2, 1), 4, 29, {4 * 34, 0}, {4 * 34, 4 * 24}},
    };
    for (const auto& c : cases) {
        const MonthGrid g = gridOf(c.month);
        EXPECT_EQ(g.cellWidth(), 34);
        EXPECT_EQ(g.cellHeight(), 24);
        EXPECT_EQ(g.lead(), c.lead);
        EXPECT_EQ(g.days(), c.days);
        EXPECT_EQ(g.cellOf(1).x, c.first.x);
        EXPECT_EQ(g.cellOf(1).y, c.first.y);
        EXPECT_EQ(g.cellOf(c.days).x, c.last.x);
        EXPECT_EQ(g.cellOf(c.days).y, c.last.y);
    }
}

TEST(Calendar, CellSizeIsTheSurfaceLessOnePixelInWholeUnits) {
    const MonthGrid g(ymd(2023, 1, 1), 200, 130);
    EXPECT_EQ(g.cellWidth(), 199 / 7);
    EXPECT_EQ(g.cellHeight(), 129 / 6);
}

TEST(Calendar, TheDayUnderAClickAndEmptyCells) {
    const MonthGrid october = gridOf(ymd(2022, 10, 1));  // lead 6
    struct {
        double x, y;
        std::optional<int> day;
    } cases[] = {
        {6 * 34 + 5, 3, 1},           // the seventh column of the first row
        {0, 0, std::nullopt},          // before the 1st
        {5 * 34 + 33, 23, std::nullopt},
        {0, 24, 2},
        {1 * 34 + 1, 5 * 24 + 1, 31},
        {2 * 34 + 1, 5 * 24 + 1, std::nullopt},  // after the last day
        {7 * 34 + 0.4, 30, std::nullopt},        // the pixel beyond the last column
        {-1, 10, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(october.dayAt(c.x, c.y), c.day) << c.x << "," << c.y;
}

TEST(Calendar, StepsByDayWeekAndMonthClampToTheMonthsLastDay) {
    struct {
        Date from;
        int days, months;
        Date to;
    } cases[] = {
        {ymd(2023, 1, 31), 0, 1, ymd(2023, 2, 28)},
        {ymd(2024, 1, 31), 0, 1, ymd(2024, 2, 29)},
        {ymd(2023, 3, 31), 0, -1, ymd(2023, 2, 28)},
        {ymd(2023, 12, 15), 0, 1, ymd(2024, 1, 15)},
        {ymd(2023, 1, 1), 0, -1, ymd(2022, 12, 1)},
        {ymd(2023, 2, 28), 1, 0, ymd(2023, 3, 1)},
        {ymd(2024, 1, 1), -1, 0, ymd(2023, 12, 31)},
        {ymd(2023, 1, 29), 7, 0, ymd(2023, 2, 5)},
    };
    for (const auto& c : cases) {
        const Date got = c.months ? calendar::addMonths(c.from, c.months) : calendar::addDays(c.from, c.days);
        EXPECT_EQ(got, c.to);
    }
    EXPECT_TRUE(calendar::sameMonth(ymd(2023, 2, 1), ymd(2023, 2, 28)));
    EXPECT_FALSE(calendar::sameMonth(ymd(2023, 2, 1), ymd(2024, 2, 1)));
}
