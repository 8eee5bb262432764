// The main window's entry commands, the autostart option and the splash and
// about window, on a real catalogue file in a scratch folder.
#include "autostart.h"
#include "capturebox.h"
#include "entrycommands.h"
#include "frmhelp.h"
#include "launcherfixture.h"
#include "toolonpath.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

namespace {

class EntryCommands : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        ::setenv("XDG_CONFIG_HOME", path("config").toLocal8Bit().constData(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // The catalogue as the file holds it.
    std::vector<CatalogueEntry> onDisk() const {
        const QByteArray bytes = fileBytes("key.bok");
        std::vector<CatalogueEntry> out;
        for (qsizetype at = 0; at + qsizetype(kRecordSize) <= bytes.size(); at += kRecordSize)
            out.push_back(decodeRecord(std::string_view(bytes.constData() + at, kRecordSize)));
        return out;
    }

    std::vector<std::string> descriptions() const {
        std::vector<std::string> out;
        for (const CatalogueEntry& e : window->catalogue().entries()) out.push_back(fieldValue(e.description));
        return out;
    }

    QString settings() const { return QString::fromLatin1(fileBytes("hotkey.INI")); }

    const FakeDialogs::Shown& lastShown() const { return dialogs.shown.back(); }
};

std::string padded(const char* text, std::size_t width) { return fitField(text, width); }

}  // namespace

TEST_F(EntryCommands, EveryCommandWithoutASelectedLineRefusesAndChangesNothing) {
    writeCatalogue({entry("Notes", "/bin/notes", "F2")});
    const QByteArray before = fileBytes("key.bok");
    FM1& w = open();
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"starting", [&] { w.starting(); }},
        {"delete (File menu)", [&] { w.deleteentry(false); }},
        {"delete (pop-up)", [&] { w.deleteentry(true); }},
        {"renamekey (File menu)", [&] { w.renamekey(false); }},
        {"renamekey (pop-up)", [&] { w.renamekey(true); }},
        {"acthotkey", [&] { w.acthotkey(); }},
        {"updatekey", [&] { w.updatekey(); }},
        {"double click", [&] { emit w.List1->itemDoubleClicked(nullptr); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        dialogs.shown.clear();
        run();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(lastShown().kind, "choose");
        EXPECT_EQ(lastShown().text, "No program selected...");
        EXPECT_EQ(lastShown().captions, QStringList{"Sorry !"});
        EXPECT_EQ(lastShown().picture, 3);
        EXPECT_EQ(lastShown().title, "Vantrel");
    }
    EXPECT_TRUE(desktop.calls.isEmpty());
    EXPECT_EQ(fileBytes("key.bok"), before);
}

TEST_F(EntryCommands, StartingRunsTheSelectedEntryFromEveryCaller) {
    writeCatalogue({entry("Notes", "/bin/notes", "F2"), entry("Mail", "/bin/mail", "F3")});
    FM1& w = open();
    w.resize(700, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const std::vector<std::pair<const char*, std::function<void()>>> callers = {
        {"File menu", [&] { action("mnustart")->trigger(); }},
        {"toolbar", [&] { action("keyStart")->trigger(); }},
        {"double click", [&] {
             const QPoint at = w.List1->visualItemRect(w.List1->currentItem()).center();
             QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(w.List1->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    for (const auto& [name, run] : callers) {
        SCOPED_TRACE(name);
        desktop.calls.clear();
        select(1);
        run();
        ASSERT_EQ(desktop.calls.size(), 1);
        EXPECT_EQ(desktop.calls[0].target, "/bin/mail");
        EXPECT_EQ(w.currentIndex(), 1);
        EXPECT_TRUE(w.List1->selectedItems().isEmpty());
        EXPECT_TRUE(w.isVisible());
    }

    // With "minimize after starting" on, the window goes to the tray.
    action("mnuminimize")->trigger();
    select(0);
    w.starting();
    EXPECT_EQ(desktop.calls.back().target, "/bin/notes");
    EXPECT_TRUE(waitUntil([&] { return w.picNotifier->isVisible(); }));
    EXPECT_EQ(w.picNotifier->toolTip(), "Vantrel,Right click to select");
    EXPECT_TRUE(!w.isVisible() || w.isMinimized());
}

TEST_F(EntryCommands, DeleteAsksThenSavesAndRenumbers) {
    writeCatalogue({entry("Alpha", "/a", "F2"), entry("Beta", "/b", "F3"), entry("Gamma", "/c", "F4")});
    const QByteArray before = fileBytes("key.bok");
    FM1& w = open();

    select(1);
    dialogs.chooseAnswers = {1};   // Cancel
    w.deleteentry(false);
    EXPECT_EQ(lastShown().text, "Are you sure you want to delete this entry");
    EXPECT_EQ(lastShown().captions, (QStringList{"Ok", "Cancel"}));
    EXPECT_EQ(lastShown().picture, 9);
    EXPECT_EQ(fileBytes("key.bok"), before);
    EXPECT_EQ(w.List1->count(), 3);

    select(1);
    ASSERT_TRUE(w.Check1->isChecked());
    action("mnudelitem")->trigger();
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(onDisk().size(), 2u);
    EXPECT_EQ(fileBytes("key.bak"), before);
    // Reloaded: the lines carry the new indices 0 and 1.
    std::vector<int> indices;
    for (int row = 0; row < w.List1->count(); ++row) indices.push_back(w.List1->item(row)->data(kIndexRole).toInt());
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    EXPECT_TRUE(w.Text1->text().isEmpty());
    EXPECT_TRUE(w.Text2->text().isEmpty());
    EXPECT_FALSE(w.Check1->isChecked());

    // The toolbar's and the pop-up's Delete remove the selected line too.
    select(0);
    action("keyDelete")->trigger();
    select(0);
    action("mnudelete")->trigger();
    EXPECT_TRUE(onDisk().empty());
    EXPECT_EQ(w.List1->count(), 0);
}

TEST_F(EntryCommands, DeletingTheCdDoorEntryForgetsTheCdSetupExceptFromThePopUp) {
    struct Case {
        const char* caller;
        const char* message15After;
    };
    for (Case c : {Case{"mnudelitem", "0"}, Case{"keyDelete", "0"}, Case{"mnudelete", "1"}}) {
        SCOPED_TRACE(c.caller);
        writeFile("hotkey.INI", "[cdrom]\nmessage13=/dev/sr0\nmessage15=1\nmessage17=/dev/sr1\n");
        writeCatalogue({entry("Open Cd Rom", "/dev/sr0", "CTRL+ALT+O", kKindCdOpenWait), entry("Notes", "/n", "F2")});
        FM1& w = open();
        select(0);
        action(c.caller)->trigger();
        EXPECT_EQ(descriptions(), std::vector<std::string>{"Notes"});
        EXPECT_TRUE(settings().contains(QStringLiteral("message15=") + c.message15After)) << settings().toStdString();
        EXPECT_TRUE(settings().contains("message13=/dev/sr0"));
        (void)w;
    }
}

TEST_F(EntryCommands, AFailedSaveIsShownAndTheListShowsWhatTheFileHolds) {
    writeCatalogue({entry("Alpha", "/a", "F2"), entry("Beta", "/b", "F3")});
    const QByteArray before = fileBytes("key.bok");
    FM1& w = open();
    // A folder in the backup's place makes replacing the file fail, even for root.
    ASSERT_TRUE(QDir(dir.path()).mkdir("key.bak"));
    select(0);
    w.deleteentry(false);
    EXPECT_EQ(lastShown().text, "An error occurred saving the file.");
    EXPECT_TRUE(lastShown().title.contains(':'));
    EXPECT_EQ(fileBytes("key.bok"), before);
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(w.List1->count(), 2);
}

TEST_F(EntryCommands, RenameRefusesFunctionsAndCdEntriesWithTheCallersWords) {
    writeCatalogue({entry("Control Panel", "Control Panel", "F2", kKindFunction),
                    entry("Open Cd Rom", "/dev/sr0", "F3", kKindCdOpenWait),
                    entry("Close Cd Rom", "/dev/sr0", "F4", kKindCdCloseWait),
                    entry("Open Cd Rom", "/dev/sr0", "F5", kKindCdOpen),
                    entry("Close Cd Rom", "/dev/sr0", "F6", kKindCdClose)});
    const QByteArray before = fileBytes("key.bok");
    FM1& w = open();
    struct Case {
        int index;
        bool fromListMenu;
        const char* refusal;
    };
    const Case cases[] = {
        {0, false, "Sorry Can't Rename Windows Functions,or Standard Windows folders"},
        {0, true, "Sorry Can't Rename Windows Functions"},
        {1, false, "Sorry Can't Rename CD functions"}, {2, true, "Sorry Can't Rename CD functions"},
        {3, false, "Sorry Can't Rename CD functions"}, {4, true, "Sorry Can't Rename CD functions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        dialogs.shown.clear();
        select(c.index);
        action(c.fromListMenu ? "mnurename" : "mnurenamehot")->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1);  // no input box
        EXPECT_EQ(lastShown().text, c.refusal);
        EXPECT_EQ(lastShown().captions, QStringList{"Sorry !"});
        EXPECT_EQ(lastShown().picture, 3);
    }
    EXPECT_EQ(fileBytes("key.bok"), before);
    (void)w;
}

TEST_F(EntryCommands, RenameAsksWithTheCurrentNameAndStoresItProperCased) {
    writeCatalogue({entry("Zeta", "/z", "F1"), entry("Notes", "/bin/notes", "F2")});
    FM1& w = open();
    struct Case {
        const char* caller;
        std::optional<QString> answer;
        std::string stored;   // description of index 1 afterwards
    };
    const Case cases[] = {
        {"mnurenamehot", std::nullopt, "Notes"},          // Cancel
        {"keyRename", QString(), "Notes"},                // empty answer
        {"mnurename", "   ", "Notes"},                     // blanks alone
        {"mnurenamehot", "   my PDF reader  ", "My PDF reader"},
        {"mnurename", "\u00e9l\u00e8ve notes", "\u00c9l\u00e8ve notes"},
        {"keyRename", "\u65e5\u672c", "\u00c9l\u00e8ve notes"},   // characters key.bok cannot hold
    };
    std::string previous = "Notes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        dialogs.shown.clear();
        dialogs.inputAnswers = {c.answer};
        const std::vector<std::string> names = descriptions();
        select(int(std::find(names.begin(), names.end(), previous) - names.begin()));
        action(c.caller)->trigger();
        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_EQ(dialogs.shown[0].kind, "input");
        EXPECT_EQ(dialogs.shown[0].title, "Vantrel");
        EXPECT_EQ(dialogs.shown[0].text, "Type the new name");
        EXPECT_EQ(dialogs.shown[0].captions, QStringList{QString::fromStdString(previous)});   // the default
        std::vector<std::string> stored;
        for (const CatalogueEntry& e : onDisk()) stored.push_back(fieldValue(e.description));
        EXPECT_EQ(stored, (std::vector<std::string>{"Zeta", c.stored}));
        EXPECT_EQ(descriptions(), stored);
        previous = c.stored;
    }
    EXPECT_EQ(lastShown().kind, "message");   // the refusal of the last case
    EXPECT_EQ(w.List1->count(), 2);
}

TEST_F(EntryCommands, SetActiveNeverLosesTheSavedCombination) {
    writeCatalogue({entry("Notes", "/bin/notes", "CTRL+ALT+N")});
    FM1& w = open();
    const std::string match = padded("Ctrl+alt+n", 25), off = padded("ffff", 25);
    struct Step {
        const char* caller;
        bool box;
        const char* shown;
        const std::string& expectedMatch;
        std::int16_t active;
    };
    const Step steps[] = {
        {"mnudeactiveate", false, "Hotkey Deactivated...", off, 0},
        {"hotkey", false, "Hotkey Deactivated...", off, 0},    // again: still restorable
        {"mnuactive", true, "Hotkey Activated...", match, 1},
        {"hotkey", true, "Hotkey Activated...", match, 1},
        {"mnuactive", false, "Hotkey Deactivated...", off, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.caller);
        select(0);
        w.Check1->setChecked(s.box);
        action(s.caller)->trigger();
        EXPECT_EQ(lastShown().text.toStdString(), std::string(s.shown) + padded("Notes", 40));
        EXPECT_EQ(lastShown().captions, QStringList{"Ok !"});
        for (const CatalogueEntry& e : {w.catalogue().entries()[0], onDisk().at(0)}) {
            EXPECT_EQ(e.hotkeyMatch, s.expectedMatch);
            EXPECT_EQ(e.hotkeySaved, match);
            EXPECT_EQ(e.active, s.active);
            EXPECT_EQ(fieldValue(e.hotkeyDisplay), "CTRL+ALT+N");
        }
        ASSERT_EQ(w.List1->count(), 1);
        EXPECT_EQ(w.List1->item(0)->data(kIndexRole).toInt(), 0);
    }
    // An inactive entry still reserves its combination.
    EXPECT_TRUE(w.catalogue().hotkeyInUse("Ctrl+alt+n"));
}

TEST_F(EntryCommands, AssignTakesTheCapturedCombinationUnlessItIsInUse) {
    CatalogueEntry inactive = entry("Sleeper", "/s", "CTRL+ALT+Z");
    inactive.active = 0;
    inactive.hotkeyMatch = padded("ffff", 25);
    writeCatalogue({entry("Notes", "/bin/notes", "CTRL+ALT+N"), entry("Ten", "/bin/ten", "F10"), inactive});
    FM1& w = open();
    activate(w);

    auto capture = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        w.Text2->setFocus();
        QTest::keyClick(w.Text2, key, modifiers);
    };
    struct Case {
        const char* name;
        std::function<void()> press;   // nothing: the boxes as the click left them
        const char* caller;
        bool accepted;
    };
    const std::vector<Case> refused = {
        {"its own combination", [] {}, "mnuupdatekey", false},
        {"another entry's", [&] { capture(Qt::Key_F10, {}); }, "keyChange", false},
        {"an inactive entry's", [&] { capture(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier); }, "mnuhot", false},
        {"a modifier alone", [&] { capture(Qt::Key_Control, Qt::ControlModifier); }, "mnuupdatekey", false},
    };
    const QByteArray before = fileBytes("key.bok");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        select(0);
        c.press();
        action(c.caller)->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(lastShown().text, "This hotkey is already being used\rPlease Select another");
        EXPECT_EQ(lastShown().captions, QStringList{"Mmmm..."});
        EXPECT_EQ(lastShown().picture, 2);
    }
    EXPECT_EQ(fileBytes("key.bok"), before);

    // "F1" beside "F10" is free; Cancel in the question changes nothing.
    select(0);
    capture(Qt::Key_F1, {});
    ASSERT_EQ(w.Text2->text(), "F1");
    dialogs.shown.clear();
    dialogs.chooseAnswers = {1};
    w.updatekey();
    EXPECT_EQ(lastShown().text, "Are you sure you want to asign a new hotkey");
    EXPECT_EQ(lastShown().captions, (QStringList{"Ok", "Cancel"}));
    EXPECT_EQ(fileBytes("key.bok"), before);

    // Ok: the entry takes the boxes, becomes active and is saved.
    w.Text3->setText("Notes and more");
    w.updatekey();
    EXPECT_EQ(lastShown().text.toStdString(), "Hotkey updated..." + padded("Notes and more", 40));
    EXPECT_EQ(lastShown().captions, QStringList{"Ok !"});
    const CatalogueEntry saved = onDisk().at(0);
    EXPECT_EQ(fieldValue(saved.description), "Notes and more");
    EXPECT_EQ(fieldValue(saved.target), "/bin/notes");
    EXPECT_EQ(fieldValue(saved.hotkeyDisplay), "F1");
    EXPECT_EQ(saved.hotkeyMatch, padded("F1", 25));
    EXPECT_EQ(saved.hotkeySaved, padded("F1", 25));
    EXPECT_EQ(saved.active, 1);
    EXPECT_EQ(saved.kind, kKindOpen);
    EXPECT_EQ(onDisk().at(1), w.catalogue().entries()[1]);   // the others as they were
    EXPECT_TRUE(w.Text1->text().isEmpty());
    EXPECT_TRUE(w.Text2->text().isEmpty());
    EXPECT_EQ(w.List1->count(), 3);

    // A new combination reactivates an inactive entry.
    select(2);
    capture(Qt::Key_S, Qt::ShiftModifier);
    w.updatekey();
    EXPECT_EQ(onDisk().at(2).hotkeyMatch, padded("Shift+ s", 25));
    EXPECT_EQ(onDisk().at(2).active, 1);
}

TEST_F(EntryCommands, AutostartOptionWritesAndRemovesTheSameEntry) {
    FM1& w = open();
    const std::string entryFile = autostart::entryPath("Vantrel");
    ASSERT_EQ(entryFile, (path("config") + "/autostart/org.kelmar.Vantrel.desktop").toStdString());
    const QString program = path("bin") + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (int round = 0; round < 2; ++round) {
        action("mnuauto")->trigger();
        EXPECT_TRUE(action("mnuauto")->isChecked());
        EXPECT_EQ(autostart::programPath("Vantrel"), program.toStdString());
        EXPECT_TRUE(settings().contains("message3=True"));
        action("mnuauto")->trigger();
        EXPECT_FALSE(action("mnuauto")->isChecked());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(entryFile)));
        EXPECT_TRUE(settings().contains("message3=False"));
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Switched off with the entry already gone: no message.
    action("mnuauto")->trigger();
    QFile::remove(QString::fromStdString(entryFile));
    action("mnuauto")->trigger();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Either failure is shown and leaves the option off: a file where the
    // autostart folder belongs, or a folder where its entry belongs.
    struct Failure {
        const char* make;
        bool folder;
        const char* text;
    } failures[] = {{"config/autostart", false, "Create Start Menu Group Failed!"},
                    {"config/autostart/org.kelmar.Vantrel.desktop", true, "Create Shortcut Failed!"}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.text);
        ASSERT_TRUE(QDir(path("config")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(path("config")));
        if (f.folder) ASSERT_TRUE(QDir().mkpath(path(f.make)));
        else writeFile(f.make, "not a folder");
        dialogs.shown.clear();
        action("mnuauto")->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(lastShown().text, f.text);
        EXPECT_EQ(lastShown().title, "Ouch!");
        EXPECT_FALSE(action("mnuauto")->isChecked());
        EXPECT_TRUE(settings().contains("message3=False"));
    }
    (void)w;
}

TEST_F(EntryCommands, AboutShowsTheMakersLinksAndSystemInfo) {
    FM1& w = open();
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<frmhelp*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        checked = true;
        EXPECT_EQ(about->role(), frmhelp::Role::About);
        EXPECT_TRUE(about->Label1->text().startsWith("Vantrel Ver 1.0"));
        EXPECT_EQ(about->Label1->font().family(), "Arial");
        EXPECT_TRUE(about->Label3->isHidden());
        EXPECT_FALSE(about->Timer1->isActive());
        EXPECT_EQ(about->Label7->text(), "Homepage:");
        EXPECT_EQ(about->Label9->text(), "Email:");
        EXPECT_EQ(about->Command1->text(), "Ok");
        EXPECT_EQ(about->cmdSysInfo->text(), "&System Info");
        EXPECT_FALSE(about->Picture1->pixmap().isNull());

        QTest::mouseClick(about->Label5, Qt::LeftButton);
        QTest::mouseClick(about->Label6, Qt::LeftButton);
        ASSERT_EQ(desktop.calls.size(), 2);
        EXPECT_EQ(desktop.calls[0].what, "open");
        EXPECT_EQ(desktop.calls[0].target, "http://" + about->Label5->text());
        EXPECT_EQ(desktop.calls[1].target, "mailto:" + about->Label6->text());
        EXPECT_TRUE(about->Label6->text().contains('@'));

        // No system-information tool here: the documented message.
        about->cmdSysInfo->click();
        EXPECT_EQ(lastShown().text, "System Information Is Unavailable At This Time");
        EXPECT_EQ(lastShown().title, "Vantrel");
        desktop.onPath = {"xfce4-taskmanager"};
        about->cmdSysInfo->click();
        EXPECT_EQ(desktop.calls.back().what, "start");
        EXPECT_EQ(desktop.calls.back().target, "xfce4-taskmanager");
        about->Command1->click();
    });
    action("mnuabout")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialogs.shown.size(), 1);
    (void)w;
}

// The real desktop: "&System Info" starts the system-information tool found
// on PATH, shows no message, and the about window's "Ok" still closes it.
TEST(AboutOnThisDesktop, SystemInfoStartsTheToolFoundOnPath) {
    ToolFolders tools;
    ASSERT_TRUE(tools.addTool("gnome-system-monitor"));
    ASSERT_TRUE(tools.addDecoy("xfce4-taskmanager"));
    InFolder in(tools.work.toStdString());
    PathSetting path(tools.bin);
    LinuxDesktop desktop;
    FakeDialogs dialogs;
    frmhelp about(frmhelp::Role::About, desktop, dialogs);
    about.show();
    about.cmdSysInfo->click();
    EXPECT_EQ(waitForMark(tools.mark("gnome-system-monitor")).join('|'), tools.bin + "/gnome-system-monitor");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.front().text.toStdString();
    about.Command1->click();
    EXPECT_FALSE(about.isVisible());

    // Only a same-named file in the current folder: the documented message.
    QFile::remove(tools.bin + "/gnome-system-monitor");
    frmhelp again(frmhelp::Role::About, desktop, dialogs);
    again.cmdSysInfo->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.back().text, "System Information Is Unavailable At This Time");
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(tools.mark("work-xfce4-taskmanager")));
}

TEST_F(EntryCommands, SplashShowsWhileLoadingAndClosesAtItsTimersTick) {
    frmhelp splash(frmhelp::Role::Splash, desktop, dialogs);
    QSignalSpy ended(&splash, &frmhelp::splashEnded);
    splash.show();
    EXPECT_EQ(splash.Label3->text(), "Getting CD information...");
    EXPECT_TRUE(splash.Label3->isVisible());
    EXPECT_TRUE(splash.Command1->isHidden());
    EXPECT_TRUE(splash.cmdSysInfo->isHidden());
    EXPECT_EQ(splash.height(), 259);
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_TRUE(ended.wait(10000));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(ended.count(), 1);
}
