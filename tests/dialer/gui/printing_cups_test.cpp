// The book printed for real: the printing window, the system's print dialog
// and a private CUPS queue, read back from the printed PDF.
#include "Printing.h"
#include "bookfile.h"
#include "dialogs.h"
#include "fakedesktop.h"
#include "frmMain.h"
#include "printrun.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "scratch.h"

#include <gtest/gtest.h>

namespace {

Entry person(const char* last, const char* first, const char* work) {
    Entry e;
    e.field(Field::LastName) = last;
    e.field(Field::FirstName) = first;
    e.field(Field::WorkPhone) = work;
    return e;
}

TEST(PrintingCups, PrintsTheBookSortedToAPrinter) {
    ScratchFolder dir;
    PrintRun print(dir.filePath("book.pdf"));

    const std::string bookPath = dir.filePath("home.bok").toStdString();
    Book book;
    book.assign({person("Brown", "Bo", "111"), person("adams", "Al", "222"), person("Clark", "Cy", "333")});
    ASSERT_TRUE(SaveBook(bookPath, book).ok());
    const std::string ini = dir.filePath("ADDRESS.INI").toStdString();
    ASSERT_TRUE(SettingsFile(ini).WriteBookPath(bookPath));

    QtDialogs dialogs;
    FakeDesktop desktop;
    DialerServices services{.dialogs = dialogs,
                            .desktop = desktop,
                            .addressIni = ini,
                            .windowSettings = dir.filePath("Ombrel.ini"),
                            .helpFolder = {},
                            .printers = openQtLinePrinter,
                            .later = {}};
    frmMain main(std::move(services));
    main.Form_Load();
    main.show();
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
