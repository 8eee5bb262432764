#include "poller.h"

#include "fakekeystate.h"
#include "vocabulary.h"

#include <initializer_list>

#include <gtest/gtest.h>

namespace {

constexpr int F1 = 0x70, F9 = 0x78, N = 0x4E, Delete = 0x2E;

CatalogueEntry bound(const std::string& display, std::int16_t kind = kKindOpen) {
    return makeEntry("Entry " + display, "/bin/true", display, kind);
}

struct Poll {
    Catalogue catalogue;
    FakeKeyState keys;
    int current = -1;
    std::vector<int> fired;  // indices exepath ran for, in order

    void tick() {
        pollTick(catalogue, keys, current, [this] { fired.push_back(current); });
    }
};

TEST(MenuPoll, EmptyCatalogueDoesNothing) {
    Poll p;
    p.keys.press({kVkControl, F1});
    p.tick();
    EXPECT_TRUE(p.fired.empty());
    EXPECT_EQ(p.keys.queries, 0);
    EXPECT_EQ(p.current, 0);
}

TEST(MenuPoll, WhichEntriesFire) {
    struct Case {
        const char* name;
        std::vector<std::string> bindings;
        std::vector<int> held;
        std::vector<int> fired;
    };
    const Case cases[] = {
        {"F1 alone", {"F1"}, {F1}, {0}},
        {"Ctrl+F1 is not F1", {"F1"}, {kVkControl, F1}, {}},
        {"Ctrl+F1 found first", {"F1", "CTRL+F1"}, {kVkControl, F1}, {1}},
        {"more modifiers win", {"CTRL+F1"}, {kVkShift, kVkControl, F1}, {}},
        {"Ctrl+Alt+N", {"CTRL+ALT+N"}, {kVkControl, kVkMenu, N}, {0}},
        {"Shift+Ctrl+Alt+N", {"CTRL+ALT+N"}, {kVkShift, kVkControl, kVkMenu, N}, {}},
        {"F1 is not F10", {"F10"}, {F1}, {}},
        {"same keys fire in index order", {"F9", "CTRL+F1", "F9"}, {F9}, {0, 2}},
        {"Shift+Ctrl+Alt+Delete never fires", {"SHIFT+CTRL+ALT+DELETE"},
         {kVkShift, kVkControl, kVkMenu, Delete}, {}},
        {"a bare letter is no combination", {"ALT+N"}, {N}, {}},
    };
    for (const Case& c : cases) {
        Poll p;
        for (const std::string& b : c.bindings) p.catalogue.entries().push_back(bound(b));
        for (int vk : c.held) p.keys.press({vk});
        p.tick();
        EXPECT_EQ(p.fired, c.fired) << c.name;
        EXPECT_EQ(p.current, p.catalogue.size()) << c.name;
    }
}

TEST(MenuPoll, DeletedAndInactiveEntriesNeverFire) {
    Poll p;
    CatalogueEntry deleted = bound("F9");
    deleted.deleted = 1;
    CatalogueEntry inactive = bound("F9");
    inactive.hotkeyMatch = fitField(kInactiveMatch, kHotkeyWidth);
    inactive.active = 0;
    CatalogueEntry otherDeletedValue = bound("F9");
    otherDeletedValue.deleted = 3;  // only 1 means deleted
    CatalogueEntry activeFlagIgnored = bound("F9");
    activeFlagIgnored.active = 0;  // hotkeyMatch decides, not active
    p.catalogue.entries() = {deleted, inactive, otherDeletedValue, activeFlagIgnored};
    p.keys.press({F9});
    p.tick();
    EXPECT_EQ(p.fired, (std::vector<int>{2, 3}));
}

TEST(MenuPoll, HeldCombinationFiresOnEveryTick) {
    Poll p;
    p.catalogue.entries().push_back(bound("CTRL+ALT+N"));
    p.keys.press({kVkControl, kVkMenu, N});
    for (int tick = 0; tick < 5; ++tick) p.tick();  // half a second at 100 ms
    EXPECT_EQ(p.fired.size(), 5u);
    p.keys.releaseAll();
    p.tick();
    EXPECT_EQ(p.fired.size(), 5u);
}

TEST(MenuPoll, EveryKindIsDispatchedByItsNumber) {
    struct Case {
        std::int16_t kind;
        EntryAction action;
    };
    for (const Case& c : {Case{1, EntryAction::Open}, Case{2, EntryAction::Function},
                          Case{3, EntryAction::CdOpenWait}, Case{4, EntryAction::CdCloseWait},
                          Case{5, EntryAction::CdOpen}, Case{6, EntryAction::CdClose},
                          Case{7, EntryAction::Nothing}, Case{8, EntryAction::DriveSwitch},
                          Case{9, EntryAction::Nothing}, Case{0, EntryAction::Nothing},
                          Case{-1, EntryAction::Nothing}})
        EXPECT_EQ(actionFor(c.kind), c.action) << c.kind;
}

// The tick finds the held combination once and looks it up: its queries
// depend on the keys held, not on how many entries there are.
TEST(MenuPoll, TheTicksCostDependsOnTheKeysHeldNotOnTheEntries) {
    auto queries = [](int entries, std::initializer_list<int> held) {
        Poll p;
        for (int i = 0; i < entries; ++i) p.catalogue.entries().push_back(bound(i % 2 ? "F1" : "CTRL+ALT+N"));
        p.keys.press(held);
        p.keys.queries = 0;
        p.tick();
        return p.keys.queries;
    };
    EXPECT_EQ(queries(3, {}), 0) << "with no key down there is nothing to walk";
    for (auto held : {std::initializer_list<int>{kVkShift}, {0x5B}, {F1}, {kVkControl, kVkMenu, N}}) {
        EXPECT_GT(queries(1, held), 0);
        EXPECT_EQ(queries(1000, held), queries(1, held));
    }
}

// The documented walk, entry by entry and row by row, against which the
// tick's look-up is checked.
std::vector<int> walkEveryEntry(const Catalogue& catalogue, const KeyStateSource& keys) {
    std::vector<int> fired;
    for (int i = 0; i < catalogue.size(); ++i) {
        const CatalogueEntry& entry = catalogue.entries()[static_cast<std::size_t>(i)];
        for (const PollRow& row : pollTable()) {
            unsigned word = 0xFFFF;
            for (std::uint8_t c = 0; c < row.codeCount; ++c)
                word &= static_cast<unsigned short>(keys.keyState(row.codes[c]));
            if (entry.deleted == 1) word = 0;
            if (word == 0) continue;
            if (entry.hotkeyMatch == row.padded) fired.push_back(i);
            break;
        }
    }
    return fired;
}

TEST(MenuPoll, TheLookUpFiresWhatTheWalkOfEveryEntryFires) {
    const std::vector<std::string> names = {
        "F1", "CTRL+F1", "SHIFT+F1", "SHIFT+CTRL+ALT+F1", "F9", "CTRL+ALT+F9", "CTRL+ALT+N", "ALT+N",
        "SHIFT+CTRL+ALT+N", "CTRL+ALT+NUM 7", "CTRL+DECIMAL", "ALT+ S", "SHIFT+HOME", "CTRL+DELETE",
        "SHIFT+CTRL+ALT+DELETE"};
    const int keysToHold[] = {kVkShift, kVkControl, kVkMenu, F1, F9, N, Delete, 0x60 + 7, 0x6E, 0x53, 0x24};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 300; ++round) {
        Poll p;
        const std::uint32_t entries = 1 + next(40);
        for (std::uint32_t i = 0; i < entries; ++i) {
            CatalogueEntry entry = bound(names[next(static_cast<std::uint32_t>(names.size()))]);
            if (next(5) == 0) entry.deleted = static_cast<std::int16_t>(next(3));
            if (next(7) == 0) entry.hotkeyMatch = fitField(kInactiveMatch, kHotkeyWidth);
            p.catalogue.entries().push_back(entry);
        }
        for (int vk : keysToHold)
            if (next(3) == 0) p.keys.press({vk});
        p.tick();
        EXPECT_EQ(p.fired, walkEveryEntry(p.catalogue, p.keys)) << "round " << round;
    }
}

TEST(MenuPoll, ExepathFailuresDoNotStopTheTick) {
    Poll p;
    p.catalogue.entries() = {bound("F9"), bound("F9")};
    p.keys.press({F9});
    int calls = 0;
    pollTick(p.catalogue, p.keys, p.current, [&] {
        ++calls;
        throw std::runtime_error("action failed");
    });
    EXPECT_EQ(calls, 2);
}

class CountingRefresh : public FakeKeyState {
public:
    int refreshes = 0;
    bool refresh() override {
        ++refreshes;
        return FakeKeyState::refresh();
    }
};

TEST(MenuPoll, RefreshesTheKeySourceOncePerTick) {
    Catalogue catalogue;
    catalogue.entries() = {bound("F1"), bound("F2")};
    CountingRefresh keys;
    int current = 0;
    pollTick(catalogue, keys, current, [] {});
    pollTick(catalogue, keys, current, [] {});
    EXPECT_EQ(keys.refreshes, 2);
}

}  // namespace
