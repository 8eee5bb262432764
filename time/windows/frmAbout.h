// The About window ("About Time"): title and version, total physical memory,
// the current host, and the maker's two links, blue while the mouse is over
// them. Modal; discarded when closed.
#pragma once

#include <QDialog>

class Desktop;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(Desktop& desktop, const QString& currentHost, QWidget* parent = nullptr);

    QLabel* lblTitle;
    QLabel* lblAvailableMem;
    QLabel* lblSpecial;
    QLabel* lblURL;
    QLabel* lblEmail;
    QPushButton* cmdOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Form_Load(const QString& currentHost);
    void highlight(QLabel* hovered);
    void lblURL_Click();
    void lblEmail_Click();

    Desktop& desktop_;
};
