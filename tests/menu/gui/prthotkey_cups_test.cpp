// The hotkey list printed for real: the window, the system's print dialog
// and a private CUPS queue, read back from the printed PDF.
#include "FM1.h"
#include "Prthotkey.h"
#include "acceptprintdialog.h"
#include "dialogs.h"
#include "fakedesktop.h"
#include "fakekeystate.h"
#include "fakemci.h"
#include "privatecups.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "scratch.h"

#include <gtest/gtest.h>

namespace {

TEST(PrthotkeyCups, PrintsTheSortedListToAPrinter) {
    PrivateCups cups;
    const std::string why = qEnvironmentVariableIsSet("SUITE_PRINT_TO_PDF") ? "asked to print to PDF" : cups.start();
    ScratchFolder dir;
    const QString pdf = dir.filePath("list.pdf");
    if (!why.empty()) std::fprintf(stderr, "no private CUPS queue (%s): printing to %s\n", why.c_str(), qPrintable(pdf));

    std::string bytes;
    bytes += encodeRecord(makeEntry("b editor", "/bin/b", "CTRL+ALT+B", 1));
    bytes += encodeRecord(makeEntry("a terminal", "/bin/a", "F2", 1));
    bytes += encodeRecord(makeEntry("C mail", "/bin/c", "SHIFT+F9", 1));
    QFile file(dir.filePath("key.bok"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();

    QtDialogs dialogs;
    FakeDesktop desktop;
    FakeMci mci;
    FM1 main(LauncherServices{dialogs, desktop, mci, dir.filePath("hotkey.INI").toStdString(),
                              std::make_unique<FakeKeyState>(), {}, dir.filePath("key.bok"), dir.qpath(), {}});
    ASSERT_TRUE(main.Form_Load());
    main.mnuprint_Click();
    QPointer<Prthotkey> window = main.findChild<Prthotkey*>();
    ASSERT_NE(window, nullptr);
    window->Combo2->setCurrentText("Liberation Mono");
    window->Combo1->setCurrentText("10");

    if (why.empty()) {
        // A queue that refuses the job: nothing is sorted or saved and the window stays open.
        ASSERT_TRUE(cups.refuseJobs(true));
        acceptNextPrintDialog(window);
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(fieldValue(main.catalogue().entries().front().description), "b editor");
        QFile saved(dir.filePath("key.bok"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), QByteArray(bytes.data(), qsizetype(bytes.size())));
        EXPECT_EQ(cups.jobsWritten(), 0);
        ASSERT_TRUE(cups.refuseJobs(false));
    }

    acceptNextPrintDialog(window, why.empty() ? QString() : pdf);
    QTest::mouseClick(window->Command1, Qt::LeftButton);

    const QString printed = why.empty() ? cups.waitForJob(1) : pdf;
    ASSERT_FALSE(printed.isEmpty()) << "no job reached the queue\n" << cups.log().toStdString();
    PrivateCups::keep(printed, "hotkey-list.pdf");
    const QString text = PrivateCups::text(printed);
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*DESCRIPTION\\s+HOTKEY\\s*$").match(lines[0]).hasMatch()) << text.toStdString();
    EXPECT_TRUE(lines[1].trimmed().startsWith(QString(40, u'-'))) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*C mail\\s+SHIFT\\+F9\\s*$").match(lines[2]).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*a terminal\\s+F2\\s*$").match(lines[3]).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*b editor\\s+CTRL\\+ALT\\+B\\s*$").match(lines[4]).hasMatch())
        << text.toStdString();
    if (why.empty()) {
        EXPECT_EQ(cups.jobsWritten(), 1);
    }
}

}  // namespace
