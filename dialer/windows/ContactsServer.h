// "Contacts Server" (Options > "Contacts &Server..."): the CardDAV server of
// the current book (an https address, plain http only to this machine),
// the user name and password (kept in the desktop's Secret Service), the
// address book chosen from those the server lists, and when to sync: on
// open, on save, every N minutes. "Sync &now" stores the settings and
// syncs. The settings belong to the book and are kept beside it; what the
// user confirms here is also recorded as this book's server on this
// machine, the only place the password may go.
//
// Finding the address books and the keyring run on a worker thread: the
// window stays live, "S&top" ends a find (nothing more is sent), and
// closing the window ends it too. A typed password is kept only when the
// user confirms it and the server has not refused it, so Cancel leaves the
// last accepted one in the keyring.
#pragma once

#include "serveraccess.h"
#include "syncstate.h"

#include <QWidget>
#include <memory>

class ContactsSync;
class frmMain;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QThread;

class ContactsServer : public QWidget {
    Q_OBJECT
public:
    ContactsServer(frmMain& main, ContactsSync& sync);
    ~ContactsServer() override;

    QLineEdit* txtServer = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdFind = nullptr;       // lists the address books
    QPushButton* cmdStopFind = nullptr;   // ends a find under way
    QComboBox* cboBook = nullptr;
    QLabel* lblBook = nullptr;
    QCheckBox* chkOnOpen = nullptr;
    QCheckBox* chkOnSave = nullptr;
    QSpinBox* spnEvery = nullptr;         // minutes; 0: never
    QLabel* lblCertificate = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdSyncNow = nullptr;
    QPushButton* cmdOkay = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdFind_Click();
    // Whether the keyring or the server is being asked.
    bool busy() const { return task_ != nullptr; }

signals:
    // A find or a keyring call ended (its outcome is in lblStatus).
    void taskEnded();

private:
    struct Task;
    enum class Then { Close, Sync };
    // Checks the settings, keeps a typed password, records them, then
    // closes or syncs; false, with the reason shown, when they cannot be used.
    bool store(Then then);
    bool record(const carddav::SyncSettings& s);
    void start(const std::shared_ptr<Task>& task);
    void ended(const std::shared_ptr<Task>& task);
    void found(const std::shared_ptr<Task>& task);
    void setBusy(bool finding);
    void showCertificate();
    void say(const QString& line);

    frmMain& main_;
    ContactsSync& sync_;
    carddav::SyncSettings pending_;
    carddav::BookServer server_;          // origins accepted and the pin, as far as the user went
    QThread* worker_ = nullptr;
    std::shared_ptr<Task> task_;
    std::string accepted_;                // the password the server last took (for this window's life)
    QString refused_;                     // the typed password the server last refused
};
