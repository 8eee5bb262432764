// MFormDeluxe: the launcher's own message box (driven by MBDModule).
//
// A modal box with a title, a text, a picture chosen by number from
// ImageList1 (1-based; 2 notice, 3 refusal, 4 question, 9 warning) and up
// to three buttons with caller-chosen captions. A slot whose caption is
// empty is not shown. The controls are the box's own: Label2 (text),
// Label3 (title), Picture1, and the slots Pic1_0..Pic1_2 with their
// caption labels Label1_0..Label1_2.
//
// Enter or Space clicks the focused slot; Escape or closing the window
// counts as a click on the last visible slot (the "Cancel" of a question),
// so the box always answers with the index of a shown button.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <array>

class QLabel;

// One button slot: a raised picture box with its caption centred on it.
class DeluxeSlot : public QWidget {
    Q_OBJECT
public:
    DeluxeSlot(int index, QWidget* parent);
    QLabel* caption() const { return caption_; }
    void setCaption(const QString& text);
    QSize sizeHint() const override;

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void placeCaption();
    int index_;
    bool pressed_ = false;
    QLabel* caption_;
};

class MFormDeluxe : public QDialog {
    Q_OBJECT
public:
    explicit MFormDeluxe(QWidget* parent = nullptr);

    // Steps 1 to 4 of the box, then waits for a click; returns its index.
    int ask(const QString& text, const QStringList& captions, int picture, const QString& title);

    QLabel* Label2;
    QLabel* Label3;
    QLabel* Picture1;
    std::array<DeluxeSlot*, 3> Pic1;
    std::array<QLabel*, 3> Label1;
    QList<QPixmap> ImageList1;   // picture n is ImageList1[n - 1]

    int lastVisibleSlot() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void reject() override;

private:
    void Pic1_Click(int index);
    int result_ = 0;
};
