// One real print from a window's print button, for printing tests: to the
// private CUPS queue when a scheduler can run here, else (or when
// SUITE_PRINT_TO_PDF asks for it) to a PDF file through the print dialog's
// own file choice, so the printed layout is read back either way.
#pragma once

#include "acceptprintdialog.h"
#include "privatecups.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

class PrintRun {
public:
    // `pdf` is where the document goes when no queue can be used.
    explicit PrintRun(QString pdf) : pdf_(std::move(pdf)) {
        why_ = qEnvironmentVariableIsSet("SUITE_PRINT_TO_PDF") ? "asked to print to PDF" : cups_.start();
        if (!toQueue())
            std::fprintf(stderr, "no private CUPS queue (%s): printing to %s\n", why_.c_str(), qPrintable(pdf_));
    }

    bool toQueue() const { return why_.empty(); }
    PrivateCups& cups() { return cups_; }

    // Presses `button` while the queue refuses jobs: the window must stay
    // open to try again and no job be written. The queue takes jobs again
    // afterwards.
    void pressRefused(QWidget* window, QAbstractButton* button) {
        const QPointer<QWidget> watched(window);
        ASSERT_TRUE(cups_.refuseJobs(true));
        acceptNextPrintDialog(window);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(watched && watched->isVisible());
        EXPECT_EQ(cups_.jobsWritten(), 0);
        ASSERT_TRUE(cups_.refuseJobs(false));
    }

    // Presses `button`, accepts the print dialog and returns the printed PDF
    // (kept among the artefacts as `keepAs`), or empty if no job came.
    QString press(QWidget* window, QAbstractButton* button, const QString& keepAs) {
        acceptNextPrintDialog(window, toQueue() ? QString() : pdf_);
        QTest::mouseClick(button, Qt::LeftButton);
        const QString printed = toQueue() ? cups_.waitForJob(1) : pdf_;
        if (printed.isEmpty())
            ADD_FAILURE() << "no job reached the queue\n" << cups_.log().toStdString();
        else
            PrivateCups::keep(printed, keepAs);
        return printed;
    }

private:
    PrivateCups cups_;
    QString pdf_;
    std::string why_;
};
