// UTF-8, the suite's text in memory: one code point at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace utf8 {

// The code point that starts at `at`, moving `at` past it; nullopt (and `at`
// one byte on) when the byte there starts no complete, shortest-form
// sequence of a Unicode scalar value (overlong forms, surrogates and lead
// bytes from F5 up are refused).
std::optional<char32_t> next(std::string_view text, std::size_t& at);

// Whether the text is well-formed UTF-8: shortest forms only, no
// surrogates, nothing past U+10FFFF.
bool isValid(std::string_view text);

// Appends `codePoint` encoded.
void append(std::string& out, char32_t codePoint);

}  // namespace utf8
