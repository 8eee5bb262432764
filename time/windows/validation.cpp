#include "validation.h"

#include "numbers.h"

#include <cmath>

namespace validation {

std::string hostOfEntry(std::string_view entry) {
    return std::string(entry.substr(0, entry.find(' ')));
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
