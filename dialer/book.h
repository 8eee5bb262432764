// The address book held in memory: the entries in the order they were read
// or added, and the names list of the live ones.
//
// Entries are never removed while the program runs; deleting only sets
// `Deleted` and takes the entry's item out of the names list. An entry's
// index (its place in the book) is the link its list item carries.
#pragma once

#include "entry.h"
#include "largepages.h"
#include "nameslist.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The memory a book read from a file keeps the file's bytes in, which its
// entries read their texts from (see Entry::fromRecord).
class BookArena {
public:
    BookArena() = default;
    BookArena(BookArena&& other) noexcept : regions_(std::move(other.regions_)) { other.regions_.clear(); }
    BookArena& operator=(BookArena&& other) noexcept;
    BookArena(const BookArena&) = delete;
    BookArena& operator=(const BookArena&) = delete;
    ~BookArena();

    // A new region of `bytes` (more than none; page-aligned, never shared),
    // given in large pages (a fault per 2 MiB rather than per 4 KiB) where
    // the system offers them and the region is big enough to gain; only
    // the pages written take memory. Throws std::bad_alloc when the system
    // has no room.
    char* reserve(std::size_t bytes);
    // The region at `start` made `bytes` long, its contents kept (it may
    // move); throws std::bad_alloc when it cannot be.
    char* grow(char* start, std::size_t bytes);

private:
    struct Region {
        char* start;
        std::size_t bytes;
    };
    std::vector<Region> regions_;
};

// A book's entries (a big book's in large pages).
using BookEntries = std::vector<Entry, LargePageAllocator<Entry>>;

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
    const BookEntries& entries() const { return entries_; }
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
    void assign(std::vector<Entry> entries, std::size_t listed);
    void assign(std::vector<Entry> entries) {
        const std::size_t all = entries.size();
        assign(std::move(entries), all);
    }
    // The same for entries just read: they may read from `arena`, which
    // the book keeps from now on; `heads` holds each entry's NameSortHeadOf
    // (see NamesList::assign).
    void assign(BookEntries entries, BookArena arena, std::size_t listed,
                const NameSortHeads& heads, SideBySide* side = nullptr);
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
    // Every entry added from outside gets texts of its own: only this
    // book's entries may read from its arena.
    static void ownTexts(BookEntries& entries);
    BookArena arena_;
    BookEntries entries_;
    NamesList names_;
};
