#include "book.h"

#include "cp1252.h"
#include "exchangeorder.h"
#include "largepages.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <sys/mman.h>
#include <utility>

BookArena& BookArena::operator=(BookArena&& other) noexcept {
    if (this != &other) {
        BookArena old(std::move(*this));
        regions_ = std::move(other.regions_);
        other.regions_.clear();
    }
    return *this;
}

BookArena::~BookArena() {
    for (const Region& r : regions_) ::munmap(r.start, r.bytes);
}

char* BookArena::reserve(std::size_t bytes) {
    regions_.reserve(regions_.size() + 1);  // so that the push below cannot throw
    // Reserved, not committed: the unwritten tail of a region costs nothing.
    void* start = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    PreferLargePages(start, bytes);
    regions_.push_back({static_cast<char*>(start), bytes});
    return static_cast<char*>(start);
}

char* BookArena::grow(char* start, std::size_t bytes) {
    for (Region& r : regions_) {
        if (r.start != start) continue;
        void* moved = ::mremap(r.start, r.bytes, bytes, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) throw std::bad_alloc();
        r = {static_cast<char*>(moved), bytes};
        return r.start;
    }
    throw std::bad_alloc();  // not a region of this arena
}

void Book::ownTexts(BookEntries& entries) {
    for (Entry& e : entries) e.ownTexts();
}

int Book::liveCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return e.Deleted == 0; }));
}

void Book::listFromEntries() {
    names_.setTextOf([this](int link, std::string& out) { ListText(entries_[static_cast<std::size_t>(link)], out); });
}

int Book::AddEntry(Entry entry) {
    entry.ownTexts();
    entry.Deleted = 0;
    const int index = size();
    entries_.push_back(std::move(entry));
    names_.insert(index);
    return index;
}

int Book::AddEntries(std::vector<Entry> entries) {
    const int first = size();
    if (entries.empty()) return first;
    std::vector<int> links;
    links.reserve(entries.size());
    entries_.reserve(entries_.size() + entries.size());
    for (Entry& e : entries) {
        e.ownTexts();
        e.Deleted = 0;
        links.push_back(size());
        entries_.push_back(std::move(e));
    }
    names_.add(links);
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
    names_.removeRow(row);
    entry = shown;
    entry.Deleted = deleted;
    names_.insert(index);
    return index;
}

void Book::assign(std::vector<Entry> entries, std::size_t listed) {
    BookEntries mine(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    ownTexts(mine);
    entries_ = std::move(mine);
    arena_ = BookArena();
    listed = std::min(listed, entries_.size());
    std::vector<int> links;
    links.reserve(listed);
    for (std::size_t i = 0; i < listed; ++i)
        if (entries_[i].Deleted == 0) links.push_back(static_cast<int>(i));
    names_.assign(links);
}

void Book::assign(BookEntries entries, BookArena arena, std::size_t listed,
                  const NameSortHeads& heads, SideBySide* side) {
    entries_ = std::move(entries);  // first: the old entries may borrow from the old arena
    arena_ = std::move(arena);
    listed = std::min(listed, entries_.size());
    std::vector<int> links;
    links.reserve(listed);
    for (std::size_t i = 0; i < listed; ++i)
        if (entries_[i].Deleted == 0) links.push_back(static_cast<int>(i));
    names_.assign(links, &heads, side);
}

void Book::clear() { assign({}); }

void Book::adopt(Book&& other) {
    entries_ = std::move(other.entries_);
    arena_ = std::move(other.arena_);
    names_.adopt(std::move(other.names_));
}

std::vector<int> Book::SortByLastName() {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) {
        const std::string_view name = e.text(Field::LastName);
        keys.push_back(cp1252::fromUtf8(name).value_or(std::string(name)));
    }
    const std::vector<int> order = exchangeOrder(keys);
    BookEntries sorted;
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
