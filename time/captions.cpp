#include "captions.h"

namespace captions {

std::string groupDigits(std::uint64_t value, std::string_view separator) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string memoryCaption(std::uint64_t bytes, std::string_view separator) {
    // Whole kilobytes, the half rounded up, as the picture shows no decimals.
    return groupDigits((bytes + 512) / 1024, separator) + " Kb";
}

}  // namespace captions
