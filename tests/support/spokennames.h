// What a screen reader announces for a window's boxes, lists and bars.
#pragma once

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

// The name a screen reader announces for `widget`: its accessible name; for
// a combo box, whose name on Linux is its current text, the first caption it
// is labelled by.
inline QString spokenName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) return QString();
    if (qobject_cast<QComboBox*>(widget)) {
        const auto labels = face->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return face->text(QAccessible::Name);
}

// The controls of `window` (shown ones) that a screen reader would announce
// with no name, or only by the title of the frame around them, each as
// "objectName: spoken name".
inline std::vector<std::string> controlsWithoutTheirOwnName(QWidget* window) {
    std::vector<std::string> wrong;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QProgressBar*>(w) ||
                             qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w);
        // A combo box's own line edit and list are parts of it, not controls.
        if (!control || !w->isVisibleTo(window) || qobject_cast<QComboBox*>(w->parentWidget()) ||
            (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()->parentWidget())))
            continue;
        const QString name = spokenName(w);
        bool frameTitle = false;
        for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            if (auto* frame = qobject_cast<QGroupBox*>(up)) frameTitle = frameTitle || name == frame->title();
        if (name.trimmed().isEmpty() || frameTitle) wrong.push_back((w->objectName() + ": " + name).toStdString());
    }
    return wrong;
}
