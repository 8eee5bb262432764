// A capture box: shows the name of the combination being pressed and
// writes its lower-tail form into companion boxes.
//
// Typing never inserts a character: after every key-down, recognised or
// not, the box shows the capture rule's name (or nothing) and each
// companion its lower-tail form. Tab and Shift+Tab still move the focus,
// so the box can be left from the keyboard. While the box has the focus
// it takes every key before shortcuts and menu mnemonics do, so Alt+F is
// captured, not the File menu.
//
// captureStarted() is emitted when the box gains the focus and
// captureEnded() when it loses it; a box hidden with the focus (its window
// closed or sent to the tray) counts as losing it. The launcher stops
// polling in between, so a bound combination pressed here launches nothing.
//
// Keys map to virtual-key codes by the table the key-state sources use
// (the X keyboard mapping on X11, evdev positions on Wayland), keypad keys
// by the same Num Lock rule as theirs (vkWithNumLock: Shift does not turn
// Num Lock round), with the Qt key as the last resort (offscreen).
#pragma once

#include <QLineEdit>
#include <QList>

class QKeyEvent;

class CaptureBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CaptureBox(QWidget* parent = nullptr);

    void setCompanions(QList<QLineEdit*> companions) { companions_ = std::move(companions); }

    // The virtual-key code and ModifierBits of one key event.
    static int virtualKey(const QKeyEvent* event);
    static unsigned modifierBits(const QKeyEvent* event);

signals:
    void captureStarted();
    void captureEnded();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void endCapture();

    QList<QLineEdit*> companions_;
    bool capturing_ = false;
};
