#include "settings.h"

#include <charconv>

namespace {
// Long enough for any path the system accepts.
constexpr std::size_t kPathCapacity = 4096;
}  // namespace

SettingsFile::SettingsFile() : profile_(kelmarConfigPath("ADDRESS.INI")) {}

SettingsFile::SettingsFile(std::string path) : profile_(std::move(path)) {}

std::string SettingsFile::ReadSetting(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    return profile_.read(section, key, defaultValue, kSettingCapacity);
}

bool SettingsFile::WriteSetting(std::string_view section, std::string_view key,
                                std::string_view text) const {
    return profile_.write(section, key, text);
}

bool SettingsFile::ReadNumber(SettingKey k, int& value) const {
    const std::optional<int> number = ParseNumber(ReadSetting(k));
    if (number) value = *number;
    return number.has_value();
}

std::string SettingsFile::ReadBookPath() const {
    return profile_.read(setting::BookPath.section, setting::BookPath.key, {}, kPathCapacity);
}

bool SettingsFile::WriteBookPath(std::string_view path) const {
    return WriteSetting(setting::BookPath, path);
}

std::optional<int> ParseNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
