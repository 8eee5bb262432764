#include "booksession.h"

#include "filecoding.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readable(const std::string& path) {
    // Never waits for a writer: a named pipe is refused later, by the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The launcher's hotkey catalogue (its key.bok, which the Open dialog's
// "*.bok" shows too): fixed records of 371 bytes, each ending in three
// 16-bit flags, active (0 or 1), kind (1 to 8) and deleted (0 or 1).
constexpr std::size_t kCatalogueRecord = 371;

bool hasCatalogueShape(std::string_view head, std::uint64_t fileSize) {
    if (fileSize == 0 || fileSize % kCatalogueRecord != 0) return false;
    for (std::size_t at = 0; at + kCatalogueRecord <= head.size(); at += kCatalogueRecord) {
        const int active = filecoding::readInt16(head, at + 365), kind = filecoding::readInt16(head, at + 367),
                  deleted = filecoding::readInt16(head, at + 369);
        if (active < 0 || active > 1 || kind < 1 || kind > 8 || deleted < 0 || deleted > 1) return false;
    }
    return true;
}

// Whether the first entry's eighteen fields follow each other in `head`.
bool startsWithAnEntry(std::string_view head) {
    std::size_t at = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (head.size() - at < 2) return false;
        const int length = filecoding::readInt16(head, at);
        if (length < 0 || static_cast<std::size_t>(length) > head.size() - at - 2) return false;
        at += 2 + static_cast<std::size_t>(length);
    }
    return true;
}

// A file that exists but does not decode as a book from its first entry is
// not a book: reading it would take its bytes for a damaged book, and the
// exit's save would replace it. Only the first entry's bytes are read.
// nullopt: a book (or no file: the load decides).
std::optional<LoadResult> notABook(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string head;
    bool regular = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        regular = true;
        const std::size_t want = std::min<std::uint64_t>(st.st_size, kFieldCount * (2 + kMaxFieldLength));
        head.resize(want);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(fd, head.data() + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        head.resize(got);
    }
    ::close(fd);
    if (!regular || startsWithAnEntry(head)) return std::nullopt;
    LoadResult result;
    result.notABook = true;
    std::string text = path + " is not an address book";
    if (hasCatalogueShape(head, static_cast<std::uint64_t>(st.st_size)))
        text += ": it is the hotkey list of Vantrel, the hotkey launcher";
    result.status = Status::failure(EBADMSG, text + ". It was not opened and is left as it is.");
    return result;
}

}  // namespace

std::string OpenFailureMessage(const std::string& path, const LoadResult& result) {
    if (result.notABook) return result.status.text();
    std::string text = LoadFailureMessage(path, result);
    // A folder, a named pipe or a device: say which.
    if (!result.damaged && (result.status.code() == EISDIR || result.status.code() == EINVAL)) {
        const std::string& why = result.status.text();
        const auto it = why.rfind(": it is ");
        if (it != std::string::npos) text += "\n\nIt is " + why.substr(it + 8) + ".";
    }
    return text;
}

BookDialog NewBookDialog() { return {.title = "Open"}; }

BookDialog OpenBookDialog() { return {.title = "Open", .mustExist = true}; }

BookDialog SaveAsDialog() { return {.title = "Save As"}; }

BookSession::~BookSession() { joinLoader(/*notify=*/false); }  // the observer may be gone

std::optional<LoadResult> BookSession::Start() { return start(settings_.ReadBookPath(), {}); }

std::optional<LoadResult> BookSession::Start(const std::string& rememberedPath) { return start(rememberedPath, {}); }

std::optional<LoadResult> BookSession::Start(std::function<void()> loaded) {
    return start(settings_.ReadBookPath(), std::move(loaded));
}

std::optional<LoadResult> BookSession::start(const std::string& rememberedPath, std::function<void()> loaded) {
    joinLoader(/*notify=*/false);  // replaced at once
    currentPath_ = rememberedPath;
    unread_ = false;
    // A book that is gone is not created now; the exit's save makes it.
    if (currentPath_.empty() || !readable(currentPath_)) {
        unread_ = !currentPath_.empty() && exists(currentPath_);
        notifyLoaded();
        return std::nullopt;
    }
    if (auto refused = notABook(currentPath_)) {
        unread_ = true;  // never saved over
        return refused;
    }
    struct stat st {};
    if (loaded && ::stat(currentPath_.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= kBackgroundLoadBytes) {
        reading_ = std::make_unique<Book>();
        loader_ = std::thread([this, path = currentPath_, loaded = std::move(loaded)] {
            readResult_ = LoadBook(path, *reading_);
            loaded();
        });
        return std::nullopt;
    }
    LoadResult result = LoadBook(currentPath_, book_);
    unread_ = result.cannotOpen();
    notifyLoaded();
    return result;
}

std::optional<LoadResult> BookSession::FinishLoading() { return joinLoader(/*notify=*/true); }

std::optional<LoadResult> BookSession::joinLoader(bool notify) {
    if (!loader_.joinable()) return std::nullopt;
    loader_.join();
    book_.adopt(std::move(*reading_));
    reading_.reset();
    unread_ = readResult_.cannotOpen();
    if (notify) notifyLoaded();
    return readResult_;
}

std::optional<LoadResult> BookSession::OpenChosen(const std::string& path) {
    if (path.empty()) return std::nullopt;
    FinishLoading();
    // The book that is open stays open, and current.
    if (auto refused = notABook(path)) return refused;
    currentPath_ = path;
    LoadResult result = LoadBook(currentPath_, book_);
    unread_ = result.cannotOpen() && exists(currentPath_);
    settings_.WriteBookPath(currentPath_);
    notifyLoaded();
    return result;
}

SaveResult BookSession::Exit() {
    joinLoader(/*notify=*/false);  // what is being read is saved, never an empty book over it
    SaveResult result = QuickSave();
    settings_.WriteBookPath(currentPath_);
    return result;
}
