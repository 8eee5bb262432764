// The program's names and version as its windows show them: the title
// "Time" (window captions, the save question), the product name "Orvane"
// (tray tip, messages) and major.minor.revision for the About window.
#pragma once

#include "programmain.h"

#include <QString>

namespace program {
inline constexpr char kTitle[] = "Time";
inline constexpr char kProduct[] = "Orvane";

inline QString version() { return suiteVersion(); }
}  // namespace program
