// "Contacts Server" (Options > "Contacts &Server..."): the CardDAV server of
// the current book (an https address, plain http only to this machine),
// the user name and password (kept in the desktop's Secret Service), the
// address book chosen from those the server lists, and when to sync: on
// open, on save, every N minutes. "Sync &now" stores the settings and
// syncs. The settings belong to the book and are kept beside it.
#pragma once

#include "syncstate.h"

#include <QWidget>

class ContactsSync;
class frmMain;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class ContactsServer : public QWidget {
    Q_OBJECT
public:
    ContactsServer(frmMain& main, ContactsSync& sync);

    QLineEdit* txtServer = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdFind = nullptr;       // lists the address books
    QComboBox* cboBook = nullptr;
    QCheckBox* chkOnOpen = nullptr;
    QCheckBox* chkOnSave = nullptr;
    QSpinBox* spnEvery = nullptr;         // minutes; 0: never
    QLabel* lblCertificate = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdSyncNow = nullptr;
    QPushButton* cmdOkay = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdFind_Click();
    // Checks and stores the settings (and a typed password); false, with the
    // reason shown, when they cannot be used.
    bool store();

private:
    void say(const QString& line);

    frmMain& main_;
    ContactsSync& sync_;
    carddav::SyncSettings pending_;
};
