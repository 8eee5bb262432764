#include "shortcuts.h"

#include "vocabulary.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

namespace {

// The keysym names of the keys that are not letters, digits or F-keys.
std::string_view keysymName(int vk) {
    switch (vk) {
    case 0x0D: return "Return";
    case 0x20: return "space";
    case 0x21: return "Page_Up";
    case 0x22: return "Page_Down";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "Left";
    case 0x26: return "Up";
    case 0x27: return "Right";
    case 0x28: return "Down";
    case 0x2D: return "Insert";
    case 0x2E: return "Delete";
    case 0x6A: return "KP_Multiply";
    case 0x6B: return "KP_Add";
    case 0x6D: return "KP_Subtract";
    case 0x6E: return "KP_Decimal";
    case 0x6F: return "KP_Divide";
    default: return {};
    }
}

std::string keyName(int vk) {
    if (vk >= 0x70 && vk <= 0x7B) return "F" + std::to_string(vk - 0x70 + 1);
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= 0x60 && vk <= 0x69) return "KP_" + std::to_string(vk - 0x60);
    return std::string(keysymName(vk));
}

std::string idOf(const PollRow& row) {
    std::string id;
    for (char c : row.display)
        if (c != ' ') id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// Letters, digits and '+' only, upper case: "Ctrl + Alt + K" and
// "CTRL+ALT+k" are one trigger.
std::string normalised(std::string_view trigger) {
    std::string out;
    for (char c : trigger)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::string_view control : {"CONTROL", "CTL"})
        for (std::size_t at; (at = out.find(control)) != std::string::npos;) out.replace(at, control.size(), "CTRL");
    return out;
}

}  // namespace

std::string portalTrigger(unsigned modifiers, int vk) {
    std::string key = keyName(vk);
    if (key.empty() || keyNamePart(vk).empty()) return {};
    std::string out;
    if (modifiers & kShiftBit) out += "SHIFT+";
    if (modifiers & kCtrlBit) out += "CTRL+";
    if (modifiers & kAltBit) out += "ALT+";
    return out + key;
}

namespace {

// The poll row an entry fires at, or nullptr.
const PollRow* firingRow(const CatalogueEntry& entry) {
    static const std::unordered_map<std::string, const PollRow*> rowByMatch = [] {
        std::unordered_map<std::string, const PollRow*> map;
        for (const PollRow& row : pollTable()) map.emplace(row.padded, &row);
        return map;
    }();
    if (entry.deleted == 1) return nullptr;
    auto found = rowByMatch.find(entry.hotkeyMatch);
    return found == rowByMatch.end() ? nullptr : found->second;
}

}  // namespace

std::string shortcutIdOf(const CatalogueEntry& entry) {
    const PollRow* row = firingRow(entry);
    return row ? idOf(*row) : std::string();
}

std::vector<Shortcut> shortcutsOf(const Catalogue& catalogue) {
    std::vector<Shortcut> out;
    for (const CatalogueEntry& entry : catalogue.entries()) {
        const PollRow* found = firingRow(entry);
        if (!found) continue;
        const PollRow& row = *found;
        std::string id = idOf(row);
        if (std::any_of(out.begin(), out.end(), [&](const Shortcut& s) { return s.id == id; })) continue;
        out.push_back({std::move(id), fieldValue(entry.description), portalTrigger(row.modifiers, row.key),
                       row.display, {row.codes, row.codes + row.codeCount}});
    }
    return out;
}

std::string triggerShown(const Shortcut& shortcut, const ShortcutAnswer& answer) {
    if (!answer.trigger) return {};
    const std::string said = normalised(*answer.trigger);
    if (said == normalised(shortcut.trigger) || said == normalised(shortcut.display)) return {};
    return *answer.trigger;
}

std::string refusalLine(const std::vector<Shortcut>& shortcuts, const std::vector<ShortcutAnswer>& answers) {
    std::vector<std::string> refused;
    for (const ShortcutAnswer& answer : answers) {
        if (answer.trigger) continue;
        auto s = std::find_if(shortcuts.begin(), shortcuts.end(), [&](const Shortcut& x) { return x.id == answer.id; });
        if (s != shortcuts.end()) refused.push_back(s->display + " (" + s->description + ")");
    }
    if (refused.empty()) return {};
    const char* remedy = "; the desktop's shortcut settings can assign a key.";
    if (refused.size() == 1) return "The desktop refused the hotkey " + refused.front() + remedy;
    std::string line = "The desktop refused " + std::to_string(refused.size()) + " hotkeys: ";
    for (std::size_t i = 0; i < refused.size(); ++i) line += (i ? ", " : "") + refused[i];
    return line + remedy;
}
