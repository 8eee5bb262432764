#include "properstring.h"

#include "cp1252.h"
#include "utf8.h"

namespace {

// One code point at `i` of `text` (advancing `i`); a byte that starts no
// valid UTF-8 sequence gives kRawByte and is copied as it is.
constexpr char32_t kRawByte = 0xFFFFFFFF;

char32_t decode(std::string_view text, std::size_t& i) { return utf8::next(text, i).value_or(kRawByte); }

// First character upper case; the rest lower case when `lowerRest`.
std::string proper(std::string_view text, bool lowerRest) {
    const std::string trimmed = trimBlanks(text);
    if (trimmed.empty()) return std::string(text);
    std::string out;
    out.reserve(trimmed.size() + 2);
    std::size_t i = 0;
    const auto next = [&](char32_t (*mapping)(char32_t)) {
        const std::size_t at = i;
        const char32_t c = decode(trimmed, i);
        if (c == kRawByte) out += trimmed[at];
        else utf8::append(out, mapping(c));
    };
    next(cp1252::upperCase);
    if (!lowerRest) return out + trimmed.substr(i);
    while (i < trimmed.size()) next(cp1252::lowerCase);
    return out;
}

}  // namespace

std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string ProperString(std::string_view text) { return proper(text, true); }
std::string ProperString2(std::string_view text) { return proper(text, true); }
std::string ProperString3(std::string_view text) { return proper(text, false); }
