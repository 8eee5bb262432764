#include "validation.h"

#include "numbers.h"

#include <cmath>

namespace validation {

std::string hostOfEntry(std::string_view entry) {
    // Blanks before the name (a pasted host) are no part of it; an entry of
    // blanks alone names no host.
    const auto start = entry.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    entry.remove_prefix(start);
    return std::string(entry.substr(0, entry.find_first_of(" \t")));
}

std::optional<std::string> minuteCaption(std::string_view intervalText) {
    if (intervalText == "1") return "minute";
    if (intervalText.empty()) return std::nullopt;
    if (intervalText.find('.') != std::string_view::npos) return "(invalid)";
    auto value = numbers::readDecimal(intervalText);
    if (!value || *value < modGeneral::kMinInterval || *value > modGeneral::kMaxInterval) return "(invalid)";
    return "minutes";
}

std::string openingMinuteCaption(std::string_view intervalText) {
    auto value = numbers::readDecimal(intervalText);
    return value && *value == 1 ? "minute" : "minutes";
}

std::optional<int> parseInterval(std::string_view intervalText) {
    auto value = numbers::readDecimal(intervalText);
    if (!value || *value < modGeneral::kMinInterval || *value > modGeneral::kMaxInterval) return std::nullopt;
    // Half to even, as the settings have always been converted.
    return static_cast<int>(std::nearbyint(*value));
}

}  // namespace validation
