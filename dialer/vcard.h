// vCard files (RFC 2426 for 3.0, RFC 6350 for 4.0, and the older 2.1 that
// phones still write): reading their content lines and writing them.
//
// Reading undoes everything below the level of one property's value:
//   - a UTF-8 byte-order mark (UTF-16 files with their mark are converted);
//   - CR LF, LF or CR line ends;
//   - folding: a line that begins with a blank or tab continues the one
//     before it (3.0 and 4.0 drop that one blank, 2.1 keeps it, since 2.1
//     folds only before blanks);
//   - 2.1 quoted-printable: "=XX" bytes and "=" soft line breaks;
//   - character sets: a CHARSET parameter is converted to UTF-8; without
//     one, text that is not valid UTF-8 is read as Windows-1252;
//   - parameters: "TYPE=home,voice", "TYPE=home;TYPE=voice", quoted values
//     (with RFC 6868 "^" escapes) and the bare 2.1 form "TEL;HOME;VOICE",
//     whose words become TYPE values (or ENCODING/CHARSET/VALUE where they
//     are one of those words).
// The value stays escaped: structured values still need splitting at ";",
// so UnescapeValue() and SplitComponents() come after.
//
// Inline binary data (base64 photos, sounds, keys) is not decoded: such a
// property only says it is binary.
//
// A file is damaged where text outside a card is not blank, where a line in
// a card is not a property, or where the file ends inside a card. Reading
// stops there: the cards before it are given, and the damage says its line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vcard {

struct Param {
    std::string name;                 // upper case
    std::vector<std::string> values;  // unquoted, RFC 6868 escapes undone
};

struct Property {
    std::string name;                 // upper case, without its group ("item1.")
    std::vector<Param> params;
    std::string value;                // UTF-8, still escaped
    bool binary = false;              // inline base64 data, not decoded
    std::string problem;              // why the value could not be read ("" when it could)
    int line = 0;                     // where the property begins (from 1)
    // Its content line as written, folding and line end included: bytes
    // [begin, end) of Reader::text(). A patch that keeps every other line
    // of a card byte for byte copies these.
    std::size_t begin = 0, end = 0;

    // Whether a TYPE parameter holds `type`, without regard to case.
    bool hasType(std::string_view type) const;
    // The TYPE values, lower case, joined by ","; "" without any.
    std::string types() const;
    // The first value of the named parameter, or nullptr.
    const std::string* param(std::string_view wanted) const;
};

struct Card {
    int line = 0;                     // the line of its BEGIN:VCARD
    std::string version;              // "2.1", "3.0", "4.0", or "" when it has none
    std::vector<Property> properties;
};

class Reader {
public:
    explicit Reader(std::string_view bytes);

    // The next card; false at the end of the file or at damage.
    bool next(Card& card);

    bool damaged() const { return !damage_.empty(); }
    int damageLine() const { return damageLine_; }
    const std::string& damage() const { return damage_; }   // what is wrong there, in words

    // How far reading has come, in bytes of the (converted) text.
    std::size_t offset() const { return pos_; }
    std::size_t size() const { return text_.size(); }
    // The text read (UTF-8; a UTF-16 file converted), which the properties'
    // spans point into.
    std::string_view text() const { return text_; }

    // `report` hears the offset each time reading has come another
    // `every` bytes, also inside one huge card; when it returns false the
    // reading stops there (next() is false, stopped() true, no damage).
    void onProgress(std::function<bool(std::size_t offset)> report, std::size_t every = 64 * 1024) {
        report_ = std::move(report);
        reportEvery_ = every == 0 ? 1 : every;
        nextReport_ = pos_ + reportEvery_;
    }
    bool stopped() const { return stopped_; }

private:
    bool physicalLine(std::string_view& line);
    bool peekContinuation(std::string_view& rest);
    void logicalLine(std::string_view first, bool keepFoldBlank, std::string& out);
    bool parse(const std::string& line, int lineNumber, Property& property);
    void fail(int line, std::string what);

    std::string owned_;       // the text when it had to be converted from UTF-16
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 0;            // number of the last physical line read
    int damageLine_ = 0;
    std::string damage_;
    std::function<bool(std::size_t)> report_;
    std::size_t reportEvery_ = 0, nextReport_ = 0;
    bool stopped_ = false;
};

// Text escapes: "\\" "\," "\;" and "\n" (or "\N") are undone; any other
// backslash is kept as written, since sloppy writers leave lone backslashes
// in notes and paths.
std::string UnescapeValue(std::string_view raw);
// A structured value (N, ADR, ORG) split at its unescaped ";", each part
// unescaped.
std::vector<std::string> SplitComponents(std::string_view raw);

// For writing: "\" "," ";" are escaped and every line break (CR LF, CR or
// LF) becomes "\n".
std::string EscapeValue(std::string_view text);
// A parameter value, quoted when it holds ":" ";" "," or blanks, with the
// RFC 6868 escapes for "^", line breaks and double quotes.
std::string QuoteParam(std::string_view text);
// Appends one content line, folded so no line passes 75 octets (CR LF not
// counted) and no UTF-8 sequence is split, then CR LF.
void AppendFolded(std::string& out, std::string_view line);

// Code points in valid UTF-8 text.
std::size_t CountCodePoints(std::string_view text);

}  // namespace vcard
