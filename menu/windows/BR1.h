// BR1: the add-program dialog, with its add view ("Browser") and its CD
// view ("Setup CD Rom's"). Every accepted entry is appended to the main
// window's catalogue, listed and saved at once; the dialog stays open for
// more. The main window opens it (FM1::add, FM1::cdsetup) and sets up the
// view; closing it (or its window) ends any capture in Text1.
#pragma once

#include <QDialog>
#include <QList>
#include <string>

class CaptureBox;
class DriveList;
class FileList;
class FM1;
class FolderList;
class PathBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

inline constexpr const char* kNoFunction = "Add windows functon";   // Combo1's sentinel
inline constexpr const char* kAddViewCaption = "Browser";
inline constexpr const char* kCdViewCaption = "Setup CD Rom's";
inline constexpr const char* kPressKeysText = "Press key or keys to Enter desired hotkey";
inline constexpr const char* kCurrentCdDriveText = "Current CD drive ";
inline constexpr const char* kNoCdsText = "No CDs were detected";
inline constexpr const char* kAddOpenCdText = "For the Cd functions to work you must add the Open Cd function";
inline constexpr const char* kNoHotkeyText = "No Hotkey selected...";
inline constexpr const char* kNoProgramText = "No program selected...";
inline constexpr const char* kNoDriveText = "No drive selected...";
inline constexpr const char* kNoNameText = "You pressed cancel or didn't enter a name,try again";
inline constexpr const char* kAlreadySubmittedText = "This file has already been submitted\rto your Favorite-list";
inline constexpr const char* kNamePrompt = "Type the name you want";
inline constexpr int kDriveChosen = 2;

// Combo1's items, in the dialog's order.
const QStringList& windowsFunctionItems();

class BR1 : public QDialog {
    Q_OBJECT
public:
    explicit BR1(FM1& owner);
    ~BR1() override;

    // Handlers, one for each documented event.
    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void Combo2_Change();
    void File1_PatternChange();
    void File1_Click(const QString& name);
    void Text3_OLEDragDrop(const QStringList& files);
    void Text3_Change();
    void Option_Click(QRadioButton* option);
    void CD_Click(int index);
    void Command1_Click();   // "Add to Favorite-List"
    void Command2_Click();   // "&OK"
    void Detect_CDs();
    void UpDate_Cds();

    // Combo1's text: the chosen function, or the sentinel.
    QString functionText() const;
    void resetFunction();
    bool cdView() const { return cdView_; }
    void setCdView(bool on) { cdView_ = on; }
    const std::string& currentCdDrive() const { return currentCd_; }
    int driveChosen() const { return driveChosen_; }

    // Controls, named as the dialog names them (objectName alike).
    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1;
    QComboBox* Combo2;
    QComboBox* Combo1;
    PathBox* Text3;
    CaptureBox* Text1;
    QLineEdit* Text2;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Command1;
    QPushButton* Command2;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QList<QPushButton*> CD;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    QPushButton* newDriveButton(int index);
    // A refusal or notice in the launcher's own box, with one button.
    void tell(const char* text, const char* button, int picture);
    // The duplicate check; false (after its message) when the candidate clashes.
    bool unused(const std::string& nameOrTarget, bool compareTarget, const std::string& hotkey);
    bool append(const std::string& description, const std::string& target, short kind);
    bool storable(const QString& text, const char* what);

    FM1& owner_;
    QHBoxLayout* cdButtons_ = nullptr;
    bool cdView_ = false;
    std::string currentCd_;   // the drive the CD functions act on
    int driveChosen_ = 0;     // kDriveChosen after a drive button was clicked
    int cdCounter_ = 0;       // index of the last drive button created
};
