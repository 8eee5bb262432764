// The main window's entry list (List1) as the catalogue's EntryList.
//
// Lines stay in the list box's order of their texts, alphabetical without
// regard to case, and are found only through their item data (the
// catalogue index), never through their position. The TAB of a list line
// is drawn as a tab stop: the hotkey column starts 220 dialog units in
// (a dialog unit being a quarter of the font's average character width).
#pragma once

#include "catalogue.h"

#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>

inline constexpr int kIndexRole = Qt::UserRole;
inline constexpr int kHotkeyTabStopDlu = 220;

// A line of a sorted list box: ordered by text, case-insensitively.
class SortedLine : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override;
};

// Draws "description<TAB>hotkey" with the hotkey at the tab stop.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int tabStopPixels(const QFontMetrics& metrics) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list's column header: its text is the header line ("DESCRIPTION",
// blanks, "HOTKEY"), drawn with each name over its column of `list`, so
// "HOTKEY" stands over the hotkeys whatever the font makes of the blanks.
class ColumnHeader : public QLabel {
public:
    ColumnHeader(const QString& text, const QListWidget* list) : QLabel(text), list_(list) {}
    // Where the hotkeys' text starts, in this label's coordinates.
    int hotkeyColumn() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int descriptionColumn() const;
    const QListWidget* list_;
};

class ListBoxLines : public EntryList {
public:
    explicit ListBoxLines(QListWidget* list) : list_(list) {}
    void clear() override;
    void addLine(const std::string& text, int index) override;
    void removeLine(int index) override;
    // The line whose item data is `index`, or nullptr.
    QListWidgetItem* line(int index) const;

private:
    QListWidget* list_;
};
