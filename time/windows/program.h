// The program's names and version as its windows show them: the title
// "Time" (window captions, the save question), the product name "Orvane"
// (tray tip, messages) and major.minor.revision for the About window.
#pragma once

#include <QString>

namespace program {
inline constexpr char kTitle[] = "Time";
inline constexpr char kProduct[] = "Orvane";

inline QString version() {
    return QString("%1.%2.%3").arg(ORVANE_VERSION_MAJOR).arg(ORVANE_VERSION_MINOR).arg(ORVANE_VERSION_REVISION);
}
}  // namespace program
