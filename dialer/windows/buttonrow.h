// The row of push buttons along the foot of the dialer's small windows.
#pragma once

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

// A push button whose objectName is its control's name.
QPushButton* namedButton(const QString& caption, const QString& name, QWidget* parent);

// The buttons side by side, pushed to the right-hand edge.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);
