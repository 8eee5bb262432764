// The printing and return address windows on a real book, printing into a
// recording printer.
#include "Printing.h"
#include "dialerwindow.h"
#include "recordingprinter.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class PrintingWindow : public DialerWindow {
protected:
    Printing& openPrinting() {
        if (!window) {
            DialerServices services{.dialogs = dialogs,
                                    .desktop = desktop,
                                    .addressIni = ini(),
                                    .windowSettings = path("Ombrel.ini"),
                                    .helpFolder = {},
                                    .printers = [this](QPrinter&) { return printer.job(); },
                                    .later = {}};
            window = std::make_unique<frmMain>(std::move(services));
            window->Form_Load();
            window->show();
        }
        QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
        printing = window->findChild<Printing*>();
        EXPECT_NE(printing, nullptr);
        return *printing;
    }
    bool printingOpen() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return printing && printing->isVisible();
    }
    static Entry entry(std::initializer_list<std::pair<Field, const char*>> fields) {
        Entry e;
        for (const auto& [f, text] : fields) e.field(f) = text;
        return e;
    }
    // Chooses an option and presses "&Ok", answering the print dialog.
    void print(QRadioButton* option, bool accept, bool selection = false) {
        option->setChecked(true);
        dialogs.printAnswers = {accept};
        dialogs.printSelection = selection;
        QTest::mouseClick(printing->Command1, Qt::LeftButton);
    }
    int messages() const {
        return int(std::count_if(dialogs.shown.begin(), dialogs.shown.end(),
                                 [](const FakeDialogs::Shown& s) { return s.kind == "message"; }));
    }

    RecordingPrinter printer;
    QPointer<Printing> printing;
};

TEST_F(PrintingWindow, CaptionsAndMenu) {
    writeBook({});
    Printing& p = openPrinting();
    EXPECT_EQ(p.windowTitle(), "Printing Options");
    EXPECT_EQ(p.Frame1->title(), "Printing Options");
    EXPECT_EQ(p.Option1->text(),
              QString::fromUtf8(" Print Current Entry on  Standard  4. 1/8\" *  9. \u00bd\"         Business Envelope"));
    EXPECT_EQ(p.Option2->text(),
              QString::fromUtf8("  Print Single Entry or All entries                                      on    11\" "
                                "*  8. \u00bd\"  Standard paper"));
    EXPECT_FALSE(p.Option1->isChecked());
    EXPECT_FALSE(p.Option2->isChecked());
    EXPECT_EQ(p.Command1->text(), "&Ok");
    EXPECT_EQ(p.Command2->text(), "&Cancel");
    QStringList menus;
    for (QAction* a : p.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList{"&Set Envelope Return Address"});

    if (const QString folder = qEnvironmentVariable("ARTEFACTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        p.grab().save(folder + "/dialer-printing-options.png");
    }
    // Neither option chosen: nothing happens.
    QTest::mouseClick(p.Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(printingOpen());
    // The menu entry "&Print Book" opens the same window.
    QTest::mouseClick(p.Command2, Qt::LeftButton);
    EXPECT_FALSE(printingOpen());
    window->mnuprintbook->trigger();
    EXPECT_NE(window->findChild<Printing*>(), nullptr);
}

TEST_F(PrintingWindow, ReturnAddressIsKeptInTheSettings) {
    writeBook({});
    SettingsFile(ini()).WriteSetting("return info", "Message2", "2 Low Rd");
    Printing& p = openPrinting();
    p.mnureturn->trigger();
    auto* r = p.findChild<Returnadd*>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "Return Address");
    EXPECT_EQ(r->cmdOK->text(), "&OK");
    EXPECT_EQ(r->cmdCancel->text(), "&Cancel");
    EXPECT_EQ(r->Text[0]->text(), "");
    EXPECT_EQ(r->Text[1]->text(), "2 Low Rd");
    r->Text[0]->setText("Kelmar Ltd");
    QTest::mouseClick(r->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(SettingsFile(ini()).ReadSetting("return info", "Message1"), "");

    p.mnureturn->trigger();
    r = p.findChild<Returnadd*>();
    ASSERT_NE(r, nullptr);
    r->Text[0]->setText("Kelmar Ltd");
    r->Text[3]->setText("YO1 1AA");
    QTest::mouseClick(r->cmdOK, Qt::LeftButton);
    const SettingsFile settings(ini());
    EXPECT_EQ(settings.ReadSetting("return info", "Message1"), "Kelmar Ltd");
    EXPECT_EQ(settings.ReadSetting("return info", "Message2"), "2 Low Rd");
    EXPECT_EQ(settings.ReadSetting("return info", "Message4"), "YO1 1AA");
}

TEST_F(PrintingWindow, EnvelopeOfTheEntryShown) {
    writeBook({entry({{Field::LastName, "Lee"}, {Field::FirstName, "Ann"}, {Field::City, "Leeds"}})});
    SettingsFile(ini()).WriteSetting("return info", "Message1", "Kelmar Ltd");
    Printing& p = openPrinting();

    print(p.Option1, true);   // nothing shown yet
    EXPECT_EQ(dialogs.last()->text, "Nothing to Print,Please select a name");
    EXPECT_TRUE(printer.lines.empty());
    EXPECT_TRUE(printingOpen());

    clickRow(0);
    dialogs.shown.clear();
    print(p.Option1, false);   // cancelled: stays open, no message
    EXPECT_EQ(messages(), 0);
    EXPECT_TRUE(printingOpen());

    print(p.Option1, true);
    EXPECT_FALSE(dialogs.last()->offeredSelection);
    const std::string indent(67, ' ');
    EXPECT_THAT(printer.texts(), ElementsAre("Kelmar Ltd", "", "", "", " ", " ", " ", " ", " ", indent + "Ann Lee",
                                             indent + " ", indent + "Leeds ", indent + " "));
    EXPECT_EQ(printer.jobsSent, 1);
    EXPECT_FALSE(printingOpen());
    EXPECT_TRUE(window->List1->hasFocus() || QApplication::focusWidget() == nullptr ||
                QApplication::focusWidget() == window->List1);
}

TEST_F(PrintingWindow, SheetOfTheEntryShownWithEmptyCaptions) {
    writeBook({entry({{Field::LastName, "Lee"}, {Field::FirstName, "Ann"}, {Field::Comments, "tea"}})});
    Printing& p = openPrinting();
    print(p.Option2, true, true);
    EXPECT_EQ(dialogs.last()->text, "Nothing to Print,Please select a name");
    EXPECT_TRUE(printer.lines.empty());

    clickRow(0);
    print(p.Option2, true, true);
    EXPECT_TRUE(dialogs.last()->offeredSelection);
    EXPECT_THAT(printer.texts(), ElementsAre("Ann Lee", " ", " ", " ", "", "", "(Home)  (Work) ", "(Fax)  (Cell) ",
                                             "()  () ", "() ", "(Comments) tea"));
    EXPECT_FALSE(printingOpen());
}

TEST_F(PrintingWindow, AllEntriesSortedAndTheListStillLeadsToEachEntry) {
    writeBook({entry({{Field::LastName, "Brown"}, {Field::FirstName, "Bo"}, {Field::City, "Bath"}}),
               entry({{Field::LastName, "Gone"}, {Field::FirstName, "Gil"}}),
               entry({{Field::LastName, "adams"}, {Field::FirstName, "Al"}, {Field::City, "Ayr"}}),
               entry({{Field::LastName, "Clark"}, {Field::FirstName, "Cy"}, {Field::City, "Cork"}})});
    Printing& p = openPrinting();
    frmMain& w = *window;
    clickRow(listed().indexOf("Gone Gil"));
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    clickRow(listed().indexOf("Clark Cy"));

    // A failed job leaves the window open without a message.
    printer.failAtEnd = true;
    dialogs.shown.clear();
    print(p.Option2, true);
    EXPECT_EQ(messages(), 0);
    EXPECT_TRUE(printingOpen());
    printer.failAtEnd = false;
    printer.lines.clear();

    print(p.Option2, true);
    std::vector<std::string> numbers, names;
    for (std::size_t i = 0; i < printer.lines.size(); i += 5) {
        numbers.push_back(printer.lines[i].text);
        names.push_back(printer.lines[i + 1].text.substr(0, printer.lines[i + 1].text.find(" (WH)")));
    }
    EXPECT_THAT(numbers, ElementsAre(" 1 ", " 2 ", " 3 "));
    EXPECT_THAT(names, ElementsAre("Bo Brown", "Cy Clark", "Al adams"));
    EXPECT_FALSE(printingOpen());

    // Every item still shows its own entry, and the shown entry kept its place.
    EXPECT_EQ(w.book().at(w.currentEntry()).field(Field::LastName), "Clark");
    for (const char* name : {"adams Al", "Brown Bo", "Clark Cy"}) {
        clickRow(listed().indexOf(name));
        EXPECT_EQ((box(Field::LastName)->text() + " " + box(Field::FirstName)->text()).toStdString(), name);
    }
    // The next save writes that order.
    QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    Book saved;
    ASSERT_TRUE(LoadBook(bookPath(), saved).ok());
    std::vector<std::string> order;
    for (const Entry& e : saved.entries()) order.push_back(e.field(Field::LastName));
    EXPECT_THAT(order, ElementsAre("Brown", "Clark", "adams"));
}

}  // namespace
