// The Time Settings window: pick a host from the primary or the secondary
// list (or type one), test it, set the interval, start-up and server mode,
// and apply the choice to the store and the running main window.
//
// Clean (O&k, App&ly disabled) -> changed by any edit -> clean after App&ly.
// Closing other than by O&k with changes asks "Do you want to save
// changes?"; a Yes whose input is refused keeps the window open, so nothing
// typed is lost. The host test runs on its own connection and timer
// (hostTest); tests drive hostTest.Timer1_Timer() instead of waiting.
#pragma once

#include "hosttest.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class frmMain;

class frmSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmSettings(frmMain& main);

    bool ValidateOptions();
    void ApplyOptions();

    std::array<QRadioButton*, 2> Option1;
    std::array<QComboBox*, 2> cboServers;
    QComboBox* cboProtocol;  // how the host is asked: Time Protocol or NTP
    QPushButton* cmdExplain;
    QProgressBar* ProgressBar1;
    QPushButton* cmdTest;
    QLineEdit* txtInterval;
    QLabel* lblMinute;
    QCheckBox* chkAutoStart;
    QCheckBox* chkAutoMinimize;
    QCheckBox* chkServerMode;
    QLabel* lblComputerName;
    QLabel* lblTimeZone;
    QPushButton* cmdOK;
    QPushButton* cmdApply;
    QPushButton* cmdClose;

    HostTest hostTest;  // the window's own Winsock1 and test Timer1

public slots:
    void reject() override;  // every close but O&k comes here

private:
    void buildControls();
    void Form_Load();
    int activeList() const;
    modGeneral::Protocol chosenProtocol() const;
    void activateList(int index);
    void changed();
    void Option1_Click(int index);
    void txtInterval_Change();
    void cmdOK_Click();
    void cmdApply_Click();
    void cmdClose_Click();
    void cmdExplain_Click();
    void cmdTest_Click();
    void hostTest_Finished(const HostTest::Outcome& outcome);
    void endTest();

    frmMain& main_;
};
