#include "shortcuts.h"

#include "entrycommands.h"
#include "vocabulary.h"

#include <gtest/gtest.h>

#include <set>

namespace {

CatalogueEntry entry(const char* description, const char* display) {
    return makeEntry(description, "/bin/true", display, kKindOpen);
}

}  // namespace

TEST(PortalTrigger, EveryKindOfKeyInTheShortcutsNotation) {
    const std::pair<const char*, const char*> cases[] = {
        {"CTRL+ALT+K", "CTRL+ALT+k"},         {"SHIFT+CTRL+ALT+F12", "SHIFT+CTRL+ALT+F12"},
        {"F1", "F1"},                         {"ALT+ S", "ALT+s"},
        {"SHIFT+7", "SHIFT+7"},               {"CTRL+ALT+NUM 7", "CTRL+ALT+KP_7"},
        {"CTRL+DECIMAL", "CTRL+KP_Decimal"},  {"ALT+MULTIPLY", "ALT+KP_Multiply"},
        {"ALT+ADD", "ALT+KP_Add"},            {"ALT+SUBTRACT", "ALT+KP_Subtract"},
        {"ALT+DIVIDE", "ALT+KP_Divide"},      {"CTRL+ENTER", "CTRL+Return"},
        {"SHIFT+SPACEBAR", "SHIFT+space"},    {"CTRL+PAGEUP", "CTRL+Page_Up"},
        {"CTRL+PAGEDOWN", "CTRL+Page_Down"},  {"SHIFT+ALT+DELETE", "SHIFT+ALT+Delete"},
        {"ALT+INSERT", "ALT+Insert"},         {"ALT+HOME", "ALT+Home"},
        {"ALT+END", "ALT+End"},               {"CTRL+LEFT", "CTRL+Left"},
        {"CTRL+UP", "CTRL+Up"},               {"CTRL+RIGHT", "CTRL+Right"},
        {"CTRL+DOWN", "CTRL+Down"},
    };
    for (const auto& [display, trigger] : cases) {
        Catalogue c;
        c.entries().push_back(entry("x", display));
        const auto shortcuts = shortcutsOf(c);
        ASSERT_EQ(shortcuts.size(), 1u) << display;
        EXPECT_EQ(shortcuts[0].trigger, trigger) << display;
        EXPECT_EQ(shortcuts[0].display, display);
    }
    // Every polled combination has a trigger and an id of its own.
    std::set<std::string> ids, triggers;
    for (const PollRow& row : pollTable()) {
        Catalogue c;
        c.entries().push_back(entry("x", row.display.c_str()));
        const auto shortcuts = shortcutsOf(c);
        ASSERT_EQ(shortcuts.size(), 1u) << row.display;
        EXPECT_EQ(shortcuts[0].codes, std::vector<std::uint8_t>(row.codes, row.codes + row.codeCount));
        ids.insert(shortcuts[0].id);
        triggers.insert(shortcuts[0].trigger);
    }
    EXPECT_EQ(ids.size(), pollTable().size());
    EXPECT_EQ(triggers.size(), pollTable().size());
}

TEST(ShortcutsOf, OnlyEntriesThatCanFireAreBound) {
    Catalogue c;
    c.entries() = {entry("Editor", "CTRL+ALT+K"), entry("Gone", "F9"), entry("Resting", "F8"),
                   entry("Never", "SHIFT+CTRL+ALT+DELETE"), entry("Editor again", "CTRL+ALT+K"),
                   entry("Letter s", "ALT+ S")};
    c.entries()[1].deleted = 1;
    setActive(c.entries()[2], false);
    const auto shortcuts = shortcutsOf(c);
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0], (Shortcut{"ctrl+alt+k", "Editor", "CTRL+ALT+k", "CTRL+ALT+K", {0x11, 0x12, 'K'}}));
    EXPECT_EQ(shortcuts[1].id, "alt+s");
    EXPECT_EQ(shortcutIdOf(c.entries()[4]), "ctrl+alt+k");
    EXPECT_EQ(shortcutIdOf(c.entries()[2]), "");

    setActive(c.entries()[2], true);
    EXPECT_EQ(shortcutsOf(c).size(), 3u);
}

TEST(DesktopAnswer, TheTriggerInForceAndTheRefusals) {
    const Shortcut k{"ctrl+alt+k", "Editor", "CTRL+ALT+k", "CTRL+ALT+K", {0x11, 0x12, 'K'}};
    const Shortcut f9{"f9", "Mail", "F9", "F9", {0x78}};
    EXPECT_EQ(triggerShown(k, {k.id, "CTRL+ALT+k"}), "");
    EXPECT_EQ(triggerShown(k, {k.id, "Ctrl+Alt+K"}), "");
    EXPECT_EQ(triggerShown(k, {k.id, "Control + Alt + K"}), "");
    EXPECT_EQ(triggerShown(k, {k.id, "Meta+J"}), "Meta+J");
    EXPECT_EQ(triggerShown(k, {k.id, std::nullopt}), "");

    EXPECT_EQ(refusalLine({k, f9}, {{k.id, "CTRL+ALT+k"}, {f9.id, "F9"}}), "");
    EXPECT_EQ(refusalLine({k, f9}, {{k.id, std::nullopt}, {f9.id, "F9"}}),
              "The desktop refused the hotkey CTRL+ALT+K (Editor); the desktop's shortcut settings can assign a key.");
    EXPECT_EQ(refusalLine({k, f9}, {{k.id, std::nullopt}, {f9.id, std::nullopt}}),
              "The desktop refused 2 hotkeys: CTRL+ALT+K (Editor), F9 (Mail); the desktop's shortcut settings can assign a key.");
}
