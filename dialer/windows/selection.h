// The dial chooser, "Select Number to dial": one button per phone field of
// the current entry. A button dials the number through the main window's
// modem, asks the user to pick up the phone and hangs the modem up once
// they confirm; then the chooser closes. Any failure shows "You are using
// your comm port" and the chooser stays open. With the phone application's
// route the number goes to the desktop's tel: handler instead. On both
// routes a number that cannot be dialled (no digit, a control character)
// is refused with its reason, and nothing is sent. Modeless.
#pragma once

#include "entry.h"
#include "status.h"

#include <QWidget>

class frmMain;
class QPushButton;

class selection : public QWidget {
    Q_OBJECT
public:
    explicit selection(frmMain& main);

    QPushButton* cmdHome = nullptr;
    QPushButton* cmdWork = nullptr;
    QPushButton* cmdCell = nullptr;
    QPushButton* cmdPager = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Dials `field` of the current entry; the title word heads the box.
    void dial(Field field, const char* titleWord);

private:
    // The phone application's route: "tel:" + the number, to the desktop's handler.
    void dialByPhoneApplication(Field field);
    // "This number cannot be dialled: " and the reason.
    void refuseNumber(const Status& why);

    frmMain& main_;
};
