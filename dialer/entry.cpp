#include "entry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

namespace {

// Each field's storage slot: its place in the file order.
constexpr std::array<int, kFieldCount> kSlotOf = [] {
    std::array<int, kFieldCount> slots{};
    for (int s = 0; s < kFieldCount; ++s) slots[static_cast<std::size_t>(kFileOrder[static_cast<std::size_t>(s)])] = s;
    return slots;
}();

constexpr std::array<std::string_view, kFieldCount> kLabels = {
    "Lastname", "First Name", "Address 1", "Address 2", "City", "State", "Zip/Area", "Country",
    "Work", "Home", "Email", "www", "Mobile", "Fax", "Custom 1", "Custom 2", "Custom 3", "Comments",
};

int slotOf(Field f) { return kSlotOf[static_cast<std::size_t>(f)]; }

}  // namespace

std::ostream& streamFieldText(std::ostream& out, std::string_view text) { return out << text; }

std::string_view FieldLabel(Field f) { return kLabels[static_cast<std::size_t>(f)]; }

Entry::Entry(const Entry& other) : Deleted(other.Deleted) {
    if (!other.block_) return;
    const std::size_t bytes = other.block_->bytes();
    block_ = static_cast<Block*>(std::malloc(bytes));
    if (!block_) throw std::bad_alloc();
    std::memcpy(block_, other.block_, bytes);
}

Entry& Entry::operator=(const Entry& other) {
    if (this != &other) *this = Entry(other);
    return *this;
}

Entry& Entry::operator=(Entry&& other) noexcept {
    std::swap(block_, other.block_);
    Deleted = other.Deleted;
    return *this;
}

Entry::~Entry() { std::free(block_); }

std::string_view Entry::text(Field f) const {
    if (!block_) return std::string_view("", 0);  // c_str() stays a valid text
    const int s = slotOf(f);
    const std::uint32_t from = s == 0 ? 0 : block_->end[s - 1] + 1;
    return {block_->text() + from, block_->end[s] - from};
}

Entry Entry::fromFileOrder(const std::array<std::string_view, kFieldCount>& texts) {
    Entry entry;
    std::size_t total = 0;
    for (std::string_view t : texts) total += t.size();
    if (total == 0) return entry;
    total += kFieldCount;  // the NULs
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + total));
    if (!block) throw std::bad_alloc();
    char* out = block->text();
    std::uint32_t at = 0;
    for (int s = 0; s < kFieldCount; ++s) {
        const std::string_view t = texts[static_cast<std::size_t>(s)];
        std::memcpy(out + at, t.data(), t.size());
        at += static_cast<std::uint32_t>(t.size());
        out[at] = '\0';
        block->end[s] = at++;
    }
    entry.block_ = block;
    return entry;
}

void Entry::set(Field f, std::string_view text) {
    const std::string_view old = this->text(f);
    if (old == text) return;
    std::array<std::string_view, kFieldCount> texts;
    for (std::size_t s = 0; s < kFieldCount; ++s) texts[s] = this->text(kFileOrder[s]);
    // The new text may be part of this entry's own block, which is replaced.
    std::string copy;
    if (block_ && text.data() >= block_->text() && text.data() < block_->text() + block_->end[kFieldCount - 1] + 1) {
        copy.assign(text);
        text = copy;
    }
    texts[static_cast<std::size_t>(slotOf(f))] = text;
    Entry rebuilt = fromFileOrder(texts);
    std::swap(block_, rebuilt.block_);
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
