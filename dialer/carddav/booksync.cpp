#include "booksync.h"

#include "bookfile.h"
#include "cardpatch.h"
#include "davurl.h"
#include "safefile.h"

#include <cerrno>
#include <unordered_map>

namespace carddav {
namespace {

// Saves `book` to `path` unless the file already holds exactly it.
Status SaveUnlessHeld(const std::string& path, const Book& book, bool& wrote) {
    wrote = false;
    std::string bytes, disk;
    if (const Status encoded = EncodeBook(book, bytes); !encoded.ok()) return encoded;
    if (readFile(path, disk).ok() && disk == bytes) return {};
    const SaveResult saved = SaveBook(path, book);
    if (!saved.ok()) return saved.status.ok() ? Status::failure(ENOENT, "the book was not saved") : saved.status;
    wrote = true;
    return {};
}

}  // namespace

Status BookSync::loaded(const std::string& path, const Book& book) {
    snapshot_.reset();  // another book: a sync in flight is not for it
    if (path.empty()) {
        state_ = SyncState{};
        return {};
    }
    return LoadState(path, book, state_);
}

Status BookSync::saved(const std::string& path, const Book& book) {
    // A book that never synced gets no state file.
    if (!state_.settings.configured() && state_.records.empty()) return {};
    return SaveState(path, book, state_);
}

Status BookSync::keep(const std::string& path, const Book& book) {
    bool wrote = false;
    if (const Status s = SaveUnlessHeld(path, book, wrote); !s.ok()) return s;
    return SaveState(path, book, state_);
}

void BookSync::reordered(const std::vector<int>& newIndexOf) {
    auto move = [&](int& index) {
        if (index >= 0 && index < static_cast<int>(newIndexOf.size())) index = newIndexOf[static_cast<std::size_t>(index)];
    };
    for (Record& r : state_.records) move(r.entry);
    if (snapshot_)
        for (int& i : snapshot_->now) move(i);
}

Status BookSync::prepare(Book& book, const std::string& path) {
    snapshot_.reset();
    awaited_ = false;
    if (path.empty()) return Status::failure(ENOENT, "the book has no file to keep the sync in");
    bool wrote = false;
    if (const Status s = SaveUnlessHeld(path, book, wrote); !s.ok()) return s;
    const std::optional<DavUrl> collection = DavUrl::parse(state_.settings.collection);
    if (!collection) return Status::failure(EINVAL, "the address book's address is no http or https URL");
    const DavUrl c = collection->withSlash();
    std::vector<bool> held(static_cast<std::size_t>(book.size()), false);
    for (const Record& r : state_.records)
        if (r.entry >= 0 && r.entry < book.size()) held[static_cast<std::size_t>(r.entry)] = true;
    bool added = false;
    for (int i = 0; i < book.size(); ++i) {
        if (held[static_cast<std::size_t>(i)] || book.at(i).Deleted) continue;
        Record r;
        r.uid = NewUid();
        r.href = HrefKey(c, c.path + r.uid + ".vcf");
        r.entry = i;
        r.pending = true;
        r.fingerprint = Fingerprint(book.at(i));
        state_.records.push_back(std::move(r));
        added = true;
    }
    // The names go to disk before the first PUT; a book just saved needs
    // its state anew in any case.
    if (added || wrote)
        if (const Status s = SaveState(path, book, state_); !s.ok()) return s;
    Snapshot snap;
    snap.path = path;
    snap.now.resize(static_cast<std::size_t>(book.size()));
    snap.prints.resize(snap.now.size());
    for (int i = 0; i < book.size(); ++i) {
        snap.now[static_cast<std::size_t>(i)] = i;
        snap.prints[static_cast<std::size_t>(i)] = Fingerprint(book.at(i));
    }
    snapshot_ = std::move(snap);
    awaited_ = true;
    return {};
}

Status BookSync::apply(SyncResult& result, Book& book, const std::string& path, const std::string& when) {
    const bool prepared = awaited_;
    awaited_ = false;
    std::optional<Snapshot> snap = std::move(snapshot_);
    snapshot_.reset();
    if (result.deletionsToConfirm > 0) return {};  // nothing was done: the question comes first
    if (prepared && (!snap || snap->path != path))
        return Status::failure(ESTALE, "another book was opened while the sync ran, so its outcome was not put in");
    const int base = result.snapshotSize;
    auto now = [&](int i) {
        if (i < 0 || i >= base) return -1;
        if (snap) return i < static_cast<int>(snap->now.size()) ? snap->now[static_cast<std::size_t>(i)] : -1;
        return i < book.size() ? i : -1;
    };
    // Where each synced card's entry is now (the records follow every re-sort).
    std::unordered_map<std::string, int> byHref;
    if (const std::optional<DavUrl> c = DavUrl::parse(state_.settings.collection)) {
        const DavUrl collection = c->withSlash();
        for (const Record& r : state_.records) byHref[HrefKey(collection, r.href)] = r.entry;
    }
    auto locate = [&](int snapshotIndex, const std::string& href) {
        const int at = now(snapshotIndex);
        auto it = byHref.find(href);
        // Both say where the entry went; where they differ, it is not safe to touch.
        if (it != byHref.end() && it->second != at) return -1;
        return at;
    };
    // Untouched since the sync took it: the user's later edit is not overwritten.
    auto untouched = [&](int snapshotIndex, int at) {
        if (at < 0 || at >= book.size() || book.at(at).Deleted) return false;
        return !snap || Fingerprint(book.at(at)) == snap->prints[static_cast<std::size_t>(snapshotIndex)];
    };
    std::vector<int> position(static_cast<std::size_t>(std::max(base, 0)), -1);
    for (int i = 0; i < base; ++i) position[static_cast<std::size_t>(i)] = now(i);
    std::vector<bool> skipped(position.size(), false);
    for (SyncResult::Update& u : result.updated) {
        const int at = locate(u.entry, u.href);
        if (!untouched(u.entry, at)) {
            if (u.entry >= 0 && u.entry < base) skipped[static_cast<std::size_t>(u.entry)] = true;
            continue;
        }
        const int row = book.names().rowOfLink(at);
        if (row >= 0) book.UpdateItem(row, u.value);
        else book.at(at) = u.value;
    }
    for (const SyncResult::Deletion& d : result.deleted) {
        const int at = locate(d.entry, d.href);
        if (!untouched(d.entry, at)) continue;  // changed meanwhile: the change wins, it goes up as new
        const int row = book.names().rowOfLink(at);
        if (row >= 0) book.DeleteItem(row);
        else book.at(at).Deleted = 1;
    }
    const int first = result.added.empty() ? book.size() : book.AddEntries(std::move(result.added));
    result.added.clear();
    const SyncSettings settings = state_.settings;
    state_ = std::move(result.state);
    // The settings may have changed in the window while the sync ran.
    state_.settings = settings;
    for (Record& r : state_.records) {
        if (r.entry >= base) {
            r.entry = first + (r.entry - base);
        } else if (r.entry >= 0) {
            const int was = r.entry;
            r.entry = position[static_cast<std::size_t>(was)];
            // An update that did not go in: the entry is not what the record says.
            if (skipped[static_cast<std::size_t>(was)]) r.fingerprint = 0;
        }
    }
    state_.lastTime = when;
    state_.lastOutcome = result.summary();
    if (path.empty()) return Status::failure(ENOENT, "the book has no file to keep the sync in");
    // The book first, then the state that names it.
    bool wrote = false;
    if (const Status s = SaveUnlessHeld(path, book, wrote); !s.ok()) return s;
    return SaveState(path, book, state_);
}

}  // namespace carddav
