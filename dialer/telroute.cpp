#include "telroute.h"

#include "dialnumber.h"

#include <cerrno>

namespace tel {

Route ReadRoute(const SettingsFile& settings) {
    return settings.ReadSetting(RouteKey, "modem") == "phone" ? Route::PhoneApplication : Route::Modem;
}

bool WriteRoute(const SettingsFile& settings, Route route) {
    return settings.WriteSetting(RouteKey, route == Route::PhoneApplication ? "phone" : "modem");
}

Status TelUri(std::string_view number, std::string& uri) {
    if (Status dialable = CheckDialable(number); !dialable.ok()) return dialable;
    std::string digits;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(number[i]);
        if ((c >= '0' && c <= '9') || c == '*' || c == '#') {
            digits += static_cast<char>(c);
        } else if (c == '+' && digits.empty()) {
            digits += '+';
        } else if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/') {
            continue;  // visual separators
        } else {
            return Status::failure(EINVAL, "the number holds characters a phone cannot dial");
        }
    }
    // "#" is a delimiter in a URI: RFC 3966 writes it escaped.
    uri = "tel:";
    for (char c : digits) uri += c == '#' ? std::string("%23") : std::string(1, c);
    return {};
}

}  // namespace tel
