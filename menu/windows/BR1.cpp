// BR1's handlers: browsing, the capture box, adding an entry by its three
// branches and the CD drive detection.
#include "BR1.h"

#include "FM1.h"
#include "capturebox.h"
#include "catalogue.h"
#include "cddrives.h"
#include "dialogs.h"
#include "drivelists.h"
#include "entrycommands.h"
#include "hotkeysettings.h"
#include "properstring.h"
#include "vocabulary.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr const char* kSorry = "Sorry !";
constexpr const char* kMmmm = "Mmmm...";
constexpr int kSorryPicture = 3;
constexpr int kNoticePicture = 2;

std::string text(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace

const QStringList& windowsFunctionItems() {
    static const QStringList items{
        "Control Panel", "Display Properties", "Mouse Properties", "Keyboard Properties",
        "Printer Properties", "Fonts Properties", "Sounds Properties", "System Properties",
        "Add New Hardware Properties", "Regional Settings Properties", "Date and time Properties",
        "Add/Remove Programs", "Desktop Themes", "Internet Properties", "Multimedia and Sound Properties",
        "Network Properties", "Passwords Properties", "TweakUI", "Power Management Properties",
        "Game Controllers", "Shutdown Windows", "Restart Windows", "Logoff User"};
    return items;
}

BR1::BR1(FM1& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("BR1"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();

    connect(Drive1, &DriveList::driveChanged, this, &BR1::Drive1_Change);
    connect(Dir1, &FolderList::pathChanged, this, &BR1::Dir1_Change);
    connect(Combo2, &QComboBox::editTextChanged, this, &BR1::Combo2_Change);
    connect(Combo2, &QComboBox::activated, this, &BR1::Combo2_Change);
    connect(File1, &FileList::patternChanged, this, &BR1::File1_PatternChange);
    connect(File1, &FileList::fileClicked, this, &BR1::File1_Click);
    connect(Text3, &PathBox::filesDropped, this, &BR1::Text3_OLEDragDrop);
    connect(Text3, &QLineEdit::textChanged, this, &BR1::Text3_Change);
    // Polling stops while the capture box has the focus, so pressing a bound
    // combination here captures it and launches nothing.
    connect(Text1, &CaptureBox::captureStarted, &owner_, &FM1::stopPolling);
    connect(Text1, &CaptureBox::captureEnded, &owner_, &FM1::startPolling);
    for (QRadioButton* option : {Option1, Option2, Option3})
        connect(option, &QRadioButton::clicked, this, [this, option] { Option_Click(option); });
    connect(Command1, &QPushButton::clicked, this, &BR1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &BR1::Command2_Click);

    Form_Load();
}

BR1::~BR1() = default;

void BR1::Form_Load() {
    driveChosen_ = 0;
    // "C:\" of the Windows dialog: the home folder.
    Drive1->setDrive(QDir::homePath());
    Dir1->setPath(QDir::homePath());
    File1->setPath(QDir::homePath());
    resetFunction();
}

QString BR1::functionText() const {
    return Combo1->currentIndex() < 0 ? QString::fromLatin1(kNoFunction) : Combo1->currentText();
}

void BR1::resetFunction() { Combo1->setCurrentIndex(-1); }

void BR1::Drive1_Change() {
    Dir1->setPath(Drive1->drive());
    Text3->clear();
}

void BR1::Dir1_Change() {
    File1->setEnabled(true);
    File1->setPath(Dir1->path());
    Text3->clear();
}

void BR1::Combo2_Change() { File1->setPattern(Combo2->currentText()); }

void BR1::File1_PatternChange() {
    if (Combo2->currentText() != File1->pattern()) Combo2->setEditText(File1->pattern());
}

void BR1::File1_Click(const QString& name) {
    // The path keeps its case: file names on this system differ by case.
    QString folder = File1->path();
    if (!folder.endsWith(u'/')) folder += u'/';
    Text3->setText(folder + name);
}

void BR1::Text3_OLEDragDrop(const QStringList& files) {
    for (const QString& file : files) {
        Text3->setText(file);
        File1->setEnabled(false);
    }
}

void BR1::Text3_Change() {
    if (!Text3->text().isEmpty()) resetFunction();
}

void BR1::Option_Click(QRadioButton* option) { Label6->setText(option->text()); }

void BR1::CD_Click(int index) {
    if (index < 0 || index >= CD.size()) return;
    currentCd_ = CD[index]->text().toStdString();
    driveChosen_ = kDriveChosen;
    Label2->show();
    Label5->show();
    UpDate_Cds();
    if (Option1->isChecked()) Label6->setText(Option1->text());
    else if (Option2->isChecked()) Label6->setText(Option2->text());
}

void BR1::UpDate_Cds() {
    CdControl& cd = owner_.cd();
    cd.sendDirect("open  " + currentCd_ + " type cdaudio alias cd wait shareable");
    cd.sendDirect("set cd time format tmsf");
    Label2->setText(QString::fromStdString(currentCd_));
}

void BR1::Detect_CDs() {
    cdCounter_ = 0;
    // The kernel lists only CD drives, so every root it gives is one. A
    // root is a device path and keeps its case.
    for (const std::string& root : owner_.cdDrives()) {
        const QString caption = QString::fromStdString(root);
        if (CD[0]->text().isEmpty()) {
            CD[0]->setText(caption);
            CD[0]->show();
            currentCd_ = root;
        } else {
            ++cdCounter_;
            QPushButton* button = newDriveButton(cdCounter_);
            button->setText(caption);
            button->show();
        }
    }
    if (CD[0]->text().isEmpty()) {
        // The CD view is shown only after the detection: the box centres on
        // the window on screen (the main window, unless it is in the tray).
        QWidget* shown = isVisible() ? static_cast<QWidget*>(this) : owner_.isVisible() ? &owner_ : nullptr;
        owner_.dialogs().message(shown, QString(), QString::fromLatin1(kNoCdsText), Dialogs::Icon::Information);
    }
    else
        UpDate_Cds();
    if (CD.size() < 2 || CD[1]->text().isEmpty()) {
        Option3->hide();
        Frame1->setFixedWidth(220);
        Label5->setText(QString::fromLatin1(kCurrentCdDriveText));
    }
}

void BR1::tell(const char* message, const char* button, int picture) {
    owner_.dialogs().choose(this, QString::fromLatin1(kProductTitle), QString::fromLatin1(message), picture,
                            {QString::fromLatin1(button)});
}

bool BR1::unused(const std::string& nameOrTarget, bool compareTarget, const std::string& hotkey) {
    switch (owner_.catalogue().findClash(nameOrTarget, compareTarget, hotkey)) {
    case Clash::NameOrTarget:
        tell(kAlreadySubmittedText, kMmmm, kNoticePicture);
        if (compareTarget) {
            File1->clearSelection();
            Text1->clear();
        }
        return false;
    case Clash::Hotkey: tell(kHotkeyUsedText, kMmmm, kNoticePicture); return false;
    case Clash::None: break;
    }
    return true;
}

bool BR1::storable(const QString& value, const char* what) {
    if (canStoreText(value.toStdString())) return true;
    owner_.dialogs().choose(this, QString::fromLatin1(kProductTitle),
                            QStringLiteral("The %1 holds characters that key.bok cannot store (it keeps "
                                           "Windows-1252 text): %2")
                                .arg(QString::fromLatin1(what), value),
                            kSorryPicture, {QString::fromLatin1(kSorry)});
    return false;
}

bool BR1::append(const std::string& description, const std::string& target, short kind) {
    CatalogueEntry entry;
    assignCombination(entry, description, target, text(Text1), text(Text2));
    entry.kind = kind;
    entry.deleted = 0;
    return owner_.appendEntry(std::move(entry));
}

void BR1::Command1_Click() {
    const std::string hotkey = ProperString2(text(Text2));
    const QString function = functionText();

    // A: a Windows function.
    if (function != QLatin1String(kNoFunction)) {
        if (Text1->text().isEmpty()) return tell(kNoHotkeyText, kSorry, kSorryPicture);
        const std::string name = function.toStdString();
        if (!unused(name, false, hotkey)) return;
        append(name, name, kKindFunction);
        return;
    }

    // B: the CD view.
    if (Frame1->isVisibleTo(this)) {
        const std::string chosen = Label6->text().toStdString();
        if (CD.size() > 1 && Option3->isChecked()) {
            if (Text1->text().isEmpty()) return tell(kNoHotkeyText, kSorry, kSorryPicture);
            if (!unused(chosen, false, hotkey)) return;
            append(Option3->text().toStdString(), std::string(), kKindDriveSwitch);
            return;
        }
        if (driveChosen_ != kDriveChosen) return tell(kNoDriveText, kSorry, kSorryPicture);
        if (Text1->text().isEmpty()) return tell(kNoHotkeyText, kSorry, kSorryPicture);
        if (!unused(chosen, false, hotkey)) return;
        const std::string drive = Label2->text().toStdString();
        const HotkeySettings& settings = owner_.settings();
        if (CD.size() < 2) {
            if (Option1->isChecked()) {
                if (append("Open Cd Rom", drive, kKindCdOpen)) settings.write(kCdromSection, kCdSetupKey, kCdSetupOneDrive);
            } else {
                append("Close Cd Rom", drive, kKindCdClose);
            }
            return;
        }
        if (!Option1->isChecked()) {
            append("Close Cd Rom", drive, kKindCdCloseWait);
            return;
        }
        if (!append("Open Cd Rom", drive, kKindCdOpenWait)) return;
        const QString chosenDrive = Label2->text();
        const QString master = CD[0]->text() == chosenDrive ? CD[0]->text()
                               : CD[1]->text() == chosenDrive ? CD[1]->text() : QString();
        const QString other = CD[1]->text() != chosenDrive ? CD[1]->text()
                              : CD[0]->text() != chosenDrive ? CD[0]->text() : QString();
        settings.write(kCdromSection, kMasterDriveKey, master.toStdString());
        settings.write(kCdromSection, kCdSetupKey, kCdSetupTwoDrives);
        settings.write(kCdromSection, kOtherDriveKey, other.toStdString());
        settings.write(kCdromSection, kTwoDriveMarkKey, "1");
        return;
    }

    // C: the path box.
    if (Text3->text().isEmpty()) return tell(kNoProgramText, kSorry, kSorryPicture);
    if (Text1->text().isEmpty()) return tell(kNoHotkeyText, kSorry, kSorryPicture);
    // Paths are compared exactly as typed (trimmed): on this system two
    // paths that differ in case are two files.
    if (!unused(trimBlanks(text(Text3)), true, hotkey)) return;
    if (!storable(Text3->text(), "path")) return;
    if (Text3->text().size() > static_cast<int>(kTargetWidth)) {
        // A cut path would bind the keys to a file that does not exist.
        owner_.dialogs().choose(this, QString::fromLatin1(kProductTitle),
                                QStringLiteral("The path is longer than %1 characters, more than key.bok can store.")
                                    .arg(kTargetWidth),
                                kSorryPicture, {QString::fromLatin1(kSorry)});
        return;
    }
    const std::optional<QString> name = owner_.dialogs().input(this, QString::fromLatin1(kProductTitle),
                                                               QString::fromLatin1(kNamePrompt), QString());
    // A name of blanks only would list as an empty line: no name either.
    if (!name || name->trimmed().isEmpty()) return tell(kNoNameText, kSorry, kSorryPicture);
    if (!storable(*name, "name")) return;
    append(ProperString3(name->toStdString()), text(Text3), kKindOpen);
    File1->clearSelection();
    Text3->clear();
}

void BR1::Command2_Click() {
    if (!CD[0]->isHidden()) {
        const std::string setup = owner_.settings().cdSetup();
        if (setup != kCdSetupTwoDrives && setup != kCdSetupOneDrive)
            owner_.dialogs().message(this, QString::fromLatin1(kProductTitle), QString::fromLatin1(kAddOpenCdText));
    }
    close();
}
