// Two-way sync of a book with a CardDAV address book (RFC 6352).
//
//   Discovery:  /.well-known/carddav (RFC 6764), current-user-principal,
//               addressbook-home-set, then the address books in the home.
//   Listing:    sync-collection (RFC 6578) from the last token; a server
//               without it (or a token it no longer knows) is listed whole
//               by PROPFIND getetag and compared etag by etag.
//   Fetching:   addressbook-multiget, in batches.
//   Writing:    PUT with If-Match (changes) or If-None-Match: * (new
//               cards), DELETE with If-Match. A 412 means the card changed
//               there: it is fetched and merged as a change on both sides.
//
// The rules: an entry changed here and a card changed there are both kept
// (the card updates the entry, the book's version becomes a new entry
// marked as the copy, and goes up as a new card); deleted on one side and
// changed on the other, the change wins; a stale state deletes nothing.
//
// The sync runs on a snapshot of the book's entries and says what to do to
// the book; it reads everything first, so a sync that fails before it
// writes leaves the book as it was. A write that fails stops the sync: what
// was done is in the returned state, and the next sync goes on from there.
#pragma once

#include "davhttp.h"
#include "discovery.h"
#include "entry.h"
#include "status.h"
#include "syncstate.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace carddav {

// Hears (done, total) now and then; false cancels.
using SyncProgress = std::function<bool(int done, int total)>;

struct SyncResult {
    Status status;                  // ok, or the one line that says why it stopped
    bool cancelled = false;
    bool untrustedCertificate = false;
    std::string certificateFingerprint, certificateProblem, certificateHost;

    // What to do to the book: entries by index, then new entries at the end.
    std::vector<std::pair<int, Entry>> updated;
    std::vector<int> deleted;
    std::vector<Entry> added;
    // The state after the sync; records of added entries point past the
    // snapshot (book size + k).
    SyncState state;

    int downloaded = 0, uploaded = 0, deletedHere = 0, deletedThere = 0, conflicts = 0, inexact = 0;
    bool changesBook() const { return !updated.empty() || !deleted.empty() || !added.empty(); }
    // "3 received, 1 sent, 1 changed on both sides (the book's version is the copy)."
    std::string summary() const;
};

SyncResult Sync(HttpClient& client, const std::vector<Entry>& entries, const SyncState& state,
                const CustomCaptions& captions, const SyncProgress& progress = {});

// The line that starts the Comments of the book's version in a conflict.
inline constexpr std::string_view kConflictNote =
    "Conflict copy: this version was changed in this book while the server's card was changed elsewhere.";

}  // namespace carddav
