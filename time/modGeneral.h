// The time synchroniser's program-wide state: loaded from the settings store
// at start-up (modRegistry::LoadSettings), changed by the Time Settings
// window on Apply, read by the main window, the exchange and the server.
// The tray icon record stays with the main window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modGeneral {

inline constexpr std::int16_t kDefaultInterval = 3;
inline constexpr std::int16_t kMinInterval = 1;
inline constexpr std::int16_t kMaxInterval = 1440;
inline constexpr std::uint16_t kTimePort = 37;
inline constexpr std::uint16_t kNtpPort = 123;
inline constexpr std::uint16_t kNtsKePort = 4460;

// How the client asks its host. The store keeps the lower-case name; a store
// without it means the Time Protocol.
enum class Protocol {
    Time,  // "time": RFC 868 over TCP, whole seconds
    Ntp,   // "ntp": NTP client mode over UDP, offset and delay
    Nts,   // "nts": NTP authenticated by Network Time Security (RFC 8915)
};
inline constexpr Protocol kProtocols[] = {Protocol::Time, Protocol::Ntp, Protocol::Nts};

std::string_view protocolName(Protocol protocol);
// How the windows name it: "Time Protocol", "NTP", "NTS".
std::string_view protocolTitle(Protocol protocol);
// The protocol of a stored name (case and blanks around it ignored).
std::optional<Protocol> protocolFromName(std::string_view name);
// The protocol's well-known port: 37 or 123 (NTS: its NTP port; the key
// establishment server may name another).
std::uint16_t defaultPort(Protocol protocol);

struct State {
    std::string currentHost;           // host of every exchange; lblHost
    std::int16_t interval = kDefaultInterval;  // minutes, 1 .. 1440
    std::int16_t minimize = 0;         // 1: start minimised and syncing at once
    std::int16_t serverMode = 0;       // 1: answer time requests
    std::int16_t ScheduleCounter = 0;  // minutes since the last scheduled exchange
    std::string computerName;          // empty when it cannot be read

    Protocol protocol = Protocol::Time;

    // Not written by default; read when present in the store.
    std::uint16_t port = 0;                // remote port of every exchange; 0: the protocol's own
    std::uint16_t serverPort = kTimePort;  // port the server listens on
    std::uint16_t ntsPort = kNtsKePort;    // NTS key establishment port
    std::string ntsCaFile;                 // NTS: trusted authorities (PEM); empty: the system's store
};

// The port every exchange goes to: the stored Port, else the protocol's own.
std::uint16_t remotePort(const State& state);

// lblInterval: the interval followed by " minute" when it is 1, otherwise
// " minutes" ("3 minutes", "1 minute").
std::string intervalCaption(int interval);

}  // namespace modGeneral
