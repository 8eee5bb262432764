// One entry as the book file stores it (a record): its eighteen fields in
// `kFileOrder`, each a signed 16-bit little-endian length L (0..32767)
// followed by L bytes of Windows-1252 text. An entry with every field empty
// is 36 zero bytes.
#pragma once

#include "entry.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace bookrecord {

// The fewest bytes a record takes: its eighteen lengths.
inline constexpr std::size_t kLeastBytes = 2 * kFieldCount;

// The length stored at `at` as the 16 bits they are (a negative one is
// 32,768 or more). One load, not two bytes put together: a walk over a
// file waits on each.
inline std::size_t storedLength(const char* at) {
    std::uint16_t raw;
    std::memcpy(&raw, at, 2);
    if constexpr (std::endian::native == std::endian::big) raw = static_cast<std::uint16_t>(raw >> 8 | raw << 8);
    return raw;
}

// What nextField gives for a field the bytes do not hold whole.
inline constexpr std::size_t kNotWhole = std::numeric_limits<std::size_t>::max();

// Where the field after the one at `at` starts, when `bytes` hold the one
// at `at` whole (its length non-negative and its text inside `bytes`);
// kNotWhole when they do not.
inline std::size_t nextField(std::string_view bytes, std::size_t at) {
    if (bytes.size() - at < 2) return kNotWhole;
    const std::size_t length = storedLength(bytes.data() + at);
    if (length > static_cast<std::size_t>(kMaxFieldLength) || length > bytes.size() - at - 2) return kNotWhole;
    return at + 2 + length;
}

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
