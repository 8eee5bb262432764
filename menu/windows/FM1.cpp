#include "FM1.h"

#include "colbox.h"
#include "desktop.h"
#include "dialogs.h"
#include "functions.h"
#include "poller.h"
#include "tray.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The hourglass while the catalogue file is worked on.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The window's client area, with the graded frame of ColBoxModule painted
// inside its edges.
class FramedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        int width = 7, red = 128, green = 128, blue = 128;
        QPainter p(this);
        for (const auto& o : ColBoxModule::frame(0, 0, this->width() - 1, height() - 1, width, red, green,
                                                 blue, 196, 196, 255)) {
            p.setPen(QColor(o.red, o.green, o.blue));
            p.drawRect(QRect(QPoint(o.left, o.top), QPoint(o.right, o.bottom)));
        }
    }
};

QString padded(const std::string& field) { return QString::fromStdString(field); }

}  // namespace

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
    setWindowTitle(QStringLiteral("Vantrel 1.0"));
    setWindowIcon(QIcon(QStringLiteral(":/vantrel.png")));
    buildControls();
    buildMenus();
    buildToolbar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPollInterval);
    connect(Timer1, &QTimer::timeout, this, &FM1::Timer1_Timer);

    picNotifier = new QSystemTrayIcon(windowIcon(), this);
    picNotifier->setObjectName(QStringLiteral("picNotifier"));
    connect(picNotifier, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::DoubleClick: picNotifier_MouseMove(kTrayLeftDoubleClick); break;
        case QSystemTrayIcon::Context: picNotifier_MouseMove(kTrayRightButtonUp); break;
        default: picNotifier_MouseMove(kTrayMouseMove); break;
        }
    });
}

FM1::~FM1() = default;

void FM1::buildControls() {
    auto* panel = new FramedPanel;
    setCentralWidget(panel);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    Label1 = new QLabel(QStringLiteral("DESCRIPTION") + QString(59, u' ') + QStringLiteral("HOTKEY"));
    named(Label1, "Label1");
    Label1->setTextFormat(Qt::PlainText);

    named(List1, "List1");
    List1->setSortingEnabled(true);
    List1->setItemDelegate(new TabStopDelegate(List1));
    QPalette colours = List1->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(0, 0, 128));
    List1->setPalette(colours);
    List1->setMinimumSize(560, 220);
    List1->viewport()->installEventFilter(this);
    connect(List1, &QListWidget::itemClicked, this, &FM1::List1_Click);
    connect(List1, &QListWidget::currentItemChanged, this, &FM1::List1_Click);

    Label2 = new QLabel(QStringLiteral("LOCATION"));
    named(Label2, "Label2");
    Text1 = new QLineEdit;
    named(Text1, "Text1");
    Label4 = new QLabel(QStringLiteral("Update hotkey"));
    named(Label4, "Label4");
    Text2 = new QLineEdit;
    named(Text2, "Text2");
    Text2->setToolTip(QStringLiteral("To update Hotkey press desired key or keys and press \"update key\""));
    Text3 = new QLineEdit;
    named(Text3, "Text3");
    Text4 = new QLineEdit;
    named(Text4, "Text4");
    Text5 = new QLineEdit;
    named(Text5, "Text5");
    Text4->hide();
    Text5->hide();

    Frame1 = new QGroupBox;
    named(Frame1, "Frame1");
    Check1 = new QCheckBox(QStringLiteral("Hotkey Active"));
    named(Check1, "Check1");
    Check1->setToolTip(QStringLiteral(
        "Check to activate or uncheck to deactivate,then press \"Activate or Deactivate Hotkey\" button"));
    (new QHBoxLayout(Frame1))->addWidget(Check1);

    Label7 = new QLabel(QString::fromLatin1(kMasterDriveCaption));
    named(Label7, "Label7");
    Label3 = new QLabel;
    named(Label3, "Label3");
    Label9 = new QLabel(QString::fromLatin1(kCurrentDriveCaption));
    named(Label9, "Label9");
    Label8 = new QLabel;
    named(Label8, "Label8");
    Label5 = new QLabel;
    named(Label5, "Label5");

    auto* boxes = new QGridLayout;
    boxes->addWidget(Label2, 0, 0);
    boxes->addWidget(Text1, 0, 1, 1, 3);
    boxes->addWidget(Text3, 1, 1, 1, 3);
    boxes->addWidget(Label4, 2, 0);
    boxes->addWidget(Text2, 2, 1);
    boxes->addWidget(Frame1, 2, 2);
    boxes->addWidget(Text4, 3, 1);
    boxes->addWidget(Text5, 3, 2);
    boxes->setColumnStretch(1, 1);

    auto* drives = new QHBoxLayout;
    for (QLabel* l : {Label7, Label3, Label9, Label8, Label5}) drives->addWidget(l);
    drives->addStretch(1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(Label1);
    layout->addWidget(List1, 1);
    layout->addLayout(boxes);
    layout->addLayout(drives);
}

QAction* FM1::menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void FM1::buildMenus() {
    // Commands of the add dialog, the entry commands, printing, autostart and
    // about are listed here with their captions and stay disabled until those
    // windows exist.
    auto later = [](QAction* action) { action->setEnabled(false); };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnufile"));
    later(menuItem(file, "mnuadditem", QStringLiteral("&Add to List")));
    later(menuItem(file, "mnudelitem", QStringLiteral("&Delete from List")));
    later(menuItem(file, "mnudeactiveate", QStringLiteral("A&ctivate or Deactivate Hotkey")));
    later(menuItem(file, "mnurenamehot", QStringLiteral("&Rename Hotkey")));
    later(menuItem(file, "mnuupdatekey", QStringLiteral("&Update Hotkey")));
    file->addSeparator();
    connect(menuItem(file, "mnuphone", QStringLiteral("&Phone Dialer")), &QAction::triggered, this,
            &FM1::mnuphone_Click);
    later(menuItem(file, "mnustart", QStringLiteral("&Start Application")));
    later(menuItem(file, "mnusetup", QStringLiteral("S&etup CD Rom Drives")));
    connect(menuItem(file, "mnuinternet", QStringLiteral("Se&tup and Start Internet Time Update")),
            &QAction::triggered, this, &FM1::mnuinternet_Click);
    file->addSeparator();
    later(menuItem(file, "mnuprint", QStringLiteral("Print &Hotkey List")));
    file->addSeparator();
    connect(menuItem(file, "mnuminize", QStringLiteral("&Minimize to System Tray")), &QAction::triggered, this,
            &FM1::timmer2);
    connect(menuItem(file, "mnuexit", QStringLiteral("E&xit and Close")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuoptions"));
    QAction* autostart = menuItem(options, "mnuauto", QStringLiteral("&Autostart Vantrel with windows"));
    autostart->setCheckable(true);
    later(autostart);
    QAction* automin = menuItem(options, "automin", QStringLiteral("A&utominimize Vantrel at startup"));
    automin->setCheckable(true);
    connect(automin, &QAction::triggered, this, &FM1::automin_Click);
    QAction* minimize = menuItem(
        options, "mnuminimize",
        QStringLiteral("&Minimize Vantrel after Starting Program from menu or double clicking item"));
    minimize->setCheckable(true);
    connect(minimize, &QAction::triggered, this, &FM1::mnuminimize_Click);
    options->addSeparator();
    QAction* disable = menuItem(options, "mnualtctrldel", QStringLiteral("Disable Alt Ctrl Del"));
    disable->setCheckable(true);
    connect(disable, &QAction::triggered, this, &FM1::mnualtctrldel_Click);
    QAction* enable = menuItem(options, "mnuenable", QStringLiteral("Enable Alt Ctrl Del"));
    enable->setCheckable(true);
    connect(enable, &QAction::triggered, this, &FM1::mnuenable_Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuhelp"));
    connect(menuItem(help, "mnucontents", QStringLiteral("&Contents")), &QAction::triggered, this,
            &FM1::mnucontents_Click);
    later(menuItem(help, "mnuabout", QStringLiteral("&About")));

    trayMenu = new QMenu(QStringLiteral("Menu"), this);
    trayMenu->setObjectName(QStringLiteral("Menu"));
    connect(menuItem(trayMenu, "mnuPopMenuShow", QStringLiteral("&Show main window")), &QAction::triggered, this,
            &FM1::mnuPopMenuShow_Click);
    later(menuItem(trayMenu, "mnuadd", QStringLiteral("&Add files")));
    trayMenu->addSeparator();
    connect(menuItem(trayMenu, "mnuPopMenuExit", QStringLiteral("&Exit and Close Vantrel")), &QAction::triggered,
            this, &QWidget::close);

    listMenu = new QMenu(QStringLiteral("menu main"), this);
    listMenu->setObjectName(QStringLiteral("menu main"));
    later(menuItem(listMenu, "mnudelete", QStringLiteral("&Delete")));
    later(menuItem(listMenu, "mnurename", QStringLiteral("&Rename")));
    later(menuItem(listMenu, "mnuactive", QStringLiteral("&Activate or Deactivate Hotkey")));
    later(menuItem(listMenu, "mnuhot", QStringLiteral("&Update Hotkey")));
}

void FM1::buildToolbar() {
    struct Button {
        const char* key;
        const char* tooltip;
        const char* theme;
        QStyle::StandardPixmap fallback;
        bool wired;
    };
    static const Button buttons[] = {
        {"keyBrowse", "Add Item to list", "list-add", QStyle::SP_FileIcon, false},
        {"keyDelete", "Delete Item from list", "list-remove", QStyle::SP_TrashIcon, false},
        {"keyRename", "Rename Key", "edit-rename", QStyle::SP_FileDialogDetailedView, false},
        {"keyChange", "Update Hotkey", "view-refresh", QStyle::SP_BrowserReload, false},
        {"hotkey", "Activate or Deactivate Hotkey", "dialog-ok-apply", QStyle::SP_DialogApplyButton, false},
        {"keyStart", "Start Application", "system-run", QStyle::SP_MediaPlay, false},
        {"keyHelp", "Phone Dialer", "call-start", QStyle::SP_DirHomeIcon, true},
        {"cdrom", "Setup Cd Rom Drives", "media-optical", QStyle::SP_DriveCDIcon, false},
        {"Internet", "Setup Internet Time", "preferences-system-time", QStyle::SP_ComputerIcon, true},
        {"prohelp", "Help", "help-contents", QStyle::SP_DialogHelpButton, true},
        {"printing", "Print Hotkey List", "document-print", QStyle::SP_FileDialogContentsView, false},
        {"keyexit", "Minimize To System Tray", "go-down", QStyle::SP_TitleBarMinButton, true},
    };
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action = Toolbar1->addAction(QIcon::fromTheme(QString::fromLatin1(b.theme), style()->standardIcon(b.fallback)),
                                              QString::fromLatin1(b.tooltip));
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tooltip));
        action->setEnabled(b.wired);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

bool FM1::Form_Load() {
    // The single-instance check runs in main(), before any window exists.
    findChild<QAction*>(QStringLiteral("mnuminimize"))->setChecked(settings_.option(kMinimizeAfterStartKey));
    findChild<QAction*>(QStringLiteral("mnuauto"))->setChecked(settings_.option(kAutostartKey));
    findChild<QAction*>(QStringLiteral("automin"))->setChecked(settings_.option(kAutominKey));

    const std::string cdSetup = settings_.cdSetup();
    if (!cd_.startOneDrive(cdSetup)) return false;

    lines_.clear();
    {
        BusyCursor busy;
        FileStatus status = catalogue_.load(services_.catalogueFile.toStdString(), lines_);
        if (!status.ok())
            services_.dialogs.message(this, QString::fromStdString(status.title()),
                                      QString::fromLatin1(kLoadErrorText), Dialogs::Icon::Critical);
    }

    cd_.setDrives(settings_.masterDrive(), settings_.otherDrive());
    cd_.startTwoDrives(cdSetup);
    refreshCdLabels();
    const bool cdLabels = CdControl::labelsShown(catalogue_);
    for (QLabel* l : {Label7, Label3, Label9, Label8}) l->setVisible(cdLabels);

    Timer1->start();
    if (!services_.keys && !keysNoticeShown_) {
        keysNoticeShown_ = true;
        QTimer::singleShot(0, this, [this] {
            services_.dialogs.message(this, kProductTitle, QString::fromStdString(services_.keysWhyNot),
                                      Dialogs::Icon::Warning);
        });
    }
    return true;
}

void FM1::refreshCdLabels() {
    Label3->setText(QString::fromStdString(cd_.masterDrive()));
    Label5->setText(QString::fromStdString(cd_.otherDrive()));
    Label8->setText(QString::fromStdString(cd_.currentDrive()));
}

void FM1::Timer1_Timer() {
    if (!services_.keys) return;
    pollTick(catalogue_, *services_.keys, currentIndex_, [this] { actions_.exepath(catalogue_, currentIndex_); });
}

void FM1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Hiding from inside the resize (or the show that caused it) would
    // fight the window system; the handler runs right after.
    if (!resizePending_) {
        resizePending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            resizePending_ = false;
            if (isVisible() && !ending_) Form_Resize();
        }, Qt::QueuedConnection);
    }
}

void FM1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) resizeEvent(nullptr);
}

void FM1::Form_Resize() {
    if (settings_.option(kAutominKey)) timmer2();
}

void FM1::timmer2() {
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    picNotifier->setToolTip(QString::fromLatin1(kTrayTip));
    picNotifier->show();
    tray::hideWindow(this);
    Timer1->start();
}

void FM1::picNotifier_MouseMove(int message) {
    if (busy_) return;
    busy_ = true;
    switch (message) {
    case kTrayLeftDoubleClick:
        showWindow();
        removeTrayIcon();
        break;
    case kTrayRightButtonUp: trayMenu->exec(QCursor::pos()); break;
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
    Text2->setText(padded(entry.hotkeyDisplay));
    Text1->setText(padded(entry.target));
    Text3->setText(padded(entry.description));
    Text4->setText(padded(entry.hotkeyMatch));
    Text5->setText(padded(entry.hotkeySaved));
    Check1->setChecked(entry.active == 1);
}

void FM1::List1_RightButtonDown() { listMenu->exec(QCursor::pos()); }

bool FM1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The pop-up acts on the line selected before: the click selects nothing.
        List1_RightButtonDown();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FM1::Toolbar1_ButtonClick(const QString& key) {
    if (key == QLatin1String("keyHelp")) mnuphone_Click();
    else if (key == QLatin1String("Internet")) mnuinternet_Click();
    else if (key == QLatin1String("prohelp")) mnucontents_Click();
    else if (key == QLatin1String("keyexit")) timmer2();
}

void FM1::startSibling(const QString& name) {
    // Beside the launcher, never through PATH: "time" is also a shell tool.
    services_.desktop.startProgram(services_.programFolder + u'/' + name, {});
}

void FM1::mnuphone_Click() { startSibling(QStringLiteral("dialer")); }

void FM1::mnuinternet_Click() {
    services_.dialogs.message(this, kProductTitle, QString::fromLatin1(kTimeNotice));
    startSibling(QStringLiteral("time"));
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
    QAction* item = findChild<QAction*>(QStringLiteral("automin"));
    settings_.setOption(kAutominKey, item->isChecked());
}

void FM1::mnuminimize_Click() {
    QAction* item = findChild<QAction*>(QStringLiteral("mnuminimize"));
    settings_.setOption(kMinimizeAfterStartKey, item->isChecked());
}

void FM1::mnualtctrldel_Click() {
    DisableCRTL_ALT_DEL();
    findChild<QAction*>(QStringLiteral("mnualtctrldel"))->setChecked(true);
    findChild<QAction*>(QStringLiteral("mnuenable"))->setChecked(false);
}

void FM1::mnuenable_Click() {
    EnableCRTL_ALT_DEL();
    findChild<QAction*>(QStringLiteral("mnuenable"))->setChecked(true);
    findChild<QAction*>(QStringLiteral("mnualtctrldel"))->setChecked(false);
}

bool FM1::saveCatalogue(bool showErrors) {
    BusyCursor busy;
    FileStatus status = catalogue_.save(services_.catalogueFile.toStdString());
    if (status.ok()) return true;
    if (showErrors)
        services_.dialogs.message(this, QString::fromStdString(status.title()),
                                  QString::fromLatin1(kSaveErrorText), Dialogs::Icon::Critical);
    else
        std::fprintf(stderr, "menu: %s %s\n", kSaveErrorText, status.title().c_str());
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
    // A failed save keeps the program running, so the bindings in memory
    // are not lost; the message says why.
    if (answer == 0 && saveCatalogue(true)) {
        ending_ = true;
        Form_Unload();
        event->accept();
        emit ended();
        return;
    }
    event->ignore();
    showWindow();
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
