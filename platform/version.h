// The version every program of the suite shows, from the build (the
// project's version; revision 0 when it has no third number).
#pragma once

#include <string>

namespace suite {
std::string version();      // major.minor, e.g. "1.0"
std::string fullVersion();  // major.minor.revision, e.g. "1.0.0"
}  // namespace suite
