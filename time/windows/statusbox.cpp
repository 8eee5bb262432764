#include "statusbox.h"

#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

StatusBox::StatusBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    // Read-only: no blinking cursor invites typing (selection still works).
    setCursorWidth(0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The box grows instead, so nothing is ever out of sight to scroll to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

int StatusBox::boxHeight(qreal linesHeight) const {
    const QMargins chrome = contentsMargins() + viewportMargins();
    // The box counts its last line as out of sight unless a pixel is left
    // below the bottom margin.
    return qCeil(linesHeight + 2 * document()->documentMargin()) + 1 + chrome.top() + chrome.bottom();
}

int StatusBox::heightForWidth(int width) const {
    // The lines as the box's own layout breaks them: the same font, wrap
    // mode and document margin, at the width the viewport would have.
    const QMargins chrome = contentsMargins() + viewportMargins();
    const QTextDocument* doc = document();
    const qreal lineWidth = std::max<qreal>(1, width - chrome.left() - chrome.right() - 2 * doc->documentMargin());
    qreal height = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), doc->defaultFont());
        layout.setTextOption(doc->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            height += line.height();
        }
        layout.endLayout();
    }
    return boxHeight(height);
}

QSize StatusBox::sizeHint() const {
    const int width = std::max(minimumWidth(), QPlainTextEdit::sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize StatusBox::minimumSizeHint() const {
    // One line at the least; the window makes room for the rest.
    return {QPlainTextEdit::minimumSizeHint().width(), boxHeight(fontMetrics().height())};
}
