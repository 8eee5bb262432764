// The sync state of the current book through its life: read when the book
// is loaded, written after each save of the book, relinked when the book is
// reordered, and the result of a sync applied to the book (which is then
// saved with its state).
#pragma once

#include "book.h"
#include "status.h"
#include "syncengine.h"
#include "syncstate.h"

#include <string>
#include <vector>

namespace carddav {

class BookSync {
public:
    SyncState& state() { return state_; }
    const SyncState& state() const { return state_; }

    // After LoadBook of `path`.
    Status loaded(const std::string& path, const Book& book);
    // After a successful SaveBook to `path` (the current book's own file).
    Status saved(const std::string& path, const Book& book);
    // The book was reordered (each old index's new index).
    void reordered(const std::vector<int>& newIndexOf);

    // Applies a sync's changes to the book, takes its state, and saves the
    // book (when it changed) and the state. Says what failed.
    Status apply(SyncResult& result, Book& book, const std::string& path, const std::string& when);

private:
    SyncState state_;
};

}  // namespace carddav
