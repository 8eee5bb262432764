// FM1's entry commands on the selected line, the autostart option and the
// about window. The rules that change an entry are in entrycommands; here
// the window asks, shows and saves.
#include "FM1.h"

#include "autostart.h"
#include "busycursor.h"
#include "capturebox.h"
#include "dialogs.h"
#include "entrycommands.h"
#include "frmhelp.h"
#include "properstring.h"
#include "shortcutmod.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardPaths>

namespace {

const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Cancel");
const QString kSorry = QStringLiteral("Sorry !");
const QString kOkBang = QStringLiteral("Ok !");
const QString kMmmm = QStringLiteral("Mmmm...");

// Pictures of the launcher's own box.
constexpr int kNoticePicture = 2;
constexpr int kRefusalPicture = 3;
constexpr int kWarningPicture = 9;

QString text(const std::string& s) { return QString::fromStdString(s); }
std::string text(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace

int FM1::say(const QString& message, const QStringList& captions, int picture) {
    return services_.dialogs.choose(this, kProductTitle, message, picture, captions);
}

int FM1::selectedEntry() {
    QListWidgetItem* line = List1->currentItem();
    const int index = line && line->isSelected() ? line->data(kIndexRole).toInt() : -1;
    if (index < 0 || index >= catalogue_.size()) {
        say(QString::fromLatin1(kNoSelectionText), {kSorry}, kRefusalPicture);
        return -1;
    }
    return index;
}

void FM1::starting() {
    const int index = selectedEntry();
    if (index < 0) return;
    currentIndex_ = index;
    actions_.exepath(catalogue_, currentIndex_);
    if (mnuminimize->isChecked()) timmer2();
    List1->clearSelection();
}

void FM1::deleteentry(bool fromListMenu) {
    const int index = selectedEntry();
    if (index < 0) return;
    if (say(QString::fromLatin1(kDeleteQuestion), {kOk, kCancel}, kWarningPicture) != 0) return;
    currentIndex_ = index;
    catalogue_.entries()[index].deleted = 1;
    // The list's own changes are no clicks: the boxes keep the entry's values.
    const QSignalBlocker quiet(List1);
    lines_.removeLine(index);
    List1->clearSelection();
    Text1->clear();
    Text2->clear();
    // The CD door entry goes with the CD setup it was made for; the pop-up
    // menu's Delete leaves the setup as it was.
    if (!fromListMenu && fieldValue(text(Text3)) == kOpenCdRomName)
        settings_.write(kCdromSection, kCdSetupKey, kCdSetupNone);
    saveCatalogue(true);
    loadCatalogue();
    Check1->setChecked(false);
}

void FM1::renamekey(bool fromListMenu) {
    const int index = selectedEntry();
    if (index < 0) return;
    currentIndex_ = index;
    CatalogueEntry& entry = catalogue_.entries()[index];
    if (auto refusal = renameRefusal(entry.kind, fromListMenu)) {
        say(text(*refusal), {kSorry}, kRefusalPicture);
        return;
    }
    const std::optional<QString> answer = services_.dialogs.input(
        this, kProductTitle, QString::fromLatin1(kRenamePrompt), text(fieldValue(entry.description)));
    // Blanks alone would leave the entry without a name: treated as no answer.
    if (!answer || answer->trimmed().isEmpty()) return;
    const std::string name = ProperString3(answer->toStdString());
    if (!canStoreText(name)) {
        services_.dialogs.message(this, kProductTitle, QString::fromLatin1(kUnstorableText), Dialogs::Icon::Warning);
        return;
    }
    entry.description = fitField(name, kDescriptionWidth);
    const QSignalBlocker quiet(List1);
    saveCatalogue(true);
    loadCatalogue();
}

void FM1::acthotkey() {
    const int index = selectedEntry();
    if (index < 0) return;
    currentIndex_ = index;
    CatalogueEntry& entry = catalogue_.entries()[index];
    const bool activate = Check1->isChecked();
    setActive(entry, activate);
    const QSignalBlocker quiet(List1);
    lines_.removeLine(index);
    catalogue_.addListLine(index, lines_);
    catalogueChanged();
    say(QString::fromLatin1(activate ? kActivatedText : kDeactivatedText) + text(entry.description), {kOkBang},
        kRefusalPicture);
    saveCatalogue(true);
}

void FM1::updatekey() {
    const int index = selectedEntry();
    if (index < 0) return;
    if (catalogue_.hotkeyInUse(hotkeyCandidate(text(Text5)))) {
        say(QString::fromLatin1(kHotkeyUsedText), {kMmmm}, kNoticePicture);
        return;
    }
    if (!canStoreText(text(Text3)) || !canStoreText(text(Text1))) {
        services_.dialogs.message(this, kProductTitle, QString::fromLatin1(kUnstorableText), Dialogs::Icon::Warning);
        return;
    }
    if (say(QString::fromLatin1(kAssignQuestion), {kOk, kCancel}, kRefusalPicture) != 0) return;
    currentIndex_ = index;
    CatalogueEntry& entry = catalogue_.entries()[index];
    assignCombination(entry, text(Text3), text(Text1), text(Text2), text(Text5));
    const QSignalBlocker quiet(List1);
    lines_.removeLine(index);
    catalogue_.addListLine(index, lines_);
    say(QString::fromLatin1(kUpdatedText) + text(entry.description), {kOkBang}, kRefusalPicture);
    saveCatalogue(true);
    Text1->clear();
    Text2->clear();
    loadCatalogue();
}

void FM1::mnuauto_Click() {
    // The action has already changed its tick: unticked now means it was on.
    if (!mnuauto->isChecked()) {
        settings_.setOption(kAutostartKey, false);
        autostart::disable(kProductTitle);   // a missing entry is fine
        return;
    }
    settings_.setOption(kAutostartKey, true);
    shortcutmod::Shortcuts shortcuts(
        shortcutmod::Places::standard(
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString()),
        [this](const std::string& title, const std::string& message, shortcutmod::Icon icon) {
            services_.dialogs.message(this, text(title), text(message),
                                      icon == shortcutmod::Icon::Question ? Dialogs::Icon::Question
                                                                          : Dialogs::Icon::Warning);
        });
    const QString program =
        services_.programFolder + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A failure (no folder, or no entry written) was shown; either way the
    // option must not claim a start it cannot do.
    if (!shortcuts.MakeShortcut("startup", kProductTitle, program.toStdString(), {})) {
        mnuauto->setChecked(false);
        settings_.setOption(kAutostartKey, false);
    }
}

void FM1::mnuabout_Click() {
    frmhelp about(frmhelp::Role::About, services_.desktop, services_.dialogs, this);
    about.exec();
}
