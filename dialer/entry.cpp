#include "entry.h"

#include "bookrecord.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

namespace {

constexpr std::array<std::string_view, kFieldCount> kLabels = {
    "Lastname", "First Name", "Address 1", "Address 2", "City", "State", "Zip/Area", "Country",
    "Work", "Home", "Email", "www", "Mobile", "Fax", "Custom 1", "Custom 2", "Custom 3", "Comments",
};

}  // namespace

std::ostream& streamFieldText(std::ostream& out, std::string_view text) { return out << text; }

std::string_view FieldLabel(Field f) { return kLabels[static_cast<std::size_t>(f)]; }

Entry::Entry(const Entry& other) : Deleted(other.Deleted) {
    const Block* theirs = other.decoded();
    if (!theirs) return;
    const std::size_t bytes = theirs->bytes();
    Block* block = allocate(bytes - sizeof(Block));
    std::memcpy(block, theirs, bytes);
    block_.store(block, std::memory_order_relaxed);
}

Entry& Entry::operator=(const Entry& other) {
    if (this != &other) *this = Entry(other);
    return *this;
}

Entry& Entry::operator=(Entry&& other) noexcept {
    Block* const theirs = other.block_.load(std::memory_order_relaxed);
    other.block_.store(block_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    block_.store(theirs, std::memory_order_relaxed);
    std::swap(record_, other.record_);
    std::swap(recordBytes_, other.recordBytes_);
    Deleted = other.Deleted;
    return *this;
}

Entry::~Entry() {
    // Most entries of a read book have no block to free, and are many.
    if (Block* block = block_.load(std::memory_order_relaxed)) std::free(block);
}

Entry Entry::fromRecord(std::string_view record) {
    Entry entry;
    // Every length zero: nothing to decode, ever.
    if (record.size() == bookrecord::kLeastBytes) return entry;
    entry.record_ = record.data();
    entry.recordBytes_ = static_cast<std::uint32_t>(record.size());
    return entry;
}

const Entry::Block* Entry::decodeRecord() const {
    thread_local std::string packed;
    std::array<std::uint32_t, kFieldCount> ends;
    bookrecord::decodeTexts(record(), packed, ends);
    Block* const block = fromPacked(ends, packed.data()).block_.exchange(nullptr, std::memory_order_relaxed);
    // Another thread reading the same entry may have decoded it first.
    Block* expected = nullptr;
    if (block_.compare_exchange_strong(expected, block, std::memory_order_acq_rel, std::memory_order_acquire))
        return block;
    std::free(block);
    return expected;
}

void Entry::replaceBlock(Block* block) {
    std::free(block_.exchange(block, std::memory_order_relaxed));
    record_ = nullptr;
    recordBytes_ = 0;
}

void Entry::ownTexts() {
    if (!record_) return;
    (void)decoded();
    record_ = nullptr;
    recordBytes_ = 0;
}

Entry::Block* Entry::allocate(std::size_t textBytes) {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + textBytes));
    if (!block) throw std::bad_alloc();
    return block;
}

Entry Entry::fromFileOrder(const std::array<std::string_view, kFieldCount>& texts) {
    std::string packed;
    std::array<std::uint32_t, kFieldCount> ends;
    for (std::size_t s = 0; s < kFieldCount; ++s) {
        packed += texts[s];
        ends[s] = static_cast<std::uint32_t>(packed.size());
        packed += '\0';
    }
    return fromPacked(ends, packed.data());
}

Entry Entry::fromPacked(const std::array<std::uint32_t, kFieldCount>& ends, const char* packed) {
    Entry entry;
    const std::size_t size = ends[kFieldCount - 1] + 1;
    if (size == kFieldCount) return entry;  // all empty
    Block* block = allocate(size);
    std::memcpy(block->end, ends.data(), sizeof block->end);
    std::memcpy(block->text(), packed, size);
    entry.block_.store(block, std::memory_order_relaxed);
    return entry;
}

void Entry::set(Field f, std::string_view text) {
    const std::string_view old = this->text(f);
    if (old == text) return;
    std::array<std::string_view, kFieldCount> texts;
    for (std::size_t s = 0; s < kFieldCount; ++s) texts[s] = fileText(s);
    texts[kSlotOf[static_cast<std::size_t>(f)]] = text;
    // The new text may lie in this entry's own block, which goes only once
    // the new one is made.
    Entry rebuilt = fromFileOrder(texts);
    replaceBlock(rebuilt.block_.exchange(nullptr, std::memory_order_relaxed));
}

bool Entry::operator==(const Entry& other) const {
    if (Deleted != other.Deleted) return false;
    const Block* mine = decoded();
    const Block* theirs = other.decoded();
    if (!mine || !theirs) return mine == theirs;
    const std::size_t bytes = mine->bytes();
    return bytes == theirs->bytes() && std::memcmp(mine, theirs, bytes) == 0;
}

FieldRef& FieldRef::operator=(std::string_view text) {
    entry_->set(field_, text);
    return *this;
}

FieldRef& FieldRef::operator+=(std::string_view more) {
    if (!more.empty()) entry_->set(field_, std::string(text()) += more);
    return *this;
}

void ListText(const Entry& entry, std::string& out) {
    const std::string_view last = entry.text(Field::LastName), first = entry.text(Field::FirstName);
    out.clear();
    out.reserve(last.size() + 1 + first.size());
    out += last;
    out += ' ';
    out += first;
}

std::string ListText(const Entry& entry) {
    std::string text;
    ListText(entry, text);
    return text;
}
