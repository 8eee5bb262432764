// Dialling for real: the dial chooser writes to a pseudo-terminal named as
// the modem's device; the port dialog; the Dial button's rule; and the
// wiring of every window the main window opens.
#include "dialerwindow.h"

#include "dialerwindows.h"
#include "ports.h"
#include "pty.h"
#include "selection.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uucplock.h"

namespace {

// Scripted dialogs that also let the test look while a message is up.
class WatchedDialogs : public FakeDialogs {
public:
    std::function<void(const QString& title)> onMessage;
    Answer message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                   Buttons buttons) override {
        if (onMessage) onMessage(title);
        return FakeDialogs::message(parent, title, text, icon, buttons);
    }
};

class Dialling : public DialerWindow {
protected:
    // Messages go through the watched dialogs.
    Dialling() {
        serial = &line;
        answering = &watched;
    }

    frmMain& openWired(const std::string& device) {
        const SettingsFile settings(ini());
        settings.WriteSetting(setting::ModemActive, "1");
        settings.WriteSetting("commport info", "Device1", device);
        return open(dialerWindows());
    }
    selection* chooser() {
        window->cmdDial->click();
        return window->findChild<selection*>("selection");
    }
    ports* portDialog() {
        window->mnumodem->trigger();
        return window->findChild<ports*>("ports");
    }
    const FakeDialogs::Shown* lastMessage() const { return watched.last(); }

    Pty pty;
    QtSerialLine line;
    WatchedDialogs watched;
};

Entry phones() {
    Entry e;
    e.field(Field::LastName) = "Lee";
    e.field(Field::FirstName) = "Ann";
    e.field(Field::HomePhone) = "555 0100";
    e.field(Field::WorkPhone) = "555 0200";
    e.field(Field::Cell) = "0170 1";
    e.field(Field::Pager) = "0190 77";
    return e;
}

TEST_F(Dialling, EachButtonDialsItsNumberAndHangsUpOnceTheUserHasThePhone) {
    writeBook({person("Abel", "Zoe"), phones()});
    frmMain& w = openWired(pty.device());
    clickRow(1);  // Lee Ann becomes the current entry
    struct {
        QPushButton* selection::*button;
        QString caption, number, word;
    } cases[] = {
        {&selection::cmdHome, " Dial &Home   Number", "555 0100", "Ombrel"},
        {&selection::cmdWork, "  Dial &Work    Number", "555 0200", "Ombrel"},
        {&selection::cmdCell, " Dial &Cell Number", "0170 1", "Ombrel"},
        {&selection::cmdPager, "Dial &Pager Number", "0190 77", "Zenu"},
    };
    for (const auto& c : cases) {
        selection* s = chooser();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->windowTitle(), "Select Number to dial");
        EXPECT_EQ(s->cmdCancel->text(), "C&ancel");
        QPushButton* button = s->*c.button;
        EXPECT_EQ(button->text(), c.caption);
        std::string whileAsked;
        watched.onMessage = [&](const QString&) { whileAsked = pty.read(5 + c.number.size()); };
        QPointer<selection> open(s);
        button->click();
        // Off-hook while the box is up: the dial command, nothing else yet.
        EXPECT_EQ(whileAsked, "ATDT" + c.number.toStdString() + "\r");
        EXPECT_EQ(pty.read(4), "ATH\r");
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, c.word + QString(26, ' ') + "Dialing  " + c.number);
        EXPECT_EQ(lastMessage()->text, "Please pick up the phone,when phone rings click ok here,or press spacebar.");
        EXPECT_FALSE(w.modem().isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!open || !open->isVisible());
    }
}

// The session ends while the pick-up box is up: the modem hangs up at once,
// the chooser is not deleted under the box, and nothing more is shown.
TEST_F(Dialling, TheSessionsEndDuringADialHangsUpFirst) {
    writeBook({phones()});
    frmMain& w = openWired(pty.device());
    clickRow(0);
    selection* s = chooser();
    ASSERT_NE(s, nullptr);
    QPointer<selection> alive(s);
    std::string atEnd;
    bool ended = false;
    watched.onMessage = [&](const QString&) {
        if (std::exchange(ended, true)) return;
        (void)pty.read(13);  // "ATDT555 0100\r"
        w.endSession();
        atEnd = pty.read(4);
        // Deletions the end asked for run now, as they would in the box's loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive) << "the chooser was deleted under its own box";
    };
    s->cmdHome->click();
    EXPECT_EQ(atEnd, "ATH\r");
    EXPECT_FALSE(w.modem().isOpen());
    EXPECT_EQ(watched.shown.size(), 1);  // no "You are using your comm port" after it
}

TEST_F(Dialling, AFailureSaysTheCommPortIsInUseAndTheChooserStays) {
    QSerialPort holder;
    holder.setPortName(QString::fromStdString(pty.device()));
    Entry injected = phones();
    injected.field(Field::HomePhone) = "555\rATS0=1";  // from a book file: a CR would start a second command
    Entry noHome = phones();
    noHome.field(Field::HomePhone) = "";
    const QString inUse = "You are using your comm port";
    struct {
        const char* what;
        std::vector<Entry> book;
        std::string device;
        bool hold;
        QString message;
    } cases[] = {
        {"no such device", {phones()}, "/dev/no-such-modem", false, inUse},
        {"held by another program", {phones()}, pty.device(), true, inUse},
        {"no current entry", {}, pty.device(), false, inUse},
        {"a control character in the number", {injected}, pty.device(), false,
         "This number cannot be dialled: the number holds control characters."},
        // Not even "ATDT" + CR: the same reason the phone application's route gives.
        {"a number without digits", {noHome}, pty.device(), false,
         "This number cannot be dialled: the number has no digits."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBook(c.book);
        if (c.hold) {
            ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
        }
        openWired(c.device);
        selection* s = chooser();
        ASSERT_NE(s, nullptr);
        watched.shown.clear();
        s->cmdHome->click();
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->text, c.message);
        EXPECT_EQ(watched.shown.size(), 1);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(pty.read(0), "");
        holder.close();
        window.reset();
    }
}

// Another program's UUCP lock of the line, as minicom and cu write it (ten
// ASCII characters) or older programs do (a binary PID): honoured while its
// process lives and left alone; taken over once the process has gone.
TEST_F(Dialling, HonoursAnotherProgramsLockOfTheLine) {
    const std::string folder = "/var/lock";
    if (::access(folder.c_str(), W_OK) != 0) GTEST_SKIP() << folder << " is not writable here";
    const std::string lock = folder + "/" + uucplock::fileName(pty.device());
    const pid_t live = ::fork();
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(live, 0);
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    auto ascii = [](pid_t pid) {
        char text[16];
        std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
        return std::string(text);
    };
    std::string binary(sizeof(std::int32_t), '\0');
    const std::int32_t livePid = live;
    std::memcpy(binary.data(), &livePid, sizeof livePid);
    auto onDisk = [&] {
        std::ifstream file(lock, std::ios::binary);
        return file ? std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())
                    : std::string("(none)");
    };
    struct {
        const char* what;
        std::string content;
        bool held;
    } cases[] = {{"ASCII, its process alive", ascii(live), true},
                 {"binary, its process alive", binary, true},
                 {"ASCII, its process gone", ascii(gone), false}};
    writeBook({phones()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(lock, std::ios::binary) << c.content; }
        openWired(pty.device());
        selection* s = chooser();
        ASSERT_NE(s, nullptr);
        watched.shown.clear();
        s->cmdHome->click();
        ASSERT_NE(lastMessage(), nullptr);
        if (c.held) {
            EXPECT_EQ(lastMessage()->text, "You are using your comm port");
            EXPECT_EQ(pty.read(0), "");
            EXPECT_EQ(onDisk(), c.content) << "another program's lock was touched";
        } else {
            EXPECT_EQ(pty.read(13 + 4), "ATDT555 0100\rATH\r");
            EXPECT_EQ(onDisk(), "(none)") << "the line's own lock was left behind";
        }
        window.reset();
    }
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    ::unlink(lock.c_str());
}

TEST_F(Dialling, PortDialogLoadsAppliesAndCancels) {
    writeBook({phones()});
    const SettingsFile settings(ini());
    settings.WriteSetting(setting::Port, "3");
    settings.WriteSetting("commport info", "Device2", pty.device());
    frmMain& w = open(dialerWindows());
    EXPECT_EQ(w.modem().portNumber(), 3);

    ports* p = portDialog();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Communications Setup");
    QStringList captions;
    for (QRadioButton* o : p->optCom) captions << o->text();
    EXPECT_EQ(captions, QStringList({"Com 1", "Com 2", "Com 3", "Com 4"}));
    EXPECT_EQ(p->Check1->text(), "Check here to activate Modem");
    EXPECT_TRUE(p->optCom[2]->isChecked());
    EXPECT_FALSE(p->Check1->isChecked());  // no "Message2": inactive

    // Cancel writes nothing; the Dial button follows the check box as it was left.
    p->optCom[3]->click();
    p->Check1->setChecked(true);
    p->cmdCancel->click();
    EXPECT_EQ(w.modem().portNumber(), 3);
    EXPECT_EQ(settings.ReadSetting(setting::ModemActive, "absent"), "absent");
    EXPECT_TRUE(w.cmdDial->isEnabled());

    // Okay on Com 2, modem on: stored; the names list keeps Dial enabled.
    p = portDialog();
    p->optCom[1]->click();
    p->Check1->setChecked(true);
    p->cmdOkay->click();
    EXPECT_EQ(w.modem().portNumber(), 2);
    EXPECT_EQ(settings.ReadSetting(setting::Port), "2");
    EXPECT_EQ(settings.ReadSetting(setting::ModemActive), "1");
    EXPECT_EQ(settings.ReadSetting(setting::CommportUnused, "absent"), "");
    clickRow(0);
    EXPECT_TRUE(w.cmdDial->isEnabled());
    chooser()->cmdHome->click();
    EXPECT_EQ(pty.read(13 + 4), "ATDT555 0100\rATH\r");

    // Changing the port while the line is open closes it first.
    ASSERT_TRUE(w.modem().Dial("1").ok());
    EXPECT_TRUE(w.modem().isOpen());
    p = portDialog();
    EXPECT_TRUE(p->optCom[1]->isChecked());
    EXPECT_TRUE(p->Check1->isChecked());
    p->optCom[0]->click();
    p->Check1->setChecked(false);
    p->cmdOkay->click();
    EXPECT_FALSE(w.modem().isOpen());
    EXPECT_EQ(w.modem().portNumber(), 1);
    EXPECT_FALSE(w.cmdDial->isEnabled());
    EXPECT_EQ(settings.ReadSetting(setting::ModemActive), "0");
    // With the modem inactive, a selection leaves Dial disabled.
    w.setDialAllowed(true);
    w.List1->selectionModel()->clear();
    EXPECT_FALSE(w.cmdDial->isEnabled());
}

TEST_F(Dialling, TheProgramsWiringEnablesEveryCommand) {
    frmMain& w = open(dialerWindows());
    for (QAction* a : {w.mnucalendar, w.mnucaptions, w.mnucolor, w.mnumodem, w.mnupassword, w.mnuabout})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(w.cmdDial->isEnabled());
    const std::pair<QAction*, const char*> windows[] = {
        {w.mnumodem, "ports"}, {w.mnucaptions, "Captions"}, {w.mnupassword, "Password"}};
    for (const auto& [action, name] : windows) {
        action->trigger();
        QWidget* opened = w.findChild<QWidget*>(name);
        ASSERT_NE(opened, nullptr) << name;
        EXPECT_TRUE(opened->isVisible()) << name;
        action->trigger();  // a second request raises the same window
        EXPECT_EQ(w.findChildren<QWidget*>(name).size(), 1) << name;
    }
    w.cmdDial->click();
    EXPECT_NE(w.findChild<selection*>("selection"), nullptr);
}

}  // namespace
