// The entry boxes' input rules, shared by the main and the add window.
//
// A field goes into the book file as Windows-1252 with a 16-bit length, so a
// box refuses, where it is typed or pasted, any character Windows-1252 cannot
// hold and stops at 32,767 characters. Nothing is ever silently replaced.
#pragma once

#include "entry.h"

#include <QPlainTextEdit>
#include <QValidator>
#include <array>

class QLineEdit;
class CommentsBox;

namespace entrybox {

// The longest text a field of the book file can carry.
constexpr int kMaxLength = kMaxFieldLength;

// Whether every character of `text` has a Windows-1252 byte.
bool encodable(const QString& text);

// Applies the rules to a one-line box.
void limit(QLineEdit* box);

// The field's name as the code spells it ("LastName").
QString fieldName(Field field);

}  // namespace entrybox

// Accepts a text only when Windows-1252 can hold all of it.
class Cp1252Validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The multi-line Comments box. The book keeps its line breaks as CR LF, as
// the Windows text box does; the box shows them as plain line breaks.
class CommentsBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // The text as the book keeps it (CR LF line breaks).
    QString fieldText() const;
    void setFieldText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether replacing the selection by `text` keeps the field within the rules.
    bool accepts(const QString& text) const;
};

// The eighteen boxes of one window, by Field: one-line boxes and the
// Comments box. Each box is named "txt" + the field's name.
class EntryBoxes {
public:
    QLineEdit* makeLine(Field field, QWidget* parent = nullptr);
    CommentsBox* makeComments(QWidget* parent = nullptr);

    QWidget* box(Field field) const { return boxes_[static_cast<int>(field)]; }
    const std::array<QWidget*, kFieldCount>& all() const { return boxes_; }

    QString text(Field field) const;
    Entry entry() const;
    void show(const Entry& entry);
    void clear() { show(Entry{}); }

private:
    std::array<QWidget*, kFieldCount> boxes_{};
};
