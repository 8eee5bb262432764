// The find window, "Find Entry by Last Name": every change of its text
// selects the first matching name in the main window (find as you type).
// "&OK" and "&Cancel" only close it.
#pragma once

#include <QWidget>

class frmMain;
class QLabel;
class QLineEdit;
class QPushButton;

class find : public QWidget {
    Q_OBJECT
public:
    explicit find(frmMain& main);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Text1_Change();

private:
    frmMain& main_;
};
