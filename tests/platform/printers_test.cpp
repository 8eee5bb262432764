// The line printer on a real QPrinter, printing PDF files read back with
// poppler's tools.
#include "printers.h"
#include "dialogs.h"
#include "privatecups.h"
#include "scratch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

int pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(p.readAllStandardOutput());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The left edge, in points, of the first word `word` of a PDF.
double wordLeft(const QString& pdf, const QString& word) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression("<word xMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word) + "</word>")
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

TEST(QtLinePrinter, PrintsLinesColumnsAndPages) {
    ScratchFolder dir;
    const QString file = dir.filePath("lines.pdf");
    auto printer = pdfPrinter(file);
    {
        QtLinePrinter job(*printer);
        job.setFont("Liberation Mono", 12);
        job.print("left");
        job.tab(30);
        job.line("right");
        for (int i = 1; i <= 150; ++i) job.line("line " + std::to_string(i));
        ASSERT_TRUE(job.endJob().ok());
    }
    // Column 30 of 12-point Liberation Mono (0.6 em a character) is 216 points in.
    EXPECT_NEAR(wordLeft(file, "right") - wordLeft(file, "left"), 216, 1);
    const QString text = PrivateCups::text(file);
    EXPECT_TRUE(text.contains("line 1\n"));
    EXPECT_TRUE(text.contains("line 150"));
    EXPECT_GT(pages(file), 1);   // a full page goes on to the next
}

// Paper whose printer cannot print its outer half inch, with margins set
// into it: the printout still starts inside the printable area.
TEST(QtLinePrinter, StartsInsideThePrintableArea) {
    ScratchFolder dir;
    const QString file = dir.filePath("inside.pdf");
    auto printer = pdfPrinter(file);
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(2, 2, 2, 2), QPageLayout::Point,
                       QMarginsF(36, 36, 36, 36));
    layout.setMode(QPageLayout::FullPageMode);
    ASSERT_TRUE(printer->setPageLayout(layout));
    {
        QtLinePrinter job(*printer);
        job.setFont("Liberation Mono", 12);
        job.line("corner");
        ASSERT_TRUE(job.endJob().ok());
    }
    EXPECT_GE(wordLeft(file, "corner"), 36 - 0.5);
}

// The print dialog offers no page numbers, and "selection" only when asked;
// printing to a PDF file stays.
TEST(QtDialogs, PrintDialogOffersNoPageNumbers) {
    for (bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "offering selection" : "without selection");
        QtDialogs dialogs;
        QPrinter printer(QPrinter::HighResolution);
        Dialogs::PrintChoice choice;
        choice.offerSelection = selection;
        bool seen = false;
        QTimer inspect;
        inspect.setInterval(10);
        QObject::connect(&inspect, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen) return;
            seen = true;
            // The range sits in the dialog's folded part: unfold it.
            for (auto* button : dialog->findChildren<QAbstractButton*>())
                if (button->text().contains(QStringLiteral("Options")) && button->isVisible()) button->click();
            QApplication::processEvents();
            auto shown = [&](const char* name) {
                auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
                return w && w->isVisibleTo(dialog);
            };
            for (const char* pages : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit", "printCurrentPage"})
                EXPECT_FALSE(shown(pages)) << pages;
            EXPECT_EQ(shown("printSelection"), selection);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            EXPECT_TRUE(printers->itemText(printers->count() - 1).contains("PDF"));
            dialog->reject();
        });
        inspect.start();
        EXPECT_FALSE(dialogs.print(nullptr, printer, choice));
        EXPECT_TRUE(seen);
    }
}

TEST(QtLinePrinter, NothingPrintedSendsNothingAndAFailureIsReported) {
    ScratchFolder dir;
    auto quiet = pdfPrinter(dir.filePath("empty.pdf"));
    {
        QtLinePrinter job(*quiet);
        job.setFont("arial", 12);
        EXPECT_TRUE(job.endJob().ok());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.pdf")));

    auto broken = pdfPrinter(dir.filePath("no such folder/out.pdf"));
    QtLinePrinter job(*broken);
    job.line("text");
    EXPECT_FALSE(job.endJob().ok());
}

TEST(QtLinePrinter, AbandonedJobLeavesNoDocument) {
    ScratchFolder dir;
    auto printer = pdfPrinter(dir.filePath("dropped.pdf"));
    {
        QtLinePrinter job(*printer);
        job.line("half a job");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("dropped.pdf")));
}

}  // namespace
