// Every control carries its documented name as objectName, so tests find
// it, and as accessible description, so assistive technology (and the
// end-to-end tests, through AT-SPI) can tell the controls apart. The
// accessible name stays the natural one (a button's caption, a label's
// text, a box's buddy label): that is what a screen reader speaks.
#pragma once

#include <QString>
#include <QWidget>

template <typename W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    widget->setAccessibleDescription(name);
    return widget;
}
