#include "uucplock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

std::string binary(std::int32_t pid) {
    std::string bytes(sizeof pid, '\0');
    std::memcpy(bytes.data(), &pid, sizeof pid);
    return bytes;
}

TEST(UucpLock, NamesTheLockAfterTheDevice) {
    EXPECT_EQ(uucplock::fileName("/dev/ttyS0"), "LCK..ttyS0");
    EXPECT_EQ(uucplock::fileName("/dev/ttyACM1"), "LCK..ttyACM1");
    EXPECT_EQ(uucplock::fileName("/dev/pts/3"), "LCK..pts_3");
}

TEST(UucpLock, ReadsTheHolderInEitherForm) {
    struct Case {
        const char* what;
        std::string content;
        long pid;
    } cases[] = {
        {"ASCII, ten characters", "      4242\n", 4242},
        {"ASCII without padding", "4242\n", 4242},
        {"Qt's lock: PID, program, host", "4242\nminicom\nbox\n", 4242},
        {"ASCII without a newline", "  17", 17},
        {"binary", binary(4242), 4242},
        {"binary zero", binary(0), 0},
        {"binary negative", binary(-5), 0},
        {"empty", "", 0},
        {"words", "locked by me\n", 0},
        {"a negative number", "    -4242\n", 0},
        {"zero", "         0\n", 0},
        {"too long to be a PID", "123456789012345\n", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(uucplock::holder(c.content), c.pid) << c.what;
}

}  // namespace
