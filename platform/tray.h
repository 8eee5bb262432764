// The notification area. Where the desktop has none, "hide to the tray"
// minimises instead, so the window can always be reached.
#pragma once

class QWidget;

namespace tray {
bool available();
// Hides `window` when a tray exists, otherwise minimises it.
void hideWindow(QWidget* window);
// Shows, restores and raises `window`.
void showWindow(QWidget* window);
}
