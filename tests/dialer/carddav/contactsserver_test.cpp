// The Contacts Server window and the main window's sync, end to end:
// Radicale, vdirsyncer as the phone, and gnome-keyring on a private bus as
// the Secret Service.
#include "../gui/dialerwindow.h"
#include "keyring.h"
#include "peers.h"
#include "quirkpeer.h"

#include "ContactsServer.h"
#include "contactssync.h"
#include "dialerwindows.h"
#include "secretstore.h"
#include "syncstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QSslConfiguration>
#include <QStatusBar>
#include <QThread>
#include <set>

namespace {

// libsecret keeps its connection for the process: one keyring for all tests.
class KeyringEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<ScratchFolder>();
        keyring_ = std::make_unique<PrivateKeyring>(*home_);
    }
    void TearDown() override {
        keyring_.reset();
        home_.reset();
    }

private:
    std::unique_ptr<ScratchFolder> home_;
    std::unique_ptr<PrivateKeyring> keyring_;
};
const auto* const keyringEnvironment = ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

template <bool Tls>
class ContactsWindowOver : public DialerWindow {
protected:
    ContactsWindowOver() : server(dir, Tls), phone(dir, server, Tls) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.file("config")));
        std::filesystem::create_directories(dir.file("config"));
        server.start();
    }

    ContactsServer* serverWindow() {
        window->mnucontacts->trigger();
        return window->findChild<ContactsServer*>("ContactsServer");
    }
    // Fills in the window and finds the address book.
    ContactsServer* setUp(const char* password) {
        ContactsServer* s = serverWindow();
        EXPECT_NE(s, nullptr);
        s->txtServer->setText(QString::fromStdString(server.server()));
        s->txtUser->setText(Radicale::kUser);
        s->txtPassword->setText(password);
        find(s);
        return s;
    }
    // Find Address Books, waiting for its end (it runs off the window's thread).
    static void find(ContactsServer* s) {
        QSignalSpy ended(s, &ContactsServer::taskEnded);
        s->cmdFind->click();
        if (s->busy()) EXPECT_TRUE(ended.wait(30000));
    }
    QString syncAndWait(QPushButton* button) {
        QSignalSpy done(&window->contactsSync(), &ContactsSync::finished);
        button->click();
        EXPECT_TRUE(done.count() > 0 || done.wait(30000));
        return done.isEmpty() ? QString() : done.takeFirst().at(0).toString();
    }
    // The dialer's own files: the book's folder (the book, its state, the
    // settings) and everything under XDG_CONFIG_HOME.
    bool anyFileHolds(const std::string& secret) const {
        auto holds = [&](const std::filesystem::directory_entry& f) {
            return f.is_regular_file() && slurp(f.path().string()).find(secret) != std::string::npos;
        };
        for (const auto& f : std::filesystem::directory_iterator(dir.path()))
            if (holds(f)) return true;
        for (const auto& f : std::filesystem::recursive_directory_iterator(dir.file("config")))
            if (holds(f)) return true;
        return false;
    }

    Radicale server;
    Phone phone;
};
using ContactsWindow = ContactsWindowOver<false>;
using ContactsWindowTls = ContactsWindowOver<true>;

TEST_F(ContactsWindow, SetUpSyncNowAndSyncOnSaveWithThePasswordOnlyInTheKeyring) {
    phone.put("zoe.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:zoe\r\nFN:Zoe Abel\r\nN:Abel;Zoe;;;\r\n"
                         "TEL;TYPE=cell:0171 1\r\nTEL;TYPE=cell:0171 2\r\n"
                         "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQN\r\nEND:VCARD\r\n");
    phone.sync();
    writeBook({person("Lee", "Ann")});
    frmMain& w = open(dialerWindows());
    EXPECT_EQ(w.mnucontacts->text(), "Contacts &Server...");

    ContactsServer* s = setUp(Radicale::kPassword);
    ASSERT_EQ(s->cboBook->count(), 1) << s->lblStatus->text().toStdString();
    EXPECT_EQ(s->cboBook->currentData().toString().toStdString(), server.collection());
    s->chkOnSave->setChecked(true);
    const QString outcome = syncAndWait(s->cmdSyncNow);
    EXPECT_EQ(outcome, "Synced: 1 received, 1 sent.");
    EXPECT_EQ(s->lblStatus->text(), outcome);
    EXPECT_EQ(listed(), (QStringList{"Abel Zoe", "Lee Ann"}));
    EXPECT_TRUE(child<QLabel>("SyncPanel")->text().startsWith("Contacts 20"));
    EXPECT_TRUE(child<QLabel>("SyncPanel")->text().endsWith(": " + outcome));
    phone.sync();
    EXPECT_NE(phone.cardWith("N:Lee;Ann"), "");

    // The password is in the keyring and nowhere else.
    carddav::SecretServiceStore keyringStore;
    EXPECT_EQ(keyringStore.lookup(server.server(), Radicale::kUser).value_or(""), Radicale::kPassword);
    EXPECT_FALSE(anyFileHolds(Radicale::kPassword));
    EXPECT_TRUE(std::filesystem::exists(carddav::StatePath(bookPath())));

    // An edit saved in the dialer syncs on save and reaches the phone whole.
    s->cmdOkay->click();
    clickRow(0);
    box(Field::HomePhone)->setText("030 123");
    w.cmdUpdate->click();
    QSignalSpy done(&w.contactsSync(), &ContactsSync::finished);
    w.mnuquicksave->trigger();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(done.first().at(0).toString(), "Synced: 1 sent.");
    phone.sync();
    const std::string zoe = phone.cards().at("zoe.vcf");
    EXPECT_NE(zoe.find("030 123"), std::string::npos) << zoe;
    EXPECT_NE(zoe.find("0171 2"), std::string::npos) << zoe;
    EXPECT_NE(zoe.find("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQN"), std::string::npos) << zoe;
}

TEST_F(ContactsWindow, AWrongPasswordIsToldInOneLineAndChangesNothing) {
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = setUp("wrong");
    EXPECT_EQ(s->cboBook->count(), 0);
    EXPECT_EQ(s->lblStatus->text(),
              "The address books could not be listed: the server refused the user name or password (401).");
    // Plain http elsewhere than this machine is refused before anything is sent.
    s->txtServer->setText("http://dav.example.org");
    find(s);
    EXPECT_EQ(s->lblStatus->text(), "Plain http is only for a server on this machine; use an https address.");
    EXPECT_FALSE(std::filesystem::exists(carddav::StatePath(bookPath())));
}

TEST_F(ContactsWindow, ALongSyncShowsProgressAndCancelLeavesTheBookAsItWas) {
    for (int i = 0; i < 5000; ++i) {
        const std::string uid = "seed-" + std::to_string(i);
        spit((server.folder() / (uid + ".vcf")).string(), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid +
                                                              "\r\nFN:Sam Seed\r\nN:Seed" + std::to_string(i) +
                                                              ";Sam;;;\r\nEND:VCARD\r\n");
    }
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = setUp(Radicale::kPassword);
    ASSERT_EQ(s->cboBook->count(), 1) << s->lblStatus->text().toStdString();
    const std::string before = slurp(bookPath());
    QSignalSpy done(&window->contactsSync(), &ContactsSync::finished);
    s->cmdSyncNow->click();
    QProgressDialog* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        progress = window->findChild<QProgressDialog*>("SyncProgress");
        return progress && progress->isVisible();
    }, 20000));
    EXPECT_EQ(progress->parentWidget(), s);   // over the window that started it, which stays in front
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "&Cancel");
    cancel->click();
    ASSERT_TRUE(done.count() > 0 || done.wait(30000));
    EXPECT_EQ(done.first().at(0).toString(), "Sync cancelled; what was done is kept.");
    EXPECT_EQ(listed(), QStringList{"Lee Ann"});
    EXPECT_EQ(slurp(bookPath()), before);
}

TEST_F(ContactsWindowTls, ACertificateTheSystemDoesNotKnowIsShownAndAskedAboutOnce) {
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    dialogs.messageAnswers.push_back(Dialogs::Answer::Yes);
    ContactsServer* s = setUp(Radicale::kPassword);
    ASSERT_EQ(dialogs.shown.size(), 1);
    const QString fingerprint = QString::fromStdString(server.fingerprint());
    EXPECT_TRUE(dialogs.last()->text.contains(fingerprint)) << dialogs.last()->text.toStdString();
    EXPECT_EQ(dialogs.last()->buttons, Dialogs::Buttons::YesNo);
    ASSERT_EQ(s->cboBook->count(), 1) << s->lblStatus->text().toStdString();
    EXPECT_TRUE(s->lblCertificate->text().contains(fingerprint));
    s->chkOnOpen->setChecked(true);
    EXPECT_EQ(syncAndWait(s->cmdSyncNow), "Synced: 1 sent.");
    EXPECT_EQ(dialogs.shown.size(), 1);  // asked once
    s->cmdOkay->click();
    window->endSession();
    window.reset();

    // The book opened again: it syncs on open, trusting what it trusted.
    open(dialerWindows());
    QSignalSpy done(&window->contactsSync(), &ContactsSync::finished);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(done.first().at(0).toString(), "In step with the server.");
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(carddav::SecretServiceStore().lookup(server.server(), Radicale::kUser).value_or(""), Radicale::kPassword);
}

// A keyring behind its unlock prompt: it answers only when cancelled.
class WaitingKeyring : public carddav::SecretStore {
public:
    Status store(const std::string&, const std::string&, const std::string&, carddav::SecretCancel* cancel) override {
        wait(cancel);
        return Status::failure(ECANCELED, "The keyring call was cancelled");
    }
    std::optional<std::string> lookup(const std::string&, const std::string&, Status* status,
                                      carddav::SecretCancel* cancel) override {
        wait(cancel);
        if (status) *status = Status::failure(ECANCELED, "The keyring call was cancelled");
        return std::nullopt;
    }
    std::atomic<int> asked{0};
    std::atomic<bool> onWindowThread{false};

private:
    void wait(carddav::SecretCancel* cancel) {
        ++asked;
        if (QThread::currentThread() == qApp->thread()) onWindowThread = true;
        while (cancel && !cancel->cancelled()) QThread::msleep(10);
    }
};

TEST_F(ContactsWindow, EveryAccessKeyIsOneControlsAndAltAReachesTheAddressBook) {
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = serverWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lblBook->buddy(), s->cboBook);
    std::multiset<QChar> keys;
    auto keyOf = [](const QString& text) {
        const int at = text.indexOf('&');
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    for (QLabel* l : s->findChildren<QLabel*>())
        if (l->buddy()) keys.insert(keyOf(l->text()));
    for (QAbstractButton* b : s->findChildren<QAbstractButton*>())
        if (!keyOf(b->text()).isNull()) keys.insert(keyOf(b->text()));
    for (QChar k : keys) EXPECT_EQ(keys.count(k), 1u) << "Alt+" << QString(k).toStdString() << " is taken twice";
    EXPECT_GE(keys.size(), 10u);
    QApplication::setActiveWindow(s);
    s->txtServer->setFocus();
    QTest::keyClick(s, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(s->cboBook->hasFocus());
}

TEST_F(ContactsWindow, FindRunsBesideTheWindowAndStopSendsNothingMore) {
    QuirkServer slow(dir, {"--quirk", "slow-listing", "--delay", "60", "--auth", "ann:correct horse"});
    slow.start();
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = serverWindow();
    s->txtServer->setText(QString::fromStdString(slow.server()));
    s->txtUser->setText("ann");
    s->txtPassword->setText("correct horse");
    s->cmdFind->click();
    // The click came back while the server keeps the request.
    ASSERT_TRUE(s->busy());
    EXPECT_FALSE(s->cmdFind->isEnabled());
    EXPECT_FALSE(s->cmdOkay->isEnabled());
    EXPECT_TRUE(s->cmdStopFind->isEnabled());
    s->cmdFind->click();   // disabled: no second find
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.seen().size() == 1; }, 10000));
    QSignalSpy ended(s, &ContactsServer::taskEnded);
    s->cmdStopFind->click();
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(s->lblStatus->text(), "Finding the address books was stopped; nothing more was sent.");
    EXPECT_TRUE(s->cmdFind->isEnabled());
    QTest::qWait(300);
    EXPECT_EQ(slow.seen().size(), 1u);
}

TEST_F(ContactsWindow, ClosingTheWindowMidFindEndsTheFind) {
    QuirkServer slow(dir, {"--quirk", "slow-listing", "--delay", "60", "--auth", "ann:correct horse"});
    slow.start();
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    QPointer<ContactsServer> s = serverWindow();
    s->txtServer->setText(QString::fromStdString(slow.server()));
    s->txtUser->setText("ann");
    s->txtPassword->setText("correct horse");
    s->cmdFind->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.seen().size() == 1; }, 10000));
    s->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.isNull(); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(slow.seen().size(), 1u);
    // And the window opens again, idle.
    ContactsServer* again = serverWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->busy());
}

TEST_F(ContactsWindow, AKeyringThatWaitsForItsPromptHoldsNeitherTheWindowNorItsStop) {
    WaitingKeyring keyring;
    secrets = &keyring;
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = serverWindow();
    s->txtServer->setText(QString::fromStdString(server.server()));
    s->txtUser->setText(Radicale::kUser);
    s->cmdFind->click();   // no password typed: the keyring is asked
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyring.asked > 0; }, 5000));
    EXPECT_TRUE(s->busy());
    QSignalSpy ended(s, &ContactsServer::taskEnded);
    s->cmdStopFind->click();
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(s->lblStatus->text(), "Finding the address books was stopped; nothing more was sent.");
    EXPECT_FALSE(keyring.onWindowThread);
    window.reset();   // no keyring call left behind
    secrets = nullptr;
}

TEST_F(ContactsWindow, CancelAfterARefusedPasswordKeepsTheOneThatWorked) {
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = setUp(Radicale::kPassword);
    ASSERT_EQ(s->cboBook->count(), 1) << s->lblStatus->text().toStdString();
    QPointer<ContactsServer> first(s);
    s->cmdOkay->click();   // keeps the password (off the window's thread), then closes
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000));
    const std::string origin = carddav::ExactOrigin(server.server());
    EXPECT_EQ(carddav::SecretServiceStore().lookup(origin, Radicale::kUser).value_or(""), Radicale::kPassword);

    // A wrong one, refused by the server: OK will not keep it, Cancel leaves the good one.
    s = setUp("wrong");
    EXPECT_EQ(s->lblStatus->text(),
              "The address books could not be listed: the server refused the user name or password (401).");
    s->cmdOkay->click();
    EXPECT_EQ(s->lblStatus->text(),
              "The server refused this password: correct it, or clear it to keep the one stored.");
    // Sync now with it: refused too, and still not kept.
    s->txtPassword->setText("wrong too");
    const QString refused = syncAndWait(s->cmdSyncNow);
    EXPECT_NE(refused.indexOf("401"), -1) << refused.toStdString();
    QPointer<ContactsServer> cancelled(s);
    s->cmdCancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.isNull(); }, 10000));
    EXPECT_EQ(carddav::SecretServiceStore().lookup(origin, Radicale::kUser).value_or(""), Radicale::kPassword);

    // The status bar's field shows the whole reason where there is room, and
    // keeps it whole in its tooltip however narrow the window.
    QLabel* panel = child<QLabel>("SyncPanel");
    window->resize(1800, window->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == 1800; }, 2000));
    QTest::qWait(50);
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
        << panel->text().toStdString();
    window->resize(320, window->height());
    EXPECT_TRUE(panel->toolTip().contains(refused)) << panel->toolTip().toStdString();

    // The window again: the stored password finds the book and syncs.
    s = serverWindow();
    find(s);
    EXPECT_EQ(s->lblStatus->text().toStdString(), "1 address book found.");
    EXPECT_EQ(syncAndWait(s->cmdSyncNow), "Synced: 1 sent.");
}

TEST_F(ContactsWindow, AnotherHttpsServerTheSearchLeadsToIsAskedAboutOnceAndKeepsThePassword) {
    const char* auth = "ann:correct horse";
    QuirkServer there(dir, {"--tls", "good", "--auth", auth}, "there");
    there.start();
    QuirkServer here(dir, {"--tls", "good", "--auth", auth, "--redirect",
                           QString::fromStdString(there.server() + "/p/")}, "here");
    here.start();
    for (const QuirkServer* s : {&here, &there}) {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.addCaCertificates(QString::fromStdString(s->caFile()));
        QSslConfiguration::setDefaultConfiguration(c);
    }
    writeBook({person("Lee", "Ann")});
    open(dialerWindows());
    ContactsServer* s = serverWindow();
    s->txtServer->setText(QString::fromStdString(here.server()));
    s->txtUser->setText("ann");
    s->txtPassword->setText("correct horse");
    dialogs.messageAnswers.push_back(Dialogs::Answer::Yes);
    find(s);
    ASSERT_EQ(dialogs.shown.size(), 1);
    const std::string origin = carddav::ExactOrigin(there.server());
    EXPECT_EQ(dialogs.last()->text.toStdString(),
              "The server sends the search on to " + origin + ", another server. Send the password there?");
    ASSERT_EQ(s->cboBook->count(), 1) << s->lblStatus->text().toStdString();
    EXPECT_EQ(s->cboBook->currentData().toString().toStdString(), there.collection());
    QPointer<ContactsServer> first(s);
    s->cmdOkay->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000));
    // Kept under the origin the sync's requests go to.
    EXPECT_EQ(carddav::SecretServiceStore().lookup(origin, "ann").value_or(""), "correct horse");

    // Accepted once: the next find goes there unasked, with the stored password.
    s = serverWindow();
    find(s);
    EXPECT_EQ(s->lblStatus->text().toStdString(), "1 address book found.");
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(syncAndWait(s->cmdSyncNow), "Synced: 1 sent.");
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(ContactsWindow, AStateFileNamingAnotherServerStopsAndAsksAndThePasswordStaysHome) {
    QuirkServer other(dir, {"--auth", std::string(Radicale::kUser).append(":").append(Radicale::kPassword).c_str()});
    other.start();
    // This user's password for the server set up (Radicale) is in the keyring.
    ASSERT_TRUE(carddav::SecretServiceStore()
                    .store(carddav::ExactOrigin(server.server()), Radicale::kUser, Radicale::kPassword)
                    .ok());
    writeBook({person("Lee", "Ann")});
    // A state beside the book that names the other server, to sync on open.
    spit(carddav::StatePath(bookPath()), "Kelmar sync state 1\nserver\t" + server.server() + "\nuser\t" +
                                             Radicale::kUser + "\ncollection\t" + other.collection() +
                                             "\ncertificate\t\noptions\t1\t0\t0\n");
    dialogs.messageAnswers.push_back(Dialogs::Answer::No);
    open(dialerWindows());   // syncs on open: asks at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown.size() == 1; }, 10000));
    EXPECT_EQ(child<QLabel>("SyncPanel")->toolTip(),
              "Contacts sync stopped: this book's sync file names a server that has not been set up for it here "
              "(Options > Contacts Server).");
    EXPECT_TRUE(dialogs.last()->text.contains(QString::fromStdString(carddav::ExactOrigin(other.collection()))));
    EXPECT_TRUE(other.seen().empty());

    // Said yes to: the keyring has nothing for that origin, so still nothing goes there.
    dialogs.messageAnswers.push_back(Dialogs::Answer::Yes);
    QSignalSpy done(&window->contactsSync(), &ContactsSync::finished);
    window->contactsSync().syncNow();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.first().at(0).toString(), "Contacts sync: no password is stored; enter it in Contacts Server.");
    EXPECT_EQ(other.credentialsSeen(), 0);
}

TEST_F(ContactsWindow, ManyDeletionsRightAfterOpeningAreAskedAboutAndNoKeepsTheCards) {
    std::vector<Entry> people;
    for (int i = 0; i < 12; ++i) people.push_back(person("Del" + std::to_string(i), "Dee"));
    writeBook(people);
    frmMain& w = open(dialerWindows());
    ContactsServer* s = setUp(Radicale::kPassword);
    ASSERT_EQ(s->cboBook->count(), 1) << s->lblStatus->text().toStdString();
    EXPECT_EQ(syncAndWait(s->cmdSyncNow), "Synced: 12 sent.");
    s->cmdOkay->click();
    // As after a restart: the book and its state read from disk, then 11
    // entries go and the book is saved.
    w.contactsSync().bookLoaded(bookPath(), w.book());
    for (int i = 0; i < 11; ++i) w.book().DeleteItem(0);
    w.mnuquicksave->trigger();
    dialogs.messageAnswers.push_back(Dialogs::Answer::No);
    QSignalSpy done(&w.contactsSync(), &ContactsSync::finished);
    w.contactsSync().syncNow();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(done.first().at(0).toString(),
              "Sync stopped before deleting 11 contacts on the server that are not in this book.");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last()->text.contains("Delete these 11 contacts on the server too?"))
        << dialogs.last()->text.toStdString();
    EXPECT_EQ(dialogs.last()->buttons, Dialogs::Buttons::YesNo);
    phone.sync();
    EXPECT_EQ(phone.cards().size(), 12u);
    // Yes: they go, and the book and the server agree.
    dialogs.messageAnswers.push_back(Dialogs::Answer::Yes);
    done.clear();
    w.contactsSync().syncNow();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(done.first().at(0).toString(), "Synced: 11 deleted on the server.");
    phone.sync();
    EXPECT_EQ(phone.cards().size(), 1u);
    EXPECT_EQ(listed().size(), 1);
}

}  // namespace
