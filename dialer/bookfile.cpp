#include "bookfile.h"

#include "cp1252.h"
#include "filecoding.h"
#include "safefile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int readLength(std::string_view bytes, std::size_t at) { return filecoding::readInt16(bytes, at); }

bool plainAscii(std::string_view bytes) {
    // Eight bytes at a time: any top bit set is a byte from 0x80 up.
    std::size_t at = 0;
    std::uint64_t high = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        high |= word;
    }
    for (; at < bytes.size(); ++at) high |= static_cast<unsigned char>(bytes[at]);
    return (high & 0x8080808080808080ull) == 0;
}

std::string entryName(const Entry& e) {
    const std::string text = ListText(e);
    return text == " " ? "an entry without a name" : "the entry \"" + text + "\"";
}

}  // namespace

std::string BackupPath(std::string_view bookPath) { return filecoding::backupPath(bookPath, ".BAK"); }

LoadResult DecodeBook(std::string_view bytes, Book& book) {
    LoadResult result;
    std::vector<Entry> entries;
    // No entry is shorter than 36 bytes: one reservation, trimmed at the
    // end, and a file that is not a book costs no more than its size.
    entries.reserve(bytes.size() / (2 * kFieldCount) + 1);
    bool partial = false;  // the last of `entries` is the broken one
    auto damaged = [&](std::size_t where, const char* what) {
        result.damaged = true;
        result.damageAt = where;
        result.status = Status::failure(EBADMSG, std::string(what) + " entry " + std::to_string(entries.size() + 1));
    };
    // Plain ASCII texts are taken straight from the file; the others are
    // converted into `converted`, and the entry takes them all in one block.
    std::string converted;
    std::size_t at = 0;
    while (at < bytes.size() && result.ok()) {
        std::array<std::string_view, kFieldCount> texts;
        std::array<std::size_t, kFieldCount> convertedAt;
        std::uint32_t toConvert = 0;  // a bit per field
        converted.clear();
        bool anyText = false;
        std::size_t read = 0, filled = 0;  // fields read whole, and read at all
        for (std::size_t f = 0; f < kFieldCount; ++f) {
            if (bytes.size() - at < 2) {
                damaged(at, "the file ends inside");
                break;
            }
            const int length = readLength(bytes, at);
            if (length < 0) {
                damaged(at, "a negative field length in");
                break;
            }
            const std::size_t text = at + 2;
            const std::size_t available = std::min<std::size_t>(length, bytes.size() - text);
            texts[f] = bytes.substr(text, available);
            if (!plainAscii(texts[f])) {
                convertedAt[f] = converted.size();
                cp1252::appendUtf8(converted, texts[f]);
                texts[f] = std::string_view(converted.data() + convertedAt[f], converted.size() - convertedAt[f]);
                toConvert |= 1u << f;
            }
            filled = f + 1;
            anyText = anyText || available > 0;
            if (available < static_cast<std::size_t>(length)) {
                damaged(at, "the file ends inside");
                break;
            }
            at = text + available;
            read = f + 1;
        }
        const bool complete = read == kFieldCount;
        // What was read of a broken entry is kept (unlisted) so the next
        // save does not lose it; an entry with no text at all is not.
        if (complete || anyText) {
            // `converted` may have moved while it grew.
            for (std::size_t f = 0; f < kFieldCount; ++f)
                if (toConvert & (1u << f))
                    texts[f] = std::string_view(converted).substr(convertedAt[f], texts[f].size());
            for (std::size_t f = filled; f < kFieldCount; ++f) texts[f] = {};  // the fields the file lacks
            entries.push_back(Entry::fromFileOrder(texts));
        }
        partial = !complete && anyText;
    }
    entries.shrink_to_fit();
    const std::size_t listed = entries.size() - (partial ? 1 : 0);
    result.listed = static_cast<int>(listed);
    book.assign(std::move(entries), listed);
    return result;
}

LoadResult LoadBook(const std::string& path, Book& book) {
    LoadResult result;
    // A new book: the file comes to exist empty.
    result.status = filecoding::createIfMissing(path, 0666);
    std::string bytes;
    if (result.ok()) result.status = readFile(path, bytes);
    if (!result.ok()) {
        book.clear();
        return result;
    }
    return DecodeBook(bytes, book);
}

Status EncodeBook(const Book& book, std::string& bytes) {
    bytes.clear();
    std::size_t estimate = 0;
    for (const Entry& e : book.entries())
        for (Field f : kFileOrder) estimate += 2 + e.text(f).size();
    bytes.reserve(estimate);
    for (const Entry& e : book.entries()) {
        if (e.Deleted != 0) continue;
        for (Field f : kFileOrder) {
            const auto problem = [&](int code, const char* what) {
                return Status::failure(code, "The " + std::string(FieldLabel(f)) + " field of " + entryName(e) + what);
            };
            // The length goes in front once the text is written.
            const std::size_t lengthAt = bytes.size();
            filecoding::appendInt16(bytes, 0);
            const std::string_view text = e.text(f);
            if (plainAscii(text)) bytes += text;  // the same in both codings
            else if (!cp1252::appendFromUtf8(bytes, text))
                return problem(EILSEQ, " holds a character that the book file cannot store.");
            const std::size_t length = bytes.size() - lengthAt - 2;
            if (length > static_cast<std::size_t>(kMaxFieldLength))
                return problem(EOVERFLOW, " is longer than 32,767 characters.");
            filecoding::writeInt16(bytes, lengthAt, static_cast<std::int16_t>(length));
        }
    }
    return {};
}

SaveResult SaveBook(const std::string& path, const Book& book) {
    SaveResult result;
    if (path.empty()) {
        result.noPath = true;
        return result;
    }
    std::string bytes;
    result.status = EncodeBook(book, bytes);
    if (result.status.ok()) result.status = replaceFile(path, bytes, BackupPath(path), umaskFileMode());
    return result;
}

std::string LoadFailureMessage(const std::string& path, const LoadResult& result) {
    if (!result.damaged) return "Can't open file " + path;
    return "The address book " + path + " is damaged: " + result.status.text() + " (at byte " +
           std::to_string(result.damageAt) + "). The " + std::to_string(result.listed) +
           " entries before the damage are loaded. The next save keeps the damaged file as " +
           BackupPath(path) + ".";
}

std::string SaveFailureMessage(const std::string& path, const SaveResult& result) {
    return "The address book was not saved to " + path + ". " + result.status.text();
}
