#include "pictures.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace {

QDate toDate(const LocalDateTime& t) { return QDate(t.year, t.month, t.day); }

// The locale's long time format carries the zone's name ("t"); the time
// pictures show hours, minutes and seconds only.
QString timeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        out += c;
    }
    return out.simplified();
}

}  // namespace

QString formatShortDate(const LocalDateTime& t) {
    return QLocale::system().toString(toDate(t), QLocale::ShortFormat);
}

QString formatLongDate(const LocalDateTime& t) {
    return QLocale::system().toString(toDate(t), QLocale::LongFormat);
}

QString formatTimeOfDay(const LocalDateTime& t) {
    const QLocale locale = QLocale::system();
    return locale.toString(QTime(t.hour, t.minute, t.second), timeFormatWithoutZone(locale));
}
