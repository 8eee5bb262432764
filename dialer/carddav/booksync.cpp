#include "booksync.h"

#include "bookfile.h"
#include "safefile.h"

#include <cerrno>

namespace carddav {

Status BookSync::loaded(const std::string& path, const Book& book) {
    std::string bytes;
    if (!path.empty()) readFile(path, bytes);
    return LoadState(path, bytes, book, state_);
}

Status BookSync::saved(const std::string& path, const Book& book) {
    // A book that never synced gets no state file.
    if (!state_.settings.configured() && state_.records.empty()) return {};
    std::string bytes;
    const Status read = readFile(path, bytes);
    if (!read.ok()) return read;
    return SaveState(path, bytes, book, state_);
}

void BookSync::reordered(const std::vector<int>& newIndexOf) {
    for (Record& r : state_.records)
        if (r.entry >= 0 && r.entry < static_cast<int>(newIndexOf.size()))
            r.entry = newIndexOf[static_cast<std::size_t>(r.entry)];
}

Status BookSync::apply(SyncResult& result, Book& book, const std::string& path, const std::string& when) {
    const int before = book.size();
    for (auto& [index, entry] : result.updated) {
        if (index < 0 || index >= before) continue;
        const int row = book.names().rowOfLink(index);
        if (row >= 0) book.UpdateItem(row, entry);
        else book.at(index) = entry;
    }
    for (int index : result.deleted) {
        if (index < 0 || index >= before) continue;
        const int row = book.names().rowOfLink(index);
        if (row >= 0) book.DeleteItem(row);
        else book.at(index).Deleted = 1;
    }
    const int first = result.added.empty() ? book.size() : book.AddEntries(std::move(result.added));
    result.added.clear();
    const SyncSettings settings = state_.settings;
    state_ = std::move(result.state);
    // The settings may have changed in the window while the sync ran.
    state_.settings = settings;
    for (Record& r : state_.records)
        if (r.entry >= before) r.entry = first + (r.entry - before);
    state_.lastTime = when;
    state_.lastOutcome = result.summary();
    if (path.empty()) return Status::failure(ENOENT, "the book has no file to keep the sync in");
    // What went up came from the book in memory: the file must hold it too.
    if (result.changesBook() || result.uploaded > 0 || result.deletedThere > 0) {
        const SaveResult saved = SaveBook(path, book);
        if (!saved.ok()) return saved.status.ok() ? Status::failure(ENOENT, "the book was not saved") : saved.status;
    }
    return saved(path, book);
}

}  // namespace carddav
