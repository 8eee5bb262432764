// frmMain: the File menu's book commands and the Help menu.
#include "frmMain.h"

#include "busycursor.h"
#include "desktop.h"
#include "dialogs.h"

#include <QFileInfo>
#include <cerrno>
#include <QLabel>

namespace {

Dialogs::FileChoice fileChoice(const BookDialog& rule) {
    Dialogs::FileChoice choice;
    choice.title = QString::fromStdString(rule.title);
    choice.filter = QString::fromStdString(rule.filter);
    choice.defaultSuffix = QString::fromStdString(rule.defaultSuffix);
    choice.confirmOverwrite = rule.confirmOverwrite;
    return choice;
}

}  // namespace

void frmMain::reportLoad(const std::string& path, const LoadResult& result, bool atStart) {
    if (result.ok()) return;
    // At start a book that cannot be opened is passed over quietly; damage
    // is always told, so the user knows which file lost entries.
    // A file that is no book, or a pipe or device, is told then too.
    const bool notAFile = result.status.code() == EINVAL;
    if (atStart && result.cannotOpen() && !result.notABook && !notAFile) return;
    dialogs().message(this, windowTitle(), QString::fromStdString(OpenFailureMessage(path, result)),
                      result.damaged || result.notABook ? Dialogs::Icon::Warning : Dialogs::Icon::None);
}

bool frmMain::reportSave(const std::string& path, const SaveResult& result, bool mayStay) {
    if (!result.failed()) return true;
    const QString text = QString::fromStdString(SaveFailureMessage(path, result));
    if (!mayStay) {
        dialogs().message(this, windowTitle(), text, Dialogs::Icon::Critical);
        return true;
    }
    const Dialogs::Answer answer = dialogs().message(
        this, windowTitle(),
        text + QStringLiteral("\n\nPress OK to go on without saving (the changes since the last save "
                              "are lost), or Cancel to keep working with this book."),
        Dialogs::Icon::Critical, Dialogs::Buttons::OkCancel);
    return answer == Dialogs::Answer::Ok;
}

bool frmMain::askForPathIfNeeded() {
    if (!session_.NeedsPath()) return true;
    const std::optional<QString> chosen = dialogs().saveFile(this, fileChoice(SaveAsDialog()));
    if (!chosen || chosen->isEmpty()) return false;
    session_.AdoptPath(chosen->toStdString());
    return true;
}

bool frmMain::saveBeforeLeaving(bool mayStay) {
    if (!askForPathIfNeeded()) return true;  // declined: the entries are let go
    SaveResult result;
    {
        BusyCursor busy;
        result = session_.SaveBeforeLeaving();
    }
    return reportSave(currentBookPath(), result, mayStay);
}

void frmMain::newOrOpenBook(const BookDialog& rule) {
    if (!saveBeforeLeaving(/*mayStay=*/true)) return;
    clearBoxes();
    const std::optional<QString> chosen = rule.mustExist ? dialogs().openFile(this, fileChoice(rule))
                                                         : dialogs().saveFile(this, fileChoice(rule));
    if (!chosen) return;
    std::optional<LoadResult> loaded;
    {
        BusyCursor busy;
        loaded = session_.OpenChosen(chosen->toStdString());
    }
    if (!loaded) return;
    Panel[0]->setText(QString::fromStdString(currentBookPath()));
    if (!loaded->ok()) reportLoad(currentBookPath(), *loaded, /*atStart=*/false);
}

void frmMain::mnunewbook_Click() { newOrOpenBook(NewBookDialog()); }

void frmMain::mnuopenbook_Click() { newOrOpenBook(OpenBookDialog()); }

void frmMain::mnuquicksave_Click() {
    // A book without a file gets one now, rather than a save that writes nothing.
    if (!askForPathIfNeeded()) return;
    SaveResult result;
    {
        BusyCursor busy;
        result = session_.QuickSave();
    }
    if (result.ok()) settings_.WriteBookPath(currentBookPath());
    reportSave(currentBookPath(), result, /*mayStay=*/false);
    Panel[0]->setText(QString::fromStdString(currentBookPath()));
}

void frmMain::mnusaveas_Click() {
    const std::optional<QString> chosen = dialogs().saveFile(this, fileChoice(SaveAsDialog()));
    if (!chosen || chosen->isEmpty()) return;
    SaveResult result;
    {
        BusyCursor busy;
        result = session_.SaveAs(chosen->toStdString());
    }
    reportSave(chosen->toStdString(), result, /*mayStay=*/false);
}

void frmMain::openHelp(const QString& page) {
    const QString path = services_.helpFolder.isEmpty() ? QString() : services_.helpFolder + '/' + page;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        dialogs().message(this, windowTitle(),
                          QStringLiteral("Unable to display Help Contents. There is no Help associated "
                                         "with this project."),
                          Dialogs::Icon::Information);
        return;
    }
    if (!services_.desktop.open(QFileInfo(path).absoluteFilePath()))
        dialogs().message(this, windowTitle(),
                          QStringLiteral("The help viewer could not open %1.").arg(path),
                          Dialogs::Icon::Critical);
}

void frmMain::mnucontents_Click() { openHelp(QStringLiteral("index.html")); }

void frmMain::mnusearch_Click() { openHelp(QStringLiteral("keywords.html")); }
