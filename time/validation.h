// Rules of the Time Settings window's input, without any widget.
//
// - hostOfEntry: a list entry "host (address)" names the host before the
//   first blank; an entry without a blank is used whole. Leading blanks are
//   skipped, so an entry of blanks alone names no host (empty).
// - minuteCaption: what the label beside the interval box reads while the
//   user types; nullopt means "leave it as it is" (empty box).
// - parseInterval: the interval the box holds when it is a number from 1 to
//   1440 (a fraction rounds half to even, "2.5" gives 2); nullopt otherwise.
#pragma once

#include "modGeneral.h"

#include <optional>
#include <string>
#include <string_view>

namespace validation {

std::string hostOfEntry(std::string_view entry);

std::optional<std::string> minuteCaption(std::string_view intervalText);

// The caption when the settings window opens: "minute" for 1, else "minutes".
std::string openingMinuteCaption(std::string_view intervalText);

std::optional<int> parseInterval(std::string_view intervalText);

}  // namespace validation
