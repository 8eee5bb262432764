#include "capture.h"

#include "vocabulary.h"

#include <array>

namespace {

// Prefix by condition row (in test order) and group; nullptr: no name.
constexpr const char* SCA = "SHIFT+CTRL+ALT+";
constexpr const char* SA = "SHIFT+ALT+";
constexpr const char* SC = "SHIFT+CTRL+";
constexpr const char* CA = "CTRL+ALT+";
constexpr const char* S = "SHIFT+";
constexpr const char* C = "CTRL+";
constexpr const char* A = "ALT+";
constexpr const char* NONE = nullptr;

//                   function standard delete keypad-digit decimal
constexpr std::array<std::array<const char*, 5>, 8> kPrefixes{{
    {SCA, SCA, SCA, CA, NONE},   // Shift and Ctrl and Alt
    {SA, SA, SA, A, A},          // Shift and Alt
    {SC, SC, SC, C, C},          // Shift and Ctrl
    {CA, CA, C, CA, C},          // Ctrl and Alt
    {S, S, S, NONE, NONE},       // Shift
    {C, C, C, C, C},             // Ctrl
    {A, A, A, A, A},             // Alt
    {"", A, A, A, A},            // no modifier
}};

int conditionRow(unsigned modifiers) {
    const bool shift = modifiers & kShiftBit, ctrl = modifiers & kCtrlBit, alt = modifiers & kAltBit;
    if (shift && ctrl && alt) return 0;
    if (shift && alt) return 1;
    if (shift && ctrl) return 2;
    if (ctrl && alt) return 3;
    if (shift) return 4;
    if (ctrl) return 5;
    if (alt) return 6;
    return 7;
}

int column(CaptureGroup group) {
    switch (group) {
    case CaptureGroup::Function: return 0;
    case CaptureGroup::Standard: return 1;
    case CaptureGroup::Delete: return 2;
    case CaptureGroup::KeypadDigit: return 3;
    case CaptureGroup::Decimal: return 4;
    case CaptureGroup::None: break;
    }
    return -1;
}

}  // namespace

CaptureGroup captureGroup(int vk) {
    if (keyNamePart(vk).empty()) return CaptureGroup::None;
    if (vk >= 0x70 && vk <= 0x7B) return CaptureGroup::Function;
    if (vk == 0x2E) return CaptureGroup::Delete;
    if (vk >= 0x60 && vk <= 0x69) return CaptureGroup::KeypadDigit;
    if (vk == 0x6E) return CaptureGroup::Decimal;
    return CaptureGroup::Standard;
}

Captured captureKey(int vk, unsigned modifiers) {
    const int col = column(captureGroup(vk));
    if (col < 0) return {};
    const char* prefix = kPrefixes[static_cast<std::size_t>(conditionRow(modifiers))][static_cast<std::size_t>(col)];
    if (!prefix) return {};
    Captured out;
    out.display = std::string(prefix) + std::string(keyNamePart(vk));
    out.lowerTail = lowerTail(out.display);
    return out;
}
