#include "bookfile.h"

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
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

int readLength(std::string_view bytes, std::size_t at) { return filecoding::readInt16(bytes, at); }

std::string entryName(const Entry& e) {
    const std::string text = ListText(e);
    return text == " " ? "an entry without a name" : "the entry \"" + text + "\"";
}

}  // namespace

std::string BackupPath(std::string_view bookPath) { return filecoding::backupPath(bookPath, ".BAK"); }

namespace {

// Entries as they are read, each with NameSortHeadOf its list text (see
// NamesList::assign).
struct Decoded {
    std::vector<Entry> entries;
    std::vector<NameSortHead> heads;
    bool partial = false;  // the last of `entries` is the broken one
};

// Entries in each run a big book is read in.
constexpr std::size_t kRunEntries = 8192;

// Past the end of what it writes, the text copy below may write up to this
// many bytes more (which the next text overwrites).
constexpr std::size_t kOvershoot = 16;

// Each Windows-1252 byte's UTF-8: its bytes from the lowest, and in the top
// byte how many there are.
const std::array<std::uint32_t, 256>& utf8Forms() {
    static const std::array<std::uint32_t, 256> forms = [] {
        std::array<std::uint32_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            char form[4] = {};
            const char byte = static_cast<char>(b);
            const auto n = static_cast<std::uint32_t>(cp1252::toUtf8(std::string_view(&byte, 1), form) - form);
            for (std::uint32_t i = 0; i < n; ++i) t[b] |= static_cast<std::uint32_t>(static_cast<unsigned char>(form[i])) << (8 * i);
            t[b] |= n << 24;
        }
        return t;
    }();
    return forms;
}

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

// The field's text at bytes[from, from + length) as UTF-8 at `out`; returns
// its end. Plain ASCII (nearly all of every field) is the same bytes in
// both codings: it is copied sixteen bytes at a time, up to the next high
// byte, which goes through a table.
char* fieldToUtf8(std::string_view bytes, std::size_t from, std::size_t length, char* out) {
    if constexpr (std::endian::native != std::endian::little)
        return cp1252::toUtf8(bytes.substr(from, length), out);
    const char* p = bytes.data() + from;
    const std::array<std::uint32_t, 256>& forms = utf8Forms();
    for (std::size_t i = 0; i < length;) {
        if (from + i + 16 <= bytes.size()) {
            std::uint64_t words[2];
            std::memcpy(words, p + i, 16);
            std::memcpy(out, words, 16);
            const std::size_t plain = firstHighByte(words, std::min<std::size_t>(16, length - i));
            out += plain;
            i += plain;
            if (i == length || plain == 16) continue;
        }
        const std::uint32_t form = forms[static_cast<unsigned char>(p[i++])];
        std::memcpy(out, &form, 3);  // the longest form; the count in the top byte stays out
        out += form >> 24;
    }
    return out;
}

// The most a block takes beside its texts: the ends, a NUL per text, and
// the padding to the next block.
constexpr std::size_t kBlockMost = Entry::kBlockHeaderBytes + kFieldCount + Entry::kBlockAlign - 1;

// Reads the entries from `at` up to `to` (at most `mostEntries` of them)
// into `out`, stopping at damage (which `result` then tells of).
//
// This is the book's decode: each entry's texts are converted one after the
// other, each followed by a NUL, straight into the block the entry keeps,
// the blocks one after the other from `place` (which has room for three
// bytes for each of these, a kBlockMost for each entry and kOvershoot), in
// the region the book keeps.
void decodeEntries(std::string_view bytes, std::size_t at, std::size_t to, std::size_t mostEntries, char* place,
                   Decoded& out, LoadResult& result) {
    auto damaged = [&](std::size_t where, const char* what) {
        result.damaged = true;
        result.damageAt = where;
        result.status = Status::failure(EBADMSG, std::string(what) + " entry " + std::to_string(out.entries.size() + 1));
    };
    if (at >= to) return;
    char* cursor = place;
    out.entries.reserve(out.entries.size() + mostEntries);
    out.heads.reserve(out.heads.size() + mostEntries);
    while (at < to && result.ok()) {
        char* const block = cursor;
        char* const texts = block + Entry::kBlockHeaderBytes;
        char* o = texts;
        std::array<std::uint32_t, kFieldCount> ends;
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
            o = fieldToUtf8(bytes, text, available, o);
            ends[f] = static_cast<std::uint32_t>(o - texts);
            *o++ = '\0';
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
            for (std::size_t f = filled; f < kFieldCount; ++f) {  // the fields the file lacks are empty
                ends[f] = static_cast<std::uint32_t>(o - texts);
                *o++ = '\0';
            }
            Entry& e = out.entries.emplace_back(Entry::inPlace(block, ends));
            if (e.borrowsBlock()) {  // an entry without text needs no block
                const auto used = static_cast<std::size_t>(o - block);
                cursor = block + (used + Entry::kBlockAlign - 1) / Entry::kBlockAlign * Entry::kBlockAlign;
            }
            out.heads.push_back(NameSortHeadOf(e.text(Field::LastName), e.text(Field::FirstName)));
        }
        out.partial = !complete && anyText;
    }
}

// Runs of whole entries, handed out to the threads that read them as soon
// as their ends are known. Each run's blocks have a place of their own in
// the book's region, as much as its bytes could ever decode to, so no
// thread waits for another: the room a run does not use is never written,
// and costs no memory.
class Runs {
public:
    struct Run {
        std::size_t from = 0, to = 0, entries = 0;
        std::size_t place = 0;  // in the region
        Decoded out;
        LoadResult result;
    };
    explicit Runs(char* region) : region_(region) {}
    void add(std::size_t from, std::size_t to, std::size_t entries) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            Run& run = runs_.emplace_back();
            run.from = from;
            run.to = to;
            run.entries = entries;
            run.place = end_;
            end_ += roomFor(to - from, entries);
            // Made here, not by the helper that reads the run: freed memory
            // returns to the heap it came from, and this thread's heap is
            // the one the rest of the load (and the program) goes on using.
            run.out.entries.reserve(entries);
            run.out.heads.reserve(entries);
        }
        ready_.notify_one();
    }
    void close() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    // Reads runs until every run is taken and no more will come.
    void read(std::string_view bytes) {
        for (;;) {
            Run* run = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return next_ < runs_.size() || closed_; });
                if (next_ == runs_.size()) return;
                run = &runs_[next_++];  // a deque's elements stay where they are
            }
            decodeEntries(bytes, run->from, run->to, run->entries, region_ + run->place, run->out, run->result);
        }
    }
    std::deque<Run>& all() { return runs_; }  // once every reader is done
    std::size_t end() const { return end_; }   // of the runs' room in the region

    // The most room all runs of a file of `bytes` can take.
    static std::size_t mostRoom(std::size_t bytes) {
        const std::size_t mostEntries = bytes / (2 * kFieldCount) + 1, mostRuns = mostEntries / kRunEntries + 2;
        return 3 * bytes + mostEntries * kBlockMost + mostRuns * (kOvershoot + kPage);
    }

private:
    // The most room a run's blocks can take (every byte three of UTF-8),
    // rounded up to a page, so that two threads never write into one page.
    static std::size_t roomFor(std::size_t rangeBytes, std::size_t entries) {
        return (3 * rangeBytes + entries * kBlockMost + kOvershoot + kPage - 1) / kPage * kPage;
    }
    static constexpr std::size_t kPage = 4096;

    char* region_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Run> runs_;
    std::size_t next_ = 0, end_ = 0;
    bool closed_ = false;
};

// Finds where the entries that a file holds whole end (up to the first
// damage), handing each 8192 of them on as a run on the way.
std::size_t findRuns(std::string_view bytes, Runs& runs) {
    std::size_t at = 0, count = 0, runStart = 0;
    for (;;) {
        std::size_t end = at;
        for (int f = 0; f < kFieldCount; ++f) {
            if (bytes.size() - end < 2 || readLength(bytes, end) < 0 ||
                static_cast<std::size_t>(readLength(bytes, end)) > bytes.size() - end - 2) {
                if (at > runStart) runs.add(runStart, at, count % kRunEntries);
                return at;
            }
            end += 2 + static_cast<std::size_t>(readLength(bytes, end));
        }
        at = end;
        if (++count % kRunEntries == 0) {
            runs.add(runStart, at, kRunEntries);
            runStart = at;
        }
    }
}

}  // namespace

LoadResult DecodeBook(std::string_view bytes, Book& book) {
    LoadResult result;
    Decoded all;
    std::size_t at = 0;
    // One region for every block of the book, reserved for the most the
    // file can decode to (three bytes for one, and no entry is shorter
    // than 36 bytes); only what is written of it takes memory.
    BookArena arena;
    char* const region = arena.reserve(Runs::mostRoom(bytes.size()));
    std::size_t used = 0;  // of the region
    // A big book is read side by side in runs of whole entries, which the
    // helpers start on while this thread still looks for where the later
    // runs end; the rest of the file (and any damage) is read after them.
    // On one core the whole file is read in one go.
    constexpr std::size_t kMostHelpers = 15, kBigBook = 4 << 20;
    const std::size_t helperCount = std::min(kMostHelpers, usableCores() - 1);
    if (bytes.size() >= kBigBook && helperCount > 0) {
        Runs runs(region);
        std::vector<std::thread> helpers;
        for (std::size_t h = 0; h < helperCount; ++h) helpers.emplace_back([&] { runs.read(bytes); });
        const std::size_t whole = findRuns(bytes, runs);
        runs.close();
        runs.read(bytes);
        for (std::thread& helper : helpers) helper.join();
        std::size_t count = 0;
        for (const Runs::Run& run : runs.all()) count += run.out.entries.size();
        all.entries.reserve(count + (bytes.size() - whole) / (2 * kFieldCount) + 1);
        all.heads.reserve(all.entries.capacity());
        for (Runs::Run& run : runs.all()) {
            std::move(run.out.entries.begin(), run.out.entries.end(), std::back_inserter(all.entries));
            all.heads.insert(all.heads.end(), run.out.heads.begin(), run.out.heads.end());
            run.out = Decoded();
        }
        at = whole;
        used = runs.end();
    }
    if (at == 0) arena.preferLargePages(region);  // read in one go: the blocks fill the region from its start
    decodeEntries(bytes, at, bytes.size(), (bytes.size() - at) / (2 * kFieldCount) + 1, region + used, all, result);
    if (all.entries.capacity() - all.entries.size() > all.entries.size() / 8) all.entries.shrink_to_fit();
    const std::size_t listed = all.entries.size() - (all.partial ? 1 : 0);
    result.listed = static_cast<int>(listed);
    book.assign(std::move(all.entries), std::move(arena), listed, all.heads);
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

namespace {

// The most bytes entries [from, to) can take in the file: Windows-1252 is
// never longer than the UTF-8 it comes from.
std::size_t mostBytes(const std::vector<Entry>& entries, std::size_t from, std::size_t to) {
    std::size_t most = 0;
    for (std::size_t i = from; i < to; ++i)
        if (entries[i].Deleted == 0) most += 2 * kFieldCount + entries[i].textSize();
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
char* encodeEntries(const std::vector<Entry>& entries, std::size_t from, std::size_t to, char* out, Status& status) {
    for (std::size_t i = from; i < to; ++i) {
        const Entry& e = entries[i];
        if (e.Deleted != 0) continue;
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

// Encodes the live entries in runs side by side and hands each run's bytes
// to `take` in book order (on this thread) as soon as it and every run
// before it are done, so that the first runs are written while the later
// ones are still being made. Stops at the first run that fails, with its
// status, or when `take` returns false (then with EIO).
Status encodeInRuns(const std::vector<Entry>& entries, const std::function<bool(std::string_view)>& take) {
    constexpr std::size_t kSaveRunEntries = 4096, kMostHelpers = 15, kAhead = 32;  // runs made before they are taken
    const std::size_t helperCount = std::min(kMostHelpers, usableCores() - 1);
    const std::size_t runCount = (entries.size() + kSaveRunEntries - 1) / kSaveRunEntries;
    struct Run {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        Status status;
        bool done = false;
    };
    std::vector<Run> runs(runCount);
    const auto encodeRun = [&](Run& run, std::size_t r) {
        const std::size_t from = r * kSaveRunEntries, to = std::min(entries.size(), from + kSaveRunEntries);
        run.data.reset(new char[mostBytes(entries, from, to) + kOvershoot]);
        const char* end = encodeEntries(entries, from, to, run.data.get(), run.status);
        run.size = end ? static_cast<std::size_t>(end - run.data.get()) : 0;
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
        else if (!take(std::string_view(runs[r].data.get(), runs[r].size))) status = Status::failure(EIO, "not written");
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
