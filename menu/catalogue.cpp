#include "catalogue.h"

#include "cp1252.h"
#include "filecoding.h"
#include "safefile.h"
#include "vocabulary.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr std::size_t kDescriptionAt = 0;
constexpr std::size_t kTargetAt = 40;
constexpr std::size_t kDisplayAt = 290;
constexpr std::size_t kMatchAt = 315;
constexpr std::size_t kSavedAt = 340;
constexpr std::size_t kActiveAt = 365;
constexpr std::size_t kKindAt = 367;
constexpr std::size_t kDeletedAt = 369;

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One field as file bytes, padded or cut to `width`; false when unstorable.
bool putField(std::string& record, std::size_t at, std::size_t width, std::string_view text) {
    auto bytes = cp1252::fromUtf8(text);
    if (!bytes) return false;
    bytes->resize(width, ' ');
    record.replace(at, width, *bytes);
    return true;
}

std::string getField(std::string_view record, std::size_t at, std::size_t width) {
    return cp1252::toUtf8(record.substr(at, width));
}

Status errnoStatus(int code, const std::string& what) { return Status::failure(code, what + ": " + std::strerror(code)); }

}  // namespace

std::string fitField(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + 1;
        while (end < text.size() && isContinuationByte(text[end])) ++end;
        if (characters == width) break;
        out.append(text.substr(i, end - i));
        ++characters;
        i = end;
    }
    out.append(width - characters, ' ');
    return out;
}

std::string fieldValue(std::string_view field) {
    const auto last = field.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(field.substr(0, last + 1));
}

bool canStoreText(std::string_view text) { return cp1252::fromUtf8(text).has_value(); }

CatalogueEntry makeEntry(std::string_view description, std::string_view target,
                         std::string_view hotkeyDisplay, std::int16_t kind) {
    CatalogueEntry entry;
    entry.description = fitField(description, kDescriptionWidth);
    entry.target = fitField(target, kTargetWidth);
    entry.hotkeyDisplay = fitField(hotkeyDisplay, kHotkeyWidth);
    entry.hotkeyMatch = paddedLowerTail(hotkeyDisplay);
    entry.hotkeySaved = entry.hotkeyMatch;
    entry.active = 1;
    entry.kind = kind;
    entry.deleted = 0;
    return entry;
}

std::string listLine(const CatalogueEntry& entry) {
    return fitField(entry.description, kDescriptionWidth) + "\t   " +
           fitField(entry.hotkeyDisplay, kHotkeyWidth);
}

std::string encodeRecord(const CatalogueEntry& e) {
    std::string record(kRecordSize, ' ');
    if (!putField(record, kDescriptionAt, kDescriptionWidth, e.description) ||
        !putField(record, kTargetAt, kTargetWidth, e.target) ||
        !putField(record, kDisplayAt, kHotkeyWidth, e.hotkeyDisplay) ||
        !putField(record, kMatchAt, kHotkeyWidth, e.hotkeyMatch) ||
        !putField(record, kSavedAt, kHotkeyWidth, e.hotkeySaved))
        return {};
    filecoding::writeInt16(record, kActiveAt, e.active);
    filecoding::writeInt16(record, kKindAt, e.kind);
    filecoding::writeInt16(record, kDeletedAt, e.deleted);
    return record;
}

CatalogueEntry decodeRecord(std::string_view r) {
    CatalogueEntry e;
    e.description = getField(r, kDescriptionAt, kDescriptionWidth);
    e.target = getField(r, kTargetAt, kTargetWidth);
    e.hotkeyDisplay = getField(r, kDisplayAt, kHotkeyWidth);
    e.hotkeyMatch = getField(r, kMatchAt, kHotkeyWidth);
    e.hotkeySaved = getField(r, kSavedAt, kHotkeyWidth);
    e.active = filecoding::readInt16(r, kActiveAt);
    e.kind = filecoding::readInt16(r, kKindAt);
    e.deleted = filecoding::readInt16(r, kDeletedAt);
    return e;
}

std::string backupName(std::string_view fileName) { return filecoding::backupPath(fileName, ".bak"); }

Status Catalogue::load(const std::string& fileName, EntryList& list) {
    ++generation_;
    entries_.clear();
    fileName_ = fileName;
    // A missing catalogue starts empty, and exists from now on.
    if (Status created = filecoding::createIfMissing(fileName, 0644); !created.ok()) return created;
    // Reading a folder fails, and reading a pipe would wait for a writer.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) return errnoStatus(errno, "open " + fileName);
    if (!S_ISREG(info.st_mode)) return errnoStatus(EINVAL, fileName + " is not a file");

    std::string content;
    if (Status read = readFile(fileName, content); !read.ok()) return read;

    const std::size_t records = content.size() / kRecordSize;
    entries_.reserve(records);
    const std::string_view bytes(content);
    for (std::size_t r = 0; r < records; ++r) {
        entries_.push_back(decodeRecord(bytes.substr(r * kRecordSize, kRecordSize)));
        addListLine(static_cast<int>(r), list);
    }
    return {};
}

Status Catalogue::save(const std::string& fileName) const {
    std::string content;
    content.reserve(entries_.size() * kRecordSize);
    for (const CatalogueEntry& entry : entries_) {
        if (entry.deleted == 1) continue;
        const std::string record = encodeRecord(entry);
        if (record.empty())
            return Status::failure(EILSEQ, "\"" + fieldValue(entry.description) +
                                               "\" holds characters the catalogue file cannot store");
        content += record;
    }
    return replaceFile(fileName, content, backupName(fileName));
}

Status Catalogue::append(CatalogueEntry entry, EntryList& list) {
    entry.active = 1;
    ++generation_;
    entries_.push_back(std::move(entry));
    addListLine(size() - 1, list);
    return save();
}

void Catalogue::addListLine(int index, EntryList& list) const {
    if (index < 0 || index >= size()) return;
    list.addLine(listLine(entries_[static_cast<std::size_t>(index)]), index);
}

bool Catalogue::hotkeyInUse(std::string_view candidate) const {
    if (candidate.empty()) return true;
    for (const CatalogueEntry& entry : entries_)
        if (fieldValue(entry.hotkeySaved) == candidate) return true;
    return false;
}

Clash Catalogue::findClash(std::string_view nameOrTarget, bool compareTarget,
                           std::string_view hotkey) const {
    for (const CatalogueEntry& entry : entries_) {
        const std::string& field = compareTarget ? entry.target : entry.description;
        if (fieldValue(field) == nameOrTarget) return Clash::NameOrTarget;
        if (fieldValue(entry.hotkeyMatch) == hotkey) return Clash::Hotkey;
    }
    return Clash::None;
}

const std::vector<int>& Catalogue::entriesMatching(const std::string& match) const {
    if (indexed_ != generation_) {
        byMatch_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].deleted != 1) byMatch_[entries_[i].hotkeyMatch].push_back(static_cast<int>(i));
        indexed_ = generation_;
    }
    static const std::vector<int> none;
    const auto found = byMatch_.find(match);
    return found == byMatch_.end() ? none : found->second;
}
