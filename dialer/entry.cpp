#include "entry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <ostream>

namespace {

// Members in declaration order, so a Field is an index into this table.
constexpr std::array<FieldText Entry::*, kFieldCount> kMembers = {
    &Entry::LastName, &Entry::FirstName, &Entry::Address1, &Entry::Address2, &Entry::City,
    &Entry::State, &Entry::Postcode, &Entry::Country, &Entry::WorkPhone, &Entry::HomePhone,
    &Entry::Email, &Entry::Web, &Entry::Cell, &Entry::Pager, &Entry::Custom1, &Entry::Custom2,
    &Entry::Custom3, &Entry::Comments,
};

constexpr std::array<std::string_view, kFieldCount> kLabels = {
    "Lastname", "First Name", "Address 1", "Address 2", "City", "State", "Zip/Area", "Country",
    "Work", "Home", "Email", "www", "Mobile", "Fax", "Custom 1", "Custom 2", "Custom 3", "Comments",
};

}  // namespace

std::string_view FieldLabel(Field f) { return kLabels[static_cast<std::size_t>(f)]; }

FieldText& Entry::field(Field f) { return this->*kMembers[static_cast<std::size_t>(f)]; }

const FieldText& Entry::field(Field f) const {
    return this->*kMembers[static_cast<std::size_t>(f)];
}

FieldText::~FieldText() { std::free(block_); }

FieldText& FieldText::assign(std::string_view text) {
    if (text.empty()) {
        std::free(block_);
        block_ = nullptr;
        return *this;
    }
    if (block_ && text.data() >= block_->text() && text.data() <= block_->text() + block_->size) {
        // Part of our own text: keep the block, move the part to its front.
        std::memmove(block_->text(), text.data(), text.size());
    } else {
        void* grown = std::realloc(block_, sizeof(Block) + text.size() + 1);
        if (!grown) throw std::bad_alloc();
        block_ = static_cast<Block*>(grown);
        std::memcpy(block_->text(), text.data(), text.size());
    }
    block_->size = static_cast<std::uint32_t>(text.size());
    block_->text()[text.size()] = '\0';
    return *this;
}

FieldText& FieldText::operator+=(std::string_view more) {
    if (more.empty()) return *this;
    if (!block_) return assign(more);
    const std::size_t old = block_->size;
    const bool ownText = more.data() >= block_->text() && more.data() <= block_->text() + old;
    const std::size_t from = ownText ? static_cast<std::size_t>(more.data() - block_->text()) : 0;
    void* grown = std::realloc(block_, sizeof(Block) + old + more.size() + 1);
    if (!grown) throw std::bad_alloc();
    block_ = static_cast<Block*>(grown);
    std::memmove(block_->text() + old, ownText ? block_->text() + from : more.data(), more.size());
    block_->size = static_cast<std::uint32_t>(old + more.size());
    block_->text()[block_->size] = '\0';
    return *this;
}

std::ostream& operator<<(std::ostream& out, const FieldText& text) { return out << text.view(); }

std::string ListText(const Entry& entry) {
    std::string text;
    text.reserve(entry.LastName.size() + 1 + entry.FirstName.size());
    text += entry.LastName.view();
    text += ' ';
    text += entry.FirstName.view();
    return text;
}
