// FM1: the launcher's main window and the owner of everything that lives
// for the whole run: the hotkey catalogue, the poll timer (Timer1), the CD
// device and the tray icon (picNotifier).
//
// Its services come from the caller (main() wires the real ones, tests
// fakes): dialogs, desktop, MCI device, key-state source, the settings file,
// the catalogue file name and the folder the launcher runs from (siblings
// "dialer" and "time", installed as "ombrel" and "orvane", are started from
// there, never from PATH).
//
// Form_Load() runs the start-up steps; false means the program must end
// (the one-drive CD device could not be opened). The window is visible or
// hidden into the tray, never both with the icon present. ended() is
// emitted when the program must end: after "Ok" in the close question (the
// catalogue saved) or after endSession() (saved without asking).
#pragma once

#include "actions.h"
#include "catalogue.h"
#include "cdcontrol.h"
#include "hotkeysettings.h"
#include "keystate.h"
#include "listbox.h"
#include "polltimer.h"
#include "services.h"
#include "shortcuts.h"

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>
#include <string>

class BR1;
class CaptureBox;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;

inline constexpr const char* kProductTitle = "Vantrel";
inline constexpr const char* kTrayTip = "Vantrel,Right click to select";
inline constexpr const char* kCloseQuestion = "Close Vantrel,all hotkeys will be disabled";
inline constexpr const char* kTimeNotice =
    "This program keeps your PC clock in synchronization with Coordinated Universal Time.Includes a "
    "server mode to keep all computers on your network synchronized with one computer or with your "
    "server. Works with full-time or dial-up connections and is fully customizable.";
inline constexpr const char* kNoHelpText =
    "Unable to display Help Contents. There is no Help associated with this project.";
inline constexpr const char* kUnsavedQuestion =
    "The hotkeys could not be saved to \"key.bok\". Close Vantrel anyway? Changes since the last save will be lost.";
inline constexpr int kPollInterval = 100;   // ms
// Longest sleep of the poll timer with nothing held, so the key source
// still checks its state now and then.
inline constexpr int kIdleWakeMs = 2000;

class FM1 : public QMainWindow {
    Q_OBJECT
public:
    explicit FM1(LauncherServices services, QWidget* parent = nullptr);
    ~FM1() override;

    bool Form_Load();
    // Session end: save "key.bok" without asking, remove the icon, end.
    void endSession();

    // Handlers, one for each documented event.
    void Form_Resize();
    void timmer2();
    // What the tray icon reports: a double click shows the window, the
    // context request opens the tray menu; anything else does nothing.
    void picNotifier_MouseMove(QSystemTrayIcon::ActivationReason reason);
    void mnuPopMenuShow_Click();
    void List1_Click();
    void List1_RightButtonDown();
    void Toolbar1_ButtonClick(const QString& key);
    void mnuphone_Click();
    void mnuinternet_Click();
    void mnucontents_Click();
    void mnuprint_Click();
    void automin_Click();
    void mnuminimize_Click();
    void mnualtctrldel_Click();
    void mnuenable_Click();
    void Timer1_Timer();
    // The capture box stops polling while it has the focus.
    void Text2_GotFocus();
    void Text2_LostFocus();
    void stopPolling();
    void startPolling();

    // The add dialog in its add view and in its CD view.
    void add();
    void cdsetup();
    BR1* addDialog() const;

    // What the add dialog uses of the main window.
    Dialogs& dialogs() { return services_.dialogs; }
    const HotkeySettings& settings() const { return settings_; }
    CdControl& cd() { return cd_; }
    std::vector<std::string> cdDrives() const;
    // Appends, lists and saves an entry; a failed save is shown (false).
    bool appendEntry(CatalogueEntry entry);

    // The entry commands on the selected line (FM1_commands.cpp). Delete and
    // Rename from the list's pop-up menu differ from their File menu and
    // toolbar forms (`fromListMenu`).
    void starting();
    void deleteentry(bool fromListMenu);   // the window's `delete`
    void renamekey(bool fromListMenu);
    void acthotkey();
    void updatekey();
    void mnuauto_Click();
    void mnuabout_Click();

    Catalogue& catalogue() { return catalogue_; }
    // Puts the catalogue in this order for good: saves it, then loads it
    // again into a cleared list (on a failed save the list is refilled from
    // the catalogue, so both still agree).
    void applyCatalogueOrder(std::vector<CatalogueEntry> entries);
    int currentIndex() const { return currentIndex_; }

    // Controls, named as the window names them (objectName alike).
    QListWidget* List1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QLabel* Label4;
    CaptureBox* Text2;   // capture box; Text4 and Text5 are its companions
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* Text5;
    QGroupBox* Frame1;
    QCheckBox* Check1;
    QLabel* Label7;
    QLabel* Label3;
    QLabel* Label9;
    QLabel* Label8;
    QLabel* Label5;
    // One line on the hotkeys when they need the user: no key source, a
    // binding the desktop refused, the desktop's portal gone. Hidden while empty.
    QLabel* lblHotkeys;
    PollTimer* Timer1;
    QSystemTrayIcon* picNotifier;
    QToolBar* Toolbar1;
    QMenu* trayMenu;   // "Menu"
    QAction* mnuauto;
    QAction* automin;
    QAction* mnuminimize;
    QAction* mnualtctrldel;
    QAction* mnuenable;
    QMenu* listMenu;   // "menu main"

signals:
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;   // query unload
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildToolbar();
    QAction* menuItem(QMenu* menu, const char* name, const QString& caption);
    // `installedName` when the launcher itself runs as installed ("vantrel").
    void startSibling(const QString& name, const QString& installedName);
    void queueResize();
    void removeTrayIcon();
    void showWindow();
    bool saveCatalogue(bool showErrors);
    bool closeWithoutSaving();
    void refreshCdLabels();
    void Form_Unload();
    void loadCatalogue();
    int selectedEntry();
    // A desktop that grabs the combinations itself learns the catalogue's
    // anew after every change; the list shows the triggers it put in force.
    void catalogueChanged();
    void showDesktopTriggers();
    void listenToKeys();
    void keysLost(const std::string& why);
    void setHotkeysLine(const std::string& line);
    QString trayTip() const;
    int say(const QString& text, const QStringList& captions, int picture);

    LauncherServices services_;
    HotkeySettings settings_;
    Catalogue catalogue_;
    ListBoxLines lines_;
    CdControl cd_;
    Actions actions_;
    int currentIndex_ = 0;
    bool busy_ = false;          // the tray handler is running
    bool resizePending_ = false;
    bool ending_ = false;
    std::vector<Shortcut> shortcuts_;          // what the desktop was last asked to bind
    std::vector<ShortcutAnswer> answers_;      // and what it said
    bool shortcutsSent_ = false;
    bool linesShowDesktop_ = false;            // a line shows the desktop's trigger
    QPointer<BR1> BR1_;
};
