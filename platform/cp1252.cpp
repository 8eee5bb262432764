#include "cp1252.h"

#include "utf8.h"

#include <array>
#include <cstdint>
#include <cstring>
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

// Whether the eight bytes from `at` are there and plain ASCII (the same in
// both codings), to be copied as they are.
bool eightAscii(std::string_view text, std::size_t at) {
    if (text.size() - at < 8) return false;
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

std::string toUtf8(std::string_view bytes) {
    std::string out(utf8Size(bytes), '\0');
    toUtf8(bytes, out.data());
    return out;
}

std::size_t utf8Size(std::string_view bytes) {
    std::size_t size = bytes.size();
    for (unsigned char b : bytes)
        if (b >= 0x80) size += decodeByte(b) < 0x800 ? 1 : 2;
    return size;
}

char* toUtf8(std::string_view bytes, char* o) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (eightAscii(bytes, i)) {
            std::memcpy(o, bytes.data() + i, 8);
            o += 8;
            i += 8;
            continue;
        }
        const char32_t cp = decodeByte(static_cast<unsigned char>(bytes[i++]));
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
    return o;
}

std::optional<std::string> fromUtf8(std::string_view s) {
    std::string out(s.size(), '\0');
    const char* end = fromUtf8(s, out.data());
    if (!end) return std::nullopt;
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

char* fromUtf8(std::string_view s, char* o) {
    for (std::size_t i = 0; i < s.size();) {
        if (eightAscii(s, i)) {
            std::memcpy(o, s.data() + i, 8);
            o += 8;
            i += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        // Latin-1 letters from U+00A0 (C2 A0 .. C3 BF) are their own byte.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            const unsigned cp = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
            if ((next & 0xC0) == 0x80 && cp >= 0xA0) {
                *o++ = static_cast<char>(cp);
                i += 2;
                continue;
            }
        }
        const std::optional<char32_t> cp = utf8::next(s, i);
        const int b = cp ? encodeCodePoint(*cp) : -1;
        if (b < 0) return nullptr;
        *o++ = static_cast<char>(b);
    }
    return o;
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
