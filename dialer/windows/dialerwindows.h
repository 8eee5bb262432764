// The windows the main window opens from its buttons and menus: the dial
// chooser, the port dialog, captions, colour, password, calendar and about.
// main() wires them with dialerWindows(); a test wires the same.
#pragma once

#include "services.h"

#include <QDate>
#include <QString>
#include <optional>

LaterWindows dialerWindows();

// The date box's text as a date (the short date form of the locale, a
// two-digit year taken within fifty years of today), and back.
std::optional<QDate> dateFromBox(const QString& text);
QString dateForBox(const QDate& date);
