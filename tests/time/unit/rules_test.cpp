// The Time Settings window's input rules, the captions and the host lists,
// without any widget.
#include "captions.h"
#include "hostlists.h"
#include "validation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using validation::minuteCaption;
using validation::parseInterval;

TEST(IntervalRules, BoxTextToIntervalAndLiveCaption) {
    struct Case {
        const char* text;
        std::optional<int> interval;       // what ValidateOptions accepts
        std::optional<std::string> caption; // lblMinute while typing
    };
    const Case cases[] = {
        {"1", 1, "minute"},
        {"3", 3, "minutes"},
        {"1440", 1440, "minutes"},
        {"0", std::nullopt, "(invalid)"},
        {"1441", std::nullopt, "(invalid)"},
        {"-5", std::nullopt, "(invalid)"},
        {"abc", std::nullopt, "(invalid)"},
        {"12abc", std::nullopt, "(invalid)"},
        {"2.5", 2, "(invalid)"},      // half to even: accepted as 2, shown invalid
        {"3.5", 4, "(invalid)"},
        {"1439.5", 1440, "(invalid)"},
        {"1440.4", std::nullopt, "(invalid)"},
        {"1440.5", std::nullopt, "(invalid)"},
        {"0.9", std::nullopt, "(invalid)"},
        {" 7 ", 7, "minutes"},
        {"01", 1, "minutes"},          // only the text "1" reads "minute"
        {"99999999999", std::nullopt, "(invalid)"},
        {"", std::nullopt, std::nullopt}, // empty: the label is left alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseInterval(c.text), c.interval) << '"' << c.text << '"';
        EXPECT_EQ(minuteCaption(c.text), c.caption) << '"' << c.text << '"';
    }
}

TEST(IntervalRules, OpeningCaptionReadsTheNumber) {
    EXPECT_EQ(validation::openingMinuteCaption("1"), "minute");
    EXPECT_EQ(validation::openingMinuteCaption("3"), "minutes");
}

TEST(HostRules, EntryGivesTheHostBeforeTheFirstBlank) {
    EXPECT_EQ(validation::hostOfEntry("time-a-g.nist.gov (129.6.15.28)"), "time-a-g.nist.gov");
    EXPECT_EQ(validation::hostOfEntry("time.nist.gov"), "time.nist.gov");
    EXPECT_EQ(validation::hostOfEntry("host 1.2.3.4)"), "host");
    EXPECT_EQ(validation::hostOfEntry(""), "");
    EXPECT_EQ(validation::hostOfEntry("  time.nist.gov (1.2.3.4)"), "time.nist.gov");
    EXPECT_EQ(validation::hostOfEntry(" \t "), "");
}

TEST(HostLists, ListForAHost) {
    const std::string secondaryHost = validation::hostOfEntry(hostlists::secondary()[3]);
    const std::string primaryHost = validation::hostOfEntry(hostlists::primary()[1]);
    struct Case {
        std::string host;
        int list;
    };
    const Case cases[] = {
        {secondaryHost, 1},
        {secondaryHost.substr(0, 5), 1},  // a part of an entry is enough
        {primaryHost, 0},
        {"my.own.server", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(hostlists::listFor(c.host), c.list) << '"' << c.host << '"';
    std::string upper = secondaryHost;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(hostlists::listFor(upper), 0) << "case counts";
}

TEST(Captions, Memory) {
    EXPECT_EQ(captions::memoryCaption(134217728, ","), "131,072 Kb");
    EXPECT_EQ(captions::memoryCaption(17179869184ull, "."), "16.777.216 Kb");
    EXPECT_EQ(captions::memoryCaption(1024ull * 999, ","), "999 Kb");
    EXPECT_EQ(captions::memoryCaption(1024ull * 1000, ","), "1,000 Kb");
    EXPECT_EQ(captions::memoryCaption(0, ","), "0 Kb");
}

TEST(HostLists, CountsFormAndNoDuplicates) {
    ASSERT_EQ(hostlists::primary().size(), 38u);
    ASSERT_EQ(hostlists::secondary().size(), 53u);
    std::set<std::string> hosts;
    for (auto list : {hostlists::primary(), hostlists::secondary()}) {
        for (std::string_view entry : list) {
            ASSERT_FALSE(entry.empty());
            std::string host = validation::hostOfEntry(entry);
            EXPECT_TRUE(hosts.insert(host).second) << "twice: " << host;
            if (host.size() != entry.size()) {
                EXPECT_EQ(entry.substr(host.size(), 2), " (") << entry;
                EXPECT_EQ(entry.back(), ')') << entry;
            }
        }
    }
    // The settings window picks the secondary list when an entry there
    // contains the current host; no primary host may be caught by that.
    for (std::string_view primary : hostlists::primary())
        for (std::string_view secondary : hostlists::secondary())
            EXPECT_EQ(secondary.find(validation::hostOfEntry(primary)), std::string_view::npos)
                << primary << " in " << secondary;
}
