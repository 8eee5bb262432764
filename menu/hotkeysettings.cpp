#include "hotkeysettings.h"

#include <cstdlib>
#include <strings.h>

namespace {
constexpr std::size_t kReadCapacity = 74;  // a 75-character buffer with its NUL
}

bool parseOption(std::string_view value) {
    const std::string text(value);
    if (strcasecmp(text.c_str(), "True") == 0) return true;
    if (text.empty()) return false;
    // A number counts as a boolean the way the file's writer meant it: non-zero is on.
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && number != 0.0;
}

HotkeySettings::HotkeySettings() : file_(kelmarConfigPath(kSettingsFileName)) {}

HotkeySettings::HotkeySettings(std::string path) : file_(std::move(path)) {}

std::string HotkeySettings::read(std::string_view section, std::string_view key) const {
    return file_.read(section, key, "", kReadCapacity);
}

bool HotkeySettings::write(std::string_view section, std::string_view key,
                           std::string_view value) const {
    return file_.write(section, key, value);
}

bool HotkeySettings::option(std::string_view key) const {
    return parseOption(read(kMinimizeSection, key));
}

bool HotkeySettings::setOption(std::string_view key, bool on) const {
    return write(kMinimizeSection, key, on ? "True" : "False");
}
