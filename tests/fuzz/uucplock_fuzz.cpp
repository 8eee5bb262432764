// A serial line's lock file, as any program may have left it: the holder
// read from it is a plausible PID or none.
#include "check.h"
#include "uucplock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const long pid = uucplock::holder(content);
    FUZZ_CHECK(pid >= 0 && pid <= INT32_MAX);
    return 0;
}
