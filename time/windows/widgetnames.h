// Every control carries its documented name twice: as objectName, so tests
// find it, and as accessible name, so assistive technology (and the
// end-to-end tests, through AT-SPI) can read it.
#pragma once

#include <QString>
#include <QWidget>

template <typename W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    widget->setAccessibleName(name);
    return widget;
}
