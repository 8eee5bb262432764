// Dialling without a modem: the number goes to the desktop's phone
// application as a "tel:" address (RFC 3966).
//
// The number is written as the global or local form of a telephone-subscriber:
// the visual separators people type (blanks, "-", ".", "(", ")", "/") are
// dropped, a leading "+" is kept, digits, "*" and "#" stay. What
// CheckDialable() refuses (a control character, no digit) is refused as it
// is for the modem; so is any other character (a letter, a second "+"),
// which a phone application could not dial either.
#pragma once

#include "settings.h"
#include "status.h"

#include <string>
#include <string_view>

namespace tel {

enum class Route { Modem, PhoneApplication };

// "commport info" "Route": "modem" (or absent) or "phone".
inline constexpr SettingKey RouteKey{"commport info", "Route"};
Route ReadRoute(const SettingsFile& settings);
bool WriteRoute(const SettingsFile& settings, Route route);

// "tel:" and the normalised number; EINVAL saying why when it cannot be dialled.
Status TelUri(std::string_view number, std::string& uri);

}  // namespace tel
