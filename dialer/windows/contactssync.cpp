#include "contactssync.h"

#include "dialogs.h"
#include "frmMain.h"
#include "qthttp.h"
#include "safefile.h"
#include "secretstore.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <atomic>

struct ContactsSync::Job {
    std::vector<Entry> entries;
    carddav::SyncState state;
    CustomCaptions captions;
    std::string server, user;
    QString certificate;
    std::atomic<int> done{0}, total{1};
    std::atomic<bool> cancel{false};
    carddav::SecretCancel keyring;
    std::string refused;   // why no sync ran (no password); empty: `result` holds the outcome
    carddav::SyncResult result;

    void stop() {
        cancel = true;
        keyring.cancel();
    }
};

ContactsSync::ContactsSync(frmMain& main, carddav::SecretStore& secrets)
    : QObject(&main), main_(main), secrets_(secrets) {
    panel_ = new QLabel(main.StatusBar1);
    panel_->setObjectName(QStringLiteral("SyncPanel"));
    main.StatusBar1->addPermanentWidget(panel_);
    every_ = new QTimer(this);
    connect(every_, &QTimer::timeout, this, &ContactsSync::syncNow);
}

ContactsSync::~ContactsSync() {
    if (job_) job_->stop();
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

QString ContactsSync::statusText() const {
    const carddav::SyncState& s = sync_.state();
    if (!s.settings.configured() || s.lastTime.empty()) return {};
    return QStringLiteral("Contacts %1: %2").arg(QString::fromStdString(s.lastTime), QString::fromStdString(s.lastOutcome));
}

void ContactsSync::report(const QString& outcome) {
    panel_->setText(statusText().isEmpty() ? outcome : statusText());
    panel_->setToolTip(outcome);
    emit finished(outcome);
}

void ContactsSync::restartTimer() {
    const int minutes = sync_.state().settings.configured() ? sync_.state().settings.everyMinutes : 0;
    if (minutes > 0) every_->start(minutes * 60 * 1000);
    else every_->stop();
}

Status ContactsSync::applySettings(const carddav::SyncSettings& settings) {
    carddav::SyncState& state = sync_.state();
    if (state.settings.collection != settings.collection) {
        // Another address book: what this book knew of the old one is no use.
        state.records.clear();
        state.syncToken.clear();
        state.lastTime.clear();
    }
    state.settings = settings;
    restartTimer();
    const std::string& path = main_.currentBookPath();
    if (path.empty()) return Status::failure(ENOENT, "the book has no file yet");
    std::string bytes;
    Status read = readFile(path, bytes);
    if (!read.ok()) return read;
    return carddav::SaveState(path, bytes, main_.book(), state);
}

void ContactsSync::bookLoaded(const std::string& path, const Book& book) {
    const Status s = sync_.loaded(path, book);
    if (!s.ok()) qWarning("The sync state of %s is not usable: %s", path.c_str(), s.text().c_str());
    restartTimer();
    panel_->setText(statusText());
    if (sync_.state().settings.configured() && sync_.state().settings.onOpen)
        QTimer::singleShot(0, this, &ContactsSync::syncNow);
}

void ContactsSync::bookSaved(const std::string& path, const Book& book) {
    const Status s = sync_.saved(path, book);
    if (!s.ok()) qWarning("The sync state beside %s was not saved: %s", path.c_str(), s.text().c_str());
    if (path == main_.currentBookPath() && sync_.state().settings.configured() && sync_.state().settings.onSave &&
        !applying_)
        QTimer::singleShot(0, this, &ContactsSync::syncNow);
}

void ContactsSync::syncNow() {
    if (worker_) return;
    const carddav::SyncSettings& s = sync_.state().settings;
    if (!s.configured()) return report(QStringLiteral("No contacts server is set up for this book."));
    if (main_.currentBookPath().empty())
        return report(QStringLiteral("Contacts sync needs a saved book: save the book first."));
    auto job = std::make_shared<Job>();
    job->entries = main_.book().entries();
    job->state = sync_.state();
    job->captions = main_.customCaptions();
    job->server = s.server;
    job->user = s.user;
    job->certificate = QString::fromStdString(s.certificate);
    job_ = job;
    carddav::SecretStore& secrets = secrets_;
    worker_ = QThread::create([job, &secrets] {
        // The keyring may wait for its unlock prompt as long as the user
        // takes: on this thread, where Cancel and the session's end reach it.
        Status asked;
        std::optional<std::string> password = secrets.lookup(job->server, job->user, &asked, &job->keyring);
        if (!password) {
            job->refused = job->cancel ? "Sync cancelled; what was done is kept."
                           : asked.ok() ? "Contacts sync: no password is stored; enter it in Contacts Server."
                                        : "Contacts sync: " + asked.text() + ".";
            return;
        }
        carddav::QtHttpClient client(QString::fromStdString(job->user), QString::fromStdString(*password),
                                     job->certificate);
        std::fill(password->begin(), password->end(), '\0');
        client.setCancel(&job->cancel);
        job->result = carddav::Sync(client, job->entries, job->state, job->captions, [&job](int done, int total) {
            job->done = done;
            job->total = std::max(total, 1);
            return !job->cancel.load();
        });
    });
    connect(worker_, &QThread::finished, this, [this, job] { finish(job); });

    progress_ = new QProgressDialog(QStringLiteral("Syncing contacts with the server..."), QStringLiteral("&Cancel"), 0,
                                    100, &main_);
    progress_->setObjectName(QStringLiteral("SyncProgress"));
    progress_->setWindowTitle(main_.windowTitle());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(700);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, [job] { job->stop(); });
    auto* poll = new QTimer(progress_);
    connect(poll, &QTimer::timeout, progress_, [this, job] {
        if (progress_ && !job->cancel) progress_->setValue(std::min(99, job->done * 100 / std::max(1, job->total.load())));
    });
    poll->start(100);
    panel_->setText(QStringLiteral("Syncing contacts..."));
    worker_->start();
}

void ContactsSync::finish(const std::shared_ptr<Job>& job) {
    worker_->deleteLater();
    worker_ = nullptr;
    job_.reset();
    if (progress_) progress_->deleteLater();
    if (!job->refused.empty()) return report(QString::fromStdString(job->refused));
    carddav::SyncResult& result = job->result;
    carddav::SyncSettings& settings = sync_.state().settings;
    if (result.untrustedCertificate && !result.certificateFingerprint.empty() &&
        result.certificateFingerprint != settings.certificate) {
        const QString text =
            QStringLiteral("The certificate of %1 is not vouched for by an authority this system trusts%2.\n\n"
                           "SHA-256 fingerprint:\n%3\n\nTrust this certificate for this book's address book?")
                .arg(QString::fromStdString(settings.server),
                     settings.certificate.empty() ? QString() : QStringLiteral(", and it is not the one you trusted before"),
                     QString::fromStdString(result.certificateFingerprint));
        if (main_.dialogs().message(&main_, main_.windowTitle(), text, Dialogs::Icon::Question,
                                    Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
            carddav::SyncSettings trusted = settings;
            trusted.certificate = result.certificateFingerprint;
            applySettings(trusted);
            syncNow();
            return;
        }
    }
    const std::string when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")).toStdString();
    applying_ = true;
    const Status applied = sync_.apply(result, main_.book(), main_.currentBookPath(), when);
    applying_ = false;
    std::string outcome = result.summary();
    if (!applied.ok()) {
        outcome = "The sync's changes could not be saved: " + applied.text() + ".";
        sync_.state().lastOutcome = outcome;
    }
    report(QString::fromStdString(outcome));
}
