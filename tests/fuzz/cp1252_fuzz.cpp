// Windows-1252 both ways: any bytes survive a round trip, and UTF-8 is
// accepted only in the one form the conversion itself writes (no overlong
// forms, surrogates or stray bytes that could hide a line break).
#include "check.h"
#include "cp1252.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = cp1252::toUtf8(input);
    const auto back = cp1252::fromUtf8(utf8);
    FUZZ_CHECK(back && *back == input);

    if (const auto bytes = cp1252::fromUtf8(input)) FUZZ_CHECK(cp1252::toUtf8(*bytes) == input);
    return 0;
}
