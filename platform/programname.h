#pragma once

#include <cerrno>

// The name the running program was started by (its file name: vantrel when
// installed, menu in the build tree), for the lines it writes to stderr.
inline const char* programName() { return program_invocation_short_name; }
