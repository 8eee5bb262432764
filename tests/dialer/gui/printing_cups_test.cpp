// The book printed for real: the printing window, the system's print dialog
// and a private CUPS queue, read back from the printed PDF.
#include "Printing.h"
#include "printingwindow.h"
#include "printrun.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(PrintingCups, PrintsTheBookSortedToAPrinter) {
    ScratchFolder dir;
    PrintRun print(dir.filePath("book.pdf"));

    PrintingWindow printing(dir);
    ASSERT_TRUE(printing.writeBook({person("Brown", "Bo", "111"), person("adams", "Al", "222"), person("Clark", "Cy", "333")}));
    frmMain& main = printing.open();
    main.mnuprintbook->trigger();
    QPointer<Printing> window = main.findChild<Printing*>();
    ASSERT_NE(window, nullptr);
    window->Option2->setChecked(true);
    // A queue that refuses the job: the window stays open to try again.
    if (print.toQueue()) {
        ASSERT_NO_FATAL_FAILURE(print.pressRefused(window, window->Command1));
    }

    const QString printed = print.press(window, window->Command1, "book.pdf");
    ASSERT_FALSE(printed.isEmpty());
    const QStringList lines = PrivateCups::text(printed).split(u'\n', Qt::SkipEmptyParts);
    QStringList numbers, names;
    for (const QString& line : lines) {
        if (QRegularExpression("^\\s*\\d+\\s*$").match(line).hasMatch()) numbers << line.trimmed();
        const QRegularExpressionMatch m = QRegularExpression("^\\s*(\\S+ \\S+) \\(WH\\) (\\d+)").match(line);
        if (m.hasMatch()) names << m.captured(1) + " " + m.captured(2);
    }
    EXPECT_EQ(numbers, QStringList({"1", "2", "3"})) << lines.join('\n').toStdString();
    EXPECT_EQ(names, QStringList({"Bo Brown 111", "Cy Clark 333", "Al adams 222"})) << lines.join('\n').toStdString();
    // "arial", or where it is missing the face with its metrics.
    const QString fonts = PrivateCups::fonts(printed);
    EXPECT_TRUE(fonts.contains("LiberationSans") || fonts.contains("Arial")) << fonts.toStdString();
}

}  // namespace
