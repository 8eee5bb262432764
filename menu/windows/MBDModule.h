// MBDModule: the call that every launcher window uses for its own message
// box, and the shared result (the index of the button last clicked).
#pragma once

#include "dialogs.h"

#include <QString>

namespace MBDModule {

// Index (0, 1 or 2) of the button last clicked in the box.
extern short result;

// Shows MFormDeluxe modally; returns the clicked index and leaves it in
// `result`. An empty caption hides its slot.
short show(QWidget* parent, const QString& text, const QString& caption0, const QString& caption1,
           const QString& caption2, short picture, const QString& title);

}  // namespace MBDModule

// The real program's dialogs: Qt's, except that chooser questions appear
// in the launcher's own box.
class DeluxeDialogs : public QtDialogs {
public:
    int choose(QWidget* parent, const QString& title, const QString& text, int picture,
               const QStringList& captions) override;
};
