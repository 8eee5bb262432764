#include "xdg.h"

#include <cstdlib>

namespace xdg {

namespace {

// `variable` when it holds an absolute path, else `underHome` in the home folder.
std::string baseFolder(const char* variable, const char* underHome) {
    if (const char* set = std::getenv(variable); set && *set == '/') return set;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + underHome;
}

}  // namespace

std::string configHome() { return baseFolder("XDG_CONFIG_HOME", "/.config"); }

std::string dataHome() { return baseFolder("XDG_DATA_HOME", "/.local/share"); }

}  // namespace xdg
