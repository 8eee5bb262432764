// Numbers as people type them and as the settings store holds them: a
// decimal number with an optional sign, fraction and exponent ("7", "-5",
// "2.5", "1e2"), blanks around it allowed. Anything else, and a value too
// large for a double, is not a number. Rounding and ranges are the caller's.
#pragma once

#include <optional>
#include <string_view>

namespace numbers {

std::optional<double> readDecimal(std::string_view text);

}  // namespace numbers
