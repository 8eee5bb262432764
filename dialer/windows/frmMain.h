// The dialer's main window: the names list of the current book, the fields
// of the selected entry on two tab pages, the eight buttons, the date box,
// the status bar and the menus.
//
// The window owns the book (through BookSession) for the whole run. Its
// handlers are named after the controls they belong to; the book rules live
// in booksession.h and bookfile.h, the window only shows their dialogs and
// messages. Form_Load() reads the settings and reopens the last book (a
// big one in the background: the window shows meanwhile, under a busy
// cursor and closed to commands, and the list fills when it is read);
// Exitprogram() is the one way out (Exit button, Esc, the tray's "exit",
// closing the window); endSession() is the same exit without questions.
// ended() says the program has finished.
#pragma once

#include "booksession.h"
#include "entry.h"
#include "modem.h"
#include "services.h"
#include "settings.h"
#include "textboxes.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <array>
#include <memory>

class ContactsSync;
class BusyCursor;
class NamesModel;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(DialerServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    void Form_Load();
    // The book of Form_Load is still being read.
    bool bookLoading() const { return session_.loading(); }

    // Saves the book, remembers its path and ends the program. Asks only
    // what the exit cannot decide alone (where to keep a book that has no
    // file; whether to leave when the save failed). False when the user
    // chose to stay.
    bool Exitprogram();
    // The exit for the end of the session: nothing is asked.
    void endSession();
    // A logout's commit: the book is saved without asking, and the program
    // runs on (the logout may still be cancelled).
    void commitSession();

    // The entry as the eighteen boxes show it.
    Entry shownEntry() const;
    void showEntry(const Entry& entry);
    void clearBoxes();
    QString boxText(Field field) const;

    // The three custom captions, as the caption labels show them.
    std::array<QString, 3> captions() const;
    void setCaptions(const std::array<QString, 3>& captions);
    // The same, as printing and the vCard exchange take them.
    CustomCaptions customCaptions() const;

    // "Add Name" of the add window: adds the entry and leaves no item selected.
    int addEntry(const Entry& entry);
    // Find as you type: selects the matching name, or none.
    void findName(const QString& typed);

    Book& book() { return session_.book(); }
    const std::string& currentBookPath() const { return session_.currentPath(); }
    int currentEntry() const { return currentEntry_; }
    const SettingsFile& settings() const { return settings_; }
    Dialogs& dialogs() const { return services_.dialogs; }
    const LinePrinterFactory& printers() const { return services_.printers; }
    // The book was reordered (each old index's new index): the entry shown
    // keeps its place.
    void bookReordered(const std::vector<int>& newIndexOf);
    bool modemActive() const { return modemActive_; }
    bool passwordEnabled() const { return passwordEnabled_; }
    // The Dial button's rule (the port dialog sets it when it closes).
    void setDialAllowed(bool allowed);
    // The modem-active value the names list's rule uses (the port dialog's "&Okay").
    void setModemActive(bool active) { modemActive_ = active; }
    // Dialling goes to the desktop's phone application instead of the modem.
    bool phoneRoute() const { return phoneRoute_; }
    void setPhoneRoute(bool phone) { phoneRoute_ = phone; }
    Desktop& desktop() const { return services_.desktop; }
    // The port object: its number and the line while a number is dialled.
    Modem& modem() { return modem_; }
    // The text colour of the eighteen boxes, as stored (r + 256 g + 65536 b).
    int textColour() const { return textColour_; }
    void setTextColour(int colour);
    // Opens a modeless window once; a second request raises the open one.
    // The exit closes it with the others.
    void openChild(QPointer<QWidget>& slot, const std::function<QWidget*()>& make);

    // Controls, named as the form names them.
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdDial = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdHide = nullptr;
    QPushButton* cmdExit = nullptr;
    QListView* List1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    EntryBoxes Text1;                           // the eighteen entry boxes, by Field
    QPushButton* cmdMail = nullptr;
    QPushButton* cmdWeb = nullptr;
    std::array<QLabel*, 3> lblCaption{};
    QLineEdit* txtDate = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 3> Panel{};             // panels 1 to 3 of the status bar
    QTimer* Timer1 = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;        // only while hidden to the tray
    QMenu* mnumenu = nullptr;                   // the tray's pop-up menu

    QAction* mnunewbook = nullptr;
    QAction* mnuopenbook = nullptr;
    QAction* mnuquicksave = nullptr;
    QAction* mnusaveas = nullptr;
    QAction* mnuimport = nullptr;               // contacts from a vCard file
    QAction* mnuexport = nullptr;               // the book or the shown entry as vCard
    QAction* mnuprintbook = nullptr;
    QAction* mnucalendar = nullptr;
    QAction* mnucaptions = nullptr;
    QAction* mnuclipboard = nullptr;
    QAction* mnucolor = nullptr;
    QAction* mnumodem = nullptr;
    QAction* mnupassword = nullptr;
    QAction* mnucontacts = nullptr;             // "Contacts &Server...": sync with a CardDAV server
    QAction* mnucontents = nullptr;
    QAction* mnusearch = nullptr;
    QAction* mnuabout = nullptr;
    QAction* mnushow = nullptr;
    QAction* mnuexit = nullptr;

    // Handlers.
    void List1_Click();
    void List1_DblClick();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdDial_Click();
    void cmdFind_Click();
    void cmdPrint_Click();
    void cmdUpdate_Click();
    void cmdHide_Click();
    void cmdMail_Click();
    void cmdWeb_Click();
    void Timer1_Timer();
    void mnunewbook_Click();
    void mnuopenbook_Click();
    void mnuquicksave_Click();
    void mnusaveas_Click();
    void mnuimport_Click();
    void mnuexport_Click();
    void mnuclipboard_Click();
    void mnucontents_Click();
    void mnusearch_Click();
    void mnushow_Click();
    void mnucontacts_Click();
    // The sync with the contacts server of the current book.
    ContactsSync& contactsSync() { return *contactsSync_; }

signals:
    // The program has finished: the exit went ahead or the session ended.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildButtons(QWidget* row);
    QWidget* buildPage1();
    QWidget* buildPage2();
    void buildMenus();
    void buildStatusBar();
    QLineEdit* lineBox(Field field, const QString& tip);
    void setHint(QWidget* control, const QString& text);
    void applyTextColour(int colour);
    void refreshDial();
    int selectedRow() const;
    void clearSelection();
    void selectRow(int row);

    // Book commands around BookSession's rules; each tells the user what failed.
    void newOrOpenBook(const BookDialog& rule);
    bool saveBeforeLeaving(bool mayStay);
    bool askForPathIfNeeded();
    bool reportSave(const std::string& path, const SaveResult& result, bool mayStay);
    void reportLoad(const std::string& path, const LoadResult& result, bool atStart);
    void bookLoaded();
    void openHelp(const QString& page);
    void showFromTray();
    void removeTrayIcon();
    // Closes (deletes) the open windows, or only hides them, and ends.
    void finishExit(bool deleteWindows = true);
    void storeWindowPosition();

    DialerServices services_;
    std::unique_ptr<carddav::SecretStore> ownSecrets_;   // when the services bring none
    SettingsFile settings_;
    BookSession session_;
    Modem modem_;
    NamesModel* names_ = nullptr;
    std::unique_ptr<BusyCursor> loadingCursor_;  // while the book is read in the background
    QHash<QWidget*, QString> hints_;
    QList<QPointer<QWidget>> children_;   // open modeless windows, oldest first
    QPointer<QWidget> addWindow_, findWindow_, clipboardWindow_, printingWindow_, contactsWindow_;
    ContactsSync* contactsSync_ = nullptr;
    int currentEntry_ = 0;
    bool modemActive_ = false;
    bool phoneRoute_ = false;
    int textColour_ = 0;
    bool passwordEnabled_ = false;
    bool dialAllowed_ = true;
    bool trayBusy_ = false;
    bool exiting_ = false;
    bool quietList_ = false;   // the list changes under a command: no click
};
