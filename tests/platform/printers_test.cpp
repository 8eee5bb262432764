// The line printer on a real QPrinter, printing PDF files read back with
// poppler's tools.
#include "printers.h"
#include "privatecups.h"
#include "scratch.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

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
