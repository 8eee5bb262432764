// The date and time pictures of the time synchroniser, in the desktop's
// regional settings (QLocale::system()):
//   "ddddd"  short date       formatShortDate
//   "dddddd" long date        formatLongDate
//   "ttttt"  time with seconds formatTimeOfDay (never the zone's name)
#pragma once

#include "clock.h"

#include <QString>

QString formatShortDate(const LocalDateTime& t);
QString formatLongDate(const LocalDateTime& t);
QString formatTimeOfDay(const LocalDateTime& t);
