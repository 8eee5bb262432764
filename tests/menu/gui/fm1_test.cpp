#include "capturebox.h"
#include "launcherfixture.h"
#include "spokennames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace {

using FM1Test = LauncherFixture;

bool hiddenToTray(QWidget& w) { return !w.isVisible() || w.isMinimized(); }

}  // namespace

TEST_F(FM1Test, LoadFillsTheSortedListWithCatalogueIndices) {
    writeCatalogue({entry("zeta", "/bin/z", "CTRL+ALT+Z"), entry("Alpha", "/bin/a", "F2"),
                    entry("beta", "/bin/b", "ALT+ S")});
    FM1& w = open();

    EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{"Alpha", 1}, {"beta", 2}, {"zeta", 0}}));
    EXPECT_EQ(w.List1->item(0)->text(), QString::fromStdString(listLine(w.catalogue().entries()[1])));
    EXPECT_EQ(w.Label1->text(), "DESCRIPTION" + QString(59, u' ') + "HOTKEY");
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 100);
    for (QLabel* cd : {w.Label7, w.Label3, w.Label9, w.Label8}) EXPECT_TRUE(cd->isHidden());
    EXPECT_TRUE(mci.commands.empty());  // no CD setup, no device
}

// Where ink starts after the widest blank stretch of row `y` of `image`
// (the second column of a header or a list line), or -1.
int secondColumnInk(const QImage& image, int top, int bottom, int left, int right) {
    std::vector<bool> ink;
    for (int x = left; x < right; ++x) {
        bool any = false;
        for (int y = top; y < bottom && !any; ++y) any = qGray(image.pixel(x, y)) < 128;
        ink.push_back(any);
    }
    int bestGap = 0, after = -1, gapStart = -1;
    bool seenInk = false;
    for (int i = 0; i < static_cast<int>(ink.size()); ++i) {
        if (!ink[i]) {
            if (gapStart < 0) gapStart = i;
            continue;
        }
        if (seenInk && gapStart >= 0 && i - gapStart > bestGap) {
            bestGap = i - gapStart;
            after = left + i;
        }
        seenInk = true;
        gapStart = -1;
    }
    return after;
}

TEST_F(FM1Test, TheHotkeyHeaderStandsOverTheHotkeyColumn) {
    writeCatalogue({entry("Alpha", "/bin/a", "F1")});
    FM1& w = open();
    w.resize(800, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.List1->setCurrentItem(nullptr);   // a selected line is drawn inverted
    w.List1->clearSelection();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    const QPoint header = w.Label1->mapTo(&w, QPoint(0, 0));
    const QRect row = w.List1->visualItemRect(w.List1->item(0))
                          .translated(w.List1->viewport()->mapTo(&w, QPoint(0, 0)));
    const int overHeader = secondColumnInk(shot, header.y(), header.y() + w.Label1->height(), header.x(),
                                           header.x() + w.Label1->width());
    const int overList = secondColumnInk(shot, row.top(), row.bottom(), row.left(), row.right());
    ASSERT_GT(overHeader, 0);
    ASSERT_GT(overList, 0);
    EXPECT_NEAR(overHeader, overList, 3) << "HOTKEY at " << overHeader << ", the hotkeys at " << overList;
}

TEST_F(FM1Test, LoadTicksTheOptionsAndShowsTheCdSetup) {
    writeSettings("[minimize]\nmessage2=True\nmessage3=False\nmessage4=False\n"
                  "[cdrom]\nmessage13=/dev/sr0\nmessage15=1\nmessage17=/dev/sr1\n");
    writeCatalogue({entry("Open Cd Rom", "/dev/sr0", "CTRL+ALT+O", kKindCdOpenWait)});
    FM1& w = open();

    EXPECT_TRUE(action("mnuminimize")->isChecked());
    EXPECT_FALSE(action("mnuauto")->isChecked());
    EXPECT_FALSE(action("automin")->isChecked());
    EXPECT_EQ(w.Label3->text(), "/dev/sr0");
    EXPECT_EQ(w.Label5->text(), "/dev/sr1");
    EXPECT_EQ(w.Label8->text(), "/dev/sr0");
    EXPECT_EQ(w.Label7->text(), "Master Cd Drive is");
    EXPECT_EQ(w.Label9->text(), "Current Usable CD ");
    for (QLabel* cd : {w.Label7, w.Label3, w.Label9, w.Label8}) EXPECT_FALSE(cd->isHidden());
}

TEST_F(FM1Test, OneDriveSetupWhoseDeviceWillNotOpenEndsTheProgram) {
    writeSettings("[cdrom]\nmessage15=2\n");
    mci.failures["open cdaudio"] = kMciCannotLoadDriver;
    window = std::make_unique<FM1>(LauncherServices{dialogs, desktop, mci, path("hotkey.INI").toStdString(),
                                                    std::make_unique<FakeKeyState>(), "", path("key.bok"),
                                                    path("bin"), helpFile});
    EXPECT_FALSE(window->Form_Load());
    EXPECT_EQ(messagesWithText(QString::fromStdString(mci.errorString(kMciCannotLoadDriver))), 1);
    EXPECT_FALSE(window->Timer1->isActive());
}

TEST_F(FM1Test, UnreadableCatalogueIsReportedAndTheWindowStillLoads) {
    ASSERT_TRUE(QDir(dir.qpath()).mkdir("key.bok"));
    FM1& w = open();
    ASSERT_EQ(messagesWithText("an error occurrred opening the file."), 1);
    EXPECT_TRUE(dialogs.shown[0].title.contains(':'));
    EXPECT_EQ(w.List1->count(), 0);
}

TEST_F(FM1Test, ListClickFillsTheBoxesWithThePaddedFields) {
    CatalogueEntry off = entry("Editor", "/usr/bin/editor", "CTRL+ALT+E");
    off.active = 0;
    off.hotkeyMatch = fitField(kInactiveMatch, 25);
    writeCatalogue({entry("Browser", "https://example.org", "F9"), off});
    FM1& w = open();

    struct Case { int row; int index; bool active; };
    for (Case c : {Case{1, 1, false}, Case{0, 0, true}}) {
        w.List1->setCurrentRow(c.row);
        const CatalogueEntry& e = w.catalogue().entries()[c.index];
        EXPECT_EQ(w.currentIndex(), c.index);
        EXPECT_EQ(w.Text1->text().toStdString(), e.target);
        EXPECT_EQ(w.Text2->text().toStdString(), e.hotkeyDisplay);
        EXPECT_EQ(w.Text3->text().toStdString(), e.description);
        EXPECT_EQ(w.Text4->text().toStdString(), e.hotkeyMatch);
        EXPECT_EQ(w.Text5->text().toStdString(), e.hotkeySaved);
        EXPECT_EQ(w.Check1->isChecked(), c.active);
        EXPECT_EQ(w.Text1->text().size(), 250);
        // Shown from their start, not scrolled to the padding blanks.
        for (QLineEdit* box : std::initializer_list<QLineEdit*>{w.Text1, w.Text2, w.Text3}) EXPECT_EQ(box->cursorPosition(), 0) << c.row;
    }
}

TEST_F(FM1Test, RightClickOpensTheListMenuWithoutSelecting) {
    writeCatalogue({entry("one", "/a", "F1"), entry("two", "/b", "F2")});
    FM1& w = open();
    w.resize(700, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.List1->setCurrentRow(0);

    QMenu* opened = nullptr;
    QTimer::singleShot(50, [&] {
        opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (opened) opened->close();
    });
    QRect second = w.List1->visualItemRect(w.List1->item(1));
    QTest::mousePress(w.List1->viewport(), Qt::RightButton, {}, second.center());
    EXPECT_EQ(opened, w.listMenu);
    EXPECT_EQ(w.List1->currentRow(), 0);
    EXPECT_EQ(w.listMenu->title(), "menu main");
}

TEST_F(FM1Test, PollTimerRunsTheHeldBindingFromTheLaunchersFolder) {
    CatalogueEntry gone = entry("Gone", "/tmp/gone.sh", "CTRL+ALT+N");
    gone.deleted = 1;
    writeCatalogue({entry("Notes", "/tmp/notes.sh", "CTRL+ALT+N"), gone, entry("Other", "/tmp/o.sh", "F9")});
    open();
    keys->press({0x11, 0x12, 'N'});

    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    const FakeDesktop::Call& call = desktop.calls.front();
    EXPECT_EQ(call.what, "open");
    EXPECT_EQ(call.target, "/tmp/notes.sh");
    EXPECT_EQ(call.workingFolder, path("bin"));
    for (const auto& c : desktop.calls) EXPECT_EQ(c.target, "/tmp/notes.sh");
}

TEST_F(FM1Test, MissingKeySourceIsOneLineInTheWindowAndTheTrayTip) {
    writeCatalogue({entry("Notes", "/tmp/notes.sh", "CTRL+ALT+N")});
    FM1& w = open(false);
    w.Timer1_Timer();
    QTest::qWait(250);
    EXPECT_TRUE(dialogs.shown.empty());   // a line, not a box in the way at every start
    EXPECT_EQ(w.lblHotkeys->text(), "no keyboard here");
    EXPECT_FALSE(w.lblHotkeys->isHidden());
    w.timmer2();
    EXPECT_EQ(w.picNotifier->toolTip(), "Vantrel,Right click to select\nno keyboard here");
    EXPECT_EQ(w.List1->count(), 1);
}

TEST_F(FM1Test, TrayHidesAndDoubleClickBringsTheWindowBack) {
    FM1& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    w.Toolbar1_ButtonClick("keyexit");
    EXPECT_TRUE(w.picNotifier->isVisible());
    EXPECT_EQ(w.picNotifier->toolTip(), "Vantrel,Right click to select");
    EXPECT_TRUE(hiddenToTray(w));
    EXPECT_TRUE(w.Timer1->isActive());

    w.picNotifier_MouseMove(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(hiddenToTray(w));
    emit w.picNotifier->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(waitUntil([&] { return !w.picNotifier->isVisible(); }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.picNotifier->isVisible());
}

TEST_F(FM1Test, TrayMenuRunsWhileTheBusyFlagDropsOtherTrayMessages) {
    FM1& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.timmer2();

    QMenu* opened = nullptr;
    QTimer::singleShot(50, [&] {
        opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        w.picNotifier_MouseMove(QSystemTrayIcon::DoubleClick);  // arrives while the menu is open: dropped
        if (opened) opened->close();
    });
    emit w.picNotifier->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(waitUntil([&] { return opened != nullptr; }));
    EXPECT_EQ(opened, w.trayMenu);
    EXPECT_TRUE(hiddenToTray(w));
    EXPECT_TRUE(w.picNotifier->isVisible());

    QStringList captions;
    for (QAction* a : w.trayMenu->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"&Show main window", "&Add files", "&Exit and Close Vantrel"}));
    action("mnuPopMenuShow")->trigger();
    EXPECT_FALSE(hiddenToTray(w));
    EXPECT_FALSE(w.picNotifier->isVisible());
}

TEST_F(FM1Test, AutominimizeSendsTheWindowToTheTrayWhenShown) {
    writeSettings("[minimize]\nmessage4=True\n");
    FM1& w = open();
    EXPECT_TRUE(action("automin")->isChecked());
    w.show();
    EXPECT_TRUE(waitUntil([&] { return w.picNotifier->isVisible(); }));
    EXPECT_TRUE(hiddenToTray(w));
}

TEST_F(FM1Test, AutominimizeWaitsUntilTheWindowIsMapped) {
    // A window manager ignores minimising a window it has not mapped yet.
    writeSettings("[minimize]\nmessage4=True\n");
    FM1& w = open();
    std::optional<bool> mappedWhenHidden;
    struct Watch : QObject {
        FM1& w;
        std::optional<bool>& mapped;
        Watch(FM1& window, std::optional<bool>& seen) : w(window), mapped(seen) {}
        bool eventFilter(QObject*, QEvent* e) override {
            const bool hiding = e->type() == QEvent::Hide ||
                                (e->type() == QEvent::WindowStateChange && w.isMinimized());
            if (hiding && !mapped) mapped = w.windowHandle() && w.windowHandle()->isExposed();
            return false;
        }
    } watch(w, mappedWhenHidden);
    w.installEventFilter(&watch);
    w.show();
    ASSERT_TRUE(waitUntil([&] { return mappedWhenHidden.has_value(); }));
    EXPECT_TRUE(*mappedWhenHidden);
    EXPECT_TRUE(waitUntil([&] { return hiddenToTray(w); }));
    w.removeEventFilter(&watch);
}

TEST_F(FM1Test, OptionTogglesAreWrittenAtOnce) {
    FM1& w = open();
    action("automin")->trigger();
    action("mnuminimize")->trigger();
    EXPECT_TRUE(fileBytes("hotkey.INI").contains("message4=True"));
    EXPECT_TRUE(fileBytes("hotkey.INI").contains("message2=True"));
    action("automin")->trigger();
    EXPECT_TRUE(fileBytes("hotkey.INI").contains("message4=False"));
    EXPECT_FALSE(hiddenToTray(w) && w.isVisible());
}

TEST_F(FM1Test, AltCtrlDelItemsTickEachOtherOff) {
    open();
    action("mnualtctrldel")->trigger();
    EXPECT_TRUE(action("mnualtctrldel")->isChecked());
    EXPECT_FALSE(action("mnuenable")->isChecked());
    action("mnuenable")->trigger();
    EXPECT_TRUE(action("mnuenable")->isChecked());
    EXPECT_FALSE(action("mnualtctrldel")->isChecked());
}

TEST_F(FM1Test, CancelInTheCloseQuestionKeepsTheWindowShownWithoutIcon) {
    FM1& w = open();
    QSignalSpy ended(&w, &FM1::ended);
    w.timmer2();
    dialogs.chooseAnswers.push_back(1);
    action("mnuPopMenuExit")->trigger();

    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->kind, "choose");
    EXPECT_EQ(dialogs.last()->title, "Vantrel");
    EXPECT_EQ(dialogs.last()->text, "Close Vantrel,all hotkeys will be disabled");
    EXPECT_EQ(dialogs.last()->picture, 4);
    EXPECT_EQ(dialogs.last()->captions, (QStringList{"Ok", "Cancel"}));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.picNotifier->isVisible());
}

TEST_F(FM1Test, OkSavesTheCatalogueWithoutDeletedEntriesAndEnds) {
    CatalogueEntry gone = entry("Gone", "/g", "F3");
    gone.deleted = 1;
    writeCatalogue({entry("Keep", "/k", "F1"), gone, entry("Also", "/a", "F2")});
    const QByteArray before = fileBytes("key.bok");
    FM1& w = open();
    QSignalSpy ended(&w, &FM1::ended);
    dialogs.chooseAnswers.push_back(0);
    w.show();
    action("mnuexit")->trigger();

    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(fileBytes("key.bok").size(), 2 * 371);
    EXPECT_EQ(fileBytes("key.bak"), before);
    EXPECT_EQ(mci.commands.back(), "close all");
}

TEST_F(FM1Test, FailedExitSaveIsShownAndEndsOnlyWhenConfirmed) {
    writeCatalogue({entry("Keep", "/k", "F1")});
    const QByteArray before = fileBytes("key.bok");
    FM1& w = open();
    QSignalSpy ended(&w, &FM1::ended);
    // A folder in the backup's place makes replacing the file fail, even for root.
    ASSERT_TRUE(QDir(dir.qpath()).mkdir("key.bak"));

    struct Case { int closeAnyway; int endedCount; };
    for (Case c : {Case{1, 0}, Case{0, 1}}) {
        dialogs.shown.clear();
        dialogs.chooseAnswers = {0, c.closeAnyway};
        w.close();
        EXPECT_EQ(messagesWithText("An error occurred saving the file."), 1);
        EXPECT_TRUE(dialogs.shown[1].title.contains(':'));
        EXPECT_EQ(messagesWithText(QString::fromLatin1(kUnsavedQuestion)), 1);
        EXPECT_EQ(ended.count(), c.endedCount);
        EXPECT_EQ(w.isVisible(), c.endedCount == 0);
    }
    EXPECT_EQ(fileBytes("key.bok"), before);
}

TEST_F(FM1Test, SessionEndSavesWithoutAsking) {
    CatalogueEntry gone = entry("Gone", "/g", "F3");
    gone.deleted = 1;
    writeCatalogue({gone, entry("Keep", "/k", "F1")});
    FM1& w = open();
    QSignalSpy ended(&w, &FM1::ended);
    w.timmer2();
    w.endSession();

    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(fileBytes("key.bok").size(), 371);
    EXPECT_FALSE(w.picNotifier->isVisible());
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(FM1Test, SiblingsStartFromTheLaunchersFolder) {
    struct Case { const char* command; bool toolbar; const char* program; bool notice; };
    const Case cases[] = {
        {"mnuphone", false, "dialer", false},
        {"keyHelp", true, "dialer", false},
        {"mnuinternet", false, "time", true},
        {"Internet", true, "time", true},
    };
    FM1& w = open();
    for (const Case& c : cases) {
        desktop.calls.clear();
        dialogs.shown.clear();
        if (c.toolbar) w.Toolbar1_ButtonClick(c.command);
        else action(c.command)->trigger();
        ASSERT_EQ(desktop.calls.size(), 1) << c.command;
        EXPECT_EQ(desktop.calls[0].what, "start");
        EXPECT_EQ(desktop.calls[0].target, path("bin") + "/" + c.program);
        EXPECT_TRUE(desktop.calls[0].arguments.isEmpty());
        EXPECT_EQ(messagesWithText(QString::fromLatin1(kTimeNotice)), c.notice ? 1 : 0) << c.command;
    }
    EXPECT_TRUE(QString::fromLatin1(kTimeNotice).startsWith("This program keeps your PC clock"));
}

TEST_F(FM1Test, HelpContentsOpensTheHelpOrSaysThereIsNone) {
    open();
    action("mnucontents")->trigger();
    EXPECT_EQ(messagesWithText(QString::fromLatin1(kNoHelpText)), 1);
    EXPECT_EQ(dialogs.last()->icon, Dialogs::Icon::Information);
    EXPECT_TRUE(desktop.calls.isEmpty());

    helpFile = path("index.html");
    QFile(helpFile).open(QIODevice::WriteOnly);
    FM1& w = open();
    w.Toolbar1_ButtonClick("prohelp");
    ASSERT_EQ(desktop.calls.size(), 1);
    EXPECT_EQ(desktop.calls[0].what, "open");
    EXPECT_EQ(desktop.calls[0].target, helpFile);
}

TEST_F(FM1Test, MenusAndToolbarCarryTheirCaptionsAndLaterCommandsAreDisabled) {
    struct Item { const char* name; const char* caption; bool enabled; };
    const Item items[] = {
        {"mnuadditem", "&Add to List", true},
        {"mnudelitem", "&Delete from List", true},
        {"mnudeactiveate", "A&ctivate or Deactivate Hotkey", true},
        {"mnurenamehot", "&Rename Hotkey", true},
        {"mnuupdatekey", "&Update Hotkey", true},
        {"mnuphone", "&Phone Dialer", true},
        {"mnustart", "&Start Application", true},
        {"mnusetup", "S&etup CD Rom Drives", true},
        {"mnuinternet", "Se&tup and Start Internet Time Update", true},
        {"mnuprint", "Print &Hotkey List", true},
        {"mnuminize", "&Minimize to System Tray", true},
        {"mnuexit", "E&xit and Close", true},
        {"mnuauto", "&Autostart Vantrel with windows", true},
        {"automin", "A&utominimize Vantrel at startup", true},
        {"mnuminimize", "&Minimize Vantrel after Starting Program from menu or double clicking item", true},
        {"mnualtctrldel", "Disable Alt Ctrl Del", true},
        {"mnuenable", "Enable Alt Ctrl Del", true},
        {"mnuPopMenuShow", "&Show main window", true},
        {"mnuadd", "&Add files", true},
        {"mnuPopMenuExit", "&Exit and Close Vantrel", true},
        {"mnucontents", "&Contents", true},
        {"mnuabout", "&About", true},
        {"mnudelete", "&Delete", true},
        {"mnurename", "&Rename", true},
        {"mnuactive", "&Activate or Deactivate Hotkey", true},
        {"mnuhot", "&Update Hotkey", true},
    };
    FM1& w = open();
    for (const Item& i : items) {
        QAction* a = action(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), i.caption) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
    }

    QStringList buttons, tips;
    for (QAction* a : w.Toolbar1->actions()) {
        buttons << a->objectName();
        tips << a->toolTip();
    }
    EXPECT_EQ(buttons, (QStringList{"keyBrowse", "keyDelete", "keyRename", "keyChange", "hotkey", "keyStart", "keyHelp",
                                 "cdrom", "Internet", "prohelp", "printing", "keyexit"}));
    EXPECT_EQ(tips, (QStringList{"Add Item to list", "Delete Item from list", "Rename Key", "Update Hotkey",
                                 "Activate or Deactivate Hotkey", "Start Application", "Phone Dialer",
                                 "Setup Cd Rom Drives", "Setup Internet Time", "Help", "Print Hotkey List",
                                 "Minimize To System Tray"}));
    QStringList menus;
    for (QAction* a : w.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&Help"}));
    EXPECT_EQ(w.Label2->text(), "LOCATION");
    EXPECT_EQ(w.Label4->text(), "Update hotkey");
    EXPECT_EQ(w.Text2->toolTip(), "To update Hotkey press desired key or keys and press \"update key\"");
    EXPECT_EQ(w.Check1->text(), "Hotkey Active");
    EXPECT_EQ(w.Check1->toolTip(),
              "Check to activate or uncheck to deactivate,then press \"Activate or Deactivate Hotkey\" button");
    EXPECT_TRUE(w.Text4->isHidden());
    EXPECT_TRUE(w.Text5->isHidden());
}

TEST_F(FM1Test, ScreenReadersNameEachControlByItsOwnCaption) {
    FM1& w = open();
    EXPECT_EQ(spokenName(w.Text1).toStdString(), "LOCATION");
    EXPECT_EQ(spokenName(w.Text2).toStdString(), "Update hotkey");
    EXPECT_EQ(controlsWithoutTheirOwnName(&w), std::vector<std::string>{});
}
