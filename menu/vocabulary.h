// The closed set of key combinations the launcher knows, by name.
//
// Every combination has three written forms:
//   display form            "SHIFT+CTRL+ALT+F2"   shown, stored in hotkeyDisplay
//   lower-tail form         "Shift+ctrl+alt+f2"   first character kept, rest lower case
//   padded lower-tail form  the lower-tail form blank-padded to 25 characters,
//                           stored in hotkeyMatch/hotkeySaved and compared by the poll
// The letter S is always written with a blank in front ("ALT+ S").
//
// pollTable() is the 490 combinations the poll tests, in poll order: key by
// key, and within a key from most modifiers to fewest. Each row carries the
// virtual-key codes to query (Shift, Ctrl, Alt as present, then the key).
// captureVocabulary() is those 490 display names plus "SHIFT+CTRL+ALT+DELETE",
// which can be captured and stored but is never polled.
//
// All tables are built once, on first use, and are read-only afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Modifier bits; the same bits as the capture rule's modifier mask.
enum ModifierBits : unsigned {
    kShiftBit = 1,
    kCtrlBit = 2,
    kAltBit = 4,
};

// Virtual-key codes of the modifiers.
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  // Alt

// Width of the padded lower-tail form (and of the hotkey fields).
inline constexpr std::size_t kHotkeyWidth = 25;

struct PollRow {
    std::uint8_t codes[4];   // modifiers in the order Shift, Ctrl, Alt, then the key
    std::uint8_t codeCount;  // 1 to 4
    unsigned modifiers;      // ModifierBits
    int key;                 // the key's virtual-key code
    std::string display;     // "SHIFT+CTRL+ALT+F1"
    std::string padded;      // "Shift+ctrl+alt+f1" + blanks to 25 characters
};

const std::vector<PollRow>& pollTable();

// The 491 display names that capture can produce, in poll order with
// "SHIFT+CTRL+ALT+DELETE" last.
const std::vector<std::string>& captureVocabulary();
bool isCaptureName(std::string_view display);

// Name part of a vocabulary key ("F1", "7", " S", "NUM 0", "PAGEUP"), or
// empty for a code that is not a vocabulary key.
std::string_view keyNamePart(int vk);

// Display form of (modifier set, key): the prefixes present in the order
// SHIFT, CTRL, ALT, each followed by "+", then the key's name part. Empty when
// `vk` is not a vocabulary key. No check that the pair is in the vocabulary.
std::string displayName(unsigned modifiers, int vk);

// "SHIFT+CTRL+ALT+F2" -> "Shift+ctrl+alt+f2"; surrounding blanks removed first.
std::string lowerTail(std::string_view display);
// lowerTail() blank-padded (or cut) to exactly kHotkeyWidth characters.
std::string paddedLowerTail(std::string_view display);
