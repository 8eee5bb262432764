#include "bookfile.h"

#include "cp1252.h"
#include "safefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int readLength(std::string_view bytes, std::size_t at) {
    const auto lo = static_cast<unsigned char>(bytes[at]);
    const auto hi = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

void appendLength(std::string& out, std::size_t length) {
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>((length >> 8) & 0xFF);
}

// Most fields are plain ASCII, which needs no conversion.
std::string textOf(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return cp1252::toUtf8(bytes);
    return std::string(bytes);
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

std::string BackupPath(std::string_view bookPath) {
    const std::size_t keep = bookPath.size() >= 4 ? bookPath.size() - 4 : 0;
    return std::string(bookPath.substr(0, keep)) + ".BAK";
}

LoadResult DecodeBook(std::string_view bytes, Book& book) {
    LoadResult result;
    std::vector<Entry> entries;
    entries.reserve(countEntries(bytes) + 1);
    bool partial = false;  // the last of `entries` is the broken one
    auto damaged = [&](std::size_t where, const char* what) {
        result.status = LoadStatus::Damaged;
        result.damageAt = where;
        result.reason = std::string(what) + " entry " + std::to_string(entries.size() + 1);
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
            entry.field(kFileOrder[static_cast<std::size_t>(f)]) = textOf(bytes.substr(text, available));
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
    result.status = LoadStatus::CannotOpen;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        // A new book: the file comes to exist empty.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            result.reason = std::string("Cannot create ") + path + ": " + std::strerror(errno);
            book.clear();
            return result;
        }
        ::close(fd);
    }
    std::string bytes;
    FileError error;
    if (!readFile(path, &bytes, &error)) {
        result.reason = error.message;
        book.clear();
        return result;
    }
    return DecodeBook(bytes, book);
}

bool EncodeBook(const Book& book, std::string* bytes, std::string* reason) {
    bytes->clear();
    std::size_t estimate = 0;
    for (const Entry& e : book.entries())
        for (Field f : kFileOrder) estimate += 2 + e.field(f).size();
    bytes->reserve(estimate);
    for (const Entry& e : book.entries()) {
        if (e.Deleted != 0) continue;
        for (Field f : kFileOrder) {
            const std::optional<std::string> text = cp1252::fromUtf8(e.field(f));
            const auto problem = [&](const char* what) {
                if (reason)
                    *reason = "The " + std::string(FieldLabel(f)) + " field of " + entryName(e) + what;
                return false;
            };
            if (!text) return problem(" holds a character that the book file cannot store.");
            if (text->size() > static_cast<std::size_t>(kMaxFieldLength))
                return problem(" is longer than 32,767 characters.");
            appendLength(*bytes, text->size());
            *bytes += *text;
        }
    }
    return true;
}

SaveResult SaveBook(const std::string& path, const Book& book) {
    SaveResult result;
    if (path.empty()) {
        result.status = SaveStatus::NoPath;
        return result;
    }
    std::string bytes;
    if (!EncodeBook(book, &bytes, &result.reason)) {
        result.status = SaveStatus::Failed;
        return result;
    }
    FileError error;
    if (!replaceFile(path, bytes, BackupPath(path), &error, umaskFileMode())) {
        result.status = SaveStatus::Failed;
        result.reason = error.message;
    }
    return result;
}

std::string LoadFailureMessage(const std::string& path, const LoadResult& result) {
    if (result.status != LoadStatus::Damaged) return "Can't open file " + path;
    return "The address book " + path + " is damaged: " + result.reason + " (at byte " +
           std::to_string(result.damageAt) + "). The " + std::to_string(result.listed) +
           " entries before the damage are loaded. The next save keeps the damaged file as " +
           BackupPath(path) + ".";
}

std::string SaveFailureMessage(const std::string& path, const SaveResult& result) {
    return "The address book was not saved to " + path + ". " + result.reason;
}
