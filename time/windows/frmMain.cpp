#include "frmMain.h"

#include "caption.h"
#include "dialogs.h"
#include "frmAbout.h"
#include "frmSettings.h"
#include "machine.h"
#include "modRegistry.h"
#include "pictures.h"
#include "program.h"
#include "tray.h"
#include "desktop.h"

#include <QFileInfo>
#include "widgetnames.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

frmMain::frmMain(TimeServices& s, QWidget* parent)
    : QWidget(parent), services(s), Winsock1(s.clock, s.timeZone), sckServer(s.clock, s.timeZone) {
    setObjectName("frmMain");
    setWindowTitle(program::kTitle);
    ownIcon_ = QIcon(":/orvane/orvane.png");
    setWindowIcon(ownIcon_);
    buildControls();
    buildTray();

    Timer1.setInterval(60000);
    Timer2.setInterval(1000);
    // A minute timer need not be exact to the millisecond; coarse timers
    // let the system bundle wake-ups while the program idles in the tray.
    Timer1.setTimerType(Qt::CoarseTimer);
    Timer2.setTimerType(Qt::CoarseTimer);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
    connect(&Winsock1, &TimeClient::synced, this, &frmMain::Winsock1_Synced);
    // A sync the user started may take a step past the panic threshold.
    Winsock1.setConfirm([this](const QString& question) {
        return services.dialogs.message(this, QStringLiteral("Orvane"), question, Dialogs::Icon::Question,
                                        Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
    });
}

frmMain::~frmMain() {
    if (trayIcon) trayIcon->hide();
}

void frmMain::buildControls() {
    lblHost = named(new QLabel, "lblHost");
    lblInterval = named(new QLabel, "lblInterval");
    lblLastSync = named(new QLabel, "lblLastSync");
    lblTime = named(new QLabel, "lblTime");
    lblServerMode = named(new QLabel, "lblServerMode");
    txtStatus = named(new StatusBox, "txtStatus");
    txtStatus->setMinimumWidth(400);
    cmdOK = named(new QPushButton("&Start"), "cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOptions = named(new QPushButton("Se&ttings"), "cmdOptions");
    cmdExit = named(new QPushButton("E&xit"), "cmdExit");
    picIcon = named(new QLabel, "picIcon");
    picIcon->setPixmap(QPixmap(":/orvane/orvane-error.png"));
    picIcon->hide();
    errorIcon_ = QIcon(picIcon->pixmap());

    // Linux window managers keep their window menus to themselves, so the
    // "About..." entry lives in the window's own Help menu.
    menuBar = named(new QMenuBar(this), "menuBar");
    QMenu* help = menuBar->addMenu("&Help");
    mnucontents = help->addAction("&Contents");
    mnucontents->setObjectName("mnucontents");
    connect(mnucontents, &QAction::triggered, this, &frmMain::mnucontents_Click);
    mnuSysAbout = help->addAction("About...");
    mnuSysAbout->setObjectName("mnuSysAbout");
    connect(mnuSysAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char* caption, QWidget* value) {
        auto* label = new QLabel(caption);
        // A value shown as a label keeps its text as its spoken name.
        if (qobject_cast<QLabel*>(value)) label->setBuddy(value);
        else captionFor(label, value);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        ++row;
    };
    addRow("current Host:", lblHost);
    addRow("Sync Interval:", lblInterval);
    addRow("Last Sync:", lblLastSync);
    addRow("System Time:", lblTime);
    addRow("Server Mode:", lblServerMode);
    addRow("Status:", txtStatus);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {cmdOK, cmdOptions, cmdExit}) buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(grid);
    layout->addWidget(picIcon);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmMain::cmdOptions_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
}

void frmMain::buildTray() {
    trayMenu = new QMenu(this);
    trayMenu->setObjectName("trayMenu");
    mnuOpen = trayMenu->addAction("&Open");
    mnuOpen->setObjectName("mnuOpen");
    QFont bold = mnuOpen->font();
    bold.setBold(true);
    mnuOpen->setFont(bold);
    trayMenu->setDefaultAction(mnuOpen);
    mnuAbout = trayMenu->addAction("&About");
    mnuAbout->setObjectName("mnuAbout");
    trayMenu->addSeparator();
    mnuExit = trayMenu->addAction("E&xit");
    mnuExit->setObjectName("mnuExit");
    connect(mnuOpen, &QAction::triggered, this, &frmMain::mnuOpen_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);

    trayIcon = new QSystemTrayIcon(ownIcon_, this);
    trayIcon->setObjectName("trayIcon");
    trayIcon->setContextMenu(trayMenu);  // the right button shows it
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) mnuOpen_Click();
    });
}

void frmMain::Form_Load() {
    trayIcon->show();

    modRegistry::LoadSettings(services.store, general);
    Winsock1.setRemoteHost(QString::fromStdString(general.currentHost));
    Winsock1.setRemotePort(modGeneral::remotePort(general));
    Winsock1.setProtocol(general.protocol);
    Winsock1.setNts(general.ntsPort, QString::fromStdString(general.ntsCaFile));
    Winsock1.setTimeDate(services.timeDate);

    showHost();
    showInterval();
    lblTime->setText(formatTimeOfDay(services.clock.now()));
    general.ScheduleCounter = 0;
    general.computerName = machine::computerName();

    if (general.serverMode == 1) startServing();
    else lblServerMode->setText("Inactive");
    Timer2.start();

    adjustSize();
    if (general.minimize == 1) {
        centreOnScreen();
        tray::hideWindow(this);
        Winsock1.BeginSync();
        Timer1.start();
        cmdOK->setText("&Stop");
    } else {
        show();
    }
}

void frmMain::centreOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void frmMain::startServing() {
    if (sckServer.startServing(general.serverPort, services.serverAddress)) {
        lblServerMode->setText("Serving as " + QString::fromStdString(general.computerName));
    } else {
        lblServerMode->setText("Inactive");
        setStatus(sckServer.failureText());
    }
}

void frmMain::stopServing() {
    sckServer.stopServing();
    lblServerMode->setText("Inactive");
}

void frmMain::showHost() {
    const QString host = QString::fromStdString(general.currentHost);
    lblHost->setText(host);
    // The tip names the host from the start: a desktop tray gives no
    // hover notice to refresh it by.
    setTrayTip("Orvane - " + host);
}

void frmMain::showInterval() {
    lblInterval->setText(QString::fromStdString(modGeneral::intervalCaption(general.interval)));
}

void frmMain::setStatus(const QString& text) {
    txtStatus->setText(text);
    txtStatus->setToolTip(text);
    // A window does not grow by itself for a box that wraps onto more lines.
    if (QLayout* grid = layout(); grid && grid->hasHeightForWidth()) {
        grid->activate();
        const int needed = grid->totalHeightForWidth(width());
        if (needed > height()) resize(width(), needed);
    }
}

void frmMain::setTrayTip(const QString& tip) {
    trayIcon->setToolTip(tip.left(63));  // the tip's field holds 63 characters
}

bool frmMain::trayShowsErrorIcon() const { return trayIcon->icon().cacheKey() == errorIcon_.cacheKey(); }

void frmMain::Timer1_Timer() {
    ++general.ScheduleCounter;
    // At or past: an interval shortened below the count still gets its
    // exchange at the next tick instead of never again.
    if (general.ScheduleCounter >= general.interval) {
        Winsock1.BeginSync();
        general.ScheduleCounter = 0;
    }
}

void frmMain::Timer2_Timer() { lblTime->setText(formatTimeOfDay(services.clock.now())); }

void frmMain::cmdOK_Click() {
    general.ScheduleCounter = 0;
    if (cmdOK->text() == "&Start") {
        setStatus({});
        cmdOK->setText("&Stop");
        Winsock1.BeginSyncByHand();
        Timer1.start();
    } else {
        setStatus({});
        cmdOK->setText("&Start");
        Timer1.stop();
    }
}

void frmMain::Winsock1_Synced(const TimeClient::Outcome& outcome) {
    setStatus(outcome.status);
    if (!outcome.lastSync.isEmpty()) lblLastSync->setText(outcome.lastSync);
    trayIcon->setIcon(outcome.errorIcon ? errorIcon_ : ownIcon_);
    // The tip names the host and, with NTP, how far off the clock was; a
    // failure or a refusal says the clock was not set.
    const QString tip = "Orvane - " + QString::fromStdString(general.currentHost);
    if (outcome.clockLeft) setTrayTip(tip + QStringLiteral(": clock not set"));
    else setTrayTip(outcome.measurement.isEmpty() ? tip : tip + ' ' + outcome.measurement);
}

void frmMain::cmdOptions_Click() {
    frmSettings settings(*this);
    settings.exec();
}

void frmMain::cmdExit_Click() {
    Winsock1.close();
    Timer1.stop();
    close();
}

void frmMain::mnuOpen_Click() { tray::showWindow(this); }

void frmMain::mnucontents_Click() {
    const QString page = services.helpFolder.isEmpty() ? QString() : services.helpFolder + QStringLiteral("/index.html");
    if (page.isEmpty() || !QFileInfo(page).isFile()) {
        services.dialogs.message(this, QStringLiteral("Orvane"),
                                 QStringLiteral("Unable to display Help Contents. There is no Help associated "
                                                "with this project."),
                                 Dialogs::Icon::Information);
        return;
    }
    if (!services.desktop.open(QFileInfo(page).absoluteFilePath()))
        services.dialogs.message(this, QStringLiteral("Orvane"),
                                 QStringLiteral("The help viewer could not open %1.").arg(page),
                                 Dialogs::Icon::Critical);
}

void frmMain::mnuAbout_Click() {
    frmAbout about(services.desktop, QString::fromStdString(general.currentHost), this);
    about.raise();
    about.activateWindow();
    about.exec();
}

void frmMain::mnuExit_Click() { close(); }

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimised means "in the tray": hide once the state change is done.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray::available())
        QTimer::singleShot(0, this, [this] { if (isMinimized()) tray::hideWindow(this); });
}

// Enter presses the focused button, or else the default one: a plain
// window (unlike a dialog) has no default button of its own.
void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused ? focused : cmdOK)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!closed_ && !sessionEnding_) {
        const auto answer = services.dialogs.message(this, "Orvane", "Exit Orvane?", Dialogs::Icon::Information,
                                                     Dialogs::Buttons::OkCancel);
        // The session may have ended while the question was open.
        if (!closed_ && answer != Dialogs::Answer::Ok) {
            event->ignore();
            return;
        }
    }
    event->accept();
    finishExit();
}

void frmMain::finishExit() {
    if (closed_) return;
    closed_ = true;
    Timer1.stop();
    Timer2.stop();
    trayIcon->hide();
    emit ended();
}

void frmMain::endSession() {
    sessionEnding_ = true;
    close();
    // A close already in progress (the exit question is open) returns at
    // once without closing: end all the same.
    finishExit();
}
