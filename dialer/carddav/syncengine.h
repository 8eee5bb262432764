// Two-way sync of a book with a CardDAV address book (RFC 6352).
//
//   Listing:    sync-collection (RFC 6578) from the last token; a result
//               the server pages (507 on the collection's own response)
//               goes on from the token of each page. A server without it
//               (or a token it no longer knows, or a paging that does not
//               go on) is listed whole by PROPFIND getetag and compared
//               etag by etag.
//   Fetching:   addressbook-multiget, in batches. A batch whose reply is
//               no XML is split until the card that spoils it is found.
//   Writing:    PUT with If-Match (changes) or If-None-Match: * (new
//               cards), DELETE with If-Match. A 412 means the card changed
//               there: it is fetched and merged as a change on both sides;
//               on a new card's name, it is our own card when its UID is
//               ours (an upload cut short before), else the name is taken.
//               A write answered without an ETag is followed by a PROPFIND
//               for it; an If-Match is never sent empty.
//
// Every href is compared by its key (davurl.h), whatever spelling the
// server chose in each reply.
//
// The rules: an entry changed here and a card changed there are both kept
// (the card updates the entry, the book's version becomes a new entry
// marked as the copy, and goes up as a new card); deleted on one side and
// changed on the other, the change wins; a stale state deletes nothing.
// An entry is deleted here only on the server's explicit word: a
// sync-collection "removed", or a 404 for its card. A card the listing
// names but a multiget leaves out is asked for again next time (the sync
// token is then not moved on).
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
#include <span>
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

    // What to do to the book. Each change names the entry by its card's
    // href (the record that links it) and by its index in the snapshot, so
    // that it reaches that very entry wherever it is in the book by then;
    // new entries go at the end.
    struct Update {
        int entry;
        std::string href;
        Entry value;
    };
    struct Deletion {
        int entry;
        std::string href;
    };
    std::vector<Update> updated;
    std::vector<Deletion> deleted;
    std::vector<Entry> added;
    int snapshotSize = 0;           // the entries the sync was given
    // The state after the sync; records of added entries point past the
    // snapshot (snapshot size + k).
    SyncState state;

    // A sync that would delete many cards on the server right after the
    // state was read from disk stops before it writes anything: how many,
    // for the question (the status says it too). Sync again with
    // state.deletionsConfirmed to go ahead.
    int deletionsToConfirm = 0;
    // Cards the server sent in a form that cannot be read (a NUL or bytes
    // that are no UTF-8 make its reply no XML): left out, each named here
    // ("Ann Smith (/c/ann.vcf)"); the rest syncs, and they are asked for
    // again next time.
    std::vector<std::string> leftOut;

    int downloaded = 0, uploaded = 0, deletedHere = 0, deletedThere = 0, conflicts = 0, inexact = 0;
    bool changesBook() const { return !updated.empty() || !deleted.empty() || !added.empty(); }
    // "3 received, 1 sent, 1 changed on both sides (the book's version is the copy)."
    std::string summary() const;
};

SyncResult Sync(HttpClient& client, std::span<const Entry> entries, const SyncState& state,
                const CustomCaptions& captions, const SyncProgress& progress = {});

// A sync asks before it deletes more than this many cards on the server,
// and more than a quarter of them, after a restart: far more than a user
// deletes between two syncs, and what a book and state that disagree
// would do.
inline constexpr int kAskBeforeDeleting = 10;

// The line that starts the Comments of the book's version in a conflict.
inline constexpr std::string_view kConflictNote =
    "Conflict copy: this version was changed in this book while the server's card was changed elsewhere.";

}  // namespace carddav
