// Finding the keyboards among the Linux input devices.
//
// An event node (devDir/eventN) is a keyboard when its key capabilities
// include the letters, Enter and Shift. The capabilities come from sysfs
// (sysDir/eventN/device/capabilities/key, readable by everyone), so a
// keyboard is recognised even when its node is not readable and the user
// can be told why; without that file the node itself is asked
// (EVIOCGBIT). Reading a node needs the `input` group.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

// Kernel bitmaps are arrays of longs: bit n is in word n / kBitsPerLong.
constexpr std::size_t kBitsPerLong = sizeof(unsigned long) * CHAR_BIT;
inline bool testBit(const unsigned long* words, std::size_t bit) {
    return (words[bit / kBitsPerLong] >> (bit % kBitsPerLong)) & 1UL;
}

// An open file descriptor, closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd();
    int get() const { return fd_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }

private:
    int fd_ = -1;
};

struct KeyboardScan {
    struct Keyboard {
        std::string node;
        UniqueFd fd;   // open read-only, non-blocking
    };
    std::vector<Keyboard> readable;
    std::vector<std::string> unreadable;
    int unreadableError = 0;   // errno of the first node that could not be opened
    int dirError = 0;          // errno when devDir itself cannot be listed
};

// The keyboards under devDir; nodes in `skip` (already open) are left out.
KeyboardScan scanKeyboards(const std::string& devDir, const std::string& sysDir,
                           const std::vector<std::string>& skip = {});

// A sysfs capability bitmap ("1f 0 ffff..." : hex words, most significant
// first, each as wide as the kernel's long) as a list of set bits.
std::vector<bool> parseCapabilityBitmap(const std::string& text);

// Whether a key capability bitmap (bit n = KEY code n) is a keyboard's.
bool looksLikeKeyboard(const std::vector<bool>& keyBits);
