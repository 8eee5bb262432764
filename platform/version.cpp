#include "version.h"

#if !defined(SUITE_VERSION_MAJOR) || !defined(SUITE_VERSION_MINOR) || !defined(SUITE_VERSION_REVISION)
#error "the suite's version must come from the build"
#endif

namespace suite {

std::string version() { return std::to_string(SUITE_VERSION_MAJOR) + "." + std::to_string(SUITE_VERSION_MINOR); }

std::string fullVersion() { return version() + "." + std::to_string(SUITE_VERSION_REVISION); }

}  // namespace suite
