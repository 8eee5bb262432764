#include "entry.h"

namespace {

// Members in declaration order, so a Field is an index into this table.
constexpr std::array<std::string Entry::*, kFieldCount> kMembers = {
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

std::string& Entry::field(Field f) { return this->*kMembers[static_cast<std::size_t>(f)]; }

const std::string& Entry::field(Field f) const {
    return this->*kMembers[static_cast<std::size_t>(f)];
}

std::string ListText(const Entry& entry) {
    std::string text;
    text.reserve(entry.LastName.size() + 1 + entry.FirstName.size());
    text += entry.LastName;
    text += ' ';
    text += entry.FirstName;
    return text;
}
