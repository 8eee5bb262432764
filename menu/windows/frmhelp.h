// frmhelp: the launcher's splash and its about window, one window in two
// roles.
//
// Splash: the artwork, the title and "Getting CD information..." while the
// main window loads; the first tick of Timer1 closes it (splashEnded()).
// About: the same window with "Ok", "&System Info" and the maker's two
// links, the address labels moved up into the splash text's place; a click
// on the web address opens it, a click on the e-mail address opens
// "mailto:" + the address, both through the desktop (failures ignored).
#pragma once

#include <QDialog>

class Desktop;
class Dialogs;
class QLabel;
class QPushButton;
class QTimer;

inline constexpr const char* kSysInfoUnavailableText = "System Information Is Unavailable At This Time";
inline constexpr const char* kSplashText = "Getting CD information...";
inline constexpr int kSplashInterval = 1500;   // ms the splash stays after the main window loaded

// The desktop's own system-information tool, or the "unavailable" message.
void StartSysInfo(Desktop& desktop, Dialogs& dialogs, QWidget* parent);

class frmhelp : public QDialog {
    Q_OBJECT
public:
    enum class Role { Splash, About };
    frmhelp(Role role, Desktop& desktop, Dialogs& dialogs, QWidget* parent = nullptr);

    Role role() const { return role_; }

    void Command1_Click();
    void cmdSysInfo_Click();
    void Label5_Click();   // the web address
    void Label6_Click();   // the e-mail address
    void Timer1_Timer();

    QLabel* Picture1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label7;
    QLabel* Label5;
    QLabel* Label9;
    QLabel* Label6;
    QPushButton* Command1;
    QPushButton* cmdSysInfo;
    QTimer* Timer1;

signals:
    void splashEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Role role_;
    Desktop& desktop_;
    Dialogs& dialogs_;
};
