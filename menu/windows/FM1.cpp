// FM1's handlers: load, resize, tray, list, commands and the ways out.
#include "FM1.h"

#include "autostart.h"

#include "BR1.h"
#include "Prthotkey.h"
#include "busycursor.h"
#include "capturebox.h"
#include "cddrives.h"
#include "desktop.h"
#include "dialogs.h"
#include "drivelists.h"
#include "functions.h"
#include "poller.h"
#include "tray.h"
#include "version.h"
#include "programname.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

FM1::FM1(LauncherServices services, QWidget* parent)
    : QMainWindow(parent),
      List1(new QListWidget),
      services_(std::move(services)),
      settings_(services_.settingsPath),
      lines_(List1),
      cd_(services_.mci, {[this](const std::string& text) {
                              services_.dialogs.message(this, kProductTitle, QString::fromStdString(text));
                          },
                          [this] { refreshCdLabels(); }}),
      actions_(services_.desktop, cd_, services_.programFolder) {
    setObjectName(QStringLiteral("FM1"));
    setWindowTitle(QString::fromLatin1(kProductTitle) + u' ' + QString::fromStdString(suite::version()));
    setWindowIcon(QIcon(QStringLiteral(":/vantrel.png")));
    buildControls();
    buildMenus();
    buildToolbar();

    Timer1 = new PollTimer(kPollInterval, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &PollTimer::timeout, this, &FM1::Timer1_Timer);
    Timer1->watch(services_.keys.get());
    connect(Text2, &CaptureBox::captureStarted, this, &FM1::Text2_GotFocus);
    connect(Text2, &CaptureBox::captureEnded, this, &FM1::Text2_LostFocus);

    picNotifier = new QSystemTrayIcon(windowIcon(), this);
    picNotifier->setObjectName(QStringLiteral("picNotifier"));
    // Queued: the handler may remove the icon, which on X11 destroys the
    // very window whose mouse event is being delivered.
    connect(picNotifier, &QSystemTrayIcon::activated, this, &FM1::picNotifier_MouseMove, Qt::QueuedConnection);
    if (services_.keys) listenToKeys();
}

FM1::~FM1() {
    // The dialog ends its capture as it goes, which restarts Timer1: it must
    // go while this window is still whole.
    delete BR1_.data();
    // The capture box ends its capture when it loses focus, and it loses
    // focus while the window's QWidget part is being destroyed, when there
    // is no FM1 left to tell.
    disconnect(Text2, nullptr, this, nullptr);
    // The key source (in services_) goes before Timer1, a child.
    Timer1->watch(nullptr);
}

bool FM1::Form_Load() {
    // The single-instance check runs in main(), before any window exists.
    mnuminimize->setChecked(settings_.option(kMinimizeAfterStartKey));
    mnuauto->setChecked(settings_.option(kAutostartKey));
    autostart::adoptOldEntry(kProductTitle);   // an earlier version's entry keeps working
    automin->setChecked(settings_.option(kAutominKey));

    const std::string cdSetup = settings_.cdSetup();
    if (!cd_.startOneDrive(cdSetup)) return false;

    loadCatalogue();

    cd_.setDrives(settings_.masterDrive(), settings_.otherDrive());
    cd_.startTwoDrives(cdSetup);
    refreshCdLabels();
    const bool cdLabels = CdControl::labelsShown(catalogue_);
    for (QLabel* l : {Label7, Label3, Label9, Label8}) l->setVisible(cdLabels);

    Timer1->start();
    if (!services_.keys) setHotkeysLine(services_.keysWhyNot);
    return true;
}

void FM1::listenToKeys() {
    services_.keys->setDesktopListener(
        {[this](const std::vector<ShortcutAnswer>& answers) {
             answers_ = answers;
             showDesktopTriggers();
             setHotkeysLine(refusalLine(shortcuts_, answers_));
         },
         [this](const std::string& why) {
             // Told from inside the source, which must not go while it speaks.
             QMetaObject::invokeMethod(this, [this, why] { keysLost(why); }, Qt::QueuedConnection);
         },
         [this] {
             // Queued too, so it never comes before the loss it ends.
             QMetaObject::invokeMethod(this, [this] {
                 const std::string refused = refusalLine(shortcuts_, answers_);
                 setHotkeysLine("Hotkeys work again: the desktop's shortcuts portal is back." +
                                (refused.empty() ? std::string() : " " + refused));
             }, Qt::QueuedConnection);
         }});
}

void FM1::catalogueChanged() {
    if (!services_.keys) return;
    std::vector<Shortcut> now = shortcutsOf(catalogue_);
    if (!shortcutsSent_ || now != shortcuts_) {
        shortcuts_ = std::move(now);
        shortcutsSent_ = true;
        answers_.clear();
        services_.keys->bindShortcuts(shortcuts_);
    }
    showDesktopTriggers();
}

void FM1::showDesktopTriggers() {
    if (answers_.empty() && !linesShowDesktop_) return;
    linesShowDesktop_ = false;
    const QSignalBlocker quiet(List1);
    for (int i = 0; i < catalogue_.size(); ++i) {
        QListWidgetItem* line = lines_.line(i);
        if (!line) continue;
        const CatalogueEntry& entry = catalogue_.entries()[static_cast<std::size_t>(i)];
        const std::string id = shortcutIdOf(entry);
        std::string shown;
        auto s = std::find_if(shortcuts_.begin(), shortcuts_.end(), [&](const Shortcut& x) { return x.id == id; });
        auto a = std::find_if(answers_.begin(), answers_.end(), [&](const ShortcutAnswer& x) { return x.id == id; });
        if (!id.empty() && s != shortcuts_.end() && a != answers_.end()) shown = triggerShown(*s, *a);
        CatalogueEntry asShown = entry;
        if (!shown.empty()) {
            asShown.hotkeyDisplay = shown;
            linesShowDesktop_ = true;
        }
        line->setText(QString::fromStdString(listLine(asShown)));
    }
}

void FM1::keysLost(const std::string& why) {
    std::string fallbackWhy;
    std::unique_ptr<KeyStateSource> next = services_.keysFallback ? services_.keysFallback(&fallbackWhy) : nullptr;
    if (!next && services_.keys && services_.keys->waitsForDesktop()) {
        // Nothing else reads the keys: the source binds again by itself
        // once its desktop is back, and says so.
        if (!fallbackWhy.empty()) std::fprintf(stderr, "%s: %s\n", programName(), fallbackWhy.c_str());
        answers_.clear();
        showDesktopTriggers();
        setHotkeysLine(why + "; hotkeys work again when it comes back.");
        return;
    }
    Timer1->watch(nullptr);
    services_.keys = std::move(next);
    Timer1->watch(services_.keys.get());
    shortcutsSent_ = false;
    answers_.clear();
    showDesktopTriggers();
    if (!services_.keys) {
        setHotkeysLine(fallbackWhy.empty() ? why + ". Hotkeys are off until Vantrel starts again." : fallbackWhy);
        return;
    }
    std::fprintf(stderr, "%s: hotkeys from %s\n", programName(), services_.keys->describe().c_str());
    setHotkeysLine(why + "; hotkeys now come from " + services_.keys->describe() + ".");
    listenToKeys();
    catalogueChanged();
}

void FM1::setHotkeysLine(const std::string& line) {
    lblHotkeys->setText(QString::fromStdString(line));
    lblHotkeys->setVisible(!line.empty());
    picNotifier->setToolTip(trayTip());
}

QString FM1::trayTip() const {
    const QString line = lblHotkeys->text();
    return line.isEmpty() ? QString::fromLatin1(kTrayTip) : QString::fromLatin1(kTrayTip) + u'\n' + line;
}

void FM1::loadCatalogue() {
    lines_.clear();
    Status status;
    {
        BusyCursor busy;
        status = catalogue_.load(services_.catalogueFile.toStdString(), lines_);
    }
    if (!status.ok())
        services_.dialogs.message(this, QString::fromStdString(errorTitle(status)),
                                  QString::fromLatin1(kLoadErrorText), Dialogs::Icon::Critical);
    catalogueChanged();
}

void FM1::refreshCdLabels() {
    Label3->setText(QString::fromStdString(cd_.masterDrive()));
    Label5->setText(QString::fromStdString(cd_.otherDrive()));
    Label8->setText(QString::fromStdString(cd_.currentDrive()));
}

void FM1::Timer1_Timer() {
    if (!services_.keys) return;
    KeyStateSource& keys = *services_.keys;
    bool fired = false;
    pollTick(catalogue_, keys, currentIndex_, [this, &fired] {
        fired = true;
        actions_.exepath(catalogue_, currentIndex_);
    });
    // A tick depends on the keys held and the catalogue alone: when it fired
    // nothing (no key down, or keys that match no entry, such as Shift on
    // its way to a combination) every beat until a key goes down or up
    // would fire nothing too. Sleep until the key source has news, so an
    // idle launcher, or one with a modifier held, costs next to nothing.
    if (!fired) Timer1->sleepUntilKeyEvent(kIdleWakeMs);
}

void FM1::Text2_GotFocus() { stopPolling(); }

void FM1::Text2_LostFocus() { startPolling(); }

void FM1::stopPolling() { Timer1->stop(); }

void FM1::startPolling() {
    if (!ending_) Timer1->start();
}

void FM1::add() {
    // A CD view has its browsing controls hidden: the add view is a fresh dialog.
    if (BR1_ && BR1_->cdView()) {
        BR1_->close();
        BR1_ = nullptr;
    }
    if (!BR1_) BR1_ = new BR1(*this);
    BR1_->Label2->setText(QString::fromLatin1(kPressKeysText));
    BR1_->Label2->show();
    BR1_->Label5->hide();
    BR1_->Drive1->setDrive(QDir::homePath());   // "C:\"
    BR1_->Dir1->setPath(QDir::homePath());
    BR1_->File1->setPath(QDir::homePath());
    BR1_->Text3->setFocus();
    BR1_->show();
    BR1_->raise();
    BR1_->activateWindow();
}

void FM1::cdsetup() {
    if (BR1_) {
        BR1_->close();
        BR1_ = nullptr;
    }
    BR1_ = new BR1(*this);
    BR1_->setCdView(true);
    BR1_->setWindowTitle(QString::fromLatin1(kCdViewCaption));
    BR1& d = *BR1_;
    for (QWidget* w : std::initializer_list<QWidget*>{d.Label2, d.Label5, d.Combo1, d.Text3, d.Drive1, d.Combo2,
                                                      d.Label1, d.Dir1, d.File1})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{d.Label4, d.Frame1, d.Option1, d.Option2, d.Label3}) w->show();
    BR1_->Detect_CDs();
    // As low as its content allows (3000 twips on Windows, about 200 pixels).
    BR1_->adjustSize();
    BR1_->Option1->setFocus();   // not the capture box: that would stop polling at once
    BR1_->show();
    BR1_->raise();
    BR1_->activateWindow();
}

BR1* FM1::addDialog() const { return BR1_; }

std::vector<std::string> FM1::cdDrives() const { return listCdDrives(services_.cdromInfo); }

bool FM1::appendEntry(CatalogueEntry entry) {
    Status status;
    {
        BusyCursor busy;
        status = catalogue_.append(std::move(entry), lines_);
    }
    catalogueChanged();
    if (status.ok()) return true;
    services_.dialogs.message(this, QString::fromStdString(errorTitle(status)), QString::fromLatin1(kSaveErrorText),
                              Dialogs::Icon::Critical);
    return false;
}

void FM1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    queueResize();
}

void FM1::queueResize() {
    // Hiding from inside the resize (or the show that caused it) would
    // fight the window system; the handler runs right after.
    if (resizePending_) return;
    resizePending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        resizePending_ = false;
        if (!isVisible() || ending_) return;
        // A window manager ignores a request to minimise a window it has not
        // mapped yet; the first expose brings the handler back.
        QWindow* window = windowHandle();
        if (window && !window->isExposed() && !isMinimized()) {
            window->installEventFilter(this);
            return;
        }
        Form_Resize();
    }, Qt::QueuedConnection);
}

void FM1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) queueResize();
    // Without a tray "hidden" means minimised; restored from the task bar,
    // the window is shown again and the icon goes.
    else if (isVisible()) removeTrayIcon();
}

void FM1::Form_Resize() {
    if (settings_.option(kAutominKey)) timmer2();
}

void FM1::timmer2() {
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    picNotifier->setToolTip(trayTip());
    picNotifier->show();
    tray::hideWindow(this);
    Timer1->start();
}

void FM1::picNotifier_MouseMove(QSystemTrayIcon::ActivationReason reason) {
    if (busy_) return;
    busy_ = true;
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        showWindow();
        removeTrayIcon();
        break;
    case QSystemTrayIcon::Context: trayMenu->exec(QCursor::pos()); break;
    default: break;
    }
    busy_ = false;
}

void FM1::mnuPopMenuShow_Click() {
    removeTrayIcon();
    showWindow();
}

void FM1::removeTrayIcon() { picNotifier->hide(); }

void FM1::showWindow() { tray::showWindow(this); }

void FM1::List1_Click() {
    QListWidgetItem* line = List1->currentItem();
    if (!line || !line->isSelected()) return;
    const int index = line->data(kIndexRole).toInt();
    if (index < 0 || index >= catalogue_.size()) return;
    currentIndex_ = index;
    const CatalogueEntry& entry = catalogue_.entries()[index];
    Text2->setText(QString::fromStdString(entry.hotkeyDisplay));
    Text1->setText(QString::fromStdString(entry.target));
    Text3->setText(QString::fromStdString(entry.description));
    Text4->setText(QString::fromStdString(entry.hotkeyMatch));
    Text5->setText(QString::fromStdString(entry.hotkeySaved));
    // The fields come padded with blanks; show each from its start, not
    // scrolled to the padding.
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{Text1, Text2, Text3}) box->setCursorPosition(0);
    Check1->setChecked(entry.active == 1);
}

void FM1::List1_RightButtonDown() { listMenu->exec(QCursor::pos()); }

bool FM1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        if (windowHandle()->isExposed()) {
            windowHandle()->removeEventFilter(this);
            queueResize();
        }
        return false;
    }
    if (watched == List1->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The pop-up acts on the line selected before: the click selects nothing.
        List1_RightButtonDown();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FM1::Toolbar1_ButtonClick(const QString& key) {
    if (key == QLatin1String("keyBrowse")) add();
    else if (key == QLatin1String("cdrom")) cdsetup();
    else if (key == QLatin1String("keyHelp")) mnuphone_Click();
    else if (key == QLatin1String("Internet")) mnuinternet_Click();
    else if (key == QLatin1String("prohelp")) mnucontents_Click();
    else if (key == QLatin1String("keyexit")) timmer2();
    else if (key == QLatin1String("printing")) mnuprint_Click();
    else if (key == QLatin1String("keyDelete")) deleteentry(false);
    else if (key == QLatin1String("keyRename")) renamekey(false);
    else if (key == QLatin1String("keyChange")) updatekey();
    else if (key == QLatin1String("hotkey")) acthotkey();
    else if (key == QLatin1String("keyStart")) starting();
}

void FM1::startSibling(const QString& name, const QString& installedName) {
    // Beside the launcher, never through PATH: "time" is also a shell tool.
    // Installed, all three go by the names users see; the build tree keeps
    // the targets' names.
    static const bool installed =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName() == QLatin1String("vantrel");
    services_.desktop.startProgram(services_.programFolder + u'/' + (installed ? installedName : name), {});
}

void FM1::mnuphone_Click() { startSibling(QStringLiteral("dialer"), QStringLiteral("ombrel")); }

void FM1::mnuprint_Click() {
    auto* window = new Prthotkey(*this, services_.dialogs, services_.printers);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void FM1::applyCatalogueOrder(std::vector<CatalogueEntry> entries) {
    catalogue_.entries() = std::move(entries);
    const bool saved = saveCatalogue(true);
    Status status;
    {
        BusyCursor busy;
        lines_.clear();
        if (saved) {
            status = catalogue_.load(services_.catalogueFile.toStdString(), lines_);
        } else {
            for (int i = 0; i < catalogue_.size(); ++i)
                if (catalogue_.entries()[static_cast<std::size_t>(i)].deleted != 1) catalogue_.addListLine(i, lines_);
        }
    }
    if (!status.ok())
        services_.dialogs.message(this, QString::fromStdString(errorTitle(status)),
                                  QString::fromLatin1(kLoadErrorText), Dialogs::Icon::Critical);
    catalogueChanged();
}

void FM1::mnuinternet_Click() {
    services_.dialogs.message(this, kProductTitle, QString::fromLatin1(kTimeNotice));
    startSibling(QStringLiteral("time"), QStringLiteral("orvane"));
}

void FM1::mnucontents_Click() {
    const QString& help = services_.helpFile;
    if (help.isEmpty() || !QFileInfo::exists(help)) {
        services_.dialogs.message(this, kProductTitle, QString::fromLatin1(kNoHelpText),
                                  Dialogs::Icon::Information);
        return;
    }
    if (!services_.desktop.open(help))
        services_.dialogs.message(this, kProductTitle,
                                  QStringLiteral("The help file %1 could not be opened: no program is set "
                                                 "to show web pages.")
                                      .arg(help),
                                  Dialogs::Icon::Warning);
}

void FM1::automin_Click() {
    settings_.setOption(kAutominKey, automin->isChecked());
}

void FM1::mnuminimize_Click() {
    settings_.setOption(kMinimizeAfterStartKey, mnuminimize->isChecked());
}

void FM1::mnualtctrldel_Click() {
    DisableCRTL_ALT_DEL();
    mnualtctrldel->setChecked(true);
    mnuenable->setChecked(false);
}

void FM1::mnuenable_Click() {
    EnableCRTL_ALT_DEL();
    mnuenable->setChecked(true);
    mnualtctrldel->setChecked(false);
}

bool FM1::saveCatalogue(bool showErrors) {
    Status status;
    {
        BusyCursor busy;
        status = catalogue_.save(services_.catalogueFile.toStdString());
    }
    if (status.ok()) return true;
    if (showErrors)
        services_.dialogs.message(this, QString::fromStdString(errorTitle(status)),
                                  QString::fromLatin1(kSaveErrorText), Dialogs::Icon::Critical);
    else
        std::fprintf(stderr, "%s: %s %s\n", programName(), kSaveErrorText, errorTitle(status).c_str());
    return false;
}

void FM1::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    removeTrayIcon();
    const int answer = services_.dialogs.choose(this, kProductTitle, QString::fromLatin1(kCloseQuestion), 4,
                                                {QStringLiteral("Ok"), QStringLiteral("Cancel")});
    if (ending_) {  // the session ended while the question was open
        event->accept();
        return;
    }
    // A failed save ends the program only when the user says so a second
    // time, so bindings that could not be written are not lost unasked.
    if (answer == 0 && (saveCatalogue(true) || closeWithoutSaving())) {
        ending_ = true;
        Form_Unload();
        event->accept();
        emit ended();
        return;
    }
    event->ignore();
    showWindow();
}

bool FM1::closeWithoutSaving() {
    return services_.dialogs.choose(this, kProductTitle, QString::fromLatin1(kUnsavedQuestion), 9,
                                    {QStringLiteral("Ok"), QStringLiteral("Cancel")}) == 0;
}

void FM1::endSession() {
    if (ending_) return;
    ending_ = true;
    Timer1->stop();
    saveCatalogue(false);
    removeTrayIcon();
    Form_Unload();
    emit ended();
}

void FM1::Form_Unload() { cd_.closeAll(); }
