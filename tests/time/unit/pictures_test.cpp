#include "pictures.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

TEST(Pictures, TimeOfDayHasSecondsAndNoZoneName) {
    const QString text = formatTimeOfDay({2000, 1, 1, 13, 5, 9});
    EXPECT_TRUE(text.contains("05")) << text.toStdString();
    EXPECT_TRUE(text.contains("09")) << text.toStdString();
    for (const char* zone : {"UTC", "GMT", "CET", "EST"}) EXPECT_FALSE(text.contains(zone)) << text.toStdString();
    EXPECT_EQ(text, text.trimmed());
}

TEST(Pictures, DatesFollowTheDesktopsRegionalSettings) {
    const QDate date(2000, 2, 29);
    EXPECT_EQ(formatShortDate({2000, 2, 29}), QLocale::system().toString(date, QLocale::ShortFormat));
    EXPECT_EQ(formatLongDate({2000, 2, 29}), QLocale::system().toString(date, QLocale::LongFormat));
    EXPECT_TRUE(formatLongDate({2000, 2, 29}).contains("2000"));
}
