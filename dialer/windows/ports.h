// The port dialog, "Communications Setup": the route a number is dialled by
// (the modem, or the desktop's "Phone application"), which of "Com 1" to
// "Com 4" the modem is on and whether it may be used. "&Okay" applies and stores the
// choice; "&Cancel" stores nothing. Either way, closing sets the main
// window's Dial button by the check box. A dialog's frame of a fixed size:
// it cannot be resized, minimised or maximised.
#pragma once

#include <QWidget>
#include <array>

class frmMain;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class ports : public QWidget {
    Q_OBJECT
public:
    explicit ports(frmMain& main);

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 4> optCom{};  // "Com 1" to "Com 4"
    QCheckBox* Check1 = nullptr;
    QGroupBox* fraRoute = nullptr;
    QRadioButton* optModem = nullptr;
    QRadioButton* optPhone = nullptr;   // "&Phone application"

    QPushButton* cmdOkay = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOkay_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmMain& main_;
    int chosen_;
};
