// The catalogue as shortcuts for a desktop that grabs combinations itself
// (the GlobalShortcuts portal), and what to show of the desktop's answer.
//
// One shortcut stands for each combination an entry can fire with: an
// entry that is not deleted and whose hotkeyMatch is a row of the poll
// table (an inactive entry holds "ffff", which is none). Its id is the
// combination itself ("ctrl+alt+k"), so it stays the same across renames,
// reorders and reloads, and the desktop keeps a trigger the user chose for
// it. Two entries with one combination share the shortcut; both fire, as
// with the keyboard.
#pragma once

#include "catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Shortcut {
    std::string id;                     // "ctrl+alt+k"
    std::string description;            // the first entry's, without padding
    std::string trigger;                // "CTRL+ALT+k", the shortcuts notation
    std::string display;                // "CTRL+ALT+K"
    std::vector<std::uint8_t> codes;    // the poll row's virtual keys
    bool operator==(const Shortcut&) const = default;
};

// "CTRL+ALT+k", "SHIFT+F1", "ALT+KP_7", "CTRL+Page_Down": the modifiers
// in the order SHIFT, CTRL, ALT, then the key's keysym name. Empty when
// `vk` is not a vocabulary key.
std::string portalTrigger(unsigned modifiers, int vk);

// The id of the shortcut `entry` fires with; empty when it cannot fire.
std::string shortcutIdOf(const CatalogueEntry& entry);

// The shortcuts of `catalogue`, in index order of their first entries.
std::vector<Shortcut> shortcutsOf(const Catalogue& catalogue);

// The desktop's answer for one shortcut: the trigger in force as the
// desktop describes it, or nothing when it refused the binding.
struct ShortcutAnswer {
    std::string id;
    std::optional<std::string> trigger;
    bool operator==(const ShortcutAnswer&) const = default;
};

// What the list's hotkey column shows for `shortcut`: empty when the
// desktop binds it as asked (or has not answered), else the trigger the
// desktop put in force.
std::string triggerShown(const Shortcut& shortcut, const ShortcutAnswer& answer);

// One line naming the refused shortcuts of `answers`, empty when none was:
// "The desktop refused the hotkey CTRL+ALT+K (Editor); the desktop's
// shortcut settings can assign a key." (KDE binds nothing at first: the
// user assigns the keys in its settings, which it opens.)
std::string refusalLine(const std::vector<Shortcut>& shortcuts, const std::vector<ShortcutAnswer>& answers);
