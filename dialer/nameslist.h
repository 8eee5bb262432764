// The names list: one item per live entry of the book, kept sorted the way
// a sorted list box sorts, each item linked to its entry's index.
//
// Items sort by their text without regard to case or accents ("ávila" sits
// with "Avila"), then with regard to accents, then in the order they were
// added (an item goes after the items that compare equal to it).
//
// An observer (the window's list model) hears of every change before and
// after it happens, so it can keep a view in step without copying the list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class NamesListObserver {
public:
    virtual ~NamesListObserver() = default;
    virtual void beforeInsert(int row) = 0;
    virtual void afterInsert() = 0;
    virtual void beforeRemove(int row) = 0;
    virtual void afterRemove() = 0;
    // The whole list changes (loading a book, clearing it).
    virtual void beforeReset() = 0;
    virtual void afterReset() = 0;
    // Links changed but the texts and rows did not (the book was reordered).
    virtual void linksChanged() {}
};

class NamesList {
public:
    struct Item {
        std::string text;
        int link = 0;
    };

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::string& text(int row) const { return items_[static_cast<std::size_t>(row)].item.text; }
    int link(int row) const { return items_[static_cast<std::size_t>(row)].item.link; }
    // Row of the item linked to `link`, or -1.
    int rowOfLink(int link) const;

    // The row an item with this text would be inserted at.
    int rowFor(std::string_view text) const;
    // Inserts in sorted place; returns the row.
    int insert(std::string text, int link);
    void removeRow(int row);
    void clear();
    // Replaces the whole list at once (sorted here; faster than inserting
    // one item at a time).
    void assign(std::vector<Item> items);
    // Maps every link through `newIndexOf` (old index -> new index).
    void relink(const std::vector<int>& newIndexOf);

    // Find as you type: the row of the first item whose text begins with
    // `typed` without regard to case, searching from the second item to the
    // end and then the first item; -1 when none matches. An empty text
    // matches every item.
    int findPrefix(std::string_view typed) const;

    void setObserver(NamesListObserver* observer) { observer_ = observer; }

private:
    struct Row {
        Item item;
        std::string key;            // primary + '\0' + secondary
        std::size_t primaryLength;  // length of the primary part of `key`
    };
    static Row makeRow(Item item);
    // The row after every item whose key sorts before or with `key`.
    int rowAfter(const std::string& key) const;
    std::vector<Row> items_;
    NamesListObserver* observer_ = nullptr;
};

// The list's order for other sorted lists of names (printing sorts by last
// name with it): texts sort as their keys do, byte by byte.
std::string NameSortKey(std::string_view text);
// Negative, zero or positive, as `a` sorts before, with or after `b`.
int CompareNames(std::string_view a, std::string_view b);
