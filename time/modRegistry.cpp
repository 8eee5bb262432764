#include "modRegistry.h"

#include "autostart.h"
#include "numbers.h"
#include "version.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace modRegistry {
namespace {

// A value in the file can never hold a line break, so this default can only
// mean "missing".
constexpr char kMissing[] = "\n";
constexpr std::size_t kCapacity = 4096;

// A decimal number rounded half to even, when it lies in low .. high.
std::optional<long> toWhole(std::string_view text, long low, long high) {
    const auto value = numbers::readDecimal(text);
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < low || rounded > high) return std::nullopt;
    return static_cast<long>(rounded);
}

template <typename T>
T readNumber(const ProfileFile& store, const char* name, T fallback, long low, long high) {
    const auto text = ReadSetting(store, kSettingsKey, name);
    const auto value = text ? toWhole(*text, low, high) : std::nullopt;
    return value ? static_cast<T>(*value) : fallback;
}

void readPorts(const ProfileFile& store, modGeneral::State& state) {
    state.port = readNumber<std::uint16_t>(store, kPort, 0, 1, 65535);
    state.serverPort = readNumber<std::uint16_t>(store, kServerPort, modGeneral::kTimePort, 1, 65535);
    state.ntsPort = readNumber<std::uint16_t>(store, kNtsPort, modGeneral::kNtsKePort, 1, 65535);
    state.ntsCaFile = ReadSetting(store, kSettingsKey, kNtsCaFile).value_or("");
}


}  // namespace

std::string runningVersion() { return suite::version(); }

ProfileFile settingsStore() { return ProfileFile(kelmarConfigPath(kStoreFileName)); }

bool CreateSettingsKey(const ProfileFile& store, std::string_view /*keyPath*/) {
    // A section exists as soon as it holds a value; what must exist is the folder.
    std::error_code error;
    const auto folder = std::filesystem::path(store.path()).parent_path();
    if (folder.empty()) return true;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool WriteSetting(const ProfileFile& store, std::string_view keyPath, std::string_view valueName,
                  std::string_view value) {
    return store.write(keyPath, valueName, value);
}

std::optional<std::string> ReadSetting(const ProfileFile& store, std::string_view keyPath,
                                       std::string_view valueName) {
    std::string value = store.read(keyPath, valueName, kMissing, kCapacity);
    if (value == kMissing) return std::nullopt;
    return value;
}

bool DeleteSetting(const ProfileFile& store, std::string_view keyPath, std::string_view valueName) {
    return store.removeKey(keyPath, valueName);
}

std::optional<std::int16_t> toInt16(std::string_view text) {
    const auto value = toWhole(text, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

void LoadSettings(const ProfileFile& store, modGeneral::State& state) {
    readPorts(store, state);
    // An unknown name (a newer program's choice, a typing slip) means the default.
    const auto protocol = ReadSetting(store, kSettingsKey, kProtocol);
    state.protocol = (protocol ? modGeneral::protocolFromName(*protocol) : std::nullopt).value_or(modGeneral::Protocol::Time);
    const auto version = ReadSetting(store, kSettingsKey, kVersion);
    if (!version) {
        // No Version: a first run, and every value goes back to its default
        // (the values written here; the others' default is to be missing).
        CreateSettingsKey(store, kSettingsKey);
        WriteSetting(store, kSettingsKey, kVersion, runningVersion());
        const std::pair<const char*, std::string> defaults[] = {
            {kHost, kDefaultHost},
            {kInterval, std::to_string(modGeneral::kDefaultInterval)},
            {kMinimize, "0"},
            {kServerMode, "0"},
        };
        for (const auto& [name, value] : defaults) WriteSetting(store, kSettingsKey, name, value);
        for (const char* name : {kPort, kServerPort, kProtocol, kNtsPort, kNtsCaFile})
            DeleteSetting(store, kSettingsKey, name);
        readPorts(store, state);
        state.protocol = modGeneral::Protocol::Time;
    } else if (*version != runningVersion()) {
        WriteSetting(store, kSettingsKey, kVersion, runningVersion());
    }

    const auto host = ReadSetting(store, kSettingsKey, kHost);
    state.currentHost = host && !host->empty() ? *host : kDefaultHost;
    state.interval = readNumber<std::int16_t>(store, kInterval, modGeneral::kDefaultInterval,
                                              modGeneral::kMinInterval, modGeneral::kMaxInterval);
    constexpr long low = std::numeric_limits<std::int16_t>::min(), high = std::numeric_limits<std::int16_t>::max();
    state.minimize = readNumber<std::int16_t>(store, kMinimize, 0, low, high);
    state.serverMode = readNumber<std::int16_t>(store, kServerMode, 0, low, high);
}

bool SaveSettings(const ProfileFile& store, const modGeneral::State& state) {
    bool ok = WriteSetting(store, kSettingsKey, kHost, state.currentHost);
    ok = WriteSetting(store, kSettingsKey, kInterval, std::to_string(state.interval)) && ok;
    ok = WriteSetting(store, kSettingsKey, kMinimize, std::to_string(state.minimize)) && ok;
    ok = WriteSetting(store, kSettingsKey, kServerMode, std::to_string(state.serverMode)) && ok;
    ok = WriteSetting(store, kSettingsKey, kProtocol, std::string(modGeneral::protocolName(state.protocol))) && ok;
    return ok;
}

bool autoStartMatches(const std::string& programPath) {
    const auto exec = autostart::programPath(kAutoStartName);
    return exec && *exec == programPath;
}

bool setAutoStart(bool on, const std::string& programPath) {
    if (!on) return autostart::disable(kAutoStartName);
    return autostart::enable(kAutoStartName, programPath, "Keeps the clock in step with a time server");
}

}  // namespace modRegistry
