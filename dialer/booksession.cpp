#include "booksession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

BookDialog NewBookDialog() { return {.title = "Open"}; }

BookDialog OpenBookDialog() { return {.title = "Open", .mustExist = true}; }

BookDialog SaveAsDialog() { return {.title = "Save As"}; }

std::optional<LoadResult> BookSession::Start() { return Start(settings_.ReadBookPath()); }

std::optional<LoadResult> BookSession::Start(const std::string& rememberedPath) {
    currentPath_ = rememberedPath;
    unread_ = false;
    // A book that is gone is not created now; the exit's save makes it.
    if (currentPath_.empty() || !readable(currentPath_)) {
        unread_ = !currentPath_.empty() && exists(currentPath_);
        loaded();
        return std::nullopt;
    }
    LoadResult result = LoadBook(currentPath_, book_);
    unread_ = result.cannotOpen();
    loaded();
    return result;
}

std::optional<LoadResult> BookSession::OpenChosen(const std::string& path) {
    if (path.empty()) return std::nullopt;
    currentPath_ = path;
    LoadResult result = LoadBook(currentPath_, book_);
    unread_ = result.cannotOpen() && exists(currentPath_);
    settings_.WriteBookPath(currentPath_);
    loaded();
    return result;
}

SaveResult BookSession::Exit() {
    SaveResult result = QuickSave();
    settings_.WriteBookPath(currentPath_);
    return result;
}
