// The password window: switches the login at start on or off and sets the
// book password. "&Ok" stores both only when the two boxes match (the hash
// of the password, never the password itself); a mismatch says so and
// keeps the window open with nothing written.
#pragma once

#include <QWidget>

class frmMain;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Password : public QWidget {
    Q_OBJECT
public:
    explicit Password(frmMain& main);

    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label1 = nullptr;  // "Please enter 4 digits numbers or letters"
    QLabel* Label2 = nullptr;  // "Type Password"
    QLabel* Label3 = nullptr;  // "Retype to confirm"
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Check1_Click();
    void cmdOk_Click();

private:
    frmMain& main_;
};
