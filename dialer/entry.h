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
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

enum class Field {
    LastName, FirstName, Address1, Address2, City, State, Postcode, Country,
    WorkPhone, HomePhone, Email, Web, Cell, Pager, Custom1, Custom2, Custom3, Comments,
};

inline constexpr int kFieldCount = 18;

// The most characters one field can hold: the file's length is a signed
// 16-bit number.
inline constexpr int kMaxFieldLength = 32767;

// The text of one field: UTF-8 in a single heap block (length, bytes, NUL),
// no block at all when empty. One pointer wide, so an entry of empty fields
// costs about four times the 36 bytes it takes in the file, where a
// std::string per field would cost sixteen. Reads like a string: compare it,
// stream it, take its view, size() and c_str(); assign any text to it.
class FieldText {
public:
    FieldText() = default;
    explicit FieldText(std::string_view text) { assign(text); }
    FieldText(const FieldText& other) { assign(other.view()); }
    FieldText(FieldText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    FieldText& operator=(const FieldText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    FieldText& operator=(FieldText&& other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    FieldText& operator=(std::string_view text) { return assign(text); }
    FieldText& operator=(const char* text) { return assign(std::string_view(text)); }
    FieldText& operator=(const std::string& text) { return assign(std::string_view(text)); }
    ~FieldText();

    FieldText& assign(std::string_view text);
    FieldText& operator+=(std::string_view more);
    FieldText& operator+=(char c) { return *this += std::string_view(&c, 1); }
    void clear() { assign({}); }

    std::size_t size() const { return block_ ? block_->size : 0; }
    std::size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* data() const { return block_ ? block_->text() : ""; }
    const char* c_str() const { return data(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    std::string_view view() const { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    friend bool operator==(const FieldText& a, const FieldText& b) { return a.view() == b.view(); }
    friend bool operator==(const FieldText& a, std::string_view b) { return a.view() == b; }
    friend bool operator<(const FieldText& a, const FieldText& b) { return a.view() < b.view(); }
    friend std::string operator+(const FieldText& a, const FieldText& b) { return a.str() += b.view(); }
    friend std::string operator+(const FieldText& a, std::string_view b) { return a.str() += b; }
    friend std::string operator+(const FieldText& a, char b) { return a.str() += b; }
    friend std::string operator+(std::string_view a, const FieldText& b) {
        return std::string(a) += b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const FieldText& text);

private:
    struct Block {
        std::uint32_t size;
        // `size` bytes and a NUL follow the header.
        char* text() { return reinterpret_cast<char*>(this + 1); }
        const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    };
    Block* block_ = nullptr;
};

struct Entry {
    FieldText LastName, FirstName, Address1, Address2, City, State, Postcode, Country;
    FieldText WorkPhone, HomePhone, Email, Web, Cell, Pager;
    FieldText Custom1, Custom2, Custom3, Comments;
    std::int16_t Deleted = 0;  // 1 once the user deleted it; never written to a file

    FieldText& field(Field f);
    const FieldText& field(Field f) const;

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

// The user's captions of the three custom fields (UTF-8), as the settings
// keep them; printouts and contact files name the fields by them.
using CustomCaptions = std::array<std::string, 3>;

// The text of the entry's item in the names list: LastName + " " + FirstName.
std::string ListText(const Entry& entry);
