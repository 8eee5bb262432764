// Windows that load "centred on the screen".
#pragma once

class QWidget;

void centreOnScreen(QWidget* window);
// Centres `window` when it is first shown, once its size is known.
void centreWhenShown(QWidget* window);
