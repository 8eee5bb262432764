#include "poller.h"

#include "fakekeystate.h"
#include "vocabulary.h"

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

TEST(MenuPoll, QueriesEveryCodeOfEveryRowUpToTheFirstHeld) {
    Poll p;
    for (int i = 0; i < 3; ++i) p.catalogue.entries().push_back(bound("F1"));
    p.catalogue.entries()[1].deleted = 1;  // deleted entries still walk the table
    p.tick();
    EXPECT_EQ(p.keys.queries, 0) << "with no key down there is nothing to walk";
    EXPECT_EQ(p.current, 3);
    p.keys.press({0x5B});   // a key of no combination (the Windows key)
    p.tick();
    EXPECT_EQ(p.keys.queries, 3 * 1295);
    EXPECT_TRUE(p.fired.empty());

    Poll held;
    held.catalogue.entries().push_back(bound("F2"));
    held.keys.press({F1});  // row 8: four + three + three + three + two + two + two + one codes
    held.tick();
    EXPECT_EQ(held.keys.queries, 20);
    EXPECT_TRUE(held.fired.empty());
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
