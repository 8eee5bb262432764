#include "dialnumber.h"

#include <cerrno>

Status CheckDialable(std::string_view number) {
    bool anyDigit = false;
    for (const char ch : number) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return Status::failure(EINVAL, "the number holds control characters");
        anyDigit = anyDigit || (c >= '0' && c <= '9');
    }
    if (!anyDigit) return Status::failure(EINVAL, "the number has no digits");
    return {};
}
