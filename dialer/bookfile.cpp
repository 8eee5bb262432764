#include "bookfile.h"

#include "cp1252.h"
#include "filecoding.h"
#include "safefile.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace {

int readLength(std::string_view bytes, std::size_t at) { return filecoding::readInt16(bytes, at); }

// Most fields are plain ASCII, which needs no conversion.
void setText(FieldText& field, std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            field = cp1252::toUtf8(bytes);
            return;
        }
    field = bytes;
}

// Entries that follow each other's lengths through the file, so memory is
// reserved once; a file that is not a book costs no more than its entries.
std::size_t countEntries(std::string_view bytes) {
    std::size_t count = 0, at = 0;
    for (;;) {
        for (int f = 0; f < kFieldCount; ++f) {
            if (bytes.size() - at < 2) return count;
            const int length = readLength(bytes, at);
            if (length < 0 || static_cast<std::size_t>(length) > bytes.size() - at - 2) return count;
            at += 2 + static_cast<std::size_t>(length);
        }
        ++count;
    }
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
    entries.reserve(countEntries(bytes) + 1);
    bool partial = false;  // the last of `entries` is the broken one
    auto damaged = [&](std::size_t where, const char* what) {
        result.damaged = true;
        result.damageAt = where;
        result.status = Status::failure(EBADMSG, std::string(what) + " entry " + std::to_string(entries.size() + 1));
    };
    std::size_t at = 0;
    while (at < bytes.size() && result.ok()) {
        Entry entry;
        bool complete = false, anyText = false;
        for (int f = 0; f < kFieldCount; ++f) {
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
            setText(entry.field(kFileOrder[static_cast<std::size_t>(f)]), bytes.substr(text, available));
            anyText = anyText || available > 0;
            if (available < static_cast<std::size_t>(length)) {
                damaged(at, "the file ends inside");
                break;
            }
            at = text + available;
            complete = f == kFieldCount - 1;
        }
        // What was read of a broken entry is kept (unlisted) so the next
        // save does not lose it; an entry with no text at all is not.
        if (complete || anyText) entries.push_back(std::move(entry));
        partial = !complete && anyText;
    }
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
        for (Field f : kFileOrder) estimate += 2 + e.field(f).size();
    bytes.reserve(estimate);
    for (const Entry& e : book.entries()) {
        if (e.Deleted != 0) continue;
        for (Field f : kFileOrder) {
            const std::optional<std::string> text = cp1252::fromUtf8(e.field(f));
            const auto problem = [&](int code, const char* what) {
                return Status::failure(code, "The " + std::string(FieldLabel(f)) + " field of " + entryName(e) + what);
            };
            if (!text) return problem(EILSEQ, " holds a character that the book file cannot store.");
            if (text->size() > static_cast<std::size_t>(kMaxFieldLength))
                return problem(EOVERFLOW, " is longer than 32,767 characters.");
            filecoding::appendInt16(bytes, static_cast<std::int16_t>(text->size()));
            bytes += *text;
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
