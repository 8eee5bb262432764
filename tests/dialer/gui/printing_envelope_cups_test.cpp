// The envelope printed for real through the system's print dialog to a
// private CUPS queue (its own program: a process talks to one scheduler).
#include "Printing.h"
#include "printingwindow.h"
#include "printrun.h"

#include <QListView>
#include <QPageSize>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The page size and where the first word of `word` starts, in points.
struct Printed {
    QSizeF page;
    double left = -1, top = -1;
};
Printed measure(const QString& pdf, const QString& word) {
    Printed out;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")
                                             .match(QString::fromUtf8(info.readAllStandardOutput()));
    if (size.hasMatch()) out.page = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    text.waitForFinished(30000);
    const QRegularExpressionMatch at =
        QRegularExpression("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word) + "</word>")
            .match(QString::fromUtf8(text.readAllStandardOutput()));
    if (at.hasMatch()) {
        out.left = at.captured(1).toDouble();
        out.top = at.captured(2).toDouble();
    }
    return out;
}

// The envelope goes out on an envelope, US #10 (the caption's
// 4 1/8" x 9 1/2") where the printer offers it, laid landscape.
TEST(PrintingCups, PrintsTheEnvelopeOnAnEnvelope) {
    ScratchFolder dir;
    PrintRun print(dir.filePath("envelope.pdf"));
    PrintingWindow printing(dir);
    Entry ann = person("Lee", "Ann", "111");
    ann.field(Field::City) = "Leeds";
    ASSERT_TRUE(printing.writeBook({ann}));
    ASSERT_TRUE(SettingsFile(printing.ini()).WriteSetting("return info", "Message1", "Kelmar"));
    frmMain& main = printing.open();
    const QModelIndex first = main.List1->model()->index(0, 0);
    QTest::mouseClick(main.List1->viewport(), Qt::LeftButton, {}, main.List1->visualRect(first).center());
    main.mnuprintbook->trigger();
    QPointer<Printing> window = main.findChild<Printing*>();
    ASSERT_NE(window, nullptr);
    window->Option1->setChecked(true);
    if (print.toQueue()) {
        // The queue's printer offers envelopes; its default paper is letter.
        const QList<QPageSize> sizes = QPrinterInfo::defaultPrinter().supportedPageSizes();
        ASSERT_TRUE(std::ranges::any_of(sizes, [](const QPageSize& s) { return s.id() == QPageSize::Envelope10; }));
    }
    const QString printed = print.press(window, window->Command1, "envelope.pdf");
    ASSERT_FALSE(printed.isEmpty());
    if (print.toQueue()) {
        // What CUPS told the printer to feed, not only how Qt drew the page.
        const QStringList options = print.cups().jobOptions(1).split(u' ');
        EXPECT_TRUE(options.contains("PageSize=Env10")) << options.join(u' ').toStdString();
        EXPECT_TRUE(options.contains("media=Env10")) << options.join(u' ').toStdString();
    }
    const Printed sheet = measure(printed, "Kelmar");
    EXPECT_NEAR(sheet.page.width(), 684, 1);
    EXPECT_NEAR(sheet.page.height(), 297, 1);
    EXPECT_TRUE(PrivateCups::text(printed).contains("Ann Lee"));
    // Inside what the printer can print on (the queue's printer: 12 points).
    const double edge = print.toQueue() ? 12 : 0;
    EXPECT_GE(sheet.left, edge - 0.5);
    EXPECT_GE(sheet.top, edge - 0.5);
}

}  // namespace
