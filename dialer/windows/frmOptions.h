// The add window, "Adding Entries": eighteen boxes on two pages; "Add Name"
// adds their entry to the main window's book and empties them for the next
// one. Modeless; closed by "Cancel" or "Finished" without adding.
#pragma once

#include "textboxes.h"

#include <QWidget>
#include <array>

class frmMain;
class QLabel;
class QPushButton;
class QTabWidget;

class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(frmMain& main);

    void setCaptions(const std::array<QString, 3>& captions);

    QTabWidget* SSTab1 = nullptr;
    EntryBoxes Text1;
    std::array<QLabel*, 3> lblCaption{};
    QPushButton* cmdAddName = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdFinished = nullptr;

    void cmdAddName_Click();

private:
    frmMain& main_;
};
