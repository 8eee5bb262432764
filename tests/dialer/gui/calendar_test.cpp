// The calendar window: keys, clicks, the arrow labels, what a move redraws,
// the bold today, GetDate's answer and the main window's "Calen&dar".
#include "dialerwindow.h"

#include "dialerwindows.h"
#include "frmdate.h"

#include <QAction>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

using namespace std::chrono;
using calendar::Date;

namespace {

Date ymd(int y, unsigned m, unsigned d) { return Date{year{y}, month{m}, day{d}}; }

QString monthLabel(int y, int m) { return QLocale().toString(QDate(y, m, 1), QStringLiteral("MMMM yyyy")); }

class Calendar : public ::testing::Test {
protected:
    frmdate& openOn(Date date) {
        cal = std::make_unique<frmdate>();
        cal->ShowDate(date);
        cal->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(cal.get()));
        settle();
        return *cal;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QPoint centreOf(int day) const {
        const calendar::MonthGrid g = cal->grid();
        const calendar::Cell c = g.cellOf(day);
        return {c.x + g.cellWidth() / 2, c.y + g.cellHeight() / 2};
    }
    void key(Qt::Key k) {
        QTest::keyClick(cal->picMonth, k);
        settle();
    }
    // Dark pixels in the cell of `day`: bold digits have more.
    int ink(int day) const {
        const QImage image = cal->picMonth->grab().toImage();
        const calendar::MonthGrid g = cal->grid();
        const calendar::Cell c = g.cellOf(day);
        int dark = 0;
        for (int y = c.y + 2; y < c.y + g.cellHeight() - 1; ++y)
            for (int x = c.x + 2; x < c.x + g.cellWidth() - 1; ++x)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        return dark;
    }

    std::unique_ptr<frmdate> cal;
};

TEST_F(Calendar, ControlsAndTheirTexts) {
    frmdate& c = openOn(ymd(2023, 5, 17));
    EXPECT_EQ(c.windowTitle(), "       Calendar");
    EXPECT_EQ(c.lblPrev->text(), "<<");
    EXPECT_EQ(c.lblNext->text(), ">>");
    EXPECT_EQ(c.lblPrev->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(c.Label1->text(), " S    M    T    W    T    F    S");
    EXPECT_EQ(c.lblMonth->text(), monthLabel(2023, 5));
    EXPECT_TRUE(c.lblMonth->font().bold());
    EXPECT_EQ(c.Command1->text(), "&Ok");
    EXPECT_TRUE(c.Command1->isDefault());
    EXPECT_EQ(c.Command2->text(), "&Cancel");
}

TEST_F(Calendar, KeysMoveByDayWeekAndMonth) {
    frmdate& c = openOn(ymd(2023, 1, 31));
    struct {
        Qt::Key key;
        Date to;
    } steps[] = {
        {Qt::Key_PageDown, ymd(2023, 2, 28)},  // clamped to February's last day
        {Qt::Key_PageUp, ymd(2023, 1, 28)},
        {Qt::Key_Right, ymd(2023, 1, 29)},
        {Qt::Key_Down, ymd(2023, 2, 5)},
        {Qt::Key_Up, ymd(2023, 1, 29)},
        {Qt::Key_Left, ymd(2023, 1, 28)},
    };
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(c.currentDate(), s.to);
    }
    EXPECT_FALSE(c.confirmed());
}

TEST_F(Calendar, AMoveInsideAMonthRedrawsOnlyTwoFramesAndAnotherMonthRedrawsAll) {
    frmdate& c = openOn(ymd(2023, 3, 10));
    const int whole = c.picMonth->wholeDraws();
    EXPECT_GE(whole, 1);
    const calendar::MonthGrid g = c.grid();
    key(Qt::Key_Right);
    EXPECT_EQ(c.picMonth->wholeDraws(), whole);
    const QRect two = QRect(g.cellOf(10).x, g.cellOf(10).y, 2 * g.cellWidth() + 1, g.cellHeight() + 1);
    EXPECT_TRUE(two.contains(c.picMonth->lastPainted().boundingRect())) << "repainted more than the frames";
    // Nothing inside either cell was repainted: the digits stay as drawn.
    EXPECT_FALSE(c.picMonth->lastPainted().contains(centreOf(10)));
    EXPECT_FALSE(c.picMonth->lastPainted().contains(centreOf(11)));

    key(Qt::Key_PageDown);
    EXPECT_EQ(c.picMonth->wholeDraws(), whole + 1);
    EXPECT_EQ(c.lblMonth->text(), monthLabel(2023, 4));
}

TEST_F(Calendar, ClicksPickDaysIgnoreEmptyCellsAndArrowsStepMonths) {
    // October 2022 starts on a Saturday and needs all six rows.
    frmdate& c = openOn(ymd(2022, 10, 12));
    ASSERT_EQ(c.grid().lead(), 6);
    const calendar::MonthGrid g = c.grid();
    QTest::mouseClick(c.picMonth, Qt::LeftButton, {}, QPoint(g.cellWidth() / 2, g.cellHeight() / 2));
    EXPECT_EQ(c.currentDate(), ymd(2022, 10, 12));  // before the 1st
    QTest::mouseClick(c.picMonth, Qt::LeftButton, {}, QPoint(3 * g.cellWidth(), 5 * g.cellHeight() + 3));
    EXPECT_EQ(c.currentDate(), ymd(2022, 10, 12));  // after the 31st
    QTest::mouseClick(c.picMonth, Qt::LeftButton, {}, centreOf(31));
    EXPECT_EQ(c.currentDate(), ymd(2022, 10, 31));
    QTest::mouseClick(c.picMonth, Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(c.currentDate(), ymd(2022, 10, 1));

    QTest::mouseClick(c.lblNext, Qt::LeftButton);
    EXPECT_EQ(c.currentDate(), ymd(2022, 11, 1));
    QTest::mouseClick(c.lblPrev, Qt::RightButton);
    EXPECT_EQ(c.currentDate(), ymd(2022, 11, 1));
    // A double-click: its press moves one month, the double-click one more.
    QTest::mouseClick(c.lblPrev, Qt::LeftButton);
    QTest::mouseDClick(c.lblPrev, Qt::LeftButton);
    EXPECT_EQ(c.currentDate(), ymd(2022, 9, 1));
    settle();
    EXPECT_EQ(c.lblMonth->text(), monthLabel(2022, 9));
}

TEST_F(Calendar, TodayIsBoldOnlyInItsOwnMonth) {
    frmdate& c = openOn(ymd(2023, 6, 1));
    c.setToday(ymd(2023, 6, 18));
    settle();
    const int bold = ink(18);
    c.setToday(ymd(2023, 7, 18));
    settle();
    const int normal = ink(18);
    EXPECT_GT(bold, normal);
    EXPECT_GT(normal, 0);
}

// GetDate runs modally; the answer comes from a key or a button pressed
// once the window is up.
template <typename Act>
bool getDate(Date& date, Act act) {
    QTimer::singleShot(0, [act] {
        auto* c = qobject_cast<frmdate*>(QApplication::activeModalWidget());
        if (!c) return;
        act(*c);
    });
    return GetDate(nullptr, date);
}

TEST_F(Calendar, OnlyConfirmingHandsBackTheDate) {
    const std::function<void(frmdate&)> answers[] = {
        [](frmdate& c) { QTest::keyClick(c.picMonth, Qt::Key_Right); QTest::keyClick(c.picMonth, Qt::Key_Escape); },
        [](frmdate& c) { QTest::keyClick(c.picMonth, Qt::Key_Right); c.Command2->click(); },
        [](frmdate& c) { QTest::keyClick(c.picMonth, Qt::Key_Right); QTest::keyClick(c.picMonth, Qt::Key_Return); },
        [](frmdate& c) { QTest::keyClick(c.picMonth, Qt::Key_Left); c.Command1->click(); },
    };
    const std::pair<bool, Date> expected[] = {
        {false, ymd(2024, 2, 29)}, {false, ymd(2024, 2, 29)}, {true, ymd(2024, 3, 1)}, {true, ymd(2024, 2, 28)}};
    for (int i = 0; i < 4; ++i) {
        Date date = ymd(2024, 2, 29);
        EXPECT_EQ(getDate(date, answers[i]), expected[i].first) << i;
        EXPECT_EQ(date, expected[i].second) << i;
    }
}

class CalendarCommand : public DialerWindow {};

TEST_F(CalendarCommand, OpensOnTheDateBoxAndWritesBackOnlyOnConfirm) {
    frmMain& w = open(dialerWindows());
    struct {
        QString box;
        std::function<void(frmdate&)> act;
        QDate opened;
        QString after;
    } cases[] = {
        {dateForBox(QDate(2021, 12, 31)), [](frmdate& c) { QTest::keyClick(c.picMonth, Qt::Key_Right); c.Command1->click(); },
         QDate(2021, 12, 31), dateForBox(QDate(2022, 1, 1))},
        {dateForBox(QDate(2021, 12, 31)), [](frmdate& c) { c.Command2->click(); }, QDate(2021, 12, 31),
         dateForBox(QDate(2021, 12, 31))},
        // Not a date: the calendar opens on today.
        {"next week", [](frmdate& c) { c.Command1->click(); }, QDate::currentDate(), dateForBox(QDate::currentDate())},
        {"", [](frmdate& c) { c.Command2->click(); }, QDate::currentDate(), ""},
    };
    for (const auto& c : cases) {
        w.txtDate->setText(c.box);
        QDate opened;
        QTimer::singleShot(0, [&] {
            auto* cal = qobject_cast<frmdate*>(QApplication::activeModalWidget());
            ASSERT_NE(cal, nullptr);
            const Date d = cal->currentDate();
            opened = QDate(static_cast<int>(d.year()), static_cast<int>(unsigned{d.month()}),
                           static_cast<int>(unsigned{d.day()}));
            c.act(*cal);
        });
        w.mnucalendar->trigger();
        EXPECT_EQ(opened, c.opened) << c.box.toStdString();
        EXPECT_EQ(w.txtDate->text(), c.after) << c.box.toStdString();
    }
    EXPECT_EQ(dateFromBox(dateForBox(QDate(1999, 3, 4))), QDate(1999, 3, 4));
}

}  // namespace
