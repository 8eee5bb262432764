// One entry as the book file stores it (a record): its eighteen fields in
// `kFileOrder`, each a signed 16-bit little-endian length L (0..32767)
// followed by L bytes of Windows-1252 text. An entry with every field empty
// is 36 zero bytes.
#pragma once

#include "entry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bookrecord {

// The fewest bytes a record takes: its eighteen lengths.
inline constexpr std::size_t kLeastBytes = 2 * kFieldCount;

// The bytes of the record at `at` when `bytes` hold it whole (each length
// non-negative and its text inside `bytes`), 0 when they do not.
std::size_t wholeRecordBytes(std::string_view bytes, std::size_t at);

// The Windows-1252 texts of a whole record, in file order.
std::array<std::string_view, kFieldCount> texts(std::string_view record);

// The texts of a whole record as UTF-8 into `packed`, one after the other,
// each followed by a NUL, `ends[i]` being where text i ends (as for
// Entry::fromPacked).
void decodeTexts(std::string_view record, std::string& packed, std::array<std::uint32_t, kFieldCount>& ends);

// The record's two name fields (the list text's), without the rest.
struct NameFields {
    std::string_view last, first;  // Windows-1252
};
NameFields nameFields(std::string_view record);

}  // namespace bookrecord
