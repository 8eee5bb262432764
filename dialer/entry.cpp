#include "entry.h"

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
    if (!other.block_) return;
    const std::size_t bytes = other.block_->bytes();
    block_ = allocate(bytes - sizeof(Block));
    std::memcpy(block_, other.block_, bytes);
}

Entry& Entry::operator=(const Entry& other) {
    if (this != &other) *this = Entry(other);
    return *this;
}

Entry& Entry::operator=(Entry&& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(borrowed_, other.borrowed_);
    Deleted = other.Deleted;
    return *this;
}

Entry::~Entry() {
    if (!borrowed_) std::free(block_);
}

Entry Entry::inPlace(char* place, const std::array<std::uint32_t, kFieldCount>& ends) {
    static_assert(sizeof(Block) == kBlockHeaderBytes && alignof(Block) == kBlockAlign);
    Entry entry;
    if (ends[kFieldCount - 1] + 1 == kFieldCount) return entry;  // all empty: no block at all
    entry.block_ = reinterpret_cast<Block*>(place);
    std::memcpy(entry.block_->end, ends.data(), sizeof entry.block_->end);
    entry.borrowed_ = true;
    return entry;
}

void Entry::ownBlock() {
    if (!borrowed_) return;
    Entry copy(*this);
    std::swap(block_, copy.block_);
    std::swap(borrowed_, copy.borrowed_);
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
    entry.block_ = allocate(size);
    std::memcpy(entry.block_->end, ends.data(), sizeof entry.block_->end);
    std::memcpy(entry.block_->text(), packed, size);
    return entry;
}

void Entry::set(Field f, std::string_view text) {
    const std::string_view old = this->text(f);
    if (old == text) return;
    std::array<std::string_view, kFieldCount> texts;
    for (std::size_t s = 0; s < kFieldCount; ++s) texts[s] = fileText(s);
    // The new text may be part of this entry's own block, which is replaced.
    std::string copy;
    if (block_ && text.data() >= block_->text() && text.data() < block_->text() + block_->end[kFieldCount - 1] + 1) {
        copy.assign(text);
        text = copy;
    }
    texts[kSlotOf[static_cast<std::size_t>(f)]] = text;
    Entry rebuilt = fromFileOrder(texts);
    std::swap(block_, rebuilt.block_);
    std::swap(borrowed_, rebuilt.borrowed_);
}

bool Entry::operator==(const Entry& other) const {
    if (Deleted != other.Deleted) return false;
    if (!block_ || !other.block_) return block_ == other.block_;
    const std::size_t bytes = block_->bytes();
    return bytes == other.block_->bytes() && std::memcmp(block_, other.block_, bytes) == 0;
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
