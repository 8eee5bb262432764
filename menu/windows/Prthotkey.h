// Prthotkey, "Print Hotkey List": prints the catalogue in a chosen font and
// size, sorted by description, and keeps that order for good (saved, then
// loaded again into the main window's list).
//
// The sorted order is printed from a copy and handed to the main window
// only once the job went out, so a cancelled or failed job leaves the
// catalogue, its file and the list as they were. The window closes after a
// successful job; otherwise it stays open.
#pragma once

#include "printers.h"

#include <QDialog>

class Dialogs;
class FM1;
class QComboBox;
class QLabel;
class QPushButton;

class Prthotkey : public QDialog {
    Q_OBJECT
public:
    Prthotkey(FM1& main, Dialogs& dialogs, LinePrinterFactory printers);

    void Command1_Click();   // "&Print"
    void Command2_Click();   // "&Cancel"

    QLabel* Label2 = nullptr;
    QComboBox* Combo2 = nullptr;   // font
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;   // size
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    FM1& main_;
    Dialogs& dialogs_;
    LinePrinterFactory printers_;
};
