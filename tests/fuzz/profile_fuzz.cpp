// Any profile file, and any section, key and value (line breaks included):
// a write that reports success reads back as written, writes nothing the
// next read would take for another key, and written twice changes nothing.
#include "check.h"
#include "profile.h"
#include "safefile.h"
#include "scratch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// What read() gives for a value write() accepted.
std::string expected(std::string value) {
    std::replace_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    std::string_view v = trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string contents(const std::string& path) {
    std::string s;
    (void)readFile(path, s);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(200);
    const std::string other = input.ConsumeRandomLengthString(24);
    const std::string file = input.ConsumeRemainingBytesAsString();

    const std::string path = fuzzFolder() + "/fuzz.INI";
    putFile(path, file);
    ProfileFile ini(path);
    constexpr std::size_t kAll = 1 << 20;
    const std::string otherBefore = ini.read(section, other, "\x01unset", kAll);
    (void)ini.read(section, key, "", 10);  // cut by characters mid-text

    if (!ini.write(section, key, value)) return 0;
    FUZZ_CHECK(ini.read(section, key, "\x01unset", kAll) == expected(value));
    if (!sameName(other, key)) FUZZ_CHECK(ini.read(section, other, "\x01unset", kAll) == otherBefore);
    const std::string once = contents(path);
    FUZZ_CHECK(ini.write(section, key, value));
    FUZZ_CHECK(contents(path) == once);
    FUZZ_CHECK(ini.removeKey(section, key));
    return 0;
}
