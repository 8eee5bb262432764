#include "tray.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace tray {

bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void hideWindow(QWidget* window) {
    if (available()) window->hide();
    else window->showMinimized();
}

void showWindow(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace tray
