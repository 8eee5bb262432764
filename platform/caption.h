// A caption beside a control names it: the caption's mnemonic moves the
// focus to the control, and screen readers announce the control by its own
// caption, not by the title of the frame around it.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

// `text` without its mnemonic marks ("&Host" -> "Host", "A && B" -> "A & B").
inline QString withoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

inline void captionFor(QLabel* caption, QWidget* control) {
    caption->setBuddy(control);
    control->setAccessibleName(withoutMnemonic(caption->text()).simplified());
}
