#include "book.h"

#include "cp1252.h"
#include "exchangeorder.h"

#include <algorithm>
#include <numeric>
#include <utility>

int Book::liveCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return e.Deleted == 0; }));
}

int Book::AddEntry(Entry entry) {
    entry.Deleted = 0;
    const int index = size();
    entries_.push_back(std::move(entry));
    names_.insert(ListText(entries_.back()), index);
    return index;
}

int Book::AddEntries(std::vector<Entry> entries) {
    const int first = size();
    if (entries.empty()) return first;
    // The list as it stands, then the new items: the stable sort of
    // assign() puts each new item after the items equal to it, as insert does.
    std::vector<NamesList::Item> items;
    items.reserve(static_cast<std::size_t>(names_.size()) + entries.size());
    for (int row = 0; row < names_.size(); ++row) items.push_back({names_.text(row), names_.link(row)});
    entries_.reserve(entries_.size() + entries.size());
    for (Entry& e : entries) {
        e.Deleted = 0;
        items.push_back({ListText(e), size()});
        entries_.push_back(std::move(e));
    }
    names_.assign(std::move(items));
    return first;
}

int Book::DeleteItem(int row) {
    const int index = names_.link(row);
    at(index).Deleted = 1;
    names_.removeRow(row);
    return index;
}

int Book::UpdateItem(int row, const Entry& shown) {
    const int index = names_.link(row);
    Entry& entry = at(index);
    const std::int16_t deleted = entry.Deleted;
    entry = shown;
    entry.Deleted = deleted;
    names_.removeRow(row);
    names_.insert(ListText(entry), index);
    return index;
}

void Book::assign(std::vector<Entry> entries, std::size_t listed) {
    entries_ = std::move(entries);
    listed = std::min(listed, entries_.size());
    std::vector<NamesList::Item> items;
    items.reserve(listed);
    for (std::size_t i = 0; i < listed; ++i)
        if (entries_[i].Deleted == 0) items.push_back({ListText(entries_[i]), static_cast<int>(i)});
    names_.assign(std::move(items));
}

void Book::clear() { assign({}); }

std::vector<int> Book::SortByLastName() {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) {
        const std::string& name = e.field(Field::LastName);
        keys.push_back(cp1252::fromUtf8(name).value_or(name));
    }
    const std::vector<int> order = exchangeOrder(keys);
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    std::vector<int> newIndexOf(entries_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndexOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(entries_[static_cast<std::size_t>(order[i])]));
    }
    entries_ = std::move(sorted);
    names_.relink(newIndexOf);
    return newIndexOf;
}
