#include "textboxes.h"

#include "cp1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

namespace entrybox {

bool encodable(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (!cp1252::canEncode(c)) return false;
    return true;
}

void limit(QLineEdit* box) {
    box->setMaxLength(kMaxLength);
    box->setValidator(new Cp1252Validator(box));
}

QString fieldName(Field field) {
    static const char* const names[kFieldCount] = {
        "LastName", "FirstName", "Address1", "Address2", "City", "State",
        "Postcode", "Country", "WorkPhone", "HomePhone", "Email", "Web",
        "Cell", "Pager", "Custom1", "Custom2", "Custom3", "Comments"};
    return QString::fromLatin1(names[static_cast<int>(field)]);
}

}  // namespace entrybox

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    return entrybox::encodable(input) ? Acceptable : Invalid;
}

QString CommentsBox::fieldText() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void CommentsBox::setFieldText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
}

bool CommentsBox::accepts(const QString& typed) const {
    if (!entrybox::encodable(typed)) return false;
    QString text = typed;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Each line break is stored as two characters (CR LF).
    auto stored = [](const QString& s) { return s.size() + s.count(QLatin1Char('\n')); };
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const qsizetype after = stored(toPlainText()) - stored(selected) + stored(text);
    return after <= entrybox::kMaxLength;
}

void CommentsBox::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = QStringLiteral("\n");
    const bool inserts = !typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\n")
                                              || typed == QLatin1String("\t"));
    if (inserts && !isReadOnly() && !accepts(typed)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CommentsBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !accepts(event->commitString())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void CommentsBox::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && !accepts(source->text())) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

QLineEdit* EntryBoxes::makeLine(Field field, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("txt") + entrybox::fieldName(field));
    box->setAccessibleName(entrybox::fieldName(field));
    entrybox::limit(box);
    boxes_[static_cast<int>(field)] = box;
    return box;
}

CommentsBox* EntryBoxes::makeComments(QWidget* parent) {
    auto* box = new CommentsBox(parent);
    box->setObjectName(QStringLiteral("txtComments"));
    box->setAccessibleName(QStringLiteral("Comments"));
    // Tab moves on, as in the other boxes; Enter is a line break here.
    box->setTabChangesFocus(true);
    boxes_[static_cast<int>(Field::Comments)] = box;
    return box;
}

QString EntryBoxes::text(Field field) const {
    QWidget* b = box(field);
    if (auto* comments = qobject_cast<CommentsBox*>(b)) return comments->fieldText();
    return static_cast<QLineEdit*>(b)->text();
}

Entry EntryBoxes::entry() const {
    Entry entry;
    for (int i = 0; i < kFieldCount; ++i) entry.field(Field(i)) = text(Field(i)).toStdString();
    return entry;
}

void EntryBoxes::show(const Entry& entry) {
    for (int i = 0; i < kFieldCount; ++i) {
        const QString text = QString::fromStdString(entry.field(Field(i)));
        if (auto* comments = qobject_cast<CommentsBox*>(boxes_[i])) comments->setFieldText(text);
        else static_cast<QLineEdit*>(boxes_[i])->setText(text);
    }
}
