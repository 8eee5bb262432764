// txtStatus: a read-only text box that wraps its message and is always as
// tall as its lines, so a long message is read whole without scrolling.
// Screen readers meet it as a text box (named by its caption, its text
// readable through the text interface), as they meet the other boxes.
#pragma once

#include <QPlainTextEdit>

class StatusBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit StatusBox(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

    bool hasHeightForWidth() const override { return true; }
    // The height that shows every wrapped line at `width`, frame included.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The box's height around lines `linesHeight` tall.
    int boxHeight(qreal linesHeight) const;
};
