// The calendar: one month as seven columns (Sunday first) and six rows of
// days, moved by day, week and month with the keyboard, the mouse and the
// "<<" / ">>" labels. The chosen day carries a dark blue frame; today is
// bold while its own month is shown. GetDate opens it modally and hands
// back the chosen date only when the user confirms.
#pragma once

#include "calendar.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QRegion>

class QPushButton;
class frmdate;

// The drawing surface of the day grid.
class MonthSurface : public QWidget {
    Q_OBJECT
public:
    explicit MonthSurface(frmdate& calendar);

    // Times the whole grid was drawn, and the region of the latest repaint
    // (tests read them to see what a move redrew).
    int wholeDraws() const { return wholeDraws_; }
    const QRegion& lastPainted() const { return lastPainted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The grid looks the same with or without the focus: no repaint.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    frmdate& calendar_;
    int wholeDraws_ = 0;
    QRegion lastPainted_;
};

// "<<" and ">>": a press moves one month, a double-click one more.
class MonthArrow : public QLabel {
    Q_OBJECT
public:
    MonthArrow(const QString& text, int step, frmdate& calendar);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int step_;
    frmdate& calendar_;
};

class frmdate : public QDialog {
    Q_OBJECT
public:
    explicit frmdate(QWidget* parent = nullptr);

    MonthArrow* lblPrev = nullptr;
    QLabel* lblMonth = nullptr;
    MonthArrow* lblNext = nullptr;
    QLabel* Label1 = nullptr;
    MonthSurface* picMonth = nullptr;
    QPushButton* Command1 = nullptr;  // "&Ok"
    QPushButton* Command2 = nullptr;  // "&Cancel"

    calendar::Date currentDate() const { return current_; }
    bool confirmed() const { return confirmed_; }
    // The grid as the surface's size gives it.
    calendar::MonthGrid grid() const;
    // Today, as the bold day uses it; tests may fix it.
    void setToday(calendar::Date today) {
        today_ = today;
        picMonth->update();
    }
    calendar::Date today() const { return today_; }

    void ShowDate(calendar::Date date);
    void MarkDay(bool on);
    void confirm();

private:
    friend class MonthSurface;
    void drawMonth(QPainter& painter);
    QRegion frameOf(calendar::Date date) const;

    calendar::Date current_;
    calendar::Date today_;
    QList<calendar::Date> unmarked_;  // frames turned off since the grid was last drawn whole
    bool confirmed_ = false;
};

// Opens a fresh calendar on `date` (title: the caption, when given). True,
// with `date` set to the chosen day, when the user confirmed.
bool GetDate(QWidget* parent, calendar::Date& date, const QString& title = {});

// The calendar's dates as Qt's and back.
QDate toQDate(calendar::Date date);
calendar::Date fromQDate(const QDate& date);
