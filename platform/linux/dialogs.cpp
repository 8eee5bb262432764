#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Critical: return QMessageBox::Critical;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    case Dialogs::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QFileDialog::Options fileOptions(const Dialogs::FileChoice& choice) {
    QFileDialog::Options options;
    if (!choice.confirmOverwrite) options |= QFileDialog::DontConfirmOverwrite;
    return options;
}

}  // namespace

Dialogs::Answer QtDialogs::message(QWidget* parent, const QString& title, const QString& text,
                                   Icon icon, Buttons buttons) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

int QtDialogs::choose(QWidget* parent, const QString& title, const QString& text, int,
                      const QStringList& captions) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& caption : captions) buttons.push_back(box.addButton(caption, QMessageBox::AcceptRole));
    box.exec();
    int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    return index < 0 ? 0 : index;
}

std::optional<QString> QtDialogs::input(QWidget* parent, const QString& title, const QString& prompt,
                                        const QString& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const FileChoice& choice) {
    QString path = QFileDialog::getOpenFileName(parent, choice.title, choice.folder, choice.filter,
                                                nullptr, fileOptions(choice));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const FileChoice& choice) {
    QFileDialog dialog(parent, choice.title, choice.folder, choice.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOptions(fileOptions(choice));
    if (!choice.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(choice.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QColor> QtDialogs::colour(QWidget* parent, const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) return std::nullopt;
    return c;
}

bool QtDialogs::print(QWidget* parent, QPrinter& printer, PrintChoice& choice) {
    QPrintDialog dialog(&printer, parent);
    // Printing to a file is the PDF choice on this desktop: always offered.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile;
    if (choice.offerSelection) options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    // No job here is chosen by page numbers, but the desktop's dialog shows
    // its page range whatever the options say: its range controls go (by
    // the names the dialog gives them), and the whole range box when
    // "Print all" would be the only choice left in it.
    if (auto* range = dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange"))) {
        for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit", "printCurrentPage"})
            if (auto* control = range->findChild<QWidget*>(QString::fromLatin1(name))) control->hide();
        for (QLabel* label : range->findChildren<QLabel*>()) label->hide();   // "to"
        if (!choice.offerSelection) range->hide();
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.selectionChosen = dialog.printRange() == QAbstractPrintDialog::Selection;
    return true;
}

void QtDialogs::setClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

QString QtDialogs::clipboardText() { return QApplication::clipboard()->text(); }
