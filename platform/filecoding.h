// Codings the launcher's and the dialer's files share: little-endian signed
// 16-bit fields, the backup's name beside a data file, and a missing data
// file coming to exist empty.
#pragma once

#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace filecoding {

// The 16-bit field at `at` (bytes.size() >= at + 2).
inline std::int16_t readInt16(std::string_view bytes, std::size_t at) {
    const auto lo = static_cast<unsigned char>(bytes[at]);
    const auto hi = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}
// Overwrites the two bytes at `at` (bytes.size() >= at + 2).
void writeInt16(std::string& bytes, std::size_t at, std::int16_t value);
inline void appendInt16(std::string& bytes, std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    const char two[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    bytes.append(two, 2);
}

// The backup beside `path`: a name ending in a dot and three characters
// ("home.bok", "key.bok") has those four replaced by `extension` (".BAK",
// ".bak"); any other name gets `extension` appended ("notes" ->
// "notes.BAK"), so the backup always stays beside its file under its own
// name.
std::string backupPath(std::string_view path, std::string_view extension);

// Creates `path` empty (with `mode`, less the umask) when nothing by that
// name exists; an existing file is left alone. The failure says which file
// could not be created and why.
Status createIfMissing(const std::string& path, unsigned mode);

}  // namespace filecoding
