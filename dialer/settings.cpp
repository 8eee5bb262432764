#include "settings.h"

#include "cp1252.h"

#include <charconv>

namespace {

// Long enough for any path the system accepts (a URI takes three bytes for
// some characters).
constexpr std::size_t kPathCapacity = 3 * 4096;

constexpr std::string_view kFileUri = "file://";

// A path with characters Windows-1252 lacks is kept as a file URI, which no
// path the file could otherwise hold begins with.
std::string toFileUri(std::string_view path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri(kFileUri);
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// Whether the settings file gives the path back unchanged: Windows-1252
// text without line breaks, blanks at either end or enclosing quotes.
bool storedAsIs(std::string_view path) {
    if (path.empty()) return true;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool quoted = path.size() >= 2 && (path.front() == '"' || path.front() == '\'') && path.back() == path.front();
    return cp1252::fromUtf8(path) && !path.starts_with(kFileUri) && path.find_first_of("\r\n") == std::string_view::npos &&
           !blank(path.front()) && !blank(path.back()) && !quoted;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string fromFileUri(std::string_view uri) {
    std::string path;
    for (std::size_t i = kFileUri.size(); i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hexDigit(uri[i + 1]) >= 0 && hexDigit(uri[i + 2]) >= 0) {
            path += static_cast<char>(hexDigit(uri[i + 1]) * 16 + hexDigit(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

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
    const std::string value = profile_.read(setting::BookPath.section, setting::BookPath.key, {}, kPathCapacity);
    return value.starts_with(kFileUri) ? fromFileUri(value) : value;
}

bool SettingsFile::WriteBookPath(std::string_view path) const {
    return WriteSetting(setting::BookPath, storedAsIs(path) ? std::string(path) : toFileUri(path));
}

std::string SettingsFile::ReadPassword() const {
    return profile_.read(setting::Password.section, setting::Password.key, {}, 256);
}

bool SettingsFile::WritePassword(std::string_view stored) const {
    return profile_.writeSecret(setting::Password.section, setting::Password.key, stored);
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

Rgb DecodeColour(int stored) { return {stored & 0xff, (stored >> 8) & 0xff, (stored >> 16) & 0xff}; }

int EncodeColour(Rgb colour) { return colour.red + 256 * colour.green + 65536 * colour.blue; }

std::string BookPassword(std::string_view stored) {
    // Four characters, not bytes: the text is UTF-8 here.
    std::string password;
    int characters = 0;
    for (std::size_t i = 0; i < stored.size() && characters < 4; ++characters) {
        std::size_t length = 1;
        while (i + length < stored.size() && (static_cast<unsigned char>(stored[i + length]) & 0xC0) == 0x80)
            ++length;
        password.append(stored.substr(i, length));
        i += length;
    }
    password.append(static_cast<std::size_t>(4 - characters), ' ');
    return password;
}
