// The poll's two schedules side by side: a beat every 100 ms from the key
// event that woke it while any key is held (as the launcher polled before),
// and a tick at once on every key event with the beat going on from there
// while the tick fires something (as it polls now).
// Key sequences as people press them are replayed through both on a
// simulated clock, and what fires is compared episode by episode (an
// episode: the time between two changes of the keys held).
#include "poller.h"

#include "fakekeystate.h"
#include "vocabulary.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kBeat = 100;
constexpr int F1 = 0x70, F9 = 0x78, N = 0x4E, A = 0x41, B = 0x42, Delete = 0x2E;

struct KeyEvent {
    int ms;
    int vk;
    bool down;
};

struct Firing {
    int ms;
    std::vector<int> entries;   // in the order exepath ran for them
};

enum class Schedule { BeatFromWakeUp, TickOnKeyEvents };

std::vector<Firing> replay(const Catalogue& catalogue, const std::vector<KeyEvent>& events, Schedule schedule) {
    FakeKeyState keys;
    std::vector<Firing> fired;
    std::optional<int> beat;   // empty: asleep until a key event
    int current = 0;
    auto tick = [&](int ms) {
        Firing firing{ms, {}};
        pollTick(catalogue, keys, current, [&] { firing.entries.push_back(current); });
        if (!firing.entries.empty()) fired.push_back(firing);
        const bool goOn = schedule == Schedule::TickOnKeyEvents ? !firing.entries.empty() : keys.anyDown();
        beat = goOn ? std::optional<int>(ms + kBeat) : std::nullopt;
    };
    std::size_t next = 0;
    const int end = events.back().ms + 3 * kBeat;
    for (int ms = 0; ms <= end; ++ms) {
        bool changed = false;
        for (; next < events.size() && events[next].ms == ms; ++next) {
            const bool was = keys.keyState(events[next].vk) != 0;
            if (events[next].down) keys.press({events[next].vk});
            else keys.release({events[next].vk});
            changed = changed || was != events[next].down;
        }
        if (changed && (schedule == Schedule::TickOnKeyEvents || !beat)) tick(ms);
        else if (beat && *beat == ms) tick(ms);
    }
    return fired;
}

struct Episode {
    int from, to;   // [from, to)
};

std::vector<Episode> episodes(const std::vector<KeyEvent>& events) {
    std::vector<Episode> out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const int to = i + 1 < events.size() ? events[i + 1].ms : events[i].ms + 3 * kBeat + 1;
        if (to > events[i].ms) out.push_back({events[i].ms, to});
    }
    return out;
}

std::vector<Firing> within(const std::vector<Firing>& fired, const Episode& e) {
    std::vector<Firing> out;
    for (const Firing& f : fired)
        if (f.ms >= e.from && f.ms < e.to) out.push_back(f);
    return out;
}

struct Recording {
    const char* name;
    std::vector<KeyEvent> events;
};

TEST(MenuPollSchedule, TickingOnKeyEventsFiresWhatTheBeatFiresWithoutTheWait) {
    Catalogue catalogue;
    auto bind = [&](const std::string& display) {
        catalogue.entries().push_back(makeEntry("Entry " + display, "/bin/true", display, kKindOpen));
        return &catalogue.entries().back();
    };
    bind("CTRL+ALT+N");                                    // 0
    bind("F9");                                            // 1
    bind("CTRL+F1");                                       // 2
    bind("F1");                                            // 3: not while Ctrl is held
    bind("CTRL+ALT+N");                                    // 4: fires after 0, same tick
    bind("CTRL+ALT+N")->deleted = 1;                       // 5: never
    bind("F9")->hotkeyMatch = fitField(kInactiveMatch, kHotkeyWidth);   // 6: inactive, never
    bind("SHIFT+CTRL+ALT+DELETE");                         // 7: polled by no row
    bind("SHIFT+A");                                       // 8
    bind("SHIFT+B");                                       // 9
    const int Ctrl = kVkControl, Alt = kVkMenu, Shift = kVkShift;

    const Recording recordings[] = {
        {"Ctrl+Alt+N, N tapped quickly",
         {{0, Ctrl, true}, {45, Alt, true}, {130, N, true}, {190, N, false}, {260, Alt, false}, {270, Ctrl, false}}},
        {"Ctrl+Alt+N held a second",
         {{0, Ctrl, true}, {30, Alt, true}, {90, N, true}, {1090, N, false}, {1120, Alt, false}, {1125, Ctrl, false}}},
        {"F9 held half a second", {{0, F9, true}, {520, F9, false}}},
        {"F9 tapped", {{0, F9, true}, {60, F9, false}}},
        {"Ctrl+F1, then F1 alone after Ctrl", {{0, Ctrl, true}, {70, F1, true}, {330, Ctrl, false}, {610, F1, false}}},
        {"Shift held, A then B typed",
         {{0, Shift, true}, {150, A, true}, {240, A, false}, {390, B, true}, {530, B, false}, {700, Shift, false}}},
        {"Shift+Ctrl+Alt+Delete",
         {{0, Ctrl, true}, {20, Alt, true}, {40, Shift, true}, {80, Delete, true}, {400, Delete, false},
          {420, Shift, false}, {430, Alt, false}, {440, Ctrl, false}}},
        {"Ctrl+Alt+N pressed twice in a row",
         {{0, Ctrl, true}, {10, Alt, true}, {50, N, true}, {120, N, false}, {180, N, true}, {330, N, false},
          {380, Alt, false}, {390, Ctrl, false}}},
    };
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        const std::vector<Firing> before = replay(catalogue, r.events, Schedule::BeatFromWakeUp);
        const std::vector<Firing> now = replay(catalogue, r.events, Schedule::TickOnKeyEvents);
        for (const auto& fired : {before, now})
            for (const Firing& f : fired)
                for (int entry : f.entries) EXPECT_TRUE(entry != 5 && entry != 6 && entry != 7) << entry;
        for (const Episode& e : episodes(r.events)) {
            SCOPED_TRACE("keys held from " + std::to_string(e.from) + " ms to " + std::to_string(e.to) + " ms");
            const std::vector<Firing> b = within(before, e), n = within(now, e);
            // The same keys are held throughout: every tick fires the same.
            for (const auto& fired : {b, n})
                for (const Firing& f : fired) EXPECT_EQ(f.entries, (b.empty() ? n : b).front().entries);
            if (n.empty()) {
                EXPECT_TRUE(b.empty()) << "fired before, not now";
                continue;
            }
            // Now: at once, then once a beat while held.
            EXPECT_EQ(n.front().ms, e.from);
            EXPECT_EQ(static_cast<int>(n.size()), (e.to - e.from + kBeat - 1) / kBeat);
            // Before: the same, at most one beat fewer, none only for a
            // combination held shorter than a beat.
            EXPECT_GE(b.size() + 1, n.size());
            EXPECT_LE(b.size(), n.size());
            if (e.to - e.from >= kBeat) {
                EXPECT_FALSE(b.empty());
            }
        }
    }
    // The waits the old beat made: Ctrl+Alt+N tapped fired only now.
    EXPECT_TRUE(replay(catalogue, recordings[0].events, Schedule::BeatFromWakeUp).empty());
    const auto tapped = replay(catalogue, recordings[0].events, Schedule::TickOnKeyEvents);
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0].ms, 130);
    EXPECT_EQ(tapped[0].entries, (std::vector<int>{0, 4}));
}

}  // namespace
