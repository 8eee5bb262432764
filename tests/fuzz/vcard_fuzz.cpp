// The vCard reader on any bytes. Besides not crashing, every contact it
// imports must be one the book file can hold, and must come back the same
// from its own export, whose lines stay within 75 octets.
#include "bookfile.h"
#include "utf8.h"
#include "vcardbook.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const CustomCaptions kCaptions = {"Birthday", "Spouse", ""};

void check(bool ok) {
    if (!ok) std::abort();
}

void checkLines(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        check(end != std::string::npos && end - at <= 75);
        check(utf8::isValid(std::string_view(text).substr(at, end - at)));
        at = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ImportResult result = ImportContacts(bytes, kCaptions);
    check(result.cards == static_cast<int>(result.entries.size() + result.refused.size()));

    Book book;
    book.AddEntries(result.entries);
    std::string file;
    check(EncodeBook(book, file).ok());

    for (const Entry& e : result.entries) {
        const std::string text = ExportContacts({&e}, kCaptions);
        checkLines(text);
        const ImportResult again = ImportContacts(text, kCaptions);
        check(!again.damaged && again.refused.empty() && again.entries.size() == 1);
        check(again.entries[0] == e);
    }
    return 0;
}
