// The address book held in memory: the entries in the order they were read
// or added, and the names list of the live ones.
//
// Entries are never removed while the program runs; deleting only sets
// `Deleted` and takes the entry's item out of the names list. An entry's
// index (its place in the book) is the link its list item carries.
#pragma once

#include "entry.h"
#include "nameslist.h"

#include <cstddef>
#include <vector>

class Book {
public:
    Book() { listFromEntries(); }
    // A copy lists its own entries and tells no observer.
    Book(const Book& other) : entries_(other.entries_), names_(other.names_) {
        listFromEntries();
        names_.setObserver(nullptr);
    }
    Book& operator=(const Book&) = delete;

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const Entry& at(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    Entry& at(int index) { return entries_[static_cast<std::size_t>(index)]; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Entries not marked deleted.
    int liveCount() const;

    const NamesList& names() const { return names_; }
    void setObserver(NamesListObserver* observer) { names_.setObserver(observer); }

    // Appends the entry (as live) and lists it; returns its index.
    int AddEntry(Entry entry);

    // Appends the entries (as live) and lists them at once, which is much
    // faster than adding them one by one; returns the index of the first.
    int AddEntries(std::vector<Entry> entries);

    // Marks the entry of list row `row` deleted and unlists it; returns the
    // entry's index.
    int DeleteItem(int row);

    // Copies `shown` (the boxes as shown) into the entry of list row `row`
    // and lists it again under its new text with the same link; returns the
    // entry's index.
    int UpdateItem(int row, const Entry& shown);

    // Replaces the book: `listed` of `entries` (from the front) get list
    // items, the rest are kept unlisted (an entry a damaged file ended in).
    // `keys` (optional): the sort key of each entry's list text, see
    // NamesList::assign.
    void assign(std::vector<Entry> entries, std::size_t listed, const NameSortKeys* keys = nullptr);
    void assign(std::vector<Entry> entries) {
        const std::size_t all = entries.size();
        assign(std::move(entries), all);
    }
    void clear();
    // Replaces the book by `other` (read elsewhere, a thread of its own say),
    // without sorting again; the observer hears of it as of assign.
    void adopt(Book&& other);

    // Reorders the entries by last name, character code by character code as
    // the book file holds them (capitals before small letters), with the
    // exchange loop of exchangeorder.h; the `Deleted` mark moves with its
    // entry, the list keeps its rows and follows with its links. Returns
    // each old index's new index.
    std::vector<int> SortByLastName();

private:
    void listFromEntries();
    std::vector<Entry> entries_;
    NamesList names_;
};
