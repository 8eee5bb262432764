// The hotkey list printed for real: the window, the system's print dialog
// and a private CUPS queue, read back from the printed PDF.
#include "FM1.h"
#include "Prthotkey.h"
#include "dialogs.h"
#include "fakedesktop.h"
#include "fakekeystate.h"
#include "fakemci.h"
#include "printrun.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "scratch.h"

#include <gtest/gtest.h>

namespace {

TEST(PrthotkeyCups, PrintsTheSortedListToAPrinter) {
    ScratchFolder dir;
    PrintRun print(dir.filePath("list.pdf"));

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

    if (print.toQueue()) {
        // A queue that refuses the job: nothing is sorted or saved and the window stays open.
        ASSERT_NO_FATAL_FAILURE(print.pressRefused(window, window->Command1));
        EXPECT_EQ(fieldValue(main.catalogue().entries().front().description), "b editor");
        QFile saved(dir.filePath("key.bok"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), QByteArray(bytes.data(), qsizetype(bytes.size())));
    }

    const QString printed = print.press(window, window->Command1, "hotkey-list.pdf");
    ASSERT_FALSE(printed.isEmpty());
    const QString text = PrivateCups::text(printed);
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*DESCRIPTION\\s+HOTKEY\\s*$").match(lines[0]).hasMatch()) << text.toStdString();
    EXPECT_TRUE(lines[1].trimmed().startsWith(QString(40, u'-'))) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*C mail\\s+SHIFT\\+F9\\s*$").match(lines[2]).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*a terminal\\s+F2\\s*$").match(lines[3]).hasMatch()) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\s*b editor\\s+CTRL\\+ALT\\+B\\s*$").match(lines[4]).hasMatch())
        << text.toStdString();
    if (print.toQueue()) {
        EXPECT_EQ(print.cups().jobsWritten(), 1);
    }
}

}  // namespace
