#include "validation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace validation {

std::string hostOfEntry(std::string_view entry) {
    return std::string(entry.substr(0, entry.find(' ')));
}

std::optional<double> readNumber(std::string_view text) {
    std::size_t i = 0, n = text.size();
    auto blank = [&](std::size_t k) { return k < n && (text[k] == ' ' || text[k] == '\t'); };
    auto digit = [&](std::size_t k) { return k < n && std::isdigit(static_cast<unsigned char>(text[k])); };
    while (blank(i)) ++i;
    std::size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit(i)) return std::nullopt;
        while (digit(i)) ++i;
    }
    std::size_t end = i;
    while (blank(i)) ++i;
    if (i != n) return std::nullopt;
    std::string number(text.substr(start, end - start));
    double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> minuteCaption(std::string_view intervalText) {
    if (intervalText == "1") return "minute";
    if (intervalText.empty()) return std::nullopt;
    if (intervalText.find('.') != std::string_view::npos) return "(invalid)";
    auto value = readNumber(intervalText);
    if (!value || *value < modGeneral::kMinInterval || *value > modGeneral::kMaxInterval) return "(invalid)";
    return "minutes";
}

std::string openingMinuteCaption(std::string_view intervalText) {
    auto value = readNumber(intervalText);
    return value && *value == 1 ? "minute" : "minutes";
}

std::optional<int> parseInterval(std::string_view intervalText) {
    auto value = readNumber(intervalText);
    if (!value || *value < modGeneral::kMinInterval || *value > modGeneral::kMaxInterval) return std::nullopt;
    // Half to even, as the settings have always been converted.
    return static_cast<int>(std::nearbyint(*value));
}

}  // namespace validation
