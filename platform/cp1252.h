// Windows-1252 at the file boundary.
//
// Every file the suite shares with the Windows programs holds text as one
// Windows-1252 byte per character; in memory the suite uses UTF-8.
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 code points of the same number, as Windows does, so any byte
// string survives a round trip unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cp1252 {

// Bytes -> UTF-8. Never fails.
std::string toUtf8(std::string_view bytes);
// The same into memory the caller provides: utf8Size(bytes) bytes at `out`;
// returns the end of what was written.
std::size_t utf8Size(std::string_view bytes);
char* toUtf8(std::string_view bytes, char* out);

// UTF-8 -> bytes; nullopt when a character has no Windows-1252 byte
// or the input is not valid UTF-8 (a cut sequence, an overlong form, a
// surrogate, a lead byte from F5 up), so nothing is silently replaced.
std::optional<std::string> fromUtf8(std::string_view utf8);
// The same into memory the caller provides (never more bytes than `utf8`
// has); returns the end of what was written, or nullptr.
char* fromUtf8(std::string_view utf8, char* out);

// Whether one Unicode code point has a Windows-1252 byte.
bool canEncode(char32_t codePoint);

// Upper and lower case of the letters Windows-1252 holds (A-Z, À-Þ, Š, Œ,
// Ž, Ÿ and their small forms); any other code point is returned unchanged.
char32_t upperCase(char32_t codePoint);
char32_t lowerCase(char32_t codePoint);

}  // namespace cp1252
