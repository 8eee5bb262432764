// The sync state of the current book through its life: read when the book
// is loaded, written after each save of the book, relinked when the book is
// reordered, made ready before each sync, and the result of a sync applied
// to the book (which is then saved, and then its state).
//
// The book on disk and its state never disagree: the state is written only
// after the book file it names, with that file's identity (syncstate.h), so
// a crash between the two leaves a stale state, which deletes nothing.
#pragma once

#include "book.h"
#include "status.h"
#include "syncengine.h"
#include "syncstate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace carddav {

class BookSync {
public:
    SyncState& state() { return state_; }
    const SyncState& state() const { return state_; }

    // After LoadBook of `path` (no second read of the book).
    Status loaded(const std::string& path, const Book& book);
    // After a successful SaveBook to `path` (the current book's own file).
    Status saved(const std::string& path, const Book& book);
    // Saves the state now (new settings), the book first when the file does
    // not hold it as it is in memory.
    Status keep(const std::string& path, const Book& book);
    // The book was reordered (each old index's new index).
    void reordered(const std::vector<int>& newIndexOf);

    // Before a sync of `book`, the current book at `path`: the file is made
    // to hold the book as it is in memory (saved when it does not), and
    // each live entry that no record holds gets the UID and href of its
    // card now, kept in the state file (pending) before anything is sent.
    // The sync then works on `book.entries()` as they are after this.
    Status prepare(Book& book, const std::string& path);

    // Applies a sync's changes to the book, each to the entry it concerns
    // wherever that is now (a re-sort meanwhile moves nothing onto another
    // contact), and never over an entry the user changed meanwhile; takes
    // the state, and saves the book (when the file does not hold it) and
    // then the state. A result for a book that is no longer the current
    // one, or one that asks before deleting, is not applied. Says what
    // failed.
    Status apply(SyncResult& result, Book& book, const std::string& path, const std::string& when);

private:
    // The sync in flight, from prepare() to apply().
    struct Snapshot {
        std::string path;
        std::vector<int> now;                 // snapshot index -> index in the book now
        std::vector<std::uint64_t> prints;    // each entry's fingerprint as the sync saw it
    };
    SyncState state_;
    std::optional<Snapshot> snapshot_;
    bool awaited_ = false;                    // prepare() ran; its apply() has not
};

}  // namespace carddav
