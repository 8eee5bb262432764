// The time synchroniser's settings store. The Windows registry key
// "Software\Kelmar\Orvane" becomes the section [Software\Kelmar\Orvane] of the
// profile file $XDG_CONFIG_HOME/Kelmar/Orvane.ini; every value is a string,
// the numbers too. Automatic start is the XDG autostart entry org.kelmar.Orvane.desktop,
// whose Exec= holds the program's real path (paths keep their case).
//
// Values: Version, Host, Interval, Minimize, ServerMode; Port and ServerPort
// are read when present and never written by default; Protocol ("time" or
// "ntp" or "nts") is written on Apply, and a store without it means "time";
// NtsPort and NtsCaFile are read when present and never written.
//
// Failures are not reported (as the registry routines): a value that cannot
// be written is simply missing at the next start, and a missing Version is a
// first run that writes every default again.
#pragma once

#include "modGeneral.h"
#include "profile.h"

#include <optional>
#include <string>
#include <string_view>

namespace modRegistry {

inline constexpr char kSettingsKey[] = "Software\\Kelmar\\Orvane";
inline constexpr char kStoreFileName[] = "Orvane.ini";
inline constexpr char kAutoStartName[] = "Orvane";

inline constexpr char kVersion[] = "Version";
inline constexpr char kHost[] = "Host";
inline constexpr char kInterval[] = "Interval";
inline constexpr char kMinimize[] = "Minimize";
inline constexpr char kServerMode[] = "ServerMode";
inline constexpr char kPort[] = "Port";
inline constexpr char kServerPort[] = "ServerPort";
inline constexpr char kProtocol[] = "Protocol";
inline constexpr char kNtsPort[] = "NtsPort";
inline constexpr char kNtsCaFile[] = "NtsCaFile";
// Every value the program reads, for the documentation's check.
inline constexpr const char* kSettingNames[] = {kVersion, kHost,     kInterval, kMinimize, kServerMode,
                                                kPort,    kServerPort, kProtocol, kNtsPort,  kNtsCaFile};

// A public stratum-1 server that still answers the Time Protocol on port 37.
inline constexpr char kDefaultHost[] = "time.nist.gov";

// The running version, major + "." + minor ("1.0").
std::string runningVersion();

// The store of this user: kelmarConfigPath("Orvane.ini").
ProfileFile settingsStore();

// The four registry routines. A key path is a section of the store.
// CreateSettingsKey makes sure the store can be written (its folder exists).
bool CreateSettingsKey(const ProfileFile& store, std::string_view keyPath);
bool WriteSetting(const ProfileFile& store, std::string_view keyPath, std::string_view valueName,
                  std::string_view value);
// nullopt when the value is missing.
std::optional<std::string> ReadSetting(const ProfileFile& store, std::string_view keyPath,
                                       std::string_view valueName);
bool DeleteSetting(const ProfileFile& store, std::string_view keyPath, std::string_view valueName);

// Start-up: first run writes the defaults; otherwise the version record is
// brought up to date and the values are read. A value that is missing, not
// a number or out of its range (interval 1 .. 1440, ports 1 .. 65535) takes
// its default; an empty host is the default host. `computerName` and
// `ScheduleCounter` are left as they are.
void LoadSettings(const ProfileFile& store, modGeneral::State& state);

// What Apply writes: Host, Interval, Minimize, ServerMode, Protocol. False when a
// value could not be written (a full disk, a read-only folder), so the
// window can say the choice will not survive a restart.
bool SaveSettings(const ProfileFile& store, const modGeneral::State& state);

// Converts a stored text to a 16-bit integer the way the store's numbers are
// read: blanks around it ignored, a decimal number, rounded half to even;
// nullopt when it is not a number or does not fit in 16 bits.
std::optional<std::int16_t> toInt16(std::string_view text);

// Automatic start with the session.
// True when the entry exists and starts exactly `programPath`.
bool autoStartMatches(const std::string& programPath);
// Writes the entry for `programPath` (on) or removes it (off).
bool setAutoStart(bool on, const std::string& programPath);

}  // namespace modRegistry
