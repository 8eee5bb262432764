// The vCard reader on any bytes. Besides not crashing, every contact it
// imports must be one the book file can hold, and must come back the same
// from its own export, whose lines stay within 75 octets.
#include "bookfile.h"
#include "check.h"
#include "utf8.h"
#include "vcardbook.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

const CustomCaptions kCaptions = {"Birthday", "Spouse", ""};

void checkLines(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos && end - at <= 75);
        FUZZ_CHECK(utf8::isValid(std::string_view(text).substr(at, end - at)));
        at = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ImportResult result = ImportContacts(bytes, kCaptions);
    FUZZ_CHECK(result.cards == static_cast<int>(result.entries.size() + result.refused.size()));

    Book book;
    book.AddEntries(result.entries);
    std::string file;
    FUZZ_CHECK(EncodeBook(book, file).ok());

    for (const Entry& e : result.entries) {
        const std::string text = ExportContacts({&e}, kCaptions);
        checkLines(text);
        const ImportResult again = ImportContacts(text, kCaptions);
        FUZZ_CHECK(!again.damaged && again.refused.empty() && again.entries.size() == 1);
        FUZZ_CHECK(again.entries[0] == e);
    }

    // Each property's span is its own stretch of the text, in order (a
    // patch copies these), and what the mapping says fed a field is one of
    // the card's properties.
    vcard::Reader reader(bytes);
    vcard::Card card;
    while (reader.next(card)) {
        std::size_t after = 0;
        for (const vcard::Property& p : card.properties) {
            FUZZ_CHECK(p.begin >= after && p.begin < p.end && p.end <= reader.text().size());
            after = p.end;
        }
        const CardMapping m = MapCard(card, kCaptions);
        for (int s : m.source) FUZZ_CHECK(s >= -1 && s < static_cast<int>(card.properties.size()));
        for (const CardMapping::CommentLine& c : m.comments)
            FUZZ_CHECK(c.property >= -1 && c.property < static_cast<int>(card.properties.size()));
    }
    return 0;
}
