#include "catalogue.h"

#include "cp1252.h"
#include "safefile.h"
#include "vocabulary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::int16_t readInt16(std::string_view bytes, std::size_t at) {
    const auto lo = static_cast<unsigned char>(bytes[at]);
    const auto hi = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

void writeInt16(std::string& bytes, std::size_t at, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<char>(u & 0xFF);
    bytes[at + 1] = static_cast<char>(u >> 8);
}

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

FileStatus errnoStatus(int code, const std::string& what) {
    return {code, what + ": " + std::strerror(code)};
}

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
    writeInt16(record, kActiveAt, e.active);
    writeInt16(record, kKindAt, e.kind);
    writeInt16(record, kDeletedAt, e.deleted);
    return record;
}

CatalogueEntry decodeRecord(std::string_view r) {
    CatalogueEntry e;
    e.description = getField(r, kDescriptionAt, kDescriptionWidth);
    e.target = getField(r, kTargetAt, kTargetWidth);
    e.hotkeyDisplay = getField(r, kDisplayAt, kHotkeyWidth);
    e.hotkeyMatch = getField(r, kMatchAt, kHotkeyWidth);
    e.hotkeySaved = getField(r, kSavedAt, kHotkeyWidth);
    e.active = readInt16(r, kActiveAt);
    e.kind = readInt16(r, kKindAt);
    e.deleted = readInt16(r, kDeletedAt);
    return e;
}

std::string backupName(std::string_view fileName) {
    const std::string_view stem =
        fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
    return std::string(stem) + ".bak";
}

FileStatus Catalogue::load(const std::string& fileName, EntryList& list) {
    entries_.clear();
    fileName_ = fileName;
    // A missing catalogue starts empty, and exists from now on.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return errnoStatus(errno, "open " + fileName);
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return errnoStatus(EINVAL, fileName + " is not a file");

    std::string content;
    FileError error;
    if (!readFile(fileName, &content, &error)) return {error.code, error.message};

    const std::size_t records = content.size() / kRecordSize;
    entries_.reserve(records);
    const std::string_view bytes(content);
    for (std::size_t r = 0; r < records; ++r) {
        entries_.push_back(decodeRecord(bytes.substr(r * kRecordSize, kRecordSize)));
        addListLine(static_cast<int>(r), list);
    }
    return {};
}

FileStatus Catalogue::save(const std::string& fileName) const {
    std::string content;
    content.reserve(entries_.size() * kRecordSize);
    for (const CatalogueEntry& entry : entries_) {
        if (entry.deleted == 1) continue;
        const std::string record = encodeRecord(entry);
        if (record.empty())
            return {EILSEQ, "\"" + fieldValue(entry.description) +
                                "\" holds characters the catalogue file cannot store"};
        content += record;
    }
    FileError error;
    if (!replaceFile(fileName, content, backupName(fileName), &error))
        return {error.code ? error.code : EIO, error.message};
    return {};
}

FileStatus Catalogue::append(CatalogueEntry entry, EntryList& list) {
    entry.active = 1;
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
