// The book file (".bok") and its backup (".BAK").
//
// Format: no header, count or trailer; an empty book is zero bytes. Each
// entry is its eighteen fields in `kFileOrder`; each field is a signed
// 16-bit little-endian length L (0..32767) followed by L bytes of
// Windows-1252 text. An entry with every field empty is 36 zero bytes.
//
// LoadBook reads the whole file into memory the book keeps; each entry
// decodes its texts from there when they are first read (entry.h), and is
// written back as it was read until it changes. A file that ends inside an
// entry (or holds a negative length) is damaged: the entries completed
// before the damage are loaded and listed, what was read of the broken entry is kept unlisted (so
// the next save writes it back, its missing fields empty), and the result
// says where the damage is.
//
// SaveBook writes the live entries in book order through replaceFile(): the
// complete new file is written and flushed first, then the old file becomes
// the backup (replacing the older backup) and the new one takes its place.
// On any failure nothing on disk changes and the result says why.
#pragma once

#include "book.h"
#include "status.h"

#include <cstdint>
#include <string>
#include <string_view>

// The backup's path: home.bok -> home.BAK, a name without a three-letter
// extension gets ".BAK" added (filecoding::backupPath); a ".BAK" book is its
// own backup.
std::string BackupPath(std::string_view bookPath);

struct LoadResult {
    Status status;                 // ok; or errno and why the file could not be read or is damaged
    bool damaged = false;          // read, but broken at damageAt
    int listed = 0;                // entries loaded and listed
    std::uint64_t damageAt = 0;    // damaged: offset of the broken field's length
    bool notABook = false;         // not an address book at all: nothing of it was taken
    bool ok() const { return status.ok(); }
    bool cannotOpen() const { return !status.ok() && !damaged; }
};

// Replaces `book` by the file's contents. A missing file is created empty
// (that is how a new book comes to exist); a book that cannot be read leaves
// `book` empty.
LoadResult LoadBook(const std::string& path, Book& book);

// The same, from bytes already in memory (no file is touched).
LoadResult DecodeBook(std::string_view bytes, Book& book);

struct SaveResult {
    Status status;                 // ok, or errno and why nothing was saved
    bool noPath = false;           // there was no file to save to, so nothing was written
    bool ok() const { return status.ok() && !noPath; }
    bool failed() const { return !status.ok(); }
};

// Writes the live entries to `path`, keeping the previous file as the
// backup. An empty path writes nothing (noPath). A field that the file
// cannot hold (longer than 32,767 characters, or a character Windows-1252
// lacks) fails the save before anything is written.
SaveResult SaveBook(const std::string& path, const Book& book);

// The file's bytes for the live entries; fails (EILSEQ or EOVERFLOW, saying
// which field of which entry) when a field cannot be stored.
Status EncodeBook(const Book& book, std::string& bytes);

// Texts for the user.
std::string LoadFailureMessage(const std::string& path, const LoadResult& result);
std::string SaveFailureMessage(const std::string& path, const SaveResult& result);
