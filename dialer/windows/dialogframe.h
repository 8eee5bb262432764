// The frames of the dialer's small modal windows, set as window-manager
// hints, so a plain window manager (openbox, xfwm) decorates them as the
// dialogs they are: a title and a close button, never minimise or
// maximise, and a size of their own (a window that can be resized can be
// maximised: the callers fix it).
#pragma once

#include <QWidget>

inline void useDialogFrame(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

// A window without a caption has no title bar at all (its own button, or
// Escape, closes it).
inline void useCaptionlessFrame(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}
