// The user's configuration folder of the XDG base directories:
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
#pragma once

#include <string>

namespace xdg {
std::string configHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string dataHome();
}
