// Windows that load "centred on the screen".
#pragma once

class QWidget;

void centreOnScreen(QWidget* window);
