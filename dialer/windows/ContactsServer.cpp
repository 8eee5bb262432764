#include "ContactsServer.h"

#include "busycursor.h"
#include "buttonrow.h"
#include "centre.h"
#include "contactssync.h"
#include "dialogs.h"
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
#include <QVBoxLayout>

ContactsServer::ContactsServer(frmMain& main, ContactsSync& sync)
    : QWidget(&main, Qt::Window), main_(main), sync_(sync), pending_(sync.bookSync().state().settings) {
    setObjectName(QStringLiteral("ContactsServer"));
    setWindowTitle(QStringLiteral("Contacts Server"));
    centreWhenShown(this);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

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
    auto* bookRow = new QHBoxLayout;
    bookRow->addWidget(cboBook, 1);
    bookRow->addWidget(cmdFind);
    form->addRow(QStringLiteral("&Address book:"), bookRow);

    chkOnOpen = new QCheckBox(QStringLiteral("Sync when the book is &opened"), this);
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
    if (!pending_.certificate.empty())
        lblCertificate->setText(QStringLiteral("Trusted certificate (SHA-256): %1").arg(QString::fromStdString(pending_.certificate)));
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
    connect(cmdSyncNow, &QPushButton::clicked, this, [this] {
        if (store()) sync_.syncNow();
    });
    connect(cmdOkay, &QPushButton::clicked, this, [this] {
        if (store()) close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(&sync_, &ContactsSync::finished, this, [this](const QString& outcome) { say(outcome); });
}

void ContactsServer::say(const QString& line) { lblStatus->setText(line); }

void ContactsServer::cmdFind_Click() {
    const std::string server = txtServer->text().trimmed().toStdString();
    const Status address = carddav::CheckServerAddress(server);
    if (!address.ok()) return say(QString::fromStdString(address.text()));
    QString password = txtPassword->text();
    if (password.isEmpty()) {
        if (const auto stored = sync_.secrets().lookup(server, txtUser->text().trimmed().toStdString()))
            password = QString::fromStdString(*stored);
    }
    for (int round = 0; round < 2; ++round) {
        carddav::DiscoveryResult found;
        {
            BusyCursor busy;
            carddav::QtHttpClient client(txtUser->text().trimmed(), password, QString::fromStdString(pending_.certificate));
            found = carddav::Discover(client, server);
        }
        if (found.untrustedCertificate && round == 0) {
            const QString text =
                QStringLiteral("The certificate of %1 is not vouched for by an authority this system trusts.\n\n"
                               "SHA-256 fingerprint:\n%2\n\nTrust this certificate for this book's address book?")
                    .arg(QString::fromStdString(server), QString::fromStdString(found.certificateFingerprint));
            if (main_.dialogs().message(this, windowTitle(), text, Dialogs::Icon::Question, Dialogs::Buttons::YesNo) !=
                Dialogs::Answer::Yes)
                return say(QStringLiteral("The server's certificate is not trusted."));
            pending_.certificate = found.certificateFingerprint;
            lblCertificate->setText(QStringLiteral("Trusted certificate (SHA-256): %1")
                                        .arg(QString::fromStdString(pending_.certificate)));
            continue;
        }
        if (!found.status.ok()) return say(QString::fromStdString(found.status.text()));
        cboBook->clear();
        for (const carddav::AddressBook& b : found.books)
            cboBook->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(b.name), QString::fromStdString(b.url)),
                             QString::fromStdString(b.url));
        const int was = cboBook->findData(QString::fromStdString(pending_.collection));
        cboBook->setCurrentIndex(was >= 0 ? was : 0);
        return say(found.books.size() == 1 ? QStringLiteral("1 address book found.")
                                           : QStringLiteral("%1 address books found.").arg(found.books.size()));
    }
}

bool ContactsServer::store() {
    carddav::SyncSettings s = pending_;
    s.server = txtServer->text().trimmed().toStdString();
    s.user = txtUser->text().trimmed().toStdString();
    s.collection = cboBook->currentData().toString().toStdString();
    s.onOpen = chkOnOpen->isChecked();
    s.onSave = chkOnSave->isChecked();
    s.everyMinutes = spnEvery->value();
    if (const Status address = carddav::CheckServerAddress(s.server); !address.ok()) {
        say(QString::fromStdString(address.text()));
        return false;
    }
    if (s.collection.empty()) {
        say(QStringLiteral("Choose the address book: press Find Address Books."));
        return false;
    }
    if (const Status address = carddav::CheckServerAddress(s.collection); !address.ok()) {
        say(QString::fromStdString(address.text()));
        return false;
    }
    if (main_.currentBookPath().empty()) {
        say(QStringLiteral("Save the book first: its sync settings are kept beside it."));
        return false;
    }
    if (!txtPassword->text().isEmpty()) {
        const Status kept = sync_.secrets().store(s.server, s.user, txtPassword->text().toStdString());
        if (!kept.ok()) {
            say(QString::fromStdString(kept.text() + "."));
            return false;
        }
        txtPassword->clear();
    }
    const Status saved = sync_.applySettings(s);
    if (!saved.ok()) {
        say(QString::fromStdString("The settings could not be kept beside the book: " + saved.text() + "."));
        return false;
    }
    pending_ = s;
    return true;
}
