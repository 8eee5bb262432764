// The hotkey catalogue: the launcher's bindings and their file "key.bok".
//
// An entry's text fields are held padded to their fixed widths, in UTF-8,
// exactly as the file holds them (one Windows-1252 byte per character);
// fieldValue() gives a field without its padding.
//
// File layout: fixed records of 371 bytes, no header; record n (from 1) is
// index n-1. Offsets: description 0 (40), target 40 (250), hotkeyDisplay 290
// (25), hotkeyMatch 315 (25), hotkeySaved 340 (25), then little-endian signed
// 16-bit active 365, kind 367, deleted 369. A trailing partial record is
// ignored. Save writes every entry whose deleted is not 1, densely, and keeps
// the previous file as the backup ("key.bok" -> "key.bak"); the file is
// replaced safely, so a failed save leaves the old file and backup as they were.
//
// The file name is used as given (the launcher passes the bare "key.bok",
// i.e. relative to the current directory).
#pragma once

#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::size_t kDescriptionWidth = 40;
inline constexpr std::size_t kTargetWidth = 250;
inline constexpr std::size_t kRecordSize = 371;
inline constexpr const char* kCatalogueFileName = "key.bok";
// Written into hotkeyMatch while an entry is inactive; equals no poll row.
inline constexpr const char* kInactiveMatch = "ffff";

// What an entry does when executed.
enum EntryKind : std::int16_t {
    kKindOpen = 1,            // program, document, folder or web address
    kKindFunction = 2,        // built-in function named by description
    kKindCdOpenWait = 3,      // two-drive setup
    kKindCdCloseWait = 4,
    kKindCdOpen = 5,          // one-drive setup
    kKindCdClose = 6,
    kKindDriveSwitch = 8,     // "Master Drive Hotkey"
};

struct CatalogueEntry {
    std::string description;    // 40 characters, padded
    std::string target;         // 250
    std::string hotkeyDisplay;  // 25
    std::string hotkeyMatch;    // 25
    std::string hotkeySaved;    // 25
    std::int16_t active = 0;
    std::int16_t kind = 0;
    std::int16_t deleted = 0;

    bool operator==(const CatalogueEntry&) const = default;
};

// `text` blank-padded or cut to `width` characters (not bytes).
std::string fitField(std::string_view text, std::size_t width);
// A field without its trailing padding blanks.
std::string fieldValue(std::string_view field);
// Whether `text` can be stored in the file (every character has a
// Windows-1252 byte). Callers refuse other text before it reaches an entry.
bool canStoreText(std::string_view text);

// A new active entry with every field fitted; hotkeyMatch and hotkeySaved
// both hold the padded lower-tail form of `hotkeyDisplay`.
CatalogueEntry makeEntry(std::string_view description, std::string_view target,
                         std::string_view hotkeyDisplay, std::int16_t kind);

// The line that stands for an entry in the entry list: description (40,
// padded), a TAB, three blanks, hotkeyDisplay (25).
std::string listLine(const CatalogueEntry& entry);

// One record of the file. encodeRecord() is empty when a field holds a
// character Windows-1252 cannot store.
std::string encodeRecord(const CatalogueEntry& entry);
CatalogueEntry decodeRecord(std::string_view record);  // record.size() >= kRecordSize

// "key.bok" -> "key.bak" (filecoding::backupPath with ".bak").
std::string backupName(std::string_view fileName);

// The list the catalogue fills (the main window's List1). Lines are found by
// their item data, the catalogue index.
class EntryList {
public:
    virtual ~EntryList() = default;
    virtual void clear() = 0;
    virtual void addLine(const std::string& text, int index) = 0;
    virtual void removeLine(int index) = 0;
};

// A failed file operation's box shows kLoadErrorText or kSaveErrorText
// titled with the error's number and text: "13:open key.bok: Permission denied".
inline std::string errorTitle(const Status& status) { return std::to_string(status.code()) + ":" + status.text(); }
inline constexpr const char* kSaveErrorText = "An error occurred saving the file.";
inline constexpr const char* kLoadErrorText = "an error occurrred opening the file.";

// The refusal of a combination another entry already has.
inline constexpr const char* kHotkeyUsedText = "This hotkey is already being used\rPlease Select another";

// Which field of the dialog's duplicate check a candidate is compared with.
enum class Clash { None, NameOrTarget, Hotkey };

class Catalogue {
public:
    // Changes through this reference are seen by entriesMatching() from its
    // next call on: make them before anything can run a poll tick.
    std::vector<CatalogueEntry>& entries() {
        ++generation_;
        return entries_;
    }
    const std::vector<CatalogueEntry>& entries() const { return entries_; }
    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }

    // Replaces the catalogue with the file's records and adds each one's list
    // line to `list` (which it does not clear). A missing file is created
    // empty. On a read error the catalogue keeps what was read so far.
    // Remembers the file name for save() and append().
    Status load(const std::string& fileName, EntryList& list);

    // Writes every entry whose deleted is not 1, keeping the old file as
    // its backup.
    Status save(const std::string& fileName) const;
    Status save() const { return save(fileName_); }

    // Adds `entry` (active set to 1) at the next index, adds its line to
    // `list` and saves to the remembered file name.
    Status append(CatalogueEntry entry, EntryList& list);

    // Adds the list line of entry `index` to `list`.
    void addListLine(int index, EntryList& list) const;

    // In use when empty, or equal (case-sensitive, padding removed) to the
    // hotkeySaved value of any entry, inactive and deleted ones included.
    bool hotkeyInUse(std::string_view candidate) const;

    // The add dialog's check, entry by entry in index order: the name (or
    // target) against each entry's description (or target), then the hotkey
    // against its hotkeyMatch; the first clash found is reported.
    Clash findClash(std::string_view nameOrTarget, bool compareTarget,
                    std::string_view hotkey) const;

    // The indices, ascending, of the entries not deleted whose hotkeyMatch
    // is exactly `match`: the poll looks the held combination up here
    // instead of comparing every entry. Built on first use after a change.
    const std::vector<int>& entriesMatching(const std::string& match) const;

    const std::string& fileName() const { return fileName_; }

private:
    std::vector<CatalogueEntry> entries_;
    std::uint64_t generation_ = 0;
    mutable std::uint64_t indexed_ = ~std::uint64_t{0};
    mutable std::unordered_map<std::string, std::vector<int>> byMatch_;
    std::string fileName_ = kCatalogueFileName;
};
