#include "cp1252.h"

#include "utf8.h"

#include <array>
#include <utility>

namespace cp1252 {
namespace {

// 0x80..0x9F; the five undefined bytes map to the C1 code point of the same
// number, as Windows' own conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t decodeByte(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : b;
}

// -1 when the code point has no byte.
int encodeCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

std::string toUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    appendUtf8(out, bytes);
    return out;
}

void appendUtf8(std::string& out, std::string_view bytes) {
    // Room for the longest form (three bytes each), trimmed after.
    const std::size_t from = out.size();
    out.resize(from + bytes.size() * 3);
    char* o = out.data() + from;
    for (unsigned char b : bytes) {
        const char32_t cp = decodeByte(b);
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

std::optional<std::string> fromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    if (!appendFromUtf8(out, s)) return std::nullopt;
    return out;
}

bool appendFromUtf8(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::optional<char32_t> cp = utf8::next(s, i);
        const int b = cp ? encodeCodePoint(*cp) : -1;
        if (b < 0) return false;
        out += static_cast<char>(b);
    }
    return true;
}

bool canEncode(char32_t codePoint) { return encodeCodePoint(codePoint) >= 0; }

// Capital and small letters outside the two Latin-1 runs.
constexpr std::pair<char32_t, char32_t> kOtherLetters[] = {
    {0x160, 0x161},  // Š š
    {0x152, 0x153},  // Œ œ
    {0x17D, 0x17E},  // Ž ž
    {0x178, 0xFF},   // Ÿ ÿ
};

char32_t upperCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ but ÷
    for (const auto& [capital, small] : kOtherLetters)
        if (c == small) return capital;
    return c;
}

char32_t lowerCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ but ×
    for (const auto& [capital, small] : kOtherLetters)
        if (c == capital) return small;
    return c;
}

}  // namespace cp1252
