// Captions the windows compute from plain values.
//
// - memoryCaption: total physical memory in kilobytes, digits grouped in
//   threes with the regional separator, then " Kb" (134217728 bytes read
//   "131,072 Kb").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace captions {

std::string groupDigits(std::uint64_t value, std::string_view separator);
std::string memoryCaption(std::uint64_t bytes, std::string_view separator);

}  // namespace captions
