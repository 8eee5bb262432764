#include "polltimer.h"

#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void poke() { EXPECT_EQ(::write(fds[1], "k", 1), 1); }
    void drain() {
        char c;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
    }
};

bool within(int ms, const std::function<bool()>& condition) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) QTest::qWait(5);
    return condition();
}

TEST(PollTimer, SleepsUntilTheKeySourceHasNewsAndTicksAtOnce) {
    Pipe news;
    PollTimer timer(100);
    int ticks = 0;
    QObject::connect(&timer, &PollTimer::timeout, [&] {
        ++ticks;
        timer.sleepUntilReadable(news.fds[0], 60000);
    });
    timer.start();
    ASSERT_TRUE(within(10000, [&] { return timer.asleep(); }));
    EXPECT_TRUE(timer.isActive()) << "asleep is still enabled";
    const int before = ticks;
    QTest::qWait(350);
    EXPECT_EQ(ticks, before) << "ticked while asleep";

    // News wakes it: a tick at once, and the tick after a wake-up does not
    // sleep, so a descriptor left readable means regular ticks, no busy loop.
    news.poke();
    ASSERT_TRUE(within(10000, [&] { return ticks > before; }));
    EXPECT_FALSE(timer.asleep());
    news.drain();
    ASSERT_TRUE(within(10000, [&] { return timer.asleep(); }));

    // Stopped, news starts nothing; started again, it ticks.
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    const int stopped = ticks;
    news.poke();
    QTest::qWait(250);
    EXPECT_EQ(ticks, stopped);
    timer.start();
    EXPECT_TRUE(within(10000, [&] { return ticks > stopped; }));
}

TEST(PollTimer, WakesAfterTheLongestSleepWithoutNews) {
    Pipe news;
    PollTimer timer(100);
    int ticks = 0;
    QObject::connect(&timer, &PollTimer::timeout, [&] {
        ++ticks;
        timer.sleepUntilReadable(news.fds[0], 200);
    });
    timer.start();
    EXPECT_TRUE(within(10000, [&] { return ticks >= 4; })) << "the longest sleep never ended";
}

}  // namespace
