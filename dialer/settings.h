// The dialer's settings file, ADDRESS.INI, in the Kelmar folder of the
// user's configuration ($XDG_CONFIG_HOME/Kelmar/ADDRESS.INI).
//
// ReadSetting returns at most 74 characters of the stored text; a missing
// file or key reads as the default. Sections and keys match without regard
// to case ("Password info" and "password info" are one section).
// WriteSetting creates the file, section or key as needed and leaves every
// other line as it was; it returns false when the value could not be stored
// (callers that follow the documented behaviour ignore it).
//
// Every call reads the file afresh: there is no in-memory copy.
#pragma once

#include "profile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kSettingCapacity = 74;

// A section and key of ADDRESS.INI.
struct SettingKey {
    std::string_view section;
    std::string_view key;
};

namespace setting {
inline constexpr SettingKey Caption1{"Caption info", "Message1"};
inline constexpr SettingKey Caption2{"Caption info", "Message2"};
inline constexpr SettingKey Caption3{"Caption info", "Message3"};
inline constexpr SettingKey Port{"commport info", "Message1"};          // 1-4
inline constexpr SettingKey ModemActive{"commport info", "Message2"};   // "1"/"0"
inline constexpr SettingKey CommportUnused{"commport info", "Message3"};
inline constexpr SettingKey TextColour{"color info", "Message1"};       // r + 256 g + 65536 b
inline constexpr SettingKey PasswordEnabled{"password info", "Message1"};  // "1"/"0"
inline constexpr SettingKey Password{"password info", "Message2"};
inline constexpr SettingKey BookPath{"openfile info", "Message1"};
inline constexpr SettingKey ReturnAddress1{"return info", "Message1"};
inline constexpr SettingKey ReturnAddress2{"return info", "Message2"};
inline constexpr SettingKey ReturnAddress3{"return info", "Message3"};
inline constexpr SettingKey ReturnAddress4{"return info", "Message4"};
}  // namespace setting

class SettingsFile {
public:
    // The user's ADDRESS.INI.
    SettingsFile();
    explicit SettingsFile(std::string path);

    const std::string& path() const { return profile_.path(); }

    std::string ReadSetting(std::string_view section, std::string_view key,
                            std::string_view defaultValue = {}) const;
    bool WriteSetting(std::string_view section, std::string_view key, std::string_view text) const;

    std::string ReadSetting(SettingKey k, std::string_view defaultValue = {}) const {
        return ReadSetting(k.section, k.key, defaultValue);
    }
    bool WriteSetting(SettingKey k, std::string_view text) const {
        return WriteSetting(k.section, k.key, text);
    }

    // A number setting: `value` takes the stored decimal number, and keeps
    // what it held when the key is missing or its text is not a number.
    // True when the value was taken.
    bool ReadNumber(SettingKey k, int& value) const;

    // The current book path. Paths are read whole, not cut to 74
    // characters: a cut path would open (and at exit create) a wrong file.
    // A path with characters Windows-1252 lacks is stored as a file URI
    // ("file:///home/%CE%B1/book.bok") and read back as the path.
    std::string ReadBookPath() const;
    bool WriteBookPath(std::string_view path) const;

    // The stored book password (password.h), whole: its hash is longer
    // than 74 characters.
    std::string ReadPassword() const;
    // Stores it; the file becomes the user's alone (the hash is a secret).
    bool WritePassword(std::string_view stored) const;

private:
    ProfileFile profile_;
};

// The text colour as stored: red + 256 x green + 65536 x blue.
struct Rgb {
    int red = 0, green = 0, blue = 0;
};
Rgb DecodeColour(int stored);
int EncodeColour(Rgb colour);

// The book password as the login compares it: the stored text cut or
// padded with blanks to four characters.
std::string BookPassword(std::string_view stored);

// A whole decimal integer ("42", "-7", blanks around allowed); nullopt for
// anything else ("", "12abc", out of range).
std::optional<int> ParseNumber(std::string_view text);
