// What a book knows of its address book on a server: the sync settings and,
// for each synced entry, the card's href, etag and UID and a fingerprint of
// the entry as last synced.
//
// The state lives beside the book ("home.bok" -> "home.bok.sync"), so moving
// or copying the two keeps it, and it is saved (crash-safely, replaceFile)
// right after every save of the book. It names the book's content by a
// fingerprint of the file's bytes: when the book on disk is the one the
// state was saved with, entry k of the state is the k-th entry of the file.
// Any other book (restored from its .BAK, copied without the state, changed
// by another program, or a crash between the two saves) makes the state
// stale: entries are then matched by content only, and nothing is deleted
// on either side on its account.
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
};

std::string StatePath(std::string_view bookPath);

// The fingerprint of a book file's bytes.
std::string BookFingerprint(std::string_view bytes);

// Reads the state of the book whose file holds `bookBytes` and links its
// records to `book`'s entries. A missing state is an empty one; a damaged
// one is ignored (stale, no records) with the reason in the status.
Status LoadState(const std::string& bookPath, std::string_view bookBytes, const Book& book, SyncState& state);

// Parses a state file's text (no linking; `entry` is the position in the file).
Status DecodeState(std::string_view text, SyncState& state, std::string& bookFingerprint);
std::string EncodeState(const SyncState& state, const Book& book, std::string_view bookFingerprint);

// Writes the state for the book just saved (whose file holds `bookBytes`).
Status SaveState(const std::string& bookPath, std::string_view bookBytes, const Book& book, const SyncState& state);

// Links records to entries by content (a stale state, or after a load).
void LinkByContent(SyncState& state, const Book& book);

}  // namespace carddav
