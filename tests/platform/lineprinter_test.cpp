#include "exchangeorder.h"
#include "recordingprinter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

TEST(ExchangeOrder, FollowsTheExchangeLoopForEqualKeys) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{}, {}},
        {{"a"}, {0}},
        {{"b", "a", "C"}, {2, 1, 0}},   // by character code: capitals first
        // Not stable: the second "b" ends before the first.
        {{"b", "a", "b", "a"}, {1, 3, 2, 0}},
        {{"x", "x", "x"}, {0, 1, 2}},
        {{"c", "b", "a"}, {2, 1, 0}},
        {{"\xC3\xA9", "z", "\x80"}, {1, 2, 0}},   // bytes compare unsigned
    };
    for (const Case& c : cases) EXPECT_EQ(exchangeOrder(c.keys), c.order) << ::testing::PrintToString(c.keys);
}

TEST(RecordingPrinter, TabsPadToTheColumnOrGoOnOnTheNextLine) {
    RecordingPrinter p;
    p.setFont("arial", 12);
    p.print("abc");
    p.tab(6);
    p.line("x");
    p.print("abcdefgh");
    p.tab(4);
    p.line("y");
    ASSERT_TRUE(p.endJob().ok());
    EXPECT_THAT(p.texts(), ElementsAre("abc   x", "abcdefgh", "    y"));
    EXPECT_EQ(p.lines[0].font, "arial");
    EXPECT_EQ(p.jobsSent, 1);
}

TEST(RecordingPrinter, StartsPagesWhenFullAndStopsAtAFailure) {
    RecordingPrinter p;
    p.linesPerPage = 2;
    for (const char* t : {"1", "2", "3"}) p.line(t);
    ASSERT_TRUE(p.endJob().ok());
    EXPECT_EQ(p.lines[1].page, 1);
    EXPECT_EQ(p.lines[2].page, 2);

    RecordingPrinter failing;
    failing.failAfterLines = 1;
    for (const char* t : {"1", "2", "3"}) failing.line(t);
    EXPECT_FALSE(failing.endJob().ok());
    EXPECT_THAT(failing.texts(), ElementsAre("1"));
    EXPECT_EQ(failing.jobsSent, 0);
}
