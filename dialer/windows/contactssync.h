// The main window's sync with the contacts server: keeps the current book's
// sync state beside the book (it hears every load and save of the book),
// syncs on request, on open, on save and every N minutes, shows progress
// with Cancel for long syncs, asks once about a certificate the system does
// not trust, and shows the last sync's time and outcome in the status bar.
//
// The sync itself runs on a worker thread, on a copy of the book's entries;
// its result is applied to the book here, on the window's thread, and the
// book and its state are saved together.
#pragma once

#include "booksession.h"
#include "booksync.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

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
    // Starts a sync unless one runs; `done` hears its outcome line.
    void syncNow();

    void bookLoaded(const std::string& path, const Book& book) override;
    void bookSaved(const std::string& path, const Book& book) override;
    void bookReordered(const std::vector<int>& newIndexOf) { sync_.reordered(newIndexOf); }

    QLabel* panel() const { return panel_; }

signals:
    void finished(const QString& outcome);

private:
    struct Job;
    void finish(const std::shared_ptr<Job>& job);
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
