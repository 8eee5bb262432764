// One contact of the address book.
//
// `Entry` holds eighteen text fields (UTF-8 in memory; Windows-1252 only at
// the file boundary, see bookfile.h) and the `Deleted` mark. `Field` names
// the fields in declaration order, which is also the order of the entry
// boxes; the book file stores them in `kFileOrder`, where `Country` comes
// tenth, after the two phone numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class Field {
    LastName, FirstName, Address1, Address2, City, State, Postcode, Country,
    WorkPhone, HomePhone, Email, Web, Cell, Pager, Custom1, Custom2, Custom3, Comments,
};

inline constexpr int kFieldCount = 18;

// The most characters one field can hold: the file's length is a signed
// 16-bit number.
inline constexpr int kMaxFieldLength = 32767;

struct Entry {
    std::string LastName, FirstName, Address1, Address2, City, State, Postcode, Country;
    std::string WorkPhone, HomePhone, Email, Web, Cell, Pager;
    std::string Custom1, Custom2, Custom3, Comments;
    std::int16_t Deleted = 0;  // 1 once the user deleted it; never written to a file

    std::string& field(Field f);
    const std::string& field(Field f) const;

    bool operator==(const Entry&) const = default;
};

// Fields in the order the book file stores them.
inline constexpr std::array<Field, kFieldCount> kFileOrder = {
    Field::LastName, Field::FirstName, Field::Address1, Field::Address2, Field::City,
    Field::State, Field::Postcode, Field::WorkPhone, Field::HomePhone, Field::Country,
    Field::Email, Field::Web, Field::Cell, Field::Pager, Field::Custom1, Field::Custom2,
    Field::Custom3, Field::Comments,
};

// A field's name for messages, as the main window labels it ("Zip/Area",
// "Fax", "Mobile"; the custom fields are "Custom 1" to "Custom 3").
std::string_view FieldLabel(Field f);

// The text of the entry's item in the names list: LastName + " " + FirstName.
std::string ListText(const Entry& entry);
