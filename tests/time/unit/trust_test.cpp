// When a server's time may set the clock: the floor, the panic threshold
// and its exemption, at their edges.
#include "trust.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kSecond = 1000000000LL;
constexpr std::int64_t kFloor = 3976000000LL;  // seconds since 1900, late 2025
const LocalDateTime kShown{2027, 1, 3, 12, 0, 0};

}  // namespace

TEST(Trust, NtpStepsAreJudgedAtTheirEdges) {
    struct Case {
        const char* what;
        std::int64_t serverUtc;
        std::int64_t offsetNanos;
        std::int64_t clockUtc;
        bool first;
        trust::Verdict verdict;
    };
    const std::int64_t now = kFloor + 86400 * 400;
    const Case cases[] = {
        {"1000 s exactly", now + 1000, 1000 * kSecond, now, false, trust::Verdict::Take},
        {"1000.5 s", now + 1000, 1000 * kSecond + kSecond / 2, now, false, trust::Verdict::Panic},
        {"-1000.5 s", now - 1000, -1000 * kSecond - kSecond / 2, now, false, trust::Verdict::Panic},
        {"a second before the floor", kFloor - 1, -1 * kSecond, kFloor, false, trust::Verdict::BeforeFloor},
        {"at the floor", kFloor, 0, kFloor, false, trust::Verdict::Take},
        {"first sync, clock before the floor", now, (now - 1000000) * kSecond, 1000000, true, trust::Verdict::Take},
        {"later sync, clock before the floor", now, (now - 1000000) * kSecond, 1000000, false, trust::Verdict::Panic},
        {"first sync, clock past the floor", now + 5000, 5000 * kSecond, now, true, trust::Verdict::Panic},
        {"first sync never exempts a time before the floor", kFloor - 10, -kSecond, 1000000, true,
         trust::Verdict::BeforeFloor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const trust::Judgement j = trust::judgeNtp(kShown, c.serverUtc, c.offsetNanos, c.clockUtc, kFloor, c.first);
        EXPECT_EQ(j.verdict, c.verdict);
        EXPECT_EQ(j.text.empty(), c.verdict == trust::Verdict::Take);
    }
}

TEST(Trust, TextsNameTheDifferenceAndTheTime) {
    EXPECT_EQ(trust::panicText(-1262303999999700000LL),
              "The server's time differs from this clock by -1262304000 s, more than 1000 s; the clock was not set.");
    EXPECT_EQ(trust::signedSeconds(1000 * kSecond + kSecond / 2), "+1001");
    EXPECT_EQ(trust::signedSeconds(-kSecond / 4), "+0");
    EXPECT_EQ(trust::beforeFloorText({1987, 1, 1, 0, 0, 5}),
              "The server's time (1987-01-01 00:00:05) is earlier than this program; the clock was not set.");
    EXPECT_EQ(trust::noAnswerText("time.example", trust::kTimeDeadlineMs), "no answer from time.example within 10 s");
    EXPECT_EQ(trust::staleText("time.example", 9040),
              "The reply of time.example took 9.0 s to arrive, so its time is that old; the clock was not set.");
    // The Time Protocol keeps the floor only: 40 years ahead is its to take.
    EXPECT_EQ(trust::judgeTimeProtocol(kShown, kFloor + 40LL * 31556952, kFloor).verdict, trust::Verdict::Take);
    EXPECT_EQ(trust::judgeTimeProtocol(kShown, kFloor - 1, kFloor).verdict, trust::Verdict::BeforeFloor);
}
