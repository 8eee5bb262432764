// The one line the launcher needs of a desktop entry (a .desktop file in
// freedesktop.org's format): the Exec= of its [Desktop Entry] group.
#pragma once

#include <string>
#include <string_view>

// The value of Exec= in the [Desktop Entry] group of `text`, blanks around
// it trimmed and the entry's escapes left for the caller's word split;
// empty when the group or the key is missing. Localised keys (Exec[de])
// and other groups ([Desktop Action ...]) are not it.
std::string desktopEntryExec(std::string_view text);
