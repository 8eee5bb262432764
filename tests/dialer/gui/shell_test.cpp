// The main window around the entries: boxes' input rules, menus, hints,
// Enter and Esc, mail and web, help, the tray, book files and the exit.
#include "dialerwindow.h"

#include "textboxes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>


namespace {

class Shell : public DialerWindow {};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Shell, MenusHaveTheirCaptionsAndLaterCommandsAreDisabled) {
    frmMain& w = open();
    QStringList captions;
    for (QAction* menu : w.menuBar()->actions()) {
        captions << menu->text();
        for (QAction* a : menu->menu()->actions()) captions << (a->isSeparator() ? "-" : a->text());
    }
    EXPECT_EQ(captions, QStringList({"&File", "&New book", "&Open  book", "-",
                                     "&Quick save current Address Book to default directory",
                                     "&Save current Address Book to Other Disk", "-",
                                     "&Import Contacts...", "&Export Contacts...", "-", "&Print Book",
                                     "&Options", "Calen&dar", "C&hange Captions", "&Clipboard",
                                     "C&olor Options", "&Modem Setup", "&Password Feature", "Contacts &Server...", "&Help",
                                     "&Contents", "&Search For Help On...", "-", "&About Ombrel"}));
    for (QAction* a : {w.mnucalendar, w.mnucaptions, w.mnucolor, w.mnumodem,
                       w.mnupassword, w.mnuabout})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(w.mnuclipboard->isEnabled());
    EXPECT_TRUE(w.mnuprintbook->isEnabled());
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    EXPECT_EQ(w.SSTab1->tabText(0), "Page 1");
    EXPECT_EQ(w.SSTab1->tabText(1), "Page 2");
    EXPECT_EQ(w.windowTitle(), "Ombrel");
}

TEST_F(Shell, LoadTakesCaptionsAndTextColourFromTheSettings) {
    const SettingsFile settings(ini());
    settings.WriteSetting(setting::Caption1, "Birthday");
    settings.WriteSetting(setting::Caption3, "Pet");
    settings.WriteSetting(setting::TextColour, "255");  // pure red
    frmMain& w = open();
    EXPECT_EQ(w.captions(), (std::array<QString, 3>{"Birthday", "", "Pet"}));
    for (QWidget* b : w.Text1.all()) EXPECT_EQ(b->palette().color(QPalette::Text), QColor(255, 0, 0));

    w.cmdAdd->click();
    auto* add = w.findChild<QWidget*>("frmOptions");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->findChild<QLabel*>("lblCaption1")->text(), "Birthday");
    w.setCaptions({"A", "B", "C"});
    EXPECT_EQ(add->findChild<QLabel*>("lblCaption2")->text(), "B");
}

TEST_F(Shell, StatusBarHintsFollowTheMouse) {
    writeBook({});
    frmMain& w = open();
    const std::pair<QWidget*, QString> hints[] = {
        {w.cmdAdd, "Add entry to phone Dialer"},
        {w.cmdDelete, "Delete entry from Phone Dialer"},
        {w.cmdDial, "Click button,dbl clk on entry,or press enter to dial entry"},
        {w.cmdFind, "Find entry in Phone dialer"},
        {w.cmdPrint, "Click button for print options"},
        {w.cmdUpdate, "Click button to update current entry"},
        {w.cmdHide, "Click button to hide in system tray"},
        {w.cmdExit, "Click button or press esc to exit Phone dialer"},
        {w.List1->viewport(), QString::fromStdString(bookPath())},
    };
    for (const auto& [control, hint] : hints) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(control, &enter);
        EXPECT_EQ(w.Panel[0]->text(), hint);
    }
    EXPECT_FALSE(w.Panel[2]->text().isEmpty());
    EXPECT_EQ(w.Timer1->interval(), 10000);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_FALSE(w.txtDate->text().isEmpty());
}

TEST_F(Shell, BoxesRefuseWhatTheBookFileCannotHold) {
    frmMain& w = open();
    QLineEdit* city = box(Field::City);
    type(city, QString::fromUtf8("Zürich €5"));
    type(city, QString::fromUtf8("Ω"));
    EXPECT_EQ(city->text(), QString::fromUtf8("Zürich €5"));
    EXPECT_EQ(city->maxLength(), 32767);

    auto* comments = qobject_cast<CommentsBox*>(w.Text1.box(Field::Comments));
    ASSERT_NE(comments, nullptr);
    w.SSTab1->setCurrentIndex(1);
    comments->setFocus();
    type(comments, QString::fromUtf8("ü€"));
    type(comments, QString::fromUtf8("中"));
    EXPECT_EQ(w.boxText(Field::Comments), QString::fromUtf8("ü€"));

    // The field holds at most 32,767 characters, a line break counting two.
    comments->setFieldText(QString(32765, 'a'));
    comments->moveCursor(QTextCursor::End);
    QTest::keyClick(comments, Qt::Key_Return);
    QTest::keyClicks(comments, "b");
    EXPECT_EQ(w.boxText(Field::Comments).size(), 32767);
    EXPECT_TRUE(w.boxText(Field::Comments).endsWith("\r\n"));
}

TEST_F(Shell, EnterDialsExceptInPageTwoBoxesAndEscExits) {
    writeBook({person("Lee", "Ann")});
    SettingsFile(ini()).WriteSetting(setting::ModemActive, "1");
    int dialled = 0;
    LaterWindows later;
    later.dialChooser = [&](frmMain&) { ++dialled; };
    frmMain& w = open(later);
    EXPECT_TRUE(w.cmdDial->isEnabled());
    clickRow(0);
    EXPECT_TRUE(w.cmdDial->isEnabled());

    QTest::keyClick(box(Field::City), Qt::Key_Return);
    EXPECT_EQ(dialled, 1);
    // A button with the focus presses itself.
    w.cmdFind->setFocus();
    QTest::keyClick(w.cmdFind, Qt::Key_Return);
    EXPECT_EQ(dialled, 1);
    ASSERT_NE(w.findChild<QWidget*>("find"), nullptr);
    w.findChild<QWidget*>("find")->close();
    QTest::mouseDClick(w.List1->viewport(), Qt::LeftButton, {},
                       w.List1->visualRect(w.List1->model()->index(0, 0)).center());
    EXPECT_EQ(dialled, 2);

    w.SSTab1->setCurrentIndex(1);
    QWidget* comments = w.Text1.box(Field::Comments);
    comments->setFocus();
    EXPECT_FALSE(w.cmdDial->isEnabled());
    QTest::keyClick(comments, Qt::Key_Return);
    EXPECT_EQ(dialled, 2);
    EXPECT_EQ(w.boxText(Field::Comments), "\r\n");
    w.SSTab1->setCurrentIndex(0);
    box(Field::City)->setFocus();
    EXPECT_TRUE(w.cmdDial->isEnabled());

    // With the modem off a selection disables dialling.
    SettingsFile(ini()).WriteSetting(setting::ModemActive, "0");
    frmMain& off = open(later);
    clickRow(0);
    EXPECT_FALSE(off.cmdDial->isEnabled());

    QTest::keyClick(box(Field::City), Qt::Key_Escape);
    EXPECT_FALSE(off.isVisible());
    EXPECT_TRUE(QFile::exists(path("home.BAK")));  // Esc ran the exit, which saved
}

TEST_F(Shell, MailAndWebButtonsOpenOnlyTheAddressInTheBox) {
    frmMain& w = open();
    QTest::mouseClick(w.cmdMail, Qt::LeftButton);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, "Please put in mail address");
    QTest::mouseClick(w.cmdWeb, Qt::LeftButton);
    EXPECT_EQ(dialogs.last()->text, "Please put in www address");
    EXPECT_TRUE(desktop.calls.isEmpty());

    const std::pair<const char*, const char*> mails[] = {
        {"ann@example.com", "mailto:ann@example.com"},
        // A query would add headers or attachments to the mail.
        {"ann@example.com?attach=/etc/passwd&bcc=x@y", "mailto:ann@example.com%3Fattach=%2Fetc%2Fpasswd%26bcc=x@y"},
        {"--help", "mailto:--help"},
    };
    for (const auto& [typed, opened] : mails) {
        box(Field::Email)->setText(typed);
        QTest::mouseClick(w.cmdMail, Qt::LeftButton);
        ASSERT_FALSE(desktop.calls.isEmpty());
        EXPECT_EQ(desktop.calls.back().target, opened);
    }

    const std::pair<const char*, const char*> webs[] = {
        {"www.example.com", "http://www.example.com"},
        {"https://example.org/a b", "https://example.org/a%20b"},
        {"/usr/bin/xterm", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const auto& [typed, opened] : webs) {
        desktop.calls.clear();
        box(Field::Web)->setText(typed);
        QTest::mouseClick(w.cmdWeb, Qt::LeftButton);
        if (opened) {
            ASSERT_EQ(desktop.calls.size(), 1) << typed;
            EXPECT_EQ(desktop.calls.back().target, opened);
            EXPECT_EQ(desktop.calls.back().workingFolder, QCoreApplication::applicationDirPath());
        } else {
            EXPECT_TRUE(desktop.calls.isEmpty()) << typed;
            EXPECT_EQ(dialogs.last()->icon, Dialogs::Icon::Warning);
        }
    }
}

TEST_F(Shell, HelpOpensOurPagesOrSaysThereIsNone) {
    frmMain& w = open();
    w.mnucontents->trigger();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text,
              "Unable to display Help Contents. There is no Help associated with this project.");
    EXPECT_EQ(dialogs.last()->title, "Ombrel");
    EXPECT_EQ(dialogs.last()->icon, Dialogs::Icon::Information);

    helpFolder = path("help");
    ASSERT_TRUE(QDir().mkpath(helpFolder));
    for (const char* page : {"index.html", "keywords.html"}) {
        QFile file(helpFolder + '/' + page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    frmMain& helped = open();
    helped.mnucontents->trigger();
    helped.mnusearch->trigger();
    ASSERT_EQ(desktop.calls.size(), 2);
    EXPECT_EQ(desktop.calls[0].target, helpFolder + "/index.html");
    EXPECT_EQ(desktop.calls[1].target, helpFolder + "/keywords.html");
}

TEST_F(Shell, HideGoesToTheTrayAndShowComesBack) {
    writeBook({person("Lee", "Ann")});
    frmMain& w = open();
    QTest::mouseClick(w.cmdHide, Qt::LeftButton);
    ASSERT_NE(w.trayIcon, nullptr);
    EXPECT_EQ(w.trayIcon->toolTip(), "Ombrel");
    EXPECT_FALSE(w.trayIcon->icon().isNull());
    EXPECT_EQ(w.trayIcon->contextMenu(), w.mnumenu);
    QStringList items;
    for (QAction* a : w.mnumenu->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, QStringList({"show", "-", "exit"}));
    // Hidden where a tray exists, minimised where none does.
    EXPECT_TRUE(!w.isVisible() || w.isMinimized());

    w.mnushow->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.trayIcon, nullptr);

    // "exit" from the tray saves like any other exit.
    QTest::mouseClick(w.cmdHide, Qt::LeftButton);
    w.mnuexit->trigger();
    EXPECT_EQ(w.trayIcon, nullptr);
    EXPECT_TRUE(QFile::exists(path("home.BAK")));
}

TEST_F(Shell, ExitSavesTheBookItsPathAndTheWindowPosition) {
    writeBook({person("Lee", "Ann")});
    const QByteArray before = readAll(path("home.bok"));
    frmMain& w = open();
    w.close();
    EXPECT_EQ(readAll(path("home.bok")), before);
    EXPECT_EQ(readAll(path("home.BAK")), before);
    EXPECT_EQ(SettingsFile(ini()).ReadBookPath(), bookPath());
    QSettings position(path("Ombrel.ini"), QSettings::IniFormat);
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        EXPECT_TRUE(position.contains(QStringLiteral("Settings/") + key)) << key;
    EXPECT_GT(position.value("Settings/MainWidth").toString().toInt(), 0);
}

TEST_F(Shell, TheSessionsEndSavesWithoutAsking) {
    writeBook({person("Lee", "Ann")});
    frmMain& w = open();
    w.addEntry(person("Moss", "Kim"));
    w.mnuclipboard->trigger();
    w.endSession();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.findChild<QWidget*>("frmClipboard")->isVisible());
    Book saved;
    ASSERT_TRUE(LoadBook(bookPath(), saved).ok());
    EXPECT_EQ(saved.size(), 2);

    // Without a book there is no one to ask: nothing is written.
    ASSERT_TRUE(SettingsFile(ini()).WriteBookPath(""));
    frmMain& bookless = open();
    bookless.addEntry(person("Moss", "Kim"));
    bookless.endSession();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(SettingsFile(ini()).ReadBookPath(), "");
}

TEST_F(Shell, EntriesWithoutABookAreSavedWhereTheUserSays) {
    for (bool choose : {true, false}) {
        QFile::remove(path("new.bok"));
        ASSERT_TRUE(SettingsFile(ini()).WriteBookPath(""));
        frmMain& w = open();
        w.addEntry(person("Lee", "Ann"));
        if (choose) dialogs.fileAnswers.push_back(path("new.bok"));
        w.close();
        EXPECT_EQ(dialogs.last()->kind, "save");
        EXPECT_EQ(dialogs.last()->title, "Save As");
        EXPECT_EQ(QFile::exists(path("new.bok")), choose);
        EXPECT_EQ(SettingsFile(ini()).ReadBookPath(), choose ? path("new.bok").toStdString() : "");
    }
}

TEST_F(Shell, OpenBookLoadsItAndTellsWhichFileIsDamaged) {
    writeBook({person("Lee", "Ann")});
    // Two whole entries, then a file that ends inside the third.
    Book two;
    two.assign({person("Adams", "Al"), person("Brown", "Bea")});
    std::string bytes;
    ASSERT_TRUE(EncodeBook(two, bytes).ok());
    bytes += std::string("\x03\x00" "Cox", 5);
    QFile damaged(path("damaged.bok"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes.data(), qint64(bytes.size()));
    damaged.close();

    frmMain& w = open();
    clickRow(0);
    dialogs.fileAnswers.push_back(path("damaged.bok"));
    w.mnuopenbook->trigger();
    EXPECT_EQ(dialogs.shown[0].kind, "open");
    EXPECT_EQ(dialogs.shown[0].title, "Open");
    EXPECT_EQ(dialogs.shown[0].text, "BOK files (*.bok)");
    EXPECT_EQ(listed(), QStringList({"Adams Al", "Brown Bea"}));
    EXPECT_TRUE(box(Field::LastName)->text().isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.last()->text.contains(path("damaged.bok"))) << dialogs.last()->text.toStdString();
    EXPECT_EQ(w.currentBookPath(), path("damaged.bok").toStdString());
    EXPECT_EQ(SettingsFile(ini()).ReadBookPath(), path("damaged.bok").toStdString());
    // The book it left was saved first.
    EXPECT_TRUE(QFile::exists(path("home.BAK")));

    // Save As writes a copy; the current book stays the same.
    dialogs.fileAnswers.push_back(path("copy.bok"));
    w.mnusaveas->trigger();
    EXPECT_EQ(dialogs.last()->title, "Save As");
    Book copy;
    ASSERT_TRUE(LoadBook(path("copy.bok").toStdString(), copy).ok());
    // The broken third entry is written back whole, its missing fields empty.
    ASSERT_EQ(copy.liveCount(), 3);
    EXPECT_EQ(copy.at(2).field(Field::LastName), "Cox");
    EXPECT_EQ(w.currentBookPath(), path("damaged.bok").toStdString());

    // A new book is created empty.
    dialogs.fileAnswers.push_back(path("fresh.bok"));
    w.mnunewbook->trigger();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(QFile::exists(path("fresh.bok")));
}

TEST_F(Shell, AFailedSaveIsToldAndLosesNothing) {
    // The book's folder goes away under the program: no save can succeed.
    ASSERT_TRUE(QDir(dir.qpath()).mkdir("sub"));
    const std::string book = path("sub/home.bok").toStdString();
    Book one;
    one.assign({person("Lee", "Ann")});
    ASSERT_TRUE(SaveBook(book, one).ok());
    ASSERT_TRUE(SettingsFile(ini()).WriteBookPath(book));
    frmMain& w = open();
    w.addEntry(person("Moss", "Kim"));
    ASSERT_TRUE(QDir(dir.qpath()).rename("sub", "gone"));

    w.mnuquicksave->trigger();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_TRUE(dialogs.last()->text.startsWith("The address book was not saved")) << dialogs.last()->text.toStdString();

    // Leaving: Cancel keeps the window and the entries; OK leaves.
    dialogs.messageAnswers.push_back(Dialogs::Answer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(listed().size(), 2);
    // Staying after the tray's "exit" brings the window back: the icon is gone.
    QTest::mouseClick(w.cmdHide, Qt::LeftButton);
    dialogs.messageAnswers.push_back(Dialogs::Answer::Cancel);
    w.mnuexit->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.trayIcon, nullptr);
    ASSERT_TRUE(QDir(dir.qpath()).rename("gone", "sub"));
    EXPECT_TRUE(w.close());
    Book saved;
    ASSERT_TRUE(LoadBook(book, saved).ok());
    EXPECT_EQ(saved.size(), 2);
}

}  // namespace
