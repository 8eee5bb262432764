// The captions window: three boxes, empty each time it opens, that "Ok"
// makes the three custom captions (empty boxes give empty captions).
#pragma once

#include <QWidget>
#include <array>

class frmMain;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Captions : public QWidget {
    Q_OBJECT
public:
    explicit Captions(frmMain& main);

    QGroupBox* Frame1 = nullptr;
    std::array<QLabel*, 3> Label{};
    std::array<QLineEdit*, 3> Text1{};
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOk_Click();

private:
    frmMain& main_;
};
