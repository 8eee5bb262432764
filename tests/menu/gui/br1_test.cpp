#include "BR1.h"
#include "capturebox.h"
#include "drivelists.h"
#include "hotkeysettings.h"
#include "launcherfixture.h"
#include "vocabulary.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

class AddDialog : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        // The dialog starts in the home folder ("C:\"): a scratch one here.
        home = path("home");
        ASSERT_TRUE(QDir().mkpath(home + "/sub"));
        for (const char* name : {"Tool.SH", "notes.txt", "NOTES2.TXT", "Makefile", "sub/inner.doc"}) {
            QFile file(home + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.toLocal8Bit());
    }
    void TearDown() override {
        window.reset();
        qputenv("HOME", oldHome);
    }

    BR1& openAdd() {
        if (!window) open();
        window->add();
        BR1* d = window->addDialog();
        EXPECT_NE(d, nullptr);
        return *d;
    }
    BR1& openCd(std::initializer_list<const char*> drives) {
        QByteArray info = "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t";
        for (const char* d : drives) info += QByteArray("\t") + d;
        info += "\ndrive speed:\t\t1\n";
        writeFile("cdrom-info", info);
        if (!window) {
            auto fake = std::make_unique<FakeKeyState>();
            keys = fake.get();
            LauncherServices services{dialogs, desktop, mci, path("hotkey.INI").toStdString(), std::move(fake), {},
                                      path("key.bok"), path("bin"), {}};
            services.cdromInfo = path("cdrom-info").toStdString();
            window = std::make_unique<FM1>(std::move(services));
            EXPECT_TRUE(window->Form_Load());
        }
        window->cdsetup();
        return *window->addDialog();
    }

    // Waits for the asynchronous file list, then clicks `name` as a user would.
    void clickFile(BR1& d, const QString& name) {
        ASSERT_TRUE(waitUntil([&] { return d.File1->names().contains(name); })) << name.toStdString();
        QAbstractItemModel* model = d.File1->model();
        for (int row = 0; row < model->rowCount(d.File1->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, d.File1->rootIndex());
            if (index.data().toString() != name) continue;
            d.File1->scrollTo(index);
            QTest::mouseClick(d.File1->viewport(), Qt::LeftButton, {}, d.File1->visualRect(index).center());
            return;
        }
    }

    static void press(BR1& d, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(d.Text1, key, modifiers); }

    // The launcher's own boxes shown, as (text, button, picture).
    std::vector<std::tuple<QString, QString, int>> boxes() const {
        std::vector<std::tuple<QString, QString, int>> out;
        for (const auto& s : dialogs.shown)
            if (s.kind == "choose") out.emplace_back(s.text, s.captions.value(0), s.picture);
        return out;
    }
    int records() const { return int(fileBytes("key.bok").size() / kRecordSize); }
    CatalogueEntry last() const { return window->catalogue().entries().back(); }
    std::string setting(const char* key) const { return window->settings().read(kCdromSection, key); }

    QString home;
    QByteArray oldHome;
};

// A picture of the dialog among the test artefacts, for a person to look at.
void saveArtefact(QWidget& w, const char* name) {
    const QString artefacts = qEnvironmentVariable("ARTEFACTS");
    if (!artefacts.isEmpty() && QDir().mkpath(artefacts)) w.grab().save(artefacts + "/" + name);
}

CatalogueEntry expected(const char* description, const std::string& target, const char* display,
                        std::int16_t kind) {
    return makeEntry(description, target, display, kind);
}

TEST_F(AddDialog, EveryCommandThatOpensItWorks) {
    FM1& w = open();
    struct Case { const char* name; bool cdView; } cases[] = {
        {"mnuadditem", false}, {"keyBrowse", false}, {"mnuadd", false}, {"mnusetup", true}, {"cdrom", true}};
    for (const Case& c : cases) {
        QAction* action = w.findChild<QAction*>(c.name);
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_TRUE(action->isEnabled()) << c.name;
        action->trigger();
        BR1* d = w.addDialog();
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_TRUE(d->isVisible()) << c.name;
        EXPECT_EQ(d->cdView(), c.cdView) << c.name;
        EXPECT_EQ(d->windowTitle(), c.cdView ? "Setup CD Rom's" : "Browser") << c.name;
        d->close();
    }
}

TEST_F(AddDialog, AddViewControlsAndTexts) {
    BR1& d = openAdd();
    EXPECT_EQ(d.windowTitle(), "Browser");
    EXPECT_EQ(d.Label1->text(),
              "Also drag and drop files from file manager,drag folders from the desktop,or cut and Paste web sites. "
              "Note: Does not support dragging Program Icons from desktop ");
    EXPECT_EQ(d.Label2->text(), "Press key or keys to Enter desired hotkey");
    EXPECT_EQ(d.Label7->text(), "(Restart Vantrel after making changes)");
    EXPECT_EQ(d.Label6->text(), "Label6");
    EXPECT_EQ(d.Command1->text(), "Add to Favorite-List");
    EXPECT_EQ(d.Command2->text(), "&OK");
    EXPECT_EQ(d.Combo2->currentText(), "All files");
    QStringList patterns;
    for (int i = 0; i < d.Combo2->count(); ++i) patterns << d.Combo2->itemText(i);
    EXPECT_EQ(patterns, (QStringList{"*.*", "*.doc", "*.txt", "*.dot", "*.zip", "*.exe", "*.hlp", "*.hml"}));
    EXPECT_EQ(d.functionText(), "Add windows functon");
    // What the box shows is what a screen reader says of it.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(d.Combo1);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Add windows functon");
    QStringList functions;
    for (int i = 0; i < d.Combo1->count(); ++i) functions << d.Combo1->itemText(i);
    EXPECT_EQ(functions.size(), 23);
    EXPECT_EQ(functions.front(), "Control Panel");
    EXPECT_EQ(functions.at(18), "Power Management Properties");
    EXPECT_EQ(functions.back(), "Logoff User");
    for (QWidget* hidden : std::initializer_list<QWidget*>{d.Frame1, d.Label3, d.Label4, d.Label5, d.Label6, d.Text2})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(d.Drive1->drive(), home);   // "C:\" is the home folder
    EXPECT_EQ(d.Dir1->path(), home);
    EXPECT_EQ(d.File1->path(), home);
    EXPECT_TRUE(browsableDrives().contains("/"));
    // "*.*" lists every file, with or without a dot.
    ASSERT_TRUE(waitUntil([&] { return d.File1->names().size() == 4; }));
    EXPECT_EQ(d.File1->names(), (QStringList{"Makefile", "notes.txt", "NOTES2.TXT", "Tool.SH"}));
}

TEST_F(AddDialog, BrowsingFiltersAndPicksFilesWithTheirCase) {
    BR1& d = openAdd();
    d.Combo2->setCurrentIndex(2);   // "*.txt"
    emit d.Combo2->activated(2);
    EXPECT_EQ(d.File1->pattern(), "*.txt");
    EXPECT_EQ(d.Combo2->currentText(), "*.txt");
    EXPECT_EQ(d.functionText(), "Add windows functon");
    ASSERT_TRUE(waitUntil([&] { return d.File1->names() == QStringList{"notes.txt", "NOTES2.TXT"}; }))
        << d.File1->names().join(",").toStdString();

    // A pattern set on the file list shows in the pattern box.
    d.File1->setPattern("*.doc");
    EXPECT_EQ(d.Combo2->currentText(), "*.doc");

    d.File1->setPattern("*.*");
    clickFile(d, "Tool.SH");
    EXPECT_EQ(d.Text3->text(), home + "/Tool.SH");

    // Another folder clears the path box and lists its files.
    d.Dir1->setPath(home + "/sub");
    EXPECT_TRUE(d.Text3->text().isEmpty());
    EXPECT_EQ(d.File1->path(), home + "/sub");
    clickFile(d, "inner.doc");
    EXPECT_EQ(d.Text3->text(), home + "/sub/inner.doc");

    // A folder without subfolders shows itself among its neighbours, with
    // ".." above them leading up.
    QAbstractItemModel* folders = d.Dir1->model();
    auto rowNamed = [&](const QString& name) {
        for (int row = 0; row < folders->rowCount(d.Dir1->rootIndex()); ++row) {
            const QModelIndex index = folders->index(row, 0, d.Dir1->rootIndex());
            if (index.data().toString() == name) return index;
        }
        return QModelIndex();
    };
    ASSERT_TRUE(waitUntil([&] { return rowNamed("sub").isValid() && rowNamed("..").isValid(); }));
    EXPECT_EQ(d.Dir1->currentIndex(), rowNamed("sub"));
    EXPECT_FALSE(d.Dir1->isRowHidden(rowNamed("sub").row(), d.Dir1->rootIndex()));
    ASSERT_TRUE(waitUntil([&] { return !d.Dir1->visualRect(rowNamed("..")).isEmpty(); }));
    const QRect up = d.Dir1->visualRect(rowNamed(".."));
    QTest::mouseClick(d.Dir1->viewport(), Qt::LeftButton, {}, up.center());
    EXPECT_EQ(d.Dir1->path(), QDir::cleanPath(home + "/.."));
    EXPECT_EQ(d.File1->path(), QDir::cleanPath(home + "/.."));
    d.Dir1->setPath(home);
    ASSERT_TRUE(waitUntil([&] { return rowNamed(QFileInfo(home).fileName()).isValid(); }));
    EXPECT_EQ(d.Dir1->currentIndex(), rowNamed(QFileInfo(home).fileName()));

    // Another drive sets the folder list to its root.
    d.Drive1->setDrive("/");
    EXPECT_EQ(d.Dir1->path(), "/");
    EXPECT_TRUE(d.Text3->text().isEmpty());
}

TEST_F(AddDialog, AddsAPickedFileAndSavesItAtOnce) {
    BR1& d = openAdd();
    clickFile(d, "Tool.SH");
    press(d, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(d.Text1->text(), "CTRL+ALT+K");
    EXPECT_EQ(d.Text2->text(), "Ctrl+alt+k");
    dialogs.inputAnswers.push_back(QString("  my PDF tool"));
    d.Command1->click();

    ASSERT_TRUE(boxes().empty());
    const auto& prompt = dialogs.shown.back();
    EXPECT_EQ(prompt.kind, "input");
    EXPECT_EQ(prompt.title, "Vantrel");
    EXPECT_EQ(prompt.text, "Type the name you want");
    const CatalogueEntry want = expected("My PDF tool", (home + "/Tool.SH").toStdString(), "CTRL+ALT+K", kKindOpen);
    ASSERT_EQ(window->catalogue().size(), 1);
    EXPECT_EQ(last(), want);
    EXPECT_EQ(fileBytes("key.bok"), QByteArray::fromStdString(encodeRecord(want)));
    ASSERT_EQ(window->List1->count(), 1);
    EXPECT_EQ(window->List1->item(0)->text().toStdString(), listLine(want));
    EXPECT_TRUE(d.Text3->text().isEmpty());
    EXPECT_TRUE(d.File1->selectedName().isEmpty());
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open for more entries";

    // The binding works at once.
    window->Timer1_Timer();
    keys->press({0x11, 0x12, 'K'});
    window->Timer1_Timer();
    ASSERT_EQ(desktop.calls.size(), 1);
    EXPECT_EQ(desktop.calls.front().target, home + "/Tool.SH");
}

TEST_F(AddDialog, AddsATypedPathOrADroppedFileList) {
    BR1& d = openAdd();
    QTest::keyClicks(d.Text3, "https://example.org/Docs");
    press(d, Qt::Key_F1, Qt::NoModifier);
    dialogs.inputAnswers.push_back(QString("docs"));
    d.Command1->click();
    EXPECT_EQ(last(), expected("Docs", "https://example.org/Docs", "F1", kKindOpen));

    // A drop of files: the last one stays; the file list is disabled.
    auto drop = [&](QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(d.Text3, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(d.Text3, &event);
        return enter.isAccepted();
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(home + "/notes.txt"), QUrl::fromLocalFile(home + "/Tool.SH")});
    EXPECT_TRUE(drop(&files));
    EXPECT_EQ(d.Text3->text(), home + "/Tool.SH");
    EXPECT_FALSE(d.File1->isEnabled());

    // Drops that are no list of files change nothing.
    QMimeData text;
    text.setText("/etc/passwd");
    QMimeData web;
    web.setUrls({QUrl("https://example.org/")});
    for (QMimeData* other : {&text, &web}) {
        EXPECT_FALSE(drop(other));
        EXPECT_EQ(d.Text3->text(), home + "/Tool.SH");
    }

    press(d, Qt::Key_F2, Qt::ShiftModifier);
    dialogs.inputAnswers.push_back(QString("tool"));
    d.Command1->click();
    EXPECT_EQ(last(), expected("Tool", (home + "/Tool.SH").toStdString(), "SHIFT+F2", kKindOpen));
    EXPECT_EQ(records(), 2);

    // Another folder enables the file list again.
    d.Dir1->setPath(home + "/sub");
    EXPECT_TRUE(d.File1->isEnabled());
}

TEST_F(AddDialog, AWindowsFunctionWinsOverAPickedFile) {
    BR1& d = openAdd();
    clickFile(d, "Tool.SH");
    d.Combo1->setCurrentIndex(0);
    EXPECT_EQ(d.functionText(), "Control Panel");
    press(d, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    d.Command1->click();
    EXPECT_EQ(last(), expected("Control Panel", "Control Panel", "CTRL+ALT+P", kKindFunction));
    for (const auto& s : dialogs.shown) EXPECT_NE(s.kind, "input") << "a function needs no name";

    // Picking a file afterwards puts the function box back to its sentinel.
    clickFile(d, "notes.txt");
    EXPECT_EQ(d.functionText(), "Add windows functon");
}

TEST_F(AddDialog, RefusalsLeaveTheCatalogueUnchanged) {
    writeCatalogue({makeEntry("Taken", (home + "/notes.txt").toStdString(), "CTRL+ALT+T", kKindOpen),
                    makeEntry("Control Panel", "Control Panel", "F3", kKindFunction)});
    BR1& d = openAdd();
    const QString sorry = "Sorry !", mmmm = "Mmmm...";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text, button;
        int picture;
    };
    const Case cases[] = {
        {"nothing chosen", [] {}, "No program selected...", sorry, 3},
        {"no hotkey", [&] { d.Text3->setText(home + "/Tool.SH"); }, "No Hotkey selected...", sorry, 3},
        {"function without hotkey", [&] { d.Combo1->setCurrentIndex(3); }, "No Hotkey selected...", sorry, 3},
        {"no name",
         [&] {
             d.Text3->setText(home + "/Tool.SH");
             press(d, Qt::Key_Y, Qt::ControlModifier);
             dialogs.inputAnswers.push_back(std::nullopt);
         },
         "You pressed cancel or didn't enter a name,try again", sorry, 3},
        {"blank name",
         [&] {
             d.Text3->setText(home + "/Tool.SH");
             press(d, Qt::Key_Y, Qt::ControlModifier);
             dialogs.inputAnswers.push_back(QString("   "));
         },
         "You pressed cancel or didn't enter a name,try again", sorry, 3},
        {"same target",
         [&] {
             clickFile(d, "notes.txt");
             press(d, Qt::Key_Y, Qt::ControlModifier);
         },
         "This file has already been submitted\rto your Favorite-list", mmmm, 2},
        {"same hotkey",
         [&] {
             d.Text3->setText(home + "/Tool.SH");
             press(d, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
         },
         "This hotkey is already being used\rPlease Select another", mmmm, 2},
        {"same function name",
         [&] {
             d.Combo1->setCurrentIndex(0);
             press(d, Qt::Key_F4, Qt::NoModifier);
         },
         "This file has already been submitted\rto your Favorite-list", mmmm, 2},
    };
    for (const Case& c : cases) {
        d.Text3->clear();
        d.Text1->clear();
        d.Text2->clear();
        d.resetFunction();
        dialogs.shown.clear();
        const int before = window->catalogue().size();
        c.arrange();
        d.Command1->click();
        ASSERT_FALSE(boxes().empty()) << c.what;
        EXPECT_EQ(boxes().back(), std::make_tuple(c.text, c.button, c.picture)) << c.what;
        EXPECT_EQ(dialogs.shown.back().title, "Vantrel") << c.what;
        EXPECT_EQ(window->catalogue().size(), before) << c.what;
        if (QString(c.what) == "same target") {
            EXPECT_TRUE(d.File1->selectedName().isEmpty());
            EXPECT_TRUE(d.Text1->text().isEmpty());
        }
    }
    EXPECT_EQ(records(), 2);
}

TEST_F(AddDialog, DuplicateRulesAndFieldWidths) {
    CatalogueEntry inactive = makeEntry("Sleeping", "/bin/sleep", "CTRL+ALT+K", kKindOpen);
    inactive.hotkeyMatch = fitField(kInactiveMatch, kHotkeyWidth);
    inactive.active = 0;
    writeCatalogue({makeEntry("Ten", "/bin/ten", "F10", kKindOpen), inactive});
    BR1& d = openAdd();

    // "F1" beside "F10": only an identical name counts.
    d.Text3->setText("/bin/one");
    press(d, Qt::Key_F1, Qt::NoModifier);
    dialogs.inputAnswers.push_back(QString("one"));
    d.Command1->click();
    EXPECT_EQ(fieldValue(last().hotkeyMatch), "F1");

    // An inactive entry's combination can be bound again.
    d.Text3->setText("/bin/other");
    press(d, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    const QString name41 = "a name of forty-one characters, too long!";
    ASSERT_EQ(name41.size(), 41);
    dialogs.inputAnswers.push_back(name41);
    d.Command1->click();
    ASSERT_EQ(window->catalogue().size(), 4);
    EXPECT_EQ(last().description, "A name of forty-one characters, too long");
    EXPECT_EQ(fieldValue(last().hotkeyMatch), "Ctrl+alt+k");
    EXPECT_EQ(records(), 4);
    bool listed = false;
    for (int row = 0; row < window->List1->count(); ++row)
        listed |= window->List1->item(row)->text().startsWith("A name of forty-one characters, too long\t");
    EXPECT_TRUE(listed);

    // Text the file cannot hold is refused with a reason.
    d.Text3->setText("/home/Ωmega");
    press(d, Qt::Key_F6, Qt::NoModifier);
    d.Command1->click();
    EXPECT_TRUE(std::get<0>(boxes().back()).startsWith("The path holds characters that key.bok cannot store"));
    EXPECT_EQ(window->catalogue().size(), 4);
}

TEST_F(AddDialog, CaptureBoxStopsPollingUntilItLosesTheFocusOrTheDialogCloses) {
    open();
    activate(*window);
    BR1& d = openAdd();
    activate(d);
    EXPECT_TRUE(window->Timer1->isActive());
    d.Text1->setFocus();
    EXPECT_FALSE(window->Timer1->isActive());
    d.Text3->setFocus();
    EXPECT_TRUE(window->Timer1->isActive());
    d.Text1->setFocus();
    EXPECT_FALSE(window->Timer1->isActive());
    d.Command2->click();   // closed with the focus in the capture box
    EXPECT_TRUE(window->Timer1->isActive());
}

TEST_F(AddDialog, CdViewWithoutDrives) {
    BR1& d = openCd({});
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.front().kind, "message");
    EXPECT_EQ(dialogs.shown.front().text, "No CDs were detected");
    EXPECT_EQ(dialogs.shown.front().title, "");
    EXPECT_EQ(dialogs.shown.front().icon, Dialogs::Icon::Information);
    EXPECT_TRUE(dialogs.shown.front().centredOnShownWindow) << "centred on a window not yet on screen";
    EXPECT_EQ(d.windowTitle(), "Setup CD Rom's");
    EXPECT_EQ(d.CD.size(), 1);
    EXPECT_FALSE(d.CD[0]->isVisible());
    EXPECT_FALSE(d.Option3->isVisible());
    EXPECT_EQ(d.Label5->text(), "Current CD drive ");
    for (QWidget* shown : std::initializer_list<QWidget*>{d.Frame1, d.Option1, d.Option2, d.Label3, d.Label4, d.Text1})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    for (QWidget* hidden : std::initializer_list<QWidget*>{d.Label2, d.Label5, d.Combo1, d.Text3, d.Drive1, d.Combo2,
                                                           d.Label1, d.Dir1, d.File1})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(d.Label3->text(), "Available CD Drives");
    EXPECT_EQ(d.Label4->text(),
              "With two CD's  only one drive can be the master,switching between drives is easy with the hotkey,a "
              "message box will tell you when the drive is ready. ");
    EXPECT_TRUE(mci.commands.empty());
    press(d, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    d.Command1->click();
    EXPECT_EQ(boxes().back(), std::make_tuple(QString("No drive selected..."), QString("Sorry !"), 3));
    dialogs.shown.clear();
    d.Command2->click();   // no drive button shown: no reminder
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(AddDialog, CdViewWithOneDrive) {
    BR1& d = openCd({"sr0"});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_EQ(d.CD.size(), 1);
    EXPECT_TRUE(d.CD[0]->isVisible());
    EXPECT_EQ(d.CD[0]->text(), "/dev/sr0");
    EXPECT_FALSE(d.Option3->isVisible());
    EXPECT_EQ(d.Label5->text(), "Current CD drive ");
    EXPECT_EQ(mci.commands, (std::vector<std::string>{"open  /dev/sr0 type cdaudio alias cd wait shareable",
                                                      "set cd time format tmsf"}));

    // Adding before a drive is chosen is refused.
    press(d, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    d.Command1->click();
    EXPECT_EQ(std::get<0>(boxes().back()), "No drive selected...");

    mci.failures["open"] = kMciDeviceOpen;   // a failure only leaves its code behind
    d.CD[0]->click();
    EXPECT_EQ(window->cd().lastResult(), kMciOk);   // the last command, "set cd time format", succeeded
    EXPECT_TRUE(d.Label2->isVisible());
    EXPECT_EQ(d.Label2->text(), "/dev/sr0");
    EXPECT_EQ(d.Label6->text(), "Open Cd Rom");
    saveArtefact(d, "menu-br1-cd-one-drive.png");
    d.Command1->click();
    EXPECT_EQ(last(), expected("Open Cd Rom", "/dev/sr0", "CTRL+ALT+O", kKindCdOpen));
    EXPECT_EQ(setting(kCdSetupKey), "2");

    d.Option2->click();
    EXPECT_EQ(d.Label6->text(), "Close Cd Rom");
    press(d, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    d.Command1->click();
    EXPECT_EQ(last(), expected("Close Cd Rom", "/dev/sr0", "CTRL+ALT+C", kKindCdClose));
    EXPECT_EQ(records(), 2);

    dialogs.shown.clear();
    d.Command2->click();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "the Open Cd function was added";
}

TEST_F(AddDialog, CdViewWithTwoDrives) {
    BR1& d = openCd({"sr0", "sr1"});
    ASSERT_EQ(d.CD.size(), 2);
    EXPECT_EQ(d.CD[1]->text(), "/dev/sr1");
    EXPECT_TRUE(d.Option3->isVisible());
    EXPECT_EQ(d.Label5->text(), "Master Cd will be");
    EXPECT_EQ(d.CD[1]->x(), d.CD[0]->x() + d.CD[0]->width());
    EXPECT_EQ(d.CD[1]->y(), d.CD[0]->y());
    saveArtefact(d, "menu-br1-cd-two-drives.png");

    // The reminder while no Open Cd function exists.
    d.Command2->click();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.back().text, "For the Cd functions to work you must add the Open Cd function");
    EXPECT_EQ(dialogs.shown.back().title, "Vantrel");

    BR1& v = openCd({"sr0", "sr1"});
    v.CD[1]->click();
    EXPECT_EQ(v.currentCdDrive(), "/dev/sr1");
    EXPECT_EQ(v.driveChosen(), 2);
    press(v, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    v.Command1->click();
    EXPECT_EQ(last(), expected("Open Cd Rom", "/dev/sr1", "CTRL+ALT+O", kKindCdOpenWait));
    EXPECT_EQ(setting(kMasterDriveKey), "/dev/sr1");
    EXPECT_EQ(setting(kOtherDriveKey), "/dev/sr0");
    EXPECT_EQ(setting(kCdSetupKey), "1");
    EXPECT_EQ(setting(kTwoDriveMarkKey), "1");

    v.Option2->click();
    press(v, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    v.Command1->click();
    EXPECT_EQ(last(), expected("Close Cd Rom", "/dev/sr1", "CTRL+ALT+C", kKindCdCloseWait));

    v.Option3->click();
    EXPECT_EQ(v.Label6->text(), "Master Drive Hotkey");
    press(v, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    v.Command1->click();
    EXPECT_EQ(last(), expected("Master Drive Hotkey", "", "CTRL+ALT+M", kKindDriveSwitch));
    EXPECT_EQ(records(), 3);
}

}  // namespace
