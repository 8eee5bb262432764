#include "vocabulary.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr unsigned S = kShiftBit, C = kCtrlBit, A = kAltBit;

// Modifier sets of each key group, in poll order.
constexpr std::array<unsigned, 8> kFunctionSets{S | C | A, S | A, S | C, C | A, S, C, A, 0};
constexpr std::array<unsigned, 7> kStandardSets{S | C | A, S | A, S | C, C | A, S, C, A};
constexpr std::array<unsigned, 5> kDeleteSets{S | A, S | C, S, C, A};
constexpr std::array<unsigned, 3> kKeypadDigitSets{C | A, C, A};
constexpr std::array<unsigned, 2> kDecimalSets{C, A};

constexpr int kVkDelete = 0x2E;
constexpr int kVkDecimal = 0x6E;

struct Key {
    int vk;
    std::string_view part;
};

// Every vocabulary key with its name part.
constexpr Key kKeys[] = {
    {0x70, "F1"}, {0x71, "F2"}, {0x72, "F3"}, {0x73, "F4"}, {0x74, "F5"}, {0x75, "F6"},
    {0x76, "F7"}, {0x77, "F8"}, {0x78, "F9"}, {0x79, "F10"}, {0x7A, "F11"}, {0x7B, "F12"},
    {0x30, "0"}, {0x31, "1"}, {0x32, "2"}, {0x33, "3"}, {0x34, "4"},
    {0x35, "5"}, {0x36, "6"}, {0x37, "7"}, {0x38, "8"}, {0x39, "9"},
    {0x41, "A"}, {0x42, "B"}, {0x43, "C"}, {0x44, "D"}, {0x45, "E"}, {0x46, "F"}, {0x47, "G"},
    {0x48, "H"}, {0x49, "I"}, {0x4A, "J"}, {0x4B, "K"}, {0x4C, "L"}, {0x4D, "M"}, {0x4E, "N"},
    {0x4F, "O"}, {0x50, "P"}, {0x51, "Q"}, {0x52, "R"}, {0x53, " S"}, {0x54, "T"}, {0x55, "U"},
    {0x56, "V"}, {0x57, "W"}, {0x58, "X"}, {0x59, "Y"}, {0x5A, "Z"},
    {0x60, "NUM 0"}, {0x61, "NUM 1"}, {0x62, "NUM 2"}, {0x63, "NUM 3"}, {0x64, "NUM 4"},
    {0x65, "NUM 5"}, {0x66, "NUM 6"}, {0x67, "NUM 7"}, {0x68, "NUM 8"}, {0x69, "NUM 9"},
    {0x6A, "MULTIPLY"}, {0x6B, "ADD"}, {0x6D, "SUBTRACT"}, {0x6E, "DECIMAL"}, {0x6F, "DIVIDE"},
    {0x0D, "ENTER"}, {0x20, "SPACEBAR"}, {0x21, "PAGEUP"}, {0x22, "PAGEDOWN"}, {0x23, "END"},
    {0x24, "HOME"}, {0x25, "LEFT"}, {0x26, "UP"}, {0x27, "RIGHT"}, {0x28, "DOWN"}, {0x2D, "INSERT"}, {0x2E, "DELETE"},
};

// The keys in poll order.
std::vector<int> pollKeyOrder() {
    std::vector<int> keys;
    for (int vk = 0x70; vk <= 0x7B; ++vk) keys.push_back(vk);        // F1..F12
    for (int vk = 0x31; vk <= 0x39; ++vk) keys.push_back(vk);        // 1..9
    keys.push_back(0x30);                                           // 0
    for (int vk = 0x41; vk <= 0x5A; ++vk) keys.push_back(vk);        // A..Z
    for (int vk : {0x20, 0x2D, 0x24, 0x21, 0x22, 0x23, 0x2E, 0x28, 0x26, 0x25, 0x27})
        keys.push_back(vk);  // SPACEBAR INSERT HOME PAGEUP PAGEDOWN END DELETE DOWN UP LEFT RIGHT
    for (int vk = 0x61; vk <= 0x69; ++vk) keys.push_back(vk);        // NUM 1..NUM 9
    keys.push_back(0x60);                                           // NUM 0
    for (int vk : {0x6F, 0x6A, 0x6D, 0x6B, 0x6E, 0x0D})
        keys.push_back(vk);  // DIVIDE MULTIPLY SUBTRACT ADD DECIMAL ENTER
    return keys;
}

template <std::size_t N>
std::vector<unsigned> toVector(const std::array<unsigned, N>& sets) {
    return {sets.begin(), sets.end()};
}

std::vector<unsigned> setsFor(int vk) {
    if (vk >= 0x70 && vk <= 0x7B) return toVector(kFunctionSets);
    if (vk == kVkDelete) return toVector(kDeleteSets);
    if (vk >= 0x60 && vk <= 0x69) return toVector(kKeypadDigitSets);
    if (vk == kVkDecimal) return toVector(kDecimalSets);
    return toVector(kStandardSets);
}

std::vector<PollRow> buildPollTable() {
    std::vector<PollRow> rows;
    rows.reserve(490);
    for (int vk : pollKeyOrder()) {
        for (unsigned mods : setsFor(vk)) {
            PollRow row{};
            row.codeCount = 0;
            if (mods & kShiftBit) row.codes[row.codeCount++] = kVkShift;
            if (mods & kCtrlBit) row.codes[row.codeCount++] = kVkControl;
            if (mods & kAltBit) row.codes[row.codeCount++] = kVkMenu;
            row.codes[row.codeCount++] = static_cast<std::uint8_t>(vk);
            row.modifiers = mods;
            row.key = vk;
            row.display = displayName(mods, vk);
            row.padded = paddedLowerTail(row.display);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace

const std::vector<PollRow>& pollTable() {
    static const std::vector<PollRow> table = buildPollTable();
    return table;
}

const std::vector<std::string>& captureVocabulary() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const PollRow& row : pollTable()) all.push_back(row.display);
        all.push_back(displayName(S | C | A, kVkDelete));
        return all;
    }();
    return names;
}

bool isCaptureName(std::string_view display) {
    const auto& names = captureVocabulary();
    return std::find(names.begin(), names.end(), display) != names.end();
}

std::string_view keyNamePart(int vk) {
    for (const Key& key : kKeys)
        if (key.vk == vk) return key.part;
    return {};
}

std::string displayName(unsigned modifiers, int vk) {
    std::string_view part = keyNamePart(vk);
    if (part.empty()) return {};
    std::string name;
    if (modifiers & kShiftBit) name += "SHIFT+";
    if (modifiers & kCtrlBit) name += "CTRL+";
    if (modifiers & kAltBit) name += "ALT+";
    name += part;
    return name;
}

std::string lowerTail(std::string_view display) {
    const auto first = display.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = display.find_last_not_of(' ');
    std::string text(display.substr(first, last - first + 1));
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    return text;
}

std::string paddedLowerTail(std::string_view display) {
    std::string text = lowerTail(display);
    text.resize(kHotkeyWidth, ' ');
    return text;
}
