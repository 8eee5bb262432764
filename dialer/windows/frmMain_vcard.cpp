// frmMain: importing contacts from a vCard file into the open book and
// exporting the book (or the entry shown) as one. The reading, writing and
// mapping are vcardbook.h; this only asks, shows progress and tells.
#include "frmMain.h"

#include "busycursor.h"
#include "dialogs.h"
#include "safefile.h"
#include "vcardbook.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>

namespace {

// The folder of the current book (else the home folder) with `name` in it.
QString besideBook(const std::string& bookPath, const QString& name) {
    const QString folder = bookPath.empty() ? QDir::homePath()
                                            : QFileInfo(QString::fromStdString(bookPath)).absolutePath();
    return QDir(folder).filePath(name);
}

}  // namespace

void frmMain::mnuimport_Click() {
    Dialogs::FileChoice choice;
    choice.title = QStringLiteral("Import Contacts");
    choice.filter = QStringLiteral("vCard files (*.vcf *.vcard);;All files (*)");
    choice.defaultSuffix = QStringLiteral("vcf");
    choice.folder = besideBook(currentBookPath(), {});
    const std::optional<QString> chosen = dialogs().openFile(this, choice);
    if (!chosen || chosen->isEmpty()) return;

    std::string bytes;
    ImportResult result;
    {
        BusyCursor busy;
        if (const Status read = readFile(chosen->toStdString(), bytes); !read.ok()) {
            dialogs().message(this, choice.title, QString::fromStdString(read.text()), Dialogs::Icon::Critical);
            return;
        }
        // A large file shows its progress (after a moment) and can be
        // stopped; the window below takes no input meanwhile.
        QProgressDialog progress(QStringLiteral("Importing contacts..."), QStringLiteral("Cancel"), 0, 1000, this);
        progress.setObjectName(QStringLiteral("prgImport"));
        progress.setWindowTitle(choice.title);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(400);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        result = ImportContacts(bytes, customCaptions(), [&progress](std::size_t done, std::size_t total) {
            progress.setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
            return !progress.wasCanceled();
        });
    }
    if (result.cancelled) {
        Panel[0]->setText(QStringLiteral("Import cancelled; the book is unchanged."));
        return;
    }
    const QString summary = QString::fromStdString(ImportSummary(result));
    const int imported = static_cast<int>(result.entries.size());
    if (imported > 0) {
        quietList_ = true;
        book().AddEntries(std::move(result.entries));
        clearSelection();
        quietList_ = false;
    }
    Panel[0]->setText(imported == 1 ? QStringLiteral("Imported 1 contact from %1").arg(*chosen)
                                    : QStringLiteral("Imported %1 contacts from %2").arg(imported).arg(*chosen));
    const bool allWell = result.refused.empty() && !result.damaged;
    dialogs().message(this, choice.title, summary,
                      allWell ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
}

void frmMain::mnuexport_Click() {
    const QString title = QStringLiteral("Export Contacts");
    const Entry shown = shownEntry();
    bool shownHasText = false;
    for (int f = 0; f < kFieldCount; ++f) shownHasText = shownHasText || !shown.field(static_cast<Field>(f)).empty();

    std::vector<const Entry*> live;
    for (const Entry& e : book().entries())
        if (e.Deleted == 0) live.push_back(&e);

    bool onlyShown = false;
    if (shownHasText) {
        const int answer = dialogs().choose(this, title, QStringLiteral("Export the whole book, or only the entry shown?"),
                                            0, {QStringLiteral("&Whole book"), QStringLiteral("&Shown entry"),
                                                QStringLiteral("Cancel")});
        if (answer == 2) return;
        onlyShown = answer == 1;
    }
    if (!onlyShown && live.empty()) {
        dialogs().message(this, title, QStringLiteral("There are no contacts in this book to export."),
                          Dialogs::Icon::Information);
        return;
    }

    QString name = QStringLiteral("contacts.vcf");
    if (onlyShown) {
        const QString full = QString::fromStdString(std::string(shown.field(Field::FirstName)) + " " +
                                                        std::string(shown.field(Field::LastName)))
                                 .trimmed();
        // A name is no path: no slashes in the suggested file name.
        if (!full.isEmpty()) name = QString(full).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".vcf");
    } else if (!currentBookPath().empty()) {
        name = QFileInfo(QString::fromStdString(currentBookPath())).completeBaseName() + QStringLiteral(".vcf");
    }
    Dialogs::FileChoice choice;
    choice.title = title;
    choice.filter = QStringLiteral("vCard files (*.vcf)");
    choice.defaultSuffix = QStringLiteral("vcf");
    choice.folder = besideBook(currentBookPath(), name);
    choice.confirmOverwrite = true;
    const std::optional<QString> chosen = dialogs().saveFile(this, choice);
    if (!chosen || chosen->isEmpty()) return;

    Status written;
    {
        BusyCursor busy;
        const std::vector<const Entry*> entries = onlyShown ? std::vector<const Entry*>{&shown} : live;
        written = replaceFile(chosen->toStdString(), ExportContacts(entries, customCaptions()), {},
                              umaskFileMode());
    }
    if (!written.ok()) {
        dialogs().message(this, title,
                          QStringLiteral("The contacts were not exported.\n\n%1").arg(QString::fromStdString(written.text())),
                          Dialogs::Icon::Critical);
        return;
    }
    const int count = onlyShown ? 1 : static_cast<int>(live.size());
    Panel[0]->setText(count == 1 ? QStringLiteral("Exported 1 contact to %1").arg(*chosen)
                                 : QStringLiteral("Exported %1 contacts to %2").arg(count).arg(*chosen));
}
