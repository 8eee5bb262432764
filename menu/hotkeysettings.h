// The launcher's options in "hotkey.INI" (sections "minimize" and "cdrom").
//
// Values are read with a capacity of 74 characters (a 75-character buffer)
// and a missing key reads as empty. An option reads as on only for "True"
// (any letter case) or a non-zero number; a missing, empty or unreadable
// value reads as off, for the menus and the start-up behaviour alike.
#pragma once

#include "profile.h"

#include <string>
#include <string_view>

inline constexpr const char* kSettingsFileName = "hotkey.INI";

inline constexpr const char* kMinimizeSection = "minimize";
inline constexpr const char* kMinimizeAfterStartKey = "message2";  // mnuminimize
inline constexpr const char* kAutostartKey = "message3";           // mnuauto
inline constexpr const char* kAutominKey = "message4";             // automin

inline constexpr const char* kCdromSection = "cdrom";
inline constexpr const char* kMasterDriveKey = "message13";
inline constexpr const char* kCdSetupKey = "message15";   // "2" one drive, "1" two, "0" none
inline constexpr const char* kOtherDriveKey = "message17";
inline constexpr const char* kTwoDriveMarkKey = "message18";

inline constexpr const char* kCdSetupOneDrive = "2";
inline constexpr const char* kCdSetupTwoDrives = "1";
inline constexpr const char* kCdSetupNone = "0";

// "True"/"False" as the file holds them.
bool parseOption(std::string_view value);

class HotkeySettings {
public:
    // The settings file in the Kelmar configuration folder.
    HotkeySettings();
    explicit HotkeySettings(std::string path);

    const std::string& path() const { return file_.path(); }

    std::string read(std::string_view section, std::string_view key) const;
    bool write(std::string_view section, std::string_view key, std::string_view value) const;

    // Options of section "minimize".
    bool option(std::string_view key) const;
    bool setOption(std::string_view key, bool on) const;  // writes "True"/"False"

    std::string cdSetup() const { return read(kCdromSection, kCdSetupKey); }
    std::string masterDrive() const { return read(kCdromSection, kMasterDriveKey); }
    std::string otherDrive() const { return read(kCdromSection, kOtherDriveKey); }

private:
    ProfileFile file_;
};
