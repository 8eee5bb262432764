// Accepts the next print dialog as a user would press "Print" in it, so a
// test can print through the real dialog. With a file given, the dialog's
// own "Print to File (PDF)" choice is taken and pointed at it.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>

inline void acceptNextPrintDialog(QObject* owner, const QString& pdfFile = {}) {
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pdfFile] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        if (!pdfFile.isEmpty()) {
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);   // "Print to File (PDF)" comes last
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(pdfFile);
        }
        dialog->accept();
    });
    timer->start();
}
