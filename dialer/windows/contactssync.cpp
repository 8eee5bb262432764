#include "contactssync.h"

#include "davurl.h"
#include "dialogs.h"
#include "frmMain.h"
#include "profile.h"
#include "qthttp.h"
#include "safefile.h"
#include "secretstore.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>

struct ContactsSync::Job {
    std::vector<Entry> entries;
    carddav::SyncState state;
    CustomCaptions captions;
    carddav::ServerAccess access;   // where the password may go (no password in it)
    std::string origin, user;       // the keyring item: the exact origin the requests go to
    std::optional<std::string> typed;   // a password typed in Contacts Server, not yet kept
    bool kept = false;              // `typed` is now in the keyring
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

namespace {

// The status bar's sync field: as wide as its line where the bar has room;
// where it has not, the line ends in "..." and its tooltip holds it whole
// (the Contacts Server window shows it whole too).
class SyncField : public QLabel {
public:
    explicit SyncField(QWidget* parent) : QLabel(parent) {}
    QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height()}; }
    void show(const QString& line, const QString& whole) {
        setText(line);
        setToolTip(whole.isEmpty() ? line : whole);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

}  // namespace

ContactsSync::ContactsSync(frmMain& main, carddav::SecretStore& secrets)
    : QObject(&main), main_(main), secrets_(secrets) {
    panel_ = new SyncField(main.StatusBar1);
    panel_->setObjectName(QStringLiteral("SyncPanel"));
    main.StatusBar1->addPermanentWidget(panel_);
    every_ = new QTimer(this);
    connect(every_, &QTimer::timeout, this, [this] { syncNow(); });
}

std::optional<carddav::BookServer> ContactsSync::setUp() const {
    if (main_.currentBookPath().empty()) return std::nullopt;
    return carddav::LoadBookServer(kelmarConfigPath("Contacts.ini"), main_.currentBookPath());
}

Status ContactsSync::recordSetUp(const carddav::BookServer& server) {
    if (main_.currentBookPath().empty()) return Status::failure(ENOENT, "the book has no file yet");
    return carddav::SaveBookServer(kelmarConfigPath("Contacts.ini"), main_.currentBookPath(), server);
}

void ContactsSync::cancel() {
    if (job_) job_->stop();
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
    static_cast<SyncField*>(panel_)->show(statusText().isEmpty() ? outcome : statusText(), outcome);
    emit finished(outcome);
}

void ContactsSync::restartTimer() {
    const int minutes = sync_.state().settings.configured() ? sync_.state().settings.everyMinutes : 0;
    if (minutes > 0) every_->start(minutes * 60 * 1000);
    else every_->stop();
}

Status ContactsSync::applySettings(const carddav::SyncSettings& settings) {
    carddav::SyncState& state = sync_.state();
    if (!carddav::SameCollection(state.settings.collection, settings.collection)) {
        // Another address book: what this book knew of the old one is no use.
        state.records.clear();
        state.syncToken.clear();
        state.lastTime.clear();
    }
    state.settings = settings;
    restartTimer();
    const std::string& path = main_.currentBookPath();
    if (path.empty()) return Status::failure(ENOENT, "the book has no file yet");
    return sync_.keep(path, main_.book());
}

void ContactsSync::bookLoaded(const std::string& path, const Book& book) {
    const Status s = sync_.loaded(path, book);
    if (!s.ok()) qWarning("The sync state of %s is not usable: %s", path.c_str(), s.text().c_str());
    restartTimer();
    static_cast<SyncField*>(panel_)->show(statusText(), {});
    if (sync_.state().settings.configured() && sync_.state().settings.onOpen)
        QTimer::singleShot(0, this, [this] { syncNow(); });
}

void ContactsSync::bookSaved(const std::string& path, const Book& book) {
    const Status s = sync_.saved(path, book);
    if (!s.ok()) qWarning("The sync state beside %s was not saved: %s", path.c_str(), s.text().c_str());
    if (path == main_.currentBookPath() && sync_.state().settings.configured() && sync_.state().settings.onSave &&
        !applying_)
        QTimer::singleShot(0, this, [this] { syncNow(); });
}

void ContactsSync::syncNow(QWidget* shownOver, const QString& typedPassword) {
    if (worker_) return;
    QWidget* over = shownOver ? shownOver : &main_;
    const carddav::SyncSettings& s = sync_.state().settings;
    if (!s.configured()) return report(QStringLiteral("No contacts server is set up for this book."));
    if (main_.currentBookPath().empty())
        return report(QStringLiteral("Contacts sync needs a saved book: save the book first."));
    // The state file came with the book and may come from anyone: only what
    // the user set up here says where the password goes.
    std::optional<carddav::BookServer> setUp = this->setUp();
    if (const Status known = carddav::CheckSetUp(s, setUp); !known.ok()) {
        if (main_.dialogs().message(over, main_.windowTitle(), QString::fromStdString(known.text()),
                                    Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
            every_->stop();   // asked once; Contacts Server sets it up
            return report(QStringLiteral("Contacts sync stopped: this book's sync file names a server that has not "
                                         "been set up for it here (Options > Contacts Server)."));
        }
        carddav::BookServer confirmed;
        confirmed.server = carddav::ExactOrigin(s.server);
        confirmed.user = s.user;
        confirmed.collection = s.collection;
        confirmed.origins = {confirmed.server};
        const std::string at = carddav::ExactOrigin(s.collection);
        if (at != confirmed.server) confirmed.origins.push_back(at);
        if (const Status kept = recordSetUp(confirmed); !kept.ok())
            return report(QString::fromStdString("Contacts sync stopped: " + kept.text() + "."));
        setUp = confirmed;
    }
    // The book on disk as it is here, and every new entry's card named in
    // the state, before anything goes to the server.
    if (const Status ready = sync_.prepare(main_.book(), main_.currentBookPath()); !ready.ok())
        return report(QString::fromStdString("Contacts sync did not start: " + ready.text() + "."));
    auto job = std::make_shared<Job>();
    job->entries.assign(main_.book().entries().begin(), main_.book().entries().end());
    job->state = sync_.state();
    job->captions = main_.customCaptions();
    job->access = carddav::AccessOf(*setUp);
    job->origin = carddav::ExactOrigin(s.collection);
    job->user = s.user;
    if (!typedPassword.isEmpty()) job->typed = typedPassword.toStdString();
    job_ = job;
    carddav::SecretStore& secrets = secrets_;
    worker_ = QThread::create([job, &secrets] {
        // The keyring may wait for its unlock prompt as long as the user
        // takes: on this thread, where Cancel and the session's end reach it.
        Status asked;
        std::optional<std::string> password =
            job->typed ? job->typed : secrets.lookup(job->origin, job->user, &asked, &job->keyring);
        if (!password) {
            job->refused = job->cancel ? "Sync cancelled; what was done is kept."
                           : asked.ok() ? "Contacts sync: no password is stored; enter it in Contacts Server."
                                        : "Contacts sync: " + asked.text() + ".";
            return;
        }
        carddav::ServerAccess access = job->access;
        access.password = *password;
        std::fill(password->begin(), password->end(), '\0');
        carddav::QtHttpClient client(access);
        std::fill(access.password.begin(), access.password.end(), '\0');
        client.setCancel(&job->cancel);
        job->result = carddav::Sync(client, job->entries, job->state, job->captions, [&job](int done, int total) {
            job->done = done;
            job->total = std::max(total, 1);
            return !job->cancel.load();
        });
        // A typed password is kept once the server took it; a refused one
        // never replaces the one that worked.
        if (job->typed && job->result.status.ok() && !job->cancel)
            job->kept = secrets.store(job->origin, job->user, *job->typed, &job->keyring).ok();
    });
    QPointer<QWidget> overWindow(over);
    connect(worker_, &QThread::finished, this, [this, job, overWindow] { finish(job, overWindow); });

    // Over the window that asked for it, so that window stays in front.
    progress_ = new QProgressDialog(QStringLiteral("Syncing contacts with the server..."), QStringLiteral("&Cancel"), 0,
                                    100, over);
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

void ContactsSync::finish(const std::shared_ptr<Job>& job, QWidget* over) {
    worker_->deleteLater();
    worker_ = nullptr;
    job_.reset();
    if (progress_) progress_->deleteLater();
    if (!over) over = &main_;
    if (job->kept) emit passwordKept();
    if (!job->refused.empty()) return report(QString::fromStdString(job->refused));
    carddav::SyncResult& result = job->result;
    carddav::SyncSettings& settings = sync_.state().settings;
    std::optional<carddav::BookServer> setUp = this->setUp();
    if (result.untrustedCertificate && !result.certificateFingerprint.empty() && setUp &&
        !(setUp->pinHost == result.certificateHost && carddav::SameFingerprint(setUp->pin, result.certificateFingerprint))) {
        const bool another = !setUp->pin.empty() && setUp->pinHost == result.certificateHost;
        const QString text = QString::fromStdString(carddav::CertificateQuestion(
            result.certificateHost, result.certificateProblem, result.certificateFingerprint, another));
        if (main_.dialogs().message(over, main_.windowTitle(), text, Dialogs::Icon::Question,
                                    Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
            setUp->pinHost = result.certificateHost;
            setUp->pin = result.certificateFingerprint;
            if (const Status kept = recordSetUp(*setUp); !kept.ok())
                return report(QString::fromStdString("Contacts sync stopped: " + kept.text() + "."));
            carddav::SyncSettings trusted = settings;
            trusted.certificate = result.certificateFingerprint;
            applySettings(trusted);
            syncNow(over == &main_ ? nullptr : over, job->typed ? QString::fromStdString(*job->typed) : QString());
            return;
        }
    }
    if (result.deletionsToConfirm > 0) {
        sync_.apply(result, main_.book(), main_.currentBookPath(), {});  // ends the sync in flight; changes nothing
        const QString text =
            QStringLiteral("%1\n\nThey were deleted in this book since its last sync, or the book was put back "
                           "from an older copy. Delete these %2 contacts on the server too?")
                .arg(QString::fromStdString(result.status.text()))
                .arg(result.deletionsToConfirm);
        if (main_.dialogs().message(over, main_.windowTitle(), text, Dialogs::Icon::Question,
                                    Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
            return report(QString::fromStdString(result.status.text()));
        sync_.state().deletionsConfirmed = true;
        syncNow(over == &main_ ? nullptr : over, job->typed ? QString::fromStdString(*job->typed) : QString());
        return;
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
