#include "listbox.h"

#include <QApplication>
#include <QPainter>

bool SortedLine::operator<(const QListWidgetItem& other) const {
    return text().compare(other.text(), Qt::CaseInsensitive) < 0;
}

int TabStopDelegate::tabStopPixels(const QFontMetrics& metrics) const {
    return kHotkeyTabStopDlu * metrics.averageCharWidth() / 4;
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const qsizetype tab = text.indexOf(u'\t');
    const QString description = tab < 0 ? text : text.left(tab);
    const QString hotkey = tab < 0 ? QString() : text.mid(tab + 1);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int stop = tabStopPixels(opt.fontMetrics);

    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    QRect left = area;
    left.setRight(std::min(area.right(), area.left() + stop - opt.fontMetrics.averageCharWidth()));
    painter->drawText(left, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(description.trimmed(), Qt::ElideRight, left.width()));
    QRect right = area;
    right.setLeft(area.left() + stop);
    painter->drawText(right, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, hotkey);
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString hotkey = text.mid(text.indexOf(u'\t') + 1);
    size.setWidth(tabStopPixels(option.fontMetrics) + option.fontMetrics.horizontalAdvance(hotkey) + 8);
    return size;
}

namespace {

// The text area of a line of `list`, in its viewport's coordinates.
QRect lineTextArea(const QListWidget* list) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = QRect(0, 0, list->viewport()->width(), list->fontMetrics().height() + 2);
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("X");
    return list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
}

}  // namespace

int ColumnHeader::descriptionColumn() const {
    const QWidget* viewport = list_->viewport();
    const int left = viewport->mapTo(window(), QPoint(lineTextArea(list_).left(), 0)).x();
    return left - mapTo(window(), QPoint(0, 0)).x();
}

int ColumnHeader::hotkeyColumn() const {
    // A list line's hotkey follows its tab after three blanks (listLine()).
    const QFontMetrics& metrics = list_->fontMetrics();
    return descriptionColumn() + TabStopDelegate().tabStopPixels(metrics) +
           metrics.horizontalAdvance(QStringLiteral("   "));
}

void ColumnHeader::paintEvent(QPaintEvent*) {
    const QString header = text();
    const QStringList names = header.split(u' ', Qt::SkipEmptyParts);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    if (names.size() != 2) {
        painter.drawText(area, int(alignment()), header);
        return;
    }
    painter.drawText(area.adjusted(descriptionColumn(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, names[0]);
    painter.drawText(area.adjusted(hotkeyColumn(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, names[1]);
}

void ListBoxLines::clear() { list_->clear(); }

void ListBoxLines::addLine(const std::string& text, int index) {
    auto* item = new SortedLine(QString::fromStdString(text));
    item->setData(kIndexRole, index);
    list_->addItem(item);
}

void ListBoxLines::removeLine(int index) { delete line(index); }

QListWidgetItem* ListBoxLines::line(int index) const {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(kIndexRole).toInt() == index) return item;
    }
    return nullptr;
}
