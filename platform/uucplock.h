// UUCP lock files of serial lines: LCK..<name> in the lock folder, holding
// the PID of the program that has the line. minicom, cu, the Qt serial
// port and most serial programs write and honour them.
#pragma once

#include <string>
#include <string_view>

namespace uucplock {

// The lock file's name for `device`: "/dev/ttyS0" -> "LCK..ttyS0",
// "/dev/pts/3" -> "LCK..pts_3".
std::string fileName(std::string_view device);

// The PID a lock file names, in either form in use: ASCII (ten characters,
// blank-padded, then a newline, as minicom and cu write it; any first line
// of digits does) or binary (exactly four bytes, a native int). 0 when the
// content names none.
long holder(std::string_view content);

}  // namespace uucplock
