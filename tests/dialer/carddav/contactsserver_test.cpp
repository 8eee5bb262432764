// The Contacts Server window and the main window's sync, end to end:
// Radicale, vdirsyncer as the phone, and gnome-keyring on a private bus as
// the Secret Service.
#include "../gui/dialerwindow.h"
#include "keyring.h"
#include "peers.h"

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
        s->cmdFind->click();
        return s;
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
    s->cmdFind->click();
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

}  // namespace
