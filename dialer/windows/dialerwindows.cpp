#include "dialerwindows.h"

#include "Captions.h"
#include "Password.h"
#include "dialogs.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "frmdate.h"
#include "ports.h"
#include "selection.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <memory>

namespace {

// A modeless window, opened once: a second request raises the open one.
template <typename Window>
std::function<void(frmMain&)> modeless() {
    auto slot = std::make_shared<QPointer<QWidget>>();
    return [slot](frmMain& main) { main.openChild(*slot, [&main] { return new Window(main); }); };
}

void chooseColour(frmMain& main) {
    const Rgb now = DecodeColour(main.textColour());
    const std::optional<QColor> chosen = main.dialogs().colour(&main, QColor(now.red, now.green, now.blue));
    if (!chosen) return;
    const int stored = EncodeColour({chosen->red(), chosen->green(), chosen->blue()});
    main.setTextColour(stored);
    main.settings().WriteSetting(setting::TextColour, std::to_string(stored));
}

void openCalendar(frmMain& main) {
    // A box whose text is no date opens the calendar on today.
    const QDate shown = dateFromBox(main.txtDate->text()).value_or(QDate::currentDate());
    calendar::Date date = fromQDate(shown);
    if (!GetDate(&main, date)) return;
    main.txtDate->setText(dateForBox(toQDate(date)));
}

void openAbout(frmMain& main) {
    frmAbout about(&main);
    about.exec();
}

}  // namespace

LaterWindows dialerWindows() {
    LaterWindows later;
    later.dialChooser = modeless<selection>();
    later.modemSetup = modeless<ports>();
    later.captions = modeless<Captions>();
    later.password = modeless<Password>();
    later.colour = chooseColour;
    later.calendar = openCalendar;
    later.about = openAbout;
    return later;
}

std::optional<QDate> dateFromBox(const QString& text) {
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(text.trimmed(), format);
    const bool shortForm = date.isValid();
    if (!date.isValid()) date = locale.toDate(text.trimmed(), locale.dateFormat(QLocale::LongFormat));
    if (!date.isValid()) date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    if (shortForm && !format.contains(QStringLiteral("yyyy"))) {
        // "yy" reads as 19yy: take the century that lies nearest today.
        const int today = QDate::currentDate().year();
        while (date.year() < today - 50) date = date.addYears(100);
        while (date.year() > today + 49) date = date.addYears(-100);
    }
    return date;
}

QString dateForBox(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }
