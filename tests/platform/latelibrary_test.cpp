#include "linux/latelibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(LateLibrary, HandsOutAFunctionOfALibraryOpenedOnFirstUse) {
    LateLibrary libc("libc.so.6");
    auto pid = libc.function<decltype(&getpid)>("getpid");
    ASSERT_NE(pid, nullptr) << libc.why();
    EXPECT_EQ(pid(), getpid());
}

TEST(LateLibrary, AMissingLibraryOrFunctionGivesNothingAndSaysWhy) {
    struct Case {
        const char* soname;
        const char* function;
        const char* reason;   // what the reason must name
    };
    for (const Case& c : {Case{"libno-such-library.so.9", "anything", "libno-such-library.so.9 could not be loaded"},
                          Case{"libc.so.6", "no_such_function_here", "libc.so.6 lacks no_such_function_here"}}) {
        SCOPED_TRACE(c.soname);
        LateLibrary library(c.soname);
        EXPECT_EQ(library.function<void (*)()>(c.function), nullptr);
        EXPECT_NE(library.why().find(c.reason), std::string::npos) << library.why();
        // Asking again neither retries the load nor crashes.
        EXPECT_EQ(library.function<void (*)()>(c.function), nullptr);
    }
}
