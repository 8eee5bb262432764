#include "bookfile.h"

#include "bookrecord.h"
#include "bookwalk.h"
#include "cores.h"
#include "cp1252.h"
#include "filecoding.h"
#include "safefile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string entryName(const Entry& e) {
    const std::string text = ListText(e);
    return text == " " ? "an entry without a name" : "the entry \"" + text + "\"";
}

}  // namespace

std::string BackupPath(std::string_view bookPath) { return filecoding::backupPath(bookPath, ".BAK"); }

namespace {

// Where the first byte from 0x80 up is among the `n` (at most 16) bytes
// `words` hold (little-endian): n when there is none.
[[gnu::always_inline]] inline std::size_t firstHighByte(const std::uint64_t (&words)[2], std::size_t n) {
    const std::uint64_t maskA = n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
    const std::uint64_t maskB = n >= 16 ? ~0ull : n <= 8 ? 0 : (1ull << (8 * (n - 8))) - 1;
    const std::uint64_t highA = words[0] & maskA & 0x8080808080808080ull;
    const std::uint64_t highB = words[1] & maskB & 0x8080808080808080ull;
    if (highA) return static_cast<std::size_t>(std::countr_zero(highA)) / 8;
    if (highB) return 8 + static_cast<std::size_t>(std::countr_zero(highB)) / 8;
    return n;
}

// Past the end of what it writes, the text copy below may write up to this
// many bytes more (which the next text overwrites).
constexpr std::size_t kOvershoot = 16;

// NameSortHeadOf a record's list text, from its two name fields alone.
NameSortHead headOfRecord(std::string_view record) {
    const bookrecord::NameFields names = bookrecord::nameFields(record);
    return NameSortHeadOfWindows1252(names.last, names.first);
}

// What the file holds after its last whole entry: the entry the damage is
// in. What was read of it is kept (unlisted) so the next save does not lose
// it, unless it has no text at all; `result` says where the damage is.
void readBrokenEntry(std::string_view bytes, std::size_t at, std::size_t number, BookEntries& entries,
                     LoadResult& result) {
    std::array<std::string, kFieldCount> texts;
    bool anyText = false;
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        const char* problem = nullptr;
        std::size_t length = 0;
        if (bytes.size() - at < 2) problem = "the file ends inside";
        else if (filecoding::readInt16(bytes, at) < 0) problem = "a negative field length in";
        if (!problem) {
            length = static_cast<std::size_t>(filecoding::readInt16(bytes, at));
            const std::string_view text = bytes.substr(at + 2, length);  // all the file has of it
            texts[f] = cp1252::toUtf8(text);
            anyText = anyText || !text.empty();
            if (text.size() < length) problem = "the file ends inside";
        }
        if (problem) {
            result.damaged = true;
            result.damageAt = at;
            result.status = Status::failure(EBADMSG, std::string(problem) + " entry " + std::to_string(number));
            break;
        }
        at += 2 + length;
    }
    if (!anyText) return;
    std::array<std::string_view, kFieldCount> views;
    for (std::size_t f = 0; f < kFieldCount; ++f) views[f] = texts[f];
    entries.push_back(Entry::fromFileOrder(views));
}

// The book from its file's bytes, which lie in `arena`: each whole entry
// reads its texts from its record there, decoded only when first read, so
// a load is a walk over the records and the names list's sort.
LoadResult decodeKept(std::string_view bytes, BookArena arena, SideBySide& side, Book& book) {
    LoadResult result;
    const RecordWalk walk = walkRecords(bytes, side);
    const std::size_t listed = walk.starts.size();
    BookEntries entries;
    entries.reserve(listed + 1);  // and the broken entry at the end, if any
    entries.resize(listed);
    const NameSortHead noNameHead = NameSortHeadOf("", "");  // an entry without any text lists as " "
    NameSortHeads heads(listed);  // each written below
    constexpr std::size_t kEntriesWorthAPart = 4096;
    const std::size_t parts = std::min(side.threads(), listed / kEntriesWorthAPart + 1);
    side.run(parts, [&](std::size_t part) {
        for (std::size_t i = listed * part / parts, end = listed * (part + 1) / parts; i < end; ++i) {
            const std::size_t from = walk.starts[i], to = i + 1 < listed ? walk.starts[i + 1] : walk.whole;
            entries[i] = Entry::fromRecord(bytes.substr(from, to - from));
            heads[i] = entries[i].borrowsRecord() ? headOfRecord(entries[i].record()) : noNameHead;
        }
    });
    if (walk.whole < bytes.size()) readBrokenEntry(bytes, walk.whole, listed + 1, entries, result);
    result.listed = static_cast<int>(listed);
    book.assign(std::move(entries), std::move(arena), listed, heads, &side);
    return result;
}

// The threads worth starting for a book file of `bytes`.
std::size_t threadsFor(std::size_t bytes) { return std::min(usableCores(), walkThreadsFor(bytes)); }

}  // namespace

LoadResult DecodeBook(std::string_view bytes, Book& book) {
    SideBySide side(threadsFor(bytes.size()));
    if (bytes.empty()) return decodeKept({}, BookArena(), side, book);
    // The book keeps its own copy, which its entries read from.
    BookArena arena;
    char* const kept = arena.reserve(bytes.size());
    std::memcpy(kept, bytes.data(), bytes.size());
    return decodeKept(std::string_view(kept, bytes.size()), std::move(arena), side, book);
}

LoadResult LoadBook(const std::string& path, Book& book) {
    LoadResult result;
    // A new book: the file comes to exist empty.
    result.status = filecoding::createIfMissing(path, 0666);
    // Read straight into the memory the book keeps, a big book by the
    // threads that go on to walk it: they start once the first room asked
    // for tells the file's size.
    std::optional<SideBySide> side;
    BookArena arena;
    char* place = nullptr;
    std::size_t size = 0;
    if (result.ok())
        result.status = readFile(path, [&](std::size_t bytes) {
            if (!side) side.emplace(threadsFor(bytes));
            place = place ? arena.grow(place, bytes) : arena.reserve(bytes);
            return place;
        }, size, [&](std::size_t parts, const std::function<void(std::size_t)>& work) { side->run(parts, work); });
    if (!result.ok()) {
        book.clear();
        return result;
    }
    if (!side) side.emplace(1);
    return decodeKept(std::string_view(place, size), std::move(arena), *side, book);
}

namespace {

// The most bytes entries [from, to) can take in the file: Windows-1252 is
// never longer than the UTF-8 it comes from.
std::size_t mostBytes(const BookEntries& entries, std::size_t from, std::size_t to) {
    std::size_t most = 0;
    for (std::size_t i = from; i < to; ++i)
        if (entries[i].Deleted == 0)
            most += entries[i].borrowsRecord() ? entries[i].record().size() : 2 * kFieldCount + entries[i].textSize();
    return most;
}

// The field's text in Windows-1252 at `out` (which has room for
// kOvershoot bytes more), the entry's texts ending at `textsEnd`; returns
// the end, or nullptr for a character the coding lacks. Plain ASCII (most
// fields) is the same bytes in both codings and is checked and copied
// sixteen bytes at a time; Latin-1 letters (two bytes of UTF-8) are their
// own byte.
char* fieldFromUtf8(std::string_view text, const char* textsEnd, char* out) {
    if constexpr (std::endian::native != std::endian::little) return cp1252::fromUtf8(text, out);
    const char* p = text.data();
    for (std::size_t i = 0; i < text.size();) {
        if (textsEnd - (p + i) >= 16) {
            std::uint64_t words[2];
            std::memcpy(words, p + i, 16);
            std::memcpy(out, words, 16);
            const std::size_t plain = firstHighByte(words, std::min<std::size_t>(16, text.size() - i));
            out += plain;
            i += plain;
            if (i == text.size() || plain == 16) continue;
        } else if (static_cast<unsigned char>(p[i]) < 0x80) {
            *out++ = p[i++];
            continue;
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(p[i + 1]);
            const unsigned cp = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
            if ((next & 0xC0) == 0x80 && cp >= 0xA0) {
                *out++ = static_cast<char>(cp);
                i += 2;
                continue;
            }
        }
        return cp1252::fromUtf8(text.substr(i), out);  // the rest, checked character by character
    }
    return out;
}

// Entries [from, to) written at `out`, as EncodeBook; the end of what was
// written, or nullptr with `status` saying which field failed. `out` has
// room for kOvershoot bytes past the end.
char* encodeEntries(const BookEntries& entries, std::size_t from, std::size_t to, char* out, Status& status) {
    for (std::size_t i = from; i < to; ++i) {
        const Entry& e = entries[i];
        if (e.Deleted != 0) continue;
        if (e.borrowsRecord()) {  // read from a file and unchanged since: its bytes as they were
            std::memcpy(out, e.record().data(), e.record().size());
            out += e.record().size();
            continue;
        }
        // The eighteen texts lie one after the other (each with its NUL).
        const char* const texts = e.fileText(0).data();
        const char* const textsEnd = e.textSize() > 0 ? texts + e.textSize() + kFieldCount : texts;
        for (std::size_t position = 0; position < kFieldCount; ++position) {
            const std::string_view text = e.fileText(position);
            char* const start = out + 2;
            char* const end = fieldFromUtf8(text, textsEnd, start);
            const auto problem = [&](int code, const char* what) {
                status = Status::failure(code, "The " + std::string(FieldLabel(kFileOrder[position])) + " field of " +
                                                   entryName(e) + what);
                return nullptr;
            };
            if (!end) return problem(EILSEQ, " holds a character that the book file cannot store.");
            const auto length = static_cast<std::size_t>(end - start);
            if (length > static_cast<std::size_t>(kMaxFieldLength))
                return problem(EOVERFLOW, " is longer than 32,767 characters.");
            out[0] = static_cast<char>(length & 0xFF);  // 16-bit little-endian
            out[1] = static_cast<char>(length >> 8);
            out = end;
        }
    }
    return out;
}

// The bytes of entries [from, to) when each is live and unchanged since it
// was read and their records lie one after the other, as they do in a book
// read from its file: the file's own bytes. Otherwise a view of nothing.
std::string_view recordsInARow(const BookEntries& entries, std::size_t from, std::size_t to) {
    if (from == to || entries[from].Deleted != 0 || !entries[from].borrowsRecord()) return {};
    const char* const start = entries[from].record().data();
    const char* end = start;
    for (std::size_t i = from; i < to; ++i) {
        const Entry& e = entries[i];
        // An entry without text has no record to take its 36 bytes from.
        if (e.Deleted != 0 || !e.borrowsRecord() || e.record().data() != end) return {};
        end += e.record().size();
    }
    return {start, static_cast<std::size_t>(end - start)};
}

// Encodes the live entries in runs side by side and hands each run's bytes
// to `take` in book order (on this thread) as soon as it and every run
// before it are done, so that the first runs are written while the later
// ones are still being made. Stops at the first run that fails, with its
// status, or when `take` returns false (then with EIO).
Status encodeInRuns(const BookEntries& entries, const std::function<bool(std::string_view)>& take) {
    constexpr std::size_t kSaveRunEntries = 4096, kMostHelpers = 15, kAhead = 32;  // runs made before they are taken
    const std::size_t helperCount = std::min(kMostHelpers, usableCores() - 1);
    const std::size_t runCount = (entries.size() + kSaveRunEntries - 1) / kSaveRunEntries;
    struct Run {
        std::unique_ptr<char[]> data;
        std::string_view bytes;  // in `data`, or the records' own memory
        Status status;
        bool done = false;
    };
    std::vector<Run> runs(runCount);
    const auto encodeRun = [&](Run& run, std::size_t r) {
        const std::size_t from = r * kSaveRunEntries, to = std::min(entries.size(), from + kSaveRunEntries);
        if (const std::string_view read = recordsInARow(entries, from, to); read.data()) {
            run.bytes = read;  // written from where it was read: nothing to make
            return;
        }
        run.data.reset(new char[mostBytes(entries, from, to) + kOvershoot]);
        const char* end = encodeEntries(entries, from, to, run.data.get(), run.status);
        run.bytes = {run.data.get(), end ? static_cast<std::size_t>(end - run.data.get()) : 0};
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, taken = 0;
    bool stop = false;
    const auto help = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next == runCount || next < taken + kAhead; });
            if (stop || next == runCount) return;
            const std::size_t r = next++;
            lock.unlock();
            encodeRun(runs[r], r);
            lock.lock();
            runs[r].done = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    if (runCount > 1)
        for (std::size_t h = 0; h < std::min(helperCount, runCount); ++h) helpers.emplace_back(help);
    Status status;
    for (std::size_t r = 0; r < runCount && status.ok(); ++r) {
        if (helpers.empty()) {
            encodeRun(runs[r], r);
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return runs[r].done; });
        }
        if (!runs[r].status.ok()) status = runs[r].status;
        else if (!take(runs[r].bytes)) status = Status::failure(EIO, "not written");
        runs[r].data.reset();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            taken = r + 1;
            stop = !status.ok();
        }
        changed.notify_all();
    }
    for (std::thread& helper : helpers) helper.join();
    return status;
}

}  // namespace

Status EncodeBook(const Book& book, std::string& bytes) {
    bytes.clear();
    const Status status = encodeInRuns(book.entries(), [&](std::string_view run) {
        bytes += run;
        return true;
    });
    if (!status.ok()) bytes.clear();
    return status;
}

SaveResult SaveBook(const std::string& path, const Book& book) {
    SaveResult result;
    if (path.empty()) {
        result.noPath = true;
        return result;
    }
    // Each run is written as soon as it is made.
    Status encoded;
    const auto produce = [&](const ContentWriter& write) {
        encoded = encodeInRuns(book.entries(), write);
        return encoded.ok() || encoded.code() == EIO ? 0 : encoded.code();
    };
    result.status = replaceFileWith(path, produce, BackupPath(path), umaskFileMode());
    if (!encoded.ok() && encoded.code() != EIO) result.status = encoded;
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
