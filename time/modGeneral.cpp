#include "modGeneral.h"

#include <cctype>

namespace modGeneral {

std::string_view protocolName(Protocol protocol) {
    switch (protocol) {
    case Protocol::Ntp: return "ntp";
    case Protocol::Nts: return "nts";
    case Protocol::Time: break;
    }
    return "time";
}

std::string_view protocolTitle(Protocol protocol) {
    switch (protocol) {
    case Protocol::Ntp: return "NTP";
    case Protocol::Nts: return "NTS";
    case Protocol::Time: break;
    }
    return "Time Protocol";
}

std::optional<Protocol> protocolFromName(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Protocol p : kProtocols)
        if (protocolName(p) == lower) return p;
    return std::nullopt;
}

std::uint16_t defaultPort(Protocol protocol) { return protocol == Protocol::Time ? kTimePort : kNtpPort; }

std::uint16_t remotePort(const State& state) { return state.port != 0 ? state.port : defaultPort(state.protocol); }

std::string intervalCaption(int interval) {
    return std::to_string(interval) + (interval == 1 ? " minute" : " minutes");
}

}  // namespace modGeneral
