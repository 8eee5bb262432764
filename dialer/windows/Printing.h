// Printing, "Printing Options": an envelope of the entry shown, or on paper
// the entry shown (the print dialog's "selection") or the whole book sorted
// by last name. Modeless; closes after a job went out or on "&Cancel", and
// stays open after a cancelled dialog or a failed job. Its menu opens the
// return address window.
//
// Returnadd, "Return Address": the envelope's four return address lines,
// kept in ADDRESS.INI ("return info", "Message1" to "Message4").
#pragma once

#include "printing.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <array>

class frmMain;
class Returnadd;
class QGroupBox;
class QLineEdit;
class QPushButton;

// An option button whose long caption wraps into lines, as the window's
// captions are laid out to.
class WrappingOption : public QRadioButton {
    Q_OBJECT
public:
    WrappingOption(const QString& caption, int textWidth);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int indicatorSpace() const;
    int textWidth_;
};

inline constexpr const char* kEnvelopeCaption =
    " Print Current Entry on  Standard  4. 1/8\" *  9. \u00bd\"         Business Envelope";
inline constexpr const char* kPaperCaption =
    "  Print Single Entry or All entries                                      on    11\" *  8. \u00bd\"  Standard "
    "paper";

class Printing : public QMainWindow {
    Q_OBJECT
public:
    explicit Printing(frmMain& main);

    void Command1_Click();          // "&Ok"
    void Command2_Click();          // "&Cancel"
    void mnureturn_Click();         // "&Set Envelope Return Address"

    QGroupBox* Frame1 = nullptr;    // "Printing Options"
    QRadioButton* Option1 = nullptr;   // envelope
    QRadioButton* Option2 = nullptr;   // paper
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QAction* mnureturn = nullptr;

private:
    void printEnvelope();
    void printPaper();
    // Ends the job; once it went out, the names list gets the focus and the
    // window closes.
    void finish(LinePrinter& job);
    ReturnAddress returnAddress() const;

    frmMain& main_;
    QPointer<Returnadd> returnWindow_;
};

class Returnadd : public QDialog {
    Q_OBJECT
public:
    Returnadd(frmMain& main, QWidget* parent);

    void cmdOK_Click();
    void cmdCancel_Click();
    ReturnAddress lines() const;

    std::array<QLineEdit*, 4> Text{};    // lines 1 to 4, "Text1" to "Text4"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    frmMain& main_;
};
