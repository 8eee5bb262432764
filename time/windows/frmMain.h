// The main window ("Time"): what the synchroniser is doing, the schedule's
// Start/Stop, Settings and Exit, the tray icon with its menu. It owns the
// program-wide state, the schedule timer (Timer1, one tick a minute), the
// clock display (Timer2, every second), the exchange (Winsock1) and the
// server (sckServer).
//
// Form_Load runs the start-up: tray icon, settings, labels, server, and
// either the schedule at once hidden in the tray (minimise flag) or the
// window shown with the schedule stopped. Tests call Timer1_Timer() instead
// of waiting a minute.
//
// Closing asks "Exit Orvane?"; endSession() exits without asking (SIGTERM,
// the desktop session ending). Minimising hides the window to the tray (or
// leaves it minimised where there is no tray).
#pragma once

#include "modGeneral.h"
#include "services.h"
#include "statusbox.h"
#include "timeclient.h"
#include "timeserver.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QPushButton;
class QSystemTrayIcon;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(TimeServices& services, QWidget* parent = nullptr);
    ~frmMain() override;

    void Form_Load();
    // Exit without the question: the session is ending.
    void endSession();

    // Server mode on or off, with lblServerMode telling the truth: "Serving
    // as " only while element 0 listens; a failed listen goes to txtStatus.
    void startServing();
    void stopServing();
    // lblHost and the tray tip show the current host; lblInterval the interval.
    void showHost();
    void showInterval();
    // txtStatus shows the whole message, wrapped; it is also its tip.
    void setStatus(const QString& text);
    void setTrayTip(const QString& tip);
    bool trayShowsErrorIcon() const;

    TimeServices& services;
    modGeneral::State general;

    QLabel* lblHost;
    QLabel* lblInterval;
    QLabel* lblLastSync;
    QLabel* lblTime;
    QLabel* lblServerMode;
    StatusBox* txtStatus;  // wraps, so a long message is read whole
    QPushButton* cmdOK;
    QPushButton* cmdOptions;
    QPushButton* cmdExit;
    QLabel* picIcon;
    QMenuBar* menuBar;
    QAction* mnucontents;   // "&Contents" of the Help menu: the HTML help
    QAction* mnuSysAbout;   // "About..." of the window menu

    QMenu* trayMenu;
    QAction* mnuOpen;
    QAction* mnuAbout;
    QAction* mnuExit;
    QSystemTrayIcon* trayIcon;

    QTimer Timer1;  // schedule, 60000 ms
    QTimer Timer2;  // clock display, 1000 ms
    TimeClient Winsock1;
    TimeServer sckServer;

public slots:
    void Timer1_Timer();
    void Timer2_Timer();
    void cmdOK_Click();
    void cmdOptions_Click();
    void cmdExit_Click();
    void mnuOpen_Click();
    void mnuAbout_Click();
    void mnucontents_Click();
    void mnuExit_Click();

signals:
    // The program has finished: the exit went ahead or the session ended.
    void ended();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildTray();
    void Winsock1_Synced(const TimeClient::Outcome& outcome);
    void centreOnScreen();
    void finishExit();

    QIcon ownIcon_;
    QIcon errorIcon_;
    bool sessionEnding_ = false;
    bool closed_ = false;
};
