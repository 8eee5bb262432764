// What a book knows of its address book on a server: the sync settings and,
// for each synced entry, the card's href, etag and UID and a fingerprint of
// the entry as last synced.
//
// The state lives beside the book ("home.bok" -> "home.bok.sync") and is
// saved (crash-safely, replaceFile) right after every save of the book,
// never before: it names the book file it belongs to by the file's identity
// on disk (device, inode, size, modification and change times, to the
// nanosecond), taken after the book was written. Every write of a file
// changes its change time, which no program can set back, so when the book
// on disk has that identity it is exactly the file the state was saved
// with, and entry k of the state is the k-th entry of the file. Any other
// book (restored from its .BAK, moved or copied, changed by another
// program, or a crash between the two saves) makes the state stale: its
// entries are then matched by content only, and nothing is deleted on
// either side on its account.
//
// A record may be pending: its UID and href were chosen, and saved here,
// before the card was first sent, so that a sync cut short (a crash, a
// kill) and started again finds the card it may already have made under
// that very name instead of making a second one.
#pragma once

#include "book.h"
#include "status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace carddav {

struct Record {
    std::string href, etag, uid;
    std::uint64_t fingerprint = 0;   // of the entry as last synced
    int entry = -1;                  // its index in the book in memory; -1: none
    bool inexact = false;            // the book holds the card only as far as it can
    bool pending = false;            // chosen for a new card that the server may not have yet
};

struct SyncSettings {
    std::string server;              // as the user typed it
    std::string user;
    std::string collection;          // the address book's URL
    std::string certificate;         // SHA-256 of a certificate the user trusts (hex)
    bool onOpen = false, onSave = false;
    int everyMinutes = 0;            // 0: no timed sync
    bool configured() const { return !collection.empty(); }
};

struct SyncState {
    SyncSettings settings;
    std::string syncToken;
    std::string lastTime, lastOutcome;   // for the status bar
    std::vector<Record> records;
    bool stale = false;              // the book is not the one the state was saved with
    // Read from disk and not synced since (a restart): a sync that would
    // then delete many cards on the server asks first.
    bool restored = false;
    bool deletionsConfirmed = false; // the user said yes to that (never saved)
};

std::string StatePath(std::string_view bookPath);

// The identity of the book file at `path` as it is on disk now (see
// above); "" when it cannot be read.
std::string BookIdentity(const std::string& path);

// Reads the state of the book at `bookPath`, just loaded into `book`, and
// links its records to the entries. A missing state is an empty one; a
// damaged one is ignored (stale, no records) with the reason in the status.
Status LoadState(const std::string& bookPath, const Book& book, SyncState& state);

// Parses a state file's text (no linking; `entry` is the position in the file).
Status DecodeState(std::string_view text, SyncState& state, std::string& bookFingerprint);
std::string EncodeState(const SyncState& state, const Book& book, std::string_view bookFingerprint);

// Writes the state for `book`, which must be what the file at `bookPath`
// holds (just loaded or just saved): the state takes that file's identity.
Status SaveState(const std::string& bookPath, const Book& book, const SyncState& state);

// Links records to entries by content (a stale state, or after a load).
void LinkByContent(SyncState& state, const Book& book);

}  // namespace carddav
