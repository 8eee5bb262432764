#include "capturebox.h"

#include "capture.h"
#include "vkmap.h"
#include "vocabulary.h"
#include "x11keystate.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QtGui/qguiapplication_platform.h>

namespace {

// The keypad keysym of a Qt key of the keypad (KP_7, KP_Home, ...), or 0.
std::uint32_t keypadKeysym(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0xffb0 + static_cast<std::uint32_t>(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Insert: return 0xff9e;
    case Qt::Key_End: return 0xff9c;
    case Qt::Key_Down: return 0xff99;
    case Qt::Key_PageDown: return 0xff9b;
    case Qt::Key_Left: return 0xff96;
    case Qt::Key_Clear: return 0xff9d;
    case Qt::Key_Right: return 0xff98;
    case Qt::Key_Home: return 0xff95;
    case Qt::Key_Up: return 0xff97;
    case Qt::Key_PageUp: return 0xff9a;
    case Qt::Key_Delete: return 0xff9f;
    case Qt::Key_Period: case Qt::Key_Comma: return 0xffae;
    default: return 0;
    }
}

constexpr quint32 kWaylandNumLock = 0x10;   // Mod2 in xkb's modifier mask

// Qt keys of the vocabulary, for events that carry no native key
// (offscreen, synthesised); a keypad key as it reports itself.
int vkFromQtKey(int key, bool keypad) {
    if (keypad)
        if (const std::uint32_t keysym = keypadKeysym(key))
            return vkOfKeyEvent(keypadKeyOfKeysym(keysym), keysym, isKeypadDigitKeysym(keysym));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    default: break;
    }
    if (!keypad) return 0;
    switch (key) {
    case Qt::Key_Asterisk: return vk::Multiply;
    case Qt::Key_Plus: return vk::Add;
    case Qt::Key_Minus: return vk::Subtract;
    case Qt::Key_Slash: return vk::Divide;
    default: return 0;
    }
}

bool isFocusKey(const QKeyEvent* event) {
    const auto mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && mods == Qt::NoModifier;
}

}  // namespace

CaptureBox::CaptureBox(QWidget* parent) : QLineEdit(parent) {
    // Nothing reaches the text but the capture rule: no typing, pasting,
    // dropping or input method.
    setReadOnly(true);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
}

int CaptureBox::virtualKey(const QKeyEvent* event) {
    const auto keysym = static_cast<std::uint32_t>(event->nativeVirtualKey());
    const auto code = event->nativeScanCode();
    // The event's state holds Num Lock (X: the display's Num Lock bit;
    // Wayland: xkb's Mod2). Without a native event the report tells.
    const quint32 state = event->nativeModifiers();
    int vkCode = 0;
    if (code != 0) {
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            vkCode = vkOfKeyEvent(x11KeycodeVk(x11->display(), code), keysym,
                                  (state & x11NumLockMask(x11->display())) != 0);
        else if (QGuiApplication::platformName() == QLatin1String("wayland") && code > 8)
            vkCode = vkOfKeyEvent(vkFromEvdev(static_cast<int>(code) - 8), keysym,  // xkb = evdev + 8
                                  (state & kWaylandNumLock) != 0);
    }
    if (vkCode == 0 && keysym != 0)
        vkCode = vkOfKeyEvent(keypadKeyOfKeysym(keysym), keysym, isKeypadDigitKeysym(keysym));
    if (vkCode == 0) vkCode = vkFromQtKey(event->key(), event->modifiers() & Qt::KeypadModifier);
    return vkCode;
}

unsigned CaptureBox::modifierBits(const QKeyEvent* event) {
    unsigned bits = 0;
    if (event->modifiers() & Qt::ShiftModifier) bits |= kShiftBit;
    if (event->modifiers() & Qt::ControlModifier) bits |= kCtrlBit;
    if (event->modifiers() & Qt::AltModifier) bits |= kAltBit;
    return bits;
}

bool CaptureBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Every key is the box's own while it has the focus, before any
        // shortcut or mnemonic sees it.
        if (!isFocusKey(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && !isFocusKey(static_cast<QKeyEvent*>(e))) {
        // Taken here so the base class's Tab handling never sees other keys.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QLineEdit::event(e);
}

void CaptureBox::keyPressEvent(QKeyEvent* e) {
    if (isFocusKey(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const Captured name = captureKey(virtualKey(e), modifierBits(e));
    setText(QString::fromStdString(name.display));
    for (QLineEdit* companion : companions_) companion->setText(QString::fromStdString(name.lowerTail));
    e->accept();
}

void CaptureBox::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

void CaptureBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (!capturing_) {
        capturing_ = true;
        emit captureStarted();
    }
}

void CaptureBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    endCapture();
}

void CaptureBox::hideEvent(QHideEvent* e) {
    QLineEdit::hideEvent(e);
    endCapture();
}

void CaptureBox::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CaptureBox::endCapture() {
    if (!capturing_) return;
    capturing_ = false;
    emit captureEnded();
}
