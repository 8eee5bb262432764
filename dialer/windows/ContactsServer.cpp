#include "ContactsServer.h"

#include "buttonrow.h"
#include "centre.h"
#include "contactssync.h"
#include "dialogs.h"
#include "discovery.h"
#include "frmMain.h"
#include "qthttp.h"
#include "secretstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

// One find or one keyring store, on the worker thread.
struct ContactsServer::Task {
    enum Kind { Find, Keep } kind = Find;
    Then then = Then::Close;              // Keep: what follows
    std::string server, user, password;   // password: typed, else looked up (Find)
    bool typed = false;
    carddav::ServerAccess access;         // origins and pin, no password
    std::string keepAt;                   // Keep: the keyring item's origin
    std::string alsoAt;                   // Find: where else the keyring may hold it (the book's origin)
    carddav::SyncSettings settings;       // Keep: what is recorded afterwards
    std::atomic<bool> cancel{false};
    carddav::SecretCancel keyring;

    Status status;                        // the keyring's answer
    carddav::DiscoveryResult result;

    void stop() {
        cancel = true;
        keyring.cancel();
    }
    ~Task() { std::fill(password.begin(), password.end(), '\0'); }
};

ContactsServer::ContactsServer(frmMain& main, ContactsSync& sync)
    : QWidget(&main, Qt::Window), main_(main), sync_(sync), pending_(sync.bookSync().state().settings) {
    setObjectName(QStringLiteral("ContactsServer"));
    setWindowTitle(QStringLiteral("Contacts Server"));
    centreWhenShown(this);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);
    if (const std::optional<carddav::BookServer> known = sync_.setUp()) server_ = *known;

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto line = [this](const char* name, const QString& text) {
        auto* box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    txtServer = line("txtServer", QString::fromStdString(pending_.server));
    txtServer->setPlaceholderText(QStringLiteral("https://dav.example.org"));
    txtUser = line("txtUser", QString::fromStdString(pending_.user));
    txtPassword = line("txtPassword", {});
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setPlaceholderText(QStringLiteral("kept in the desktop's keyring"));
    form->addRow(QStringLiteral("&Server:"), txtServer);
    form->addRow(QStringLiteral("&User name:"), txtUser);
    form->addRow(QStringLiteral("&Password:"), txtPassword);

    cboBook = new QComboBox(this);
    cboBook->setObjectName(QStringLiteral("cboBook"));
    if (pending_.configured()) cboBook->addItem(QString::fromStdString(pending_.collection),
                                                QString::fromStdString(pending_.collection));
    cmdFind = new QPushButton(QStringLiteral("&Find Address Books"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdStopFind = new QPushButton(QStringLiteral("S&top"), this);
    cmdStopFind->setObjectName(QStringLiteral("cmdStopFind"));
    cmdStopFind->setEnabled(false);
    auto* bookRow = new QHBoxLayout;
    bookRow->addWidget(cboBook, 1);
    bookRow->addWidget(cmdFind);
    bookRow->addWidget(cmdStopFind);
    // A label of its own, so that its "&" is Alt+A to the list.
    lblBook = new QLabel(QStringLiteral("&Address book:"), this);
    lblBook->setObjectName(QStringLiteral("lblBook"));
    lblBook->setBuddy(cboBook);
    form->addRow(lblBook, bookRow);

    // "b": "o" is OK's.
    chkOnOpen = new QCheckBox(QStringLiteral("Sync when the &book is opened"), this);
    chkOnOpen->setObjectName(QStringLiteral("chkOnOpen"));
    chkOnOpen->setChecked(pending_.onOpen);
    chkOnSave = new QCheckBox(QStringLiteral("Sync when the book is sa&ved"), this);
    chkOnSave->setObjectName(QStringLiteral("chkOnSave"));
    chkOnSave->setChecked(pending_.onSave);
    spnEvery = new QSpinBox(this);
    spnEvery->setObjectName(QStringLiteral("spnEvery"));
    spnEvery->setRange(0, 24 * 60);
    spnEvery->setSuffix(QStringLiteral(" minutes"));
    spnEvery->setSpecialValueText(QStringLiteral("never"));
    spnEvery->setValue(pending_.everyMinutes);
    form->addRow(QString(), chkOnOpen);
    form->addRow(QString(), chkOnSave);
    form->addRow(QStringLiteral("Sync &every:"), spnEvery);
    column->addLayout(form);

    lblCertificate = new QLabel(this);
    lblCertificate->setObjectName(QStringLiteral("lblCertificate"));
    lblCertificate->setWordWrap(true);
    lblCertificate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showCertificate();
    column->addWidget(lblCertificate);
    lblStatus = new QLabel(sync_.statusText(), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    column->addWidget(lblStatus);

    cmdSyncNow = namedButton(QStringLiteral("Sync &now"), QStringLiteral("cmdSyncNow"), this);
    cmdOkay = namedButton(QStringLiteral("&OK"), QStringLiteral("cmdOkay"), this);
    cmdOkay->setDefault(true);
    cmdCancel = namedButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    column->addLayout(buttonRow({cmdSyncNow, cmdOkay, cmdCancel}));
    setMinimumWidth(460);

    connect(cmdFind, &QPushButton::clicked, this, &ContactsServer::cmdFind_Click);
    connect(cmdStopFind, &QPushButton::clicked, this, [this] {
        if (task_) task_->stop();
    });
    connect(cmdSyncNow, &QPushButton::clicked, this, [this] { store(Then::Sync); });
    connect(cmdOkay, &QPushButton::clicked, this, [this] { store(Then::Close); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        txtPassword->clear();   // a typed password goes nowhere
        close();
    });
    connect(&sync_, &ContactsSync::finished, this, [this](const QString& outcome) { say(outcome); });
    connect(&sync_, &ContactsSync::passwordKept, this, [this] {
        accepted_ = txtPassword->text().toStdString();
        txtPassword->clear();
    });
}

ContactsServer::~ContactsServer() {
    // Closed mid-find: the find ends (nothing more is sent) before the window goes.
    if (task_) task_->stop();
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
    std::fill(accepted_.begin(), accepted_.end(), '\0');
}

void ContactsServer::say(const QString& line) { lblStatus->setText(line); }

void ContactsServer::showCertificate() {
    if (server_.pin.empty()) return lblCertificate->clear();
    lblCertificate->setText(QStringLiteral("Trusted certificate of %1 (SHA-256): %2")
                                .arg(QString::fromStdString(server_.pinHost), QString::fromStdString(server_.pin)));
}

void ContactsServer::setBusy(bool finding) {
    const bool busy = task_ != nullptr;
    cmdFind->setEnabled(!busy);
    cmdStopFind->setEnabled(busy && finding);
    cmdSyncNow->setEnabled(!busy);
    cmdOkay->setEnabled(!busy);
}

void ContactsServer::start(const std::shared_ptr<Task>& task) {
    task_ = task;
    carddav::SecretStore& secrets = sync_.secrets();
    worker_ = QThread::create([task, &secrets] {
        if (task->kind == Task::Keep) {
            task->status = secrets.store(task->keepAt, task->user, task->password, &task->keyring);
            return;
        }
        if (task->password.empty()) {
            std::optional<std::string> stored =
                secrets.lookup(carddav::ExactOrigin(task->server), task->user, &task->status, &task->keyring);
            if (!stored && task->status.ok() && !task->alsoAt.empty() && !task->cancel)
                stored = secrets.lookup(task->alsoAt, task->user, &task->status, &task->keyring);
            if (!stored) return;
            task->password = *stored;
        }
        if (task->cancel) return;
        carddav::ServerAccess access = task->access;
        access.password = task->password;
        carddav::QtHttpClient client(access);
        std::fill(access.password.begin(), access.password.end(), '\0');
        client.setCancel(&task->cancel);
        task->result = carddav::Discover(client, task->server, task->access.origins);
    });
    connect(worker_, &QThread::finished, this, [this, task] { ended(task); });
    setBusy(task->kind == Task::Find);
    worker_->start();
}

void ContactsServer::cmdFind_Click() {
    if (task_) return;
    const std::string server = txtServer->text().trimmed().toStdString();
    const Status address = carddav::CheckServerAddress(server);
    if (!address.ok()) return say(QString::fromStdString(address.text()));
    auto task = std::make_shared<Task>();
    task->kind = Task::Find;
    task->server = server;
    task->user = txtUser->text().trimmed().toStdString();
    task->password = txtPassword->text().toStdString();
    task->typed = !task->password.empty();
    // Origins accepted before count only for the same server.
    if (server_.server != carddav::ExactOrigin(server)) server_ = carddav::BookServer{};
    server_.server = carddav::ExactOrigin(server);
    if (std::find(server_.origins.begin(), server_.origins.end(), server_.server) == server_.origins.end())
        server_.origins.push_back(server_.server);
    task->access = carddav::AccessOf(server_);
    task->access.user = task->user;
    // The keyring item goes with the address book's origin, which may be
    // another that the user accepted for this server.
    if (server_.user == task->user && !server_.collection.empty()) task->alsoAt = carddav::ExactOrigin(server_.collection);
    say(QStringLiteral("Looking for the address books..."));
    start(task);
}

void ContactsServer::ended(const std::shared_ptr<Task>& task) {
    worker_->deleteLater();
    worker_ = nullptr;
    task_.reset();
    setBusy(false);
    if (task->kind == Task::Find) found(task);
    else if (task->cancel) say(QStringLiteral("Cancelled."));
    else if (!task->status.ok()) say(QString::fromStdString(task->status.text() + "."));
    else if (record(task->settings)) {
        accepted_ = task->password;
        txtPassword->clear();
        if (task->then == Then::Close) close();
        else sync_.syncNow(this);
    }
    if (!task_) emit taskEnded();   // not when a question led to another find
}

void ContactsServer::found(const std::shared_ptr<Task>& task) {
    if (task->cancel) return say(QStringLiteral("Finding the address books was stopped; nothing more was sent."));
    if (!task->status.ok()) return say(QString::fromStdString(task->status.text() + "."));
    if (task->password.empty())
        return say(QStringLiteral("Type the password: the keyring holds none for %1 at %2.")
                       .arg(QString::fromStdString(task->user), QString::fromStdString(carddav::ExactOrigin(task->server))));
    const carddav::DiscoveryResult& found = task->result;
    auto again = [this, task] {
        // The same password again, whether typed or found in the keyring.
        auto next = std::make_shared<Task>();
        next->kind = Task::Find;
        next->server = task->server;
        next->user = task->user;
        next->password = task->password;
        next->typed = task->typed;
        next->access = carddav::AccessOf(server_);
        next->access.user = task->user;
        say(QStringLiteral("Looking for the address books..."));
        start(next);
    };
    if (found.untrustedCertificate && !found.certificateFingerprint.empty() &&
        !(found.certificateHost == server_.pinHost && carddav::SameFingerprint(found.certificateFingerprint, server_.pin))) {
        const bool another = !server_.pin.empty() && server_.pinHost == found.certificateHost;
        const QString text = QString::fromStdString(carddav::CertificateQuestion(
            found.certificateHost, found.certificateProblem, found.certificateFingerprint, another));
        if (main_.dialogs().message(this, windowTitle(), text, Dialogs::Icon::Question, Dialogs::Buttons::YesNo) !=
            Dialogs::Answer::Yes)
            return say(QStringLiteral("The server's certificate is not trusted."));
        server_.pinHost = found.certificateHost;
        server_.pin = found.certificateFingerprint;
        showCertificate();
        return again();
    }
    if (!found.leadsTo.empty()) {
        if (main_.dialogs().message(this, windowTitle(), QString::fromStdString(found.status.text()),
                                    Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
            return say(QStringLiteral("The password was not sent to %1.").arg(QString::fromStdString(found.leadsTo)));
        server_.origins.push_back(found.leadsTo);
        return again();
    }
    if (!found.status.ok()) {
        if (found.refusedPassword && task->typed) refused_ = QString::fromStdString(task->password);
        return say(QString::fromStdString(found.status.text()));
    }
    accepted_ = task->password;
    if (task->typed) refused_.clear();
    cboBook->clear();
    for (const carddav::AddressBook& b : found.books)
        cboBook->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(b.name), QString::fromStdString(b.url)),
                         QString::fromStdString(b.url));
    const int was = cboBook->findData(QString::fromStdString(pending_.collection));
    cboBook->setCurrentIndex(was >= 0 ? was : 0);
    say(found.books.size() == 1 ? QStringLiteral("1 address book found.")
                                : QStringLiteral("%1 address books found.").arg(found.books.size()));
}

bool ContactsServer::store(Then then) {
    if (task_) return false;
    carddav::SyncSettings s = pending_;
    s.server = txtServer->text().trimmed().toStdString();
    s.user = txtUser->text().trimmed().toStdString();
    s.collection = cboBook->currentData().toString().toStdString();
    s.onOpen = chkOnOpen->isChecked();
    s.onSave = chkOnSave->isChecked();
    s.everyMinutes = spnEvery->value();
    auto fail = [this](const QString& why) {
        say(why);
        return false;
    };
    if (const Status address = carddav::CheckServerAddress(s.server); !address.ok())
        return fail(QString::fromStdString(address.text()));
    if (s.collection.empty()) return fail(QStringLiteral("Choose the address book: press Find Address Books."));
    if (const Status address = carddav::CheckServerAddress(s.collection); !address.ok())
        return fail(QString::fromStdString(address.text()));
    if (main_.currentBookPath().empty())
        return fail(QStringLiteral("Save the book first: its sync settings are kept beside it."));
    const QString typed = txtPassword->text();
    if (!typed.isEmpty() && typed == refused_)
        return fail(QStringLiteral("The server refused this password: correct it, or clear it to keep the one stored."));
    const std::string at = carddav::ExactOrigin(s.collection);
    // Sync now tries a typed password first; the sync keeps it once the server takes it.
    if (then == Then::Sync) {
        if (!record(s)) return false;
        sync_.syncNow(this, typed);
        return true;
    }
    // The keyring item goes with the origin the requests go to: the typed
    // password, or the one found for the server when the book is elsewhere.
    std::string keep = typed.toStdString();
    if (keep.empty() && at != carddav::ExactOrigin(s.server)) keep = accepted_;
    if (keep.empty()) {
        if (!record(s)) return false;
        close();
        return true;
    }
    auto task = std::make_shared<Task>();
    task->kind = Task::Keep;
    task->then = then;
    task->user = s.user;
    task->password = keep;
    task->keepAt = at;
    task->settings = s;
    say(QStringLiteral("Keeping the password in the keyring..."));
    start(task);
    return true;
}

bool ContactsServer::record(const carddav::SyncSettings& settings) {
    carddav::SyncSettings s = settings;
    carddav::BookServer confirmed = server_;
    confirmed.server = carddav::ExactOrigin(s.server);
    confirmed.user = s.user;
    confirmed.collection = s.collection;
    // Confirmed here: the server typed and the address book chosen are where the password goes.
    for (const std::string& o : {confirmed.server, carddav::ExactOrigin(s.collection)})
        if (std::find(confirmed.origins.begin(), confirmed.origins.end(), o) == confirmed.origins.end())
            confirmed.origins.push_back(o);
    s.certificate = confirmed.pin;
    if (const Status kept = sync_.recordSetUp(confirmed); !kept.ok()) {
        say(QString::fromStdString("The settings could not be kept: " + kept.text() + "."));
        return false;
    }
    const Status saved = sync_.applySettings(s);
    if (!saved.ok()) {
        say(QString::fromStdString("The settings could not be kept beside the book: " + saved.text() + "."));
        return false;
    }
    server_ = confirmed;
    pending_ = s;
    return true;
}
