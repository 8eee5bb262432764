#include "frmdate.h"

#include "buttonrow.h"
#include "dialogframe.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using calendar::Date;

Date todayDate() { return fromQDate(QDate::currentDate()); }

const QColor kMarkOn(0, 0, 128);

}  // namespace

QDate toQDate(calendar::Date date) {
    return QDate(static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                 static_cast<int>(unsigned{date.day()}));
}

calendar::Date fromQDate(const QDate& date) {
    return calendar::Date{std::chrono::year{date.year()}, std::chrono::month{static_cast<unsigned>(date.month())},
                          std::chrono::day{static_cast<unsigned>(date.day())}};
}

MonthSurface::MonthSurface(frmdate& calendar) : QWidget(&calendar), calendar_(calendar) {
    setObjectName(QStringLiteral("picMonth"));
    setAccessibleName(QStringLiteral("Days of the month"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

void MonthSurface::paintEvent(QPaintEvent* event) {
    lastPainted_ = event->region();
    if (QRegion(rect()).subtracted(event->region()).isEmpty()) ++wholeDraws_;
    QPainter painter(this);
    calendar_.drawMonth(painter);
}

void MonthSurface::keyPressEvent(QKeyEvent* event) {
    const Date current = calendar_.currentDate();
    switch (event->key()) {
    case Qt::Key_Right: calendar_.ShowDate(calendar::addDays(current, 1)); break;
    case Qt::Key_Left: calendar_.ShowDate(calendar::addDays(current, -1)); break;
    case Qt::Key_Down: calendar_.ShowDate(calendar::addDays(current, 7)); break;
    case Qt::Key_Up: calendar_.ShowDate(calendar::addDays(current, -7)); break;
    case Qt::Key_PageDown: calendar_.ShowDate(calendar::addMonths(current, 1)); break;
    case Qt::Key_PageUp: calendar_.ShowDate(calendar::addMonths(current, -1)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: calendar_.confirm(); break;
    case Qt::Key_Escape: calendar_.reject(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void MonthSurface::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const Date current = calendar_.currentDate();
    if (const std::optional<int> day = calendar_.grid().dayAt(at.x(), at.y()))
        calendar_.ShowDate(Date{current.year(), current.month(), std::chrono::day{static_cast<unsigned>(*day)}});
    setFocus();
}

MonthArrow::MonthArrow(const QString& text, int step, frmdate& calendar)
    : QLabel(text, &calendar), step_(step), calendar_(calendar) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(28);
}

void MonthArrow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) calendar_.ShowDate(calendar::addMonths(calendar_.currentDate(), step_));
}

void MonthArrow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) calendar_.ShowDate(calendar::addMonths(calendar_.currentDate(), step_));
}

frmdate::frmdate(QWidget* parent) : QDialog(parent), current_(todayDate()), today_(todayDate()) {
    setObjectName(QStringLiteral("frmdate"));
    setWindowTitle(QStringLiteral("       Calendar"));

    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    lblPrev = new MonthArrow(QStringLiteral("<<"), -1, *this);
    lblPrev->setObjectName(QStringLiteral("lblPrev"));
    lblPrev->setAccessibleName(QStringLiteral("Previous month"));
    lblMonth = new QLabel(this);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    lblMonth->setAlignment(Qt::AlignCenter);
    QFont bold = lblMonth->font();
    bold.setBold(true);
    lblMonth->setFont(bold);
    lblNext = new MonthArrow(QStringLiteral(">>"), 1, *this);
    lblNext->setObjectName(QStringLiteral("lblNext"));
    lblNext->setAccessibleName(QStringLiteral("Next month"));
    header->addWidget(lblPrev);
    header->addWidget(lblMonth, 1);
    header->addWidget(lblNext);
    column->addLayout(header);

    Label1 = new QLabel(QStringLiteral(" S    M    T    W    T    F    S"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    picMonth = new MonthSurface(*this);
    column->addWidget(picMonth, 0, Qt::AlignHCenter);
    // The header's letters are five characters apart: the columns take that
    // width, so each letter stands over its column.
    auto columnWidth = [this](const QFontMetrics& m) {
        return (m.horizontalAdvance(Label1->text()) - m.horizontalAdvance(QStringLiteral(" S"))) / 6.0;
    };
    QFont spaced = Label1->font();
    const double natural = columnWidth(QFontMetrics(spaced));
    // Room for two bold digits inside a frame: spread the letters (five
    // characters to a column) when the font sets them closer.
    if (natural < 32) spaced.setLetterSpacing(QFont::AbsoluteSpacing, (32 - natural) / 5);
    Label1->setFont(spaced);
    const QFontMetrics metrics(spaced);
    const int cell = static_cast<int>(columnWidth(metrics));
    picMonth->setFixedSize(7 * cell + 1, 6 * 24 + 1);
    const int firstLetter =
        metrics.horizontalAdvance(QStringLiteral(" ")) + metrics.horizontalAdvance(QStringLiteral("S")) / 2;
    Label1->setIndent(std::max(0, cell / 2 - firstLetter));
    Label1->setFixedWidth(picMonth->width());
    column->setAlignment(Label1, Qt::AlignHCenter);

    Command1 = namedButton(QStringLiteral("&Ok"), QStringLiteral("Command1"), this);
    Command1->setDefault(true);
    Command2 = namedButton(QStringLiteral("&Cancel"), QStringLiteral("Command2"), this);
    column->addLayout(buttonRow({Command1, Command2}));
    column->setSizeConstraint(QLayout::SetFixedSize);
    useDialogFrame(this);

    connect(Command1, &QPushButton::clicked, this, &frmdate::confirm);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    picMonth->setFocus();
    lblMonth->setText(QLocale().toString(toQDate(current_), QStringLiteral("MMMM yyyy")));
}

calendar::MonthGrid frmdate::grid() const {
    return calendar::MonthGrid(current_, picMonth->width(), picMonth->height());
}

void frmdate::confirm() {
    confirmed_ = true;
    accept();
}

QRegion frmdate::frameOf(Date date) const {
    const calendar::MonthGrid g = grid();
    const calendar::Cell c = g.cellOf(static_cast<int>(unsigned{date.day()}));
    const int w = g.cellWidth(), h = g.cellHeight();
    // The four lines, one pixel wide, and nothing inside them.
    QRegion frame(c.x, c.y, w + 1, h + 1);
    return frame.subtracted(QRegion(c.x + 1, c.y + 1, w - 1, h - 1));
}

void frmdate::ShowDate(Date date) {
    if (calendar::sameMonth(date, current_)) {
        MarkDay(false);
        current_ = date;
        MarkDay(true);
        return;
    }
    current_ = date;
    unmarked_.clear();
    lblMonth->setText(QLocale().toString(toQDate(current_), QStringLiteral("MMMM yyyy")));
    picMonth->update();
}

void frmdate::MarkDay(bool on) {
    // The frame is drawn by the next repaint of its lines alone.
    if (!on) unmarked_.append(current_);
    else unmarked_.removeAll(current_);
    picMonth->update(frameOf(current_));
}

void frmdate::drawMonth(QPainter& painter) {
    const bool thisMonth = calendar::sameMonth(current_, today_);
    painter.fillRect(picMonth->rect(), Qt::white);
    const calendar::MonthGrid g = grid();
    QFont normal = picMonth->font();
    normal.setBold(false);
    QFont bold = normal;
    bold.setBold(true);
    const int todayDay = static_cast<int>(unsigned{today_.day()});
    painter.setPen(Qt::black);
    for (int d = 1; d <= g.days(); ++d) {
        painter.setFont(thisMonth && d == todayDay ? bold : normal);
        const QString text = QString::number(d);
        const QFontMetrics metrics(painter.font());
        const calendar::Cell c = g.cellOf(d);
        const int x = c.x + (g.cellWidth() - metrics.horizontalAdvance(text)) / 2;
        const int y = c.y + (g.cellHeight() - metrics.height()) / 2;
        painter.drawText(x, y + metrics.ascent(), text);
    }
    auto frame = [&](Date date, const QColor& colour) {
        const calendar::Cell c = g.cellOf(static_cast<int>(unsigned{date.day()}));
        const int w = g.cellWidth(), h = g.cellHeight();
        painter.setPen(colour);
        painter.drawLine(c.x, c.y + h, c.x, c.y);
        painter.drawLine(c.x, c.y, c.x + w, c.y);
        painter.drawLine(c.x + w, c.y, c.x + w, c.y + h);
        painter.drawLine(c.x + w, c.y + h, c.x, c.y + h);
    };
    const QColor off = palette().color(QPalette::Button);
    for (const Date& d : unmarked_) frame(d, off);
    frame(current_, kMarkOn);
}

bool GetDate(QWidget* parent, calendar::Date& date, const QString& title) {
    frmdate window(parent);
    window.ShowDate(date);
    if (!title.isEmpty()) window.setWindowTitle(title);
    window.exec();
    if (window.confirmed()) date = window.currentDate();
    return window.confirmed();
}
