// One contact of the address book.
//
// `Entry` holds eighteen text fields (UTF-8 in memory; Windows-1252 only at
// the file boundary, see bookfile.h) and the `Deleted` mark. `Field` names
// the fields in declaration order, which is also the order of the entry
// boxes; the book file stores them in `kFileOrder`, where `Country` comes
// tenth, after the two phone numbers.
//
// All eighteen texts of an entry share one heap block (none at all when
// every field is empty), so an entry costs about what it takes in the file.
// An entry read from a book file starts out as its record there instead:
// the book keeps the file's bytes (BookArena, book.h), and the entry's
// texts are decoded into a block of their own the first time any of them
// is read. Until a field changes, saving writes the record back as it is.
// Reading one entry from several threads at once is safe (the first read
// decodes, and one decode wins); changing it needs it to oneself.
// Copying an entry, or changing a field, gives it a block of its own.
// `field(f)` reads like a string (compare it, stream it, take its view,
// size() and c_str()); on a non-const entry it can also be assigned.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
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

// Fields in the order the book file stores them.
inline constexpr std::array<Field, kFieldCount> kFileOrder = {
    Field::LastName, Field::FirstName, Field::Address1, Field::Address2, Field::City,
    Field::State, Field::Postcode, Field::WorkPhone, Field::HomePhone, Field::Country,
    Field::Email, Field::Web, Field::Cell, Field::Pager, Field::Custom1, Field::Custom2,
    Field::Custom3, Field::Comments,
};

std::ostream& streamFieldText(std::ostream& out, std::string_view text);

// What reading a field offers, on top of its view (NUL-terminated text).
template <typename Self>
class FieldReading {
public:
    std::size_t size() const { return text().size(); }
    std::size_t length() const { return size(); }
    bool empty() const { return text().empty(); }
    const char* data() const { return text().data(); }
    const char* c_str() const { return data(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    std::string_view view() const { return text(); }
    std::string str() const { return std::string(text()); }
    operator std::string_view() const { return text(); }
    operator std::string() const { return str(); }

    friend bool operator==(const Self& a, std::string_view b) { return a.text() == b; }
    // Its own kind, without the template below: two of them would otherwise
    // tie with the rewritten (reversed) candidate.
    friend bool operator==(const Self& a, const Self& b) { return a.text() == b.text(); }
    template <typename Other>
    friend bool operator==(const Self& a, const FieldReading<Other>& b) { return a.text() == b.view(); }
    template <typename Other>
    friend bool operator<(const Self& a, const FieldReading<Other>& b) { return a.text() < b.view(); }
    friend std::string operator+(const Self& a, std::string_view b) { return a.str() += b; }
    friend std::string operator+(const Self& a, char b) { return a.str() += b; }
    friend std::string operator+(std::string_view a, const Self& b) { return std::string(a) += b.text(); }
    friend std::string operator+(const std::string& a, const Self& b) { return std::string(a) += b.text(); }
    friend std::string operator+(const char* a, const Self& b) { return std::string(a) += b.text(); }
    template <typename Other>
    friend std::string operator+(const Self& a, const FieldReading<Other>& b) { return a.str() += b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const Self& field) { return streamFieldText(out, field.text()); }

private:
    std::string_view text() const { return static_cast<const Self&>(*this).text(); }
};

// A field of a const entry: a view of its text.
class FieldView : public FieldReading<FieldView> {
public:
    explicit FieldView(std::string_view text) : text_(text) {}
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

struct Entry;

// A field of an entry that may be changed: assign or append any text.
class FieldRef : public FieldReading<FieldRef> {
public:
    FieldRef(Entry& entry, Field field) : entry_(&entry), field_(field) {}
    std::string_view text() const;

    FieldRef& operator=(std::string_view text);
    FieldRef& operator=(const char* text) { return *this = std::string_view(text); }
    FieldRef& operator=(const std::string& text) { return *this = std::string_view(text); }
    FieldRef& operator=(const FieldRef& other) { return *this = other.text(); }
    FieldRef& operator=(const FieldView& other) { return *this = other.text(); }
    FieldRef& operator+=(std::string_view more);
    FieldRef& operator+=(char c) { return *this += std::string_view(&c, 1); }
    FieldRef& assign(std::string_view text) { return *this = text; }
    void clear() { *this = std::string_view(); }

private:
    Entry* entry_;
    Field field_;
};

struct Entry {
    std::int16_t Deleted = 0;  // 1 once the user deleted it; never written to a file

    Entry() = default;
    Entry(const Entry& other);
    Entry(Entry&& other) noexcept
        : Deleted(other.Deleted), recordBytes_(other.recordBytes_),
          block_(other.block_.load(std::memory_order_relaxed)), record_(other.record_) {
        // Moving needs both entries to oneself: no locked exchange.
        other.block_.store(nullptr, std::memory_order_relaxed);
        other.record_ = nullptr;
        other.recordBytes_ = 0;
    }
    Entry& operator=(const Entry& other);
    Entry& operator=(Entry&& other) noexcept;
    ~Entry();

    FieldView field(Field f) const { return FieldView(text(f)); }
    FieldRef field(Field f) { return FieldRef(*this, f); }
    std::string_view text(Field f) const { return fileText(kSlotOf[static_cast<std::size_t>(f)]); }
    // The text of the field that comes `position`th (0 .. 17) in the file.
    std::string_view fileText(std::size_t position) const {
        const Block* block = decoded();
        if (!block) return std::string_view("", 0);  // c_str() stays a valid text
        const std::uint32_t from = position == 0 ? 0 : block->end[position - 1] + 1;
        return {block->text() + from, block->end[position] - from};
    }
    // The bytes of all eighteen texts together.
    std::size_t textSize() const {
        const Block* block = decoded();
        return block ? block->end[kFieldCount - 1] + 1 - kFieldCount : 0;
    }
    void set(Field f, std::string_view text);

    // An entry made of its eighteen texts in `kFileOrder`, in one block.
    static Entry fromFileOrder(const std::array<std::string_view, kFieldCount>& texts);
    // The same from the texts laid out one after the other, each followed
    // by a NUL, `ends[i]` being where text i ends (the place of its NUL).
    static Entry fromPacked(const std::array<std::uint32_t, kFieldCount>& ends, const char* packed);

    // An entry that reads its texts from `record`: one whole entry as the
    // book file stores it (bookrecord.h), checked to be whole, in memory
    // that outlives the entry.
    static Entry fromRecord(std::string_view record);
    // The record, while the entry has one and no field has changed since.
    std::string_view record() const { return {record_, recordBytes_}; }
    // Whether the entry reads from its book's memory (see fromRecord).
    bool borrowsRecord() const { return record_ != nullptr; }
    // Gives an entry with a record texts of its own, so that it may outlive
    // its book's memory (an entry handed to another book).
    void ownTexts();

    bool operator==(const Entry& other) const;

private:
    // Each field's place in the file order, which is also the order of the
    // texts in the block.
    static constexpr std::array<std::size_t, kFieldCount> kSlotOf = [] {
        std::array<std::size_t, kFieldCount> places{};
        for (std::size_t s = 0; s < kFieldCount; ++s) places[static_cast<std::size_t>(kFileOrder[s])] = s;
        return places;
    }();

    // `end[s]` is where the text of storage slot s ends (a NUL follows it);
    // slot s starts one past end[s - 1]. Slots are in `kFileOrder`.
    struct Block {
        std::uint32_t end[kFieldCount];
        char* text() { return reinterpret_cast<char*>(this + 1); }
        const char* text() const { return reinterpret_cast<const char*>(this + 1); }
        std::size_t bytes() const { return sizeof(Block) + end[kFieldCount - 1] + 1; }
    };
    static Block* allocate(std::size_t textBytes);
    const Block* decoded() const {
        const Block* block = block_.load(std::memory_order_acquire);
        return block || !record_ ? block : decodeRecord();
    }
    // The record's texts, decoded into a block the entry keeps from now on.
    const Block* decodeRecord() const;
    // Replaces the texts (and drops the record, which no longer is the entry).
    void replaceBlock(Block* block);

    std::uint32_t recordBytes_ = 0;
    mutable std::atomic<Block*> block_{nullptr};  // ours; none while every field is empty or not yet decoded
    const char* record_ = nullptr;                 // not ours
};

inline std::string_view FieldRef::text() const { return entry_->text(field_); }

// A field's name for messages, as the main window labels it ("Zip/Area",
// "Fax", "Mobile"; the custom fields are "Custom 1" to "Custom 3").
std::string_view FieldLabel(Field f);

// The user's captions of the three custom fields (UTF-8), as the settings
// keep them; printouts and contact files name the fields by them.
using CustomCaptions = std::array<std::string, 3>;

// The text of the entry's item in the names list: LastName + " " + FirstName.
std::string ListText(const Entry& entry);
void ListText(const Entry& entry, std::string& out);
