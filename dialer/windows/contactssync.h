// The main window's sync with the contacts server: keeps the current book's
// sync state beside the book (it hears every load and save of the book),
// syncs on request, on open, on save and every N minutes, shows progress
// with Cancel for long syncs, asks once about a certificate the system does
// not trust, and shows the last sync's time and outcome in the status bar.
//
// The password goes only where the user set up this book to sync
// (serveraccess.h): a state file beside the book that names anything else
// stops the sync and asks first. The keyring and the network are used on a
// worker thread only.
//
// The sync itself runs on a worker thread, on a copy of the book's entries;
// its result is applied to the book here, on the window's thread, and the
// book and its state are saved together.
#pragma once

#include "booksession.h"
#include "booksync.h"
#include "serveraccess.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class frmMain;
class QLabel;
class QProgressDialog;
class QThread;
class QTimer;

namespace carddav {
class SecretStore;
}

class ContactsSync : public QObject, public BookSessionObserver {
    Q_OBJECT
public:
    ContactsSync(frmMain& main, carddav::SecretStore& secrets);
    ~ContactsSync() override;

    carddav::BookSync& bookSync() { return sync_; }
    carddav::SecretStore& secrets() { return secrets_; }
    bool running() const { return worker_ != nullptr; }
    // The status bar's text.
    QString statusText() const;

    // New settings from the Contacts Server window; kept beside the book.
    Status applySettings(const carddav::SyncSettings& settings);
    // Starts a sync unless one runs; `finished` hears its outcome line. Its
    // progress and questions show over `shownOver` (the main window when
    // null). A `typedPassword` is used instead of the keyring's and is kept
    // in the keyring once a sync with it succeeded (passwordKept).
    void syncNow(QWidget* shownOver = nullptr, const QString& typedPassword = {});
    // Stops a running sync (nothing more is sent).
    void cancel();

    // What the user set up for the current book (kelmarConfigPath("Contacts.ini")).
    std::optional<carddav::BookServer> setUp() const;
    Status recordSetUp(const carddav::BookServer& server);

    void bookLoaded(const std::string& path, const Book& book) override;
    void bookSaved(const std::string& path, const Book& book) override;
    void bookReordered(const std::vector<int>& newIndexOf) { sync_.reordered(newIndexOf); }

    QLabel* panel() const { return panel_; }

signals:
    void finished(const QString& outcome);
    void passwordKept();

private:
    struct Job;
    void finish(const std::shared_ptr<Job>& job, QWidget* over);
    void report(const QString& outcome);
    void restartTimer();

    frmMain& main_;
    carddav::SecretStore& secrets_;
    carddav::BookSync sync_;
    QThread* worker_ = nullptr;
    std::shared_ptr<Job> job_;
    QPointer<QProgressDialog> progress_;
    QTimer* every_ = nullptr;
    QLabel* panel_ = nullptr;
    bool applying_ = false;
};
