// The small settings windows: password, login, captions and colour.
#include "dialerwindow.h"

#include "Captions.h"
#include "Password.h"
#include "bookpassword.h"
#include "dialerwindows.h"
#include "frmLogin.h"
#include "frmSplash.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class SettingsWindows : public DialerWindow {
protected:
    SettingsFile settings() const { return SettingsFile(ini()); }
    QByteArray iniBytes() const {
        QFile f(path("ADDRESS.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A closed window goes once its deletion is processed.
    static void gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    Password* passwordWindow() {
        gone();
        window->mnupassword->trigger();
        return window->findChild<Password*>("Password");
    }
};

TEST_F(SettingsWindows, PasswordIsStoredHashedOnlyWhenBothBoxesMatch) {
    frmMain& w = open(dialerWindows());
    Password* p = passwordWindow();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "                 Password");
    EXPECT_EQ(p->Frame1->title(), "Password Setup");
    EXPECT_EQ(p->Label1->text(), "Please enter 4 digits numbers or letters");
    EXPECT_EQ(p->Label2->text(), "Type Password");
    EXPECT_EQ(p->Label3->text(), "Retype to confirm");
    EXPECT_EQ(p->Text1->echoMode(), QLineEdit::Password);

    // The boxes and their labels show only while the feature is ticked.
    EXPECT_FALSE(p->Check1->isChecked());
    EXPECT_FALSE(p->Text1->isVisible());
    p->Check1->click();
    for (QWidget* c : std::initializer_list<QWidget*>{p->Label1, p->Label2, p->Label3, p->Text1, p->Text2})
        EXPECT_TRUE(c->isVisible());

    // A typing slip: nothing is written and the window stays.
    QTest::keyClicks(p->Text1, "KeyZ");
    QTest::keyClicks(p->Text2, "Keyz");
    p->cmdOk->click();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, " Passwords don't match");
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(iniBytes().isEmpty());

    p->Text2->setText("KeyZ");
    p->cmdOk->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(settings().ReadSetting(setting::PasswordEnabled), "1");
    const std::string stored = settings().ReadPassword();
    EXPECT_TRUE(password::IsHash(stored));
    EXPECT_EQ(password::CheckLogin(stored, "KeyZ"), password::Login::Right);
    EXPECT_FALSE(iniBytes().contains("KeyZ"));
    EXPECT_TRUE(iniBytes().contains("[Password info]"));

    // Opened again: ticked; Cancel writes nothing.
    const QByteArray before = iniBytes();
    p = passwordWindow();
    EXPECT_TRUE(p->Check1->isChecked());
    p->Check1->click();
    p->cmdCancel->click();
    EXPECT_EQ(iniBytes(), before);
    (void)w;
}

class Login : public SettingsWindows {
protected:
    std::unique_ptr<frmLogin> login() {
        auto l = std::make_unique<frmLogin>(settings(), dialogs);
        l->show();
        return l;
    }
};

TEST_F(Login, OpensOnlyOnTheExactPassword) {
    settings().WriteSetting({"Password info", "Message1"}, "1");
    settings().WriteSetting({"Password info", "Message2"}, *password::Hash("MiXd"));
    auto l = login();
    EXPECT_EQ(l->windowTitle(), "Login");
    EXPECT_EQ(l->Label1->text(), "                  Letters are case sensitive ");
    EXPECT_EQ(l->lblLabels->text(), "&Password:");
    EXPECT_EQ(l->txtPassword->echoMode(), QLineEdit::Password);

    for (const char* wrong : {"mixd", "MIXD", "MiX", "MiXd "}) {
        l->txtPassword->setText(QString::fromLatin1(wrong));
        l->cmdOK->click();
        ASSERT_NE(dialogs.last(), nullptr);
        EXPECT_EQ(dialogs.last()->title, "Login");
        EXPECT_EQ(dialogs.last()->text, "Invalid Password, try again!");
        EXPECT_TRUE(l->isVisible()) << wrong;
        EXPECT_EQ(l->txtPassword->selectedText(), QString::fromLatin1(wrong));
    }
    l->txtPassword->setText("MiXd");
    l->cmdOK->click();
    EXPECT_EQ(l->result(), QDialog::Accepted);

    auto cancelled = login();
    cancelled->cmdCancel->click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

TEST_F(Login, AClearPasswordFromWindowsOpensOnceAndIsThenHashed) {
    settings().WriteSetting({"password info", "Message1"}, "1");
    settings().WriteSetting({"password info", "Message2"}, "Ab1");  // padded: "Ab1 "
    auto wrong = login();
    wrong->txtPassword->setText("Ab1");
    wrong->cmdOK->click();
    EXPECT_TRUE(wrong->isVisible());
    EXPECT_EQ(settings().ReadPassword(), "Ab1");

    auto right = login();
    right->txtPassword->setText("Ab1 ");
    right->cmdOK->click();
    EXPECT_EQ(right->result(), QDialog::Accepted);
    const std::string stored = settings().ReadPassword();
    EXPECT_TRUE(password::IsHash(stored));
    EXPECT_FALSE(iniBytes().contains("Ab1"));
    auto again = login();
    again->txtPassword->setText("Ab1 ");
    again->cmdOK->click();
    EXPECT_EQ(again->result(), QDialog::Accepted);
}

TEST_F(SettingsWindows, CaptionsOkSetsBothWindowsAndTheFileEvenWhenEmpty) {
    settings().WriteSetting(setting::Caption1, "Old 1");
    settings().WriteSetting(setting::Caption2, "Old 2");
    frmMain& w = open(dialerWindows());
    w.cmdAdd->click();
    auto* add = w.findChild<QWidget*>("frmOptions");
    ASSERT_NE(add, nullptr);

    w.mnucaptions->trigger();
    auto* c = w.findChild<Captions*>("Captions");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), "Captions");
    EXPECT_EQ(c->Frame1->title(), "Add Captions");
    EXPECT_EQ(c->Label[2]->text(), "Caption 3");
    for (QLineEdit* box : c->Text1) EXPECT_TRUE(box->text().isEmpty());
    QTest::keyClicks(c->Text1[1], "Birthday");
    c->cmdOk->click();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(w.captions(), (std::array<QString, 3>{"", "Birthday", ""}));
    EXPECT_EQ(add->findChild<QLabel*>("lblCaption2")->text(), "Birthday");
    EXPECT_EQ(settings().ReadSetting(setting::Caption1, "absent"), "");
    EXPECT_EQ(settings().ReadSetting(setting::Caption2), "Birthday");

    gone();
    w.mnucaptions->trigger();
    c = w.findChild<Captions*>("Captions");
    EXPECT_TRUE(c->Text1[1]->text().isEmpty());  // empty each time it opens
    c->cmdOk->click();
    EXPECT_EQ(w.captions(), (std::array<QString, 3>{"", "", ""}));
    EXPECT_EQ(settings().ReadSetting(setting::Caption2, "absent"), "");
    EXPECT_EQ(add->findChild<QLabel*>("lblCaption2")->text(), "");

    gone();
    w.mnucaptions->trigger();
    c = w.findChild<Captions*>("Captions");
    QTest::keyClicks(c->Text1[0], "Pet");
    c->cmdCancel->click();
    EXPECT_EQ(w.captions()[0], "");
}

TEST_F(SettingsWindows, ColourChoiceColoursTheBoxesAndStoresTheNumber) {
    frmMain& w = open(dialerWindows());
    struct {
        std::optional<QColor> answer;
        QString stored;
        QColor ink;
    } cases[] = {
        {QColor(255, 0, 0), "255", QColor(255, 0, 0)},
        {QColor(1, 2, 3), "197121", QColor(1, 2, 3)},
        {std::nullopt, "197121", QColor(1, 2, 3)},  // cancelled: nothing changes
    };
    for (const auto& c : cases) {
        dialogs.colourAnswers.push_back(c.answer);
        w.mnucolor->trigger();
        EXPECT_EQ(QString::fromStdString(settings().ReadSetting(setting::TextColour)), c.stored);
        for (QWidget* b : w.Text1.all()) EXPECT_EQ(b->palette().color(QPalette::Text), c.ink);
    }
    EXPECT_EQ(dialogs.last()->kind, "colour");
}

TEST_F(SettingsWindows, AboutAndSplashCarryTheirTexts) {
    frmMain& w = open(dialerWindows());
    QString title, version, caption;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        modal = about->isModal();
        title = about->lblTitle->text();
        version = about->lblVersion->text();
        caption = about->windowTitle();
        about->cmdOK->click();
    });
    w.mnuabout->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, "Ombrel");
    EXPECT_EQ(version, "Version 1.0");
    EXPECT_EQ(caption, "");

    frmSplash splash;
    EXPECT_EQ(splash.lblProductName->text(), "Ombrel");
    EXPECT_EQ(splash.lblPlatform->text(), "For Windows 98/95/NT/2000    ");
    EXPECT_EQ(splash.cmdOK->text(), "&OK");
    int finished = 0;
    QObject::connect(&splash, &frmSplash::finished, [&] { ++finished; });
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.show();
    splash.cmdOK->click();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(splash.isVisible());
}

}  // namespace

namespace {

// Presses the splash's "&OK" while the load's first message is open, as an
// accessibility tool can (it ignores modal blocking).
class PressingDialogs : public FakeDialogs {
public:
    std::function<void()> whileShown;
    Answer message(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons) override {
        if (whileShown) std::exchange(whileShown, nullptr)();
        return FakeDialogs::message(parent, title, text, icon, buttons);
    }
};

class StartBehindSplash : public DialerWindow {
protected:
    PressingDialogs pressing;
    std::unique_ptr<frmMain> main;
    void SetUp() override {
        // A book damaged in its second entry: the load warns.
        writeBook({person("Lee", "Ann"), person("Ng", "Bo")});
        std::string bytes = slurp(bookPath());
        bytes.resize(bytes.size() - 3);
        spit(bookPath(), bytes);
        DialerServices services{.dialogs = pressing, .desktop = desktop};
        services.addressIni = ini();
        services.windowSettings = path("Ombrel.ini");
        main = std::make_unique<frmMain>(std::move(services));
    }
    void start(frmSplash& splash, bool ended = false) {
        showBehindSplash(
            splash, [this]() -> QWidget& { return *main; }, [this] { main->Form_Load(); }, [ended] { return ended; });
    }
};

TEST_F(StartBehindSplash, OkPressedWhileTheLoadWarnsShowsTheWindowAfterIt) {
    frmSplash splash;
    bool shownDuringLoad = true;
    pressing.whileShown = [&] {
        splash.cmdOK->click();
        shownDuringLoad = main->isVisible();
    };
    start(splash);
    ASSERT_EQ(pressing.shown.size(), 1);
    EXPECT_NE(pressing.shown[0].text.indexOf("is damaged"), -1);
    EXPECT_FALSE(shownDuringLoad);  // not before the book is loaded
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(StartBehindSplash, OkPressedAsTheSplashAppearsIsNotLost) {
    frmSplash splash;
    // Queued: it arrives in the first events the splash's showing handles.
    QMetaObject::invokeMethod(splash.cmdOK, &QPushButton::click, Qt::QueuedConnection);
    start(splash);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(StartBehindSplash, OkPressedLaterShowsTheWindowThenAndNeverAfterTheEnd) {
    frmSplash splash;
    start(splash);
    EXPECT_FALSE(main->isVisible());
    splash.cmdOK->click();
    EXPECT_TRUE(main->isVisible());

    main->hide();
    frmSplash second;
    start(second, /*ended=*/true);
    second.cmdOK->click();
    EXPECT_FALSE(main->isVisible());
}

}  // namespace
