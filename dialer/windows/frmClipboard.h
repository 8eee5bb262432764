// The clipboard window, "Clipboard options": copies the entry shown in the
// main window, as a mailing address or whole, to the clipboard. Neither
// option is chosen at first; "&Okay" without a choice does nothing.
#pragma once

#include <QWidget>

class frmMain;
class QGroupBox;
class QPushButton;
class QRadioButton;

class frmClipboard : public QWidget {
    Q_OBJECT
public:
    explicit frmClipboard(frmMain& main);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;   // mailing address
    QRadioButton* Option2 = nullptr;   // all of the entry
    QPushButton* cmdOkay = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOkay_Click();

private:
    frmMain& main_;
};
