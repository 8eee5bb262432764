// The time synchroniser's program-wide state: loaded from the settings store
// at start-up (modRegistry::LoadSettings), changed by the Time Settings
// window on Apply, read by the main window, the exchange and the server.
// The tray icon record stays with the main window.
#pragma once

#include <cstdint>
#include <string>

namespace modGeneral {

inline constexpr std::int16_t kDefaultInterval = 3;
inline constexpr std::int16_t kMinInterval = 1;
inline constexpr std::int16_t kMaxInterval = 1440;
inline constexpr std::uint16_t kTimePort = 37;

struct State {
    std::string currentHost;           // host of every exchange; lblHost
    std::int16_t interval = kDefaultInterval;  // minutes, 1 .. 1440
    std::int16_t minimize = 0;         // 1: start minimised and syncing at once
    std::int16_t serverMode = 0;       // 1: answer time requests
    std::int16_t ScheduleCounter = 0;  // minutes since the last scheduled exchange
    std::string computerName;          // empty when it cannot be read

    // Not written by default; read when present in the store.
    std::uint16_t port = kTimePort;        // remote port of every exchange
    std::uint16_t serverPort = kTimePort;  // port the server listens on
};

// lblInterval: the interval followed by " minute" when it is 1, otherwise
// " minutes" ("3 minutes", "1 minute").
std::string intervalCaption(int interval);

}  // namespace modGeneral
