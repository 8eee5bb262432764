// The login window, shown at start when the password is enabled. "OK"
// succeeds only when the typed text is the book password exactly (case,
// every character, length); "Cancel" fails. A clear password left by the
// Windows program opens the book once and is then replaced by its hash.
#pragma once

#include "settings.h"

#include <QDialog>

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    frmLogin(const SettingsFile& settings, Dialogs& dialogs, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;     // "Letters are case sensitive"
    QLabel* lblLabels = nullptr;  // "&Password:"
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();

private:
    const SettingsFile settings_;
    Dialogs& dialogs_;
    std::string stored_;
};
