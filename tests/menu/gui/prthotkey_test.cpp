// The hotkey list window on a real catalogue file, printing into a
// recording printer.
#include "FM1.h"
#include "Prthotkey.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "fakekeystate.h"
#include "fakemci.h"
#include "recordingprinter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include "scratch.h"

#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

class PrthotkeyTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void writeCatalogue(std::initializer_list<const char*> descriptions) {
        std::string bytes;
        int key = 1;
        for (const char* d : descriptions)
            bytes += encodeRecord(makeEntry(d, std::string("/bin/") + d, "F" + std::to_string(key++), 1));
        QFile file(path("key.bok"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    // Descriptions of the file's records, in file order.
    std::vector<std::string> fileOrder() const {
        QFile file(path("key.bok"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::vector<std::string> out;
        for (qsizetype at = 0; at + qsizetype(kRecordSize) <= bytes.size(); at += kRecordSize)
            out.push_back(fieldValue(decodeRecord(std::string_view(bytes.constData() + at, kRecordSize)).description));
        return out;
    }
    std::vector<std::string> catalogueOrder() const {
        std::vector<std::string> out;
        for (const CatalogueEntry& e : main->catalogue().entries()) out.push_back(fieldValue(e.description));
        return out;
    }
    // List1 as (description, the description of the entry its item data names).
    std::vector<std::pair<std::string, std::string>> listed() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (int row = 0; row < main->List1->count(); ++row) {
            QListWidgetItem* item = main->List1->item(row);
            const int index = item->data(kIndexRole).toInt();
            out.emplace_back(item->text().section(u'\t', 0, 0).trimmed().toStdString(),
                             fieldValue(main->catalogue().entries().at(std::size_t(index)).description));
        }
        return out;
    }

    Prthotkey& open() {
        LauncherServices services{dialogs, desktop, mci, path("hotkey.INI").toStdString(),
                                  std::make_unique<FakeKeyState>(), {}, path("key.bok"), path("bin"), {}};
        services.printers = [this](QPrinter&) { return printer.job(); };
        main = std::make_unique<FM1>(std::move(services));
        EXPECT_TRUE(main->Form_Load());
        main->mnuprint_Click();
        window = main->findChild<Prthotkey*>();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    bool windowOpen() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window && window->isVisible();
    }

    ScratchFolder dir;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeMci mci;
    RecordingPrinter printer;
    std::unique_ptr<FM1> main;
    QPointer<Prthotkey> window;
};

TEST_F(PrthotkeyTest, BoxesAndButtons) {
    writeCatalogue({});
    Prthotkey& w = open();
    EXPECT_EQ(w.windowTitle(), "Print Hotkey List");
    EXPECT_EQ(w.Label2->text(), "Select Font Type");
    EXPECT_EQ(w.Label1->text(), "Select Font Size");
    EXPECT_EQ(w.Command1->text(), "&Print");
    EXPECT_EQ(w.Command2->text(), "&Cancel");
    QStringList sizes;
    for (int i = 0; i < w.Combo1->count(); ++i) sizes << w.Combo1->itemText(i);
    EXPECT_EQ(sizes, QStringList({"8", "10", "12", "14"}));
    EXPECT_EQ(w.Combo1->currentText(), "10");
    EXPECT_TRUE(w.Combo1->isEditable());
    EXPECT_EQ(w.Combo2->count(), QFontDatabase::families().size());
    EXPECT_EQ(w.Combo2->currentText(), QtLinePrinter::defaultFontName());

    if (const QString folder = qEnvironmentVariable("ARTEFACTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        w.grab().save(folder + "/menu-print-hotkey-list.png");
    }

    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(PrthotkeyTest, SizeOutsideEightToFourteenIsRefusedBeforeTheDialog) {
    writeCatalogue({"a"});
    struct Case {
        const char* size;
        bool accepted;
    };
    for (const Case c : {Case{"7", false}, Case{"15", false}, Case{"big", false}, Case{"9", true},
                         Case{"14", true}}) {
        Prthotkey& w = open();
        dialogs.shown.clear();
        w.Combo1->setCurrentText(QString::fromLatin1(c.size));
        QTest::mouseClick(w.Command1, Qt::LeftButton);   // the print dialog is cancelled
        ASSERT_EQ(dialogs.shown.size(), 1) << c.size;
        const FakeDialogs::Shown& shown = dialogs.shown.front();
        if (c.accepted) {
            EXPECT_EQ(shown.kind, "print") << c.size;
            EXPECT_FALSE(shown.offeredSelection);
        } else {
            EXPECT_EQ(shown.kind, "message") << c.size;
            EXPECT_EQ(shown.title, "Vantrel");
            EXPECT_EQ(shown.text, "Please Set The FontSize to a number between 8 and 14");
        }
        EXPECT_TRUE(windowOpen()) << c.size;
        EXPECT_TRUE(printer.lines.empty());
    }
}

TEST_F(PrthotkeyTest, PrintsSortedAndKeepsTheOrderForGood) {
    writeCatalogue({"b", "a", "C"});
    Prthotkey& w = open();
    w.Combo2->setCurrentText("Liberation Mono");
    w.Combo1->setCurrentText("9");
    dialogs.printAnswers.push_back(true);
    QTest::mouseClick(w.Command1, Qt::LeftButton);

    ASSERT_EQ(printer.jobsSent, 1);
    const std::string tab(20, ' ');
    EXPECT_THAT(printer.texts(),
                ElementsAre("", "DESCRIPTION" + std::string(49, ' ') + "HOTKEY", std::string(170, '-'),
                            fitField("C", 40) + tab + fitField("F3", 25), fitField("a", 40) + tab + fitField("F2", 25),
                            fitField("b", 40) + tab + fitField("F1", 25)));
    ASSERT_EQ(printer.fonts.size(), 1u);
    EXPECT_EQ(printer.fonts[0].name, "Liberation Mono");
    EXPECT_EQ(printer.fonts[0].size, 9);

    EXPECT_THAT(fileOrder(), ElementsAre("C", "a", "b"));
    EXPECT_THAT(catalogueOrder(), ElementsAre("C", "a", "b"));
    // The list keeps its own order, and each line names its own entry.
    EXPECT_THAT(listed(), ElementsAre(std::pair{"a", "a"}, std::pair{"b", "b"}, std::pair{"C", "C"}));
    EXPECT_FALSE(windowOpen());
}

TEST_F(PrthotkeyTest, ACancelledOrFailedJobChangesNothing) {
    struct Case {
        bool dialogAccepted;
        int failAfterLines;
        bool failAtEnd;
    };
    for (const Case c : {Case{false, -1, false}, Case{true, 4, false}, Case{true, -1, true}}) {
        writeCatalogue({"b", "a", "C"});
        const QByteArray before = [&] {
            QFile f(path("key.bok"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        printer.failAfterLines = c.failAfterLines;
        printer.failAtEnd = c.failAtEnd;
        Prthotkey& w = open();
        dialogs.printAnswers.push_back(c.dialogAccepted);
        QTest::mouseClick(w.Command1, Qt::LeftButton);

        EXPECT_EQ(printer.jobsSent, 0);
        EXPECT_TRUE(windowOpen());
        EXPECT_THAT(catalogueOrder(), ElementsAre("b", "a", "C"));
        EXPECT_THAT(fileOrder(), ElementsAre("b", "a", "C"));
        QFile f(path("key.bok"));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before);
        EXPECT_FALSE(QFile::exists(path("key.bak")));
        EXPECT_THAT(listed(), ElementsAre(std::pair{"a", "a"}, std::pair{"b", "b"}, std::pair{"C", "C"}));
        for (const auto& s : dialogs.shown) EXPECT_NE(s.kind, "message");
        window->close();
    }
}

TEST_F(PrthotkeyTest, AFailedSaveAfterPrintingKeepsListAndCatalogueInAgreement) {
    writeCatalogue({"b", "a", "C"});
    Prthotkey& w = open();
    // The catalogue's folder goes away under the program: the save must fail.
    const QString moved = dir.qpath() + "-moved";
    ASSERT_TRUE(QDir().rename(dir.qpath(), moved));
    dialogs.printAnswers.push_back(true);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    QDir().rename(moved, dir.qpath());

    EXPECT_EQ(printer.jobsSent, 1);
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, QString::fromLatin1(kSaveErrorText));
    EXPECT_THAT(catalogueOrder(), ElementsAre("C", "a", "b"));
    EXPECT_THAT(listed(), ElementsAre(std::pair{"a", "a"}, std::pair{"b", "b"}, std::pair{"C", "C"}));
}

TEST_F(PrthotkeyTest, AnEmptyCatalogueStopsBeforePrinting) {
    writeCatalogue({});
    Prthotkey& w = open();
    dialogs.printAnswers.push_back(true);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_TRUE(printer.lines.empty());
    EXPECT_EQ(printer.jobsEnded, 0);
    EXPECT_FALSE(QFile::exists(path("key.bak")));   // nothing saved
    EXPECT_TRUE(windowOpen());
}

}  // namespace
