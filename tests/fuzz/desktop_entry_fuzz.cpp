// Any desktop entry: the Exec= found is one line of it, trimmed.
#include "check.h"
#include "desktopentry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string exec = desktopEntryExec(text);
    FUZZ_CHECK(exec.find('\n') == std::string::npos);
    FUZZ_CHECK(text.find(exec) != std::string_view::npos);
    FUZZ_CHECK(exec.empty() || (exec.front() != ' ' && exec.back() != ' ' && exec.back() != '\r'));
    return 0;
}
