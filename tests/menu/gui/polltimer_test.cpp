#include "polltimer.h"

#include "fakekeystate.h"
#include "keystate.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A source fed through a pipe, as X11 and evdev are through their
// descriptors: each byte is a key event, 'd' a key going down, 'u' up,
// anything else an event that changes nothing (a repeat).
class PipeKeyState : public KeyStateSource {
public:
    PipeKeyState() { EXPECT_EQ(pipe(fds_), 0); }
    ~PipeKeyState() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    void send(char event) { EXPECT_EQ(::write(fds_[1], &event, 1), 1); }
    bool refresh() override {
        bool changed = false;
        char event;
        while (pending() && ::read(fds_[0], &event, 1) == 1) {
            const bool was = down_;
            if (event == 'd') down_ = true;
            if (event == 'u') down_ = false;
            changed = changed || was != down_;
        }
        return changed;
    }
    short keyState(int) const override { return down_ ? static_cast<short>(0x8000) : 0; }
    bool anyDown() const override { return down_; }
    int wakeDescriptor() const override { return fds_[0]; }

private:
    bool pending() const {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fds_[0], &set);
        timeval now{};
        return select(fds_[0] + 1, &set, nullptr, nullptr, &now) > 0;
    }
    int fds_[2] = {-1, -1};
    bool down_ = false;
};

bool within(int ms, const std::function<bool()>& condition) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) QTest::qWait(2);
    return condition();
}

// The window's tick: refresh, then sleep while nothing is held.
struct Poll {
    KeyStateSource& keys;
    PollTimer timer{100};
    int ticks = 0;
    explicit Poll(KeyStateSource& source, int longestMs = 60000) : keys(source) {
        timer.watch(&keys);
        QObject::connect(&timer, &PollTimer::timeout, [this, longestMs] {
            ++ticks;
            keys.refresh();
            if (!keys.anyDown()) timer.sleepUntilKeyEvent(longestMs);
        });
        timer.start();
    }
};

TEST(PollTimer, SleepsWhileNothingIsHeldAndTicksAtOnceOnAKeyEvent) {
    PipeKeyState keys;
    Poll poll(keys);
    ASSERT_TRUE(within(10000, [&] { return poll.timer.asleep(); }));
    EXPECT_TRUE(poll.timer.isActive()) << "asleep is still enabled";
    int before = poll.ticks;
    keys.send('r');   // news that changes nothing wakes nothing
    QTest::qWait(300);
    EXPECT_EQ(poll.ticks, before) << "ticked while asleep";

    keys.send('d');
    ASSERT_TRUE(within(10000, [&] { return poll.ticks > before; }));
    EXPECT_FALSE(poll.timer.asleep());
    keys.send('u');
    ASSERT_TRUE(within(10000, [&] { return poll.timer.asleep(); }));

    // Stopped, key events start nothing; started again, it ticks.
    poll.timer.stop();
    EXPECT_FALSE(poll.timer.isActive());
    const int stopped = poll.ticks;
    keys.send('d');
    QTest::qWait(250);
    EXPECT_EQ(poll.ticks, stopped);
    poll.timer.start();
    EXPECT_TRUE(within(10000, [&] { return poll.ticks > stopped; }));
}

// While a key is held the beat goes on; a key event in between ticks at
// once and the beat restarts from it, so ticks stay an interval apart.
TEST(PollTimer, AKeyEventWhileHeldTicksAtOnceAndTheBeatGoesOnFromIt) {
    FakeKeyState keys;
    keys.announces = true;
    Poll poll(keys);
    ASSERT_TRUE(within(10000, [&] { return poll.timer.asleep(); }));
    QElapsedTimer clock;
    std::vector<qint64> at;
    QObject::connect(&poll.timer, &PollTimer::timeout, [&] { at.push_back(clock.elapsed()); });
    clock.start();
    keys.press({0x10});                      // ticks within the call
    ASSERT_EQ(at.size(), 1u);
    QTest::qWait(150);                       // one beat, at about 100 ms
    const std::size_t beats = at.size();
    EXPECT_GE(beats, 2u);
    const qint64 pressed = clock.elapsed();
    keys.press({'N'});
    ASSERT_EQ(at.size(), beats + 1) << "the key event did not tick at once";
    EXPECT_LT(at.back() - pressed, 5);
    ASSERT_TRUE(within(1000, [&] { return at.size() > beats + 1; }));
    EXPECT_GE(at[beats + 1] - at[beats], 90) << "the beat did not restart from the key event";
    keys.releaseAll();
    EXPECT_TRUE(poll.timer.asleep());
}

TEST(PollTimer, WakesAfterTheLongestSleepWithoutNews) {
    PipeKeyState keys;
    Poll poll(keys, 200);
    EXPECT_TRUE(within(10000, [&] { return poll.ticks >= 4; })) << "the longest sleep never ended";
}

// A source that can tell of no key event is polled on every beat.
TEST(PollTimer, NeverSleepsForASourceThatCannotTellOfKeyEvents) {
    FakeKeyState keys;
    Poll poll(keys);
    EXPECT_TRUE(within(10000, [&] { return poll.ticks >= 4; }));
    EXPECT_FALSE(poll.timer.asleep());
}

}  // namespace
