#include "entrycommands.h"

#include "properstring.h"
#include "vocabulary.h"

#include <cctype>

void setActive(CatalogueEntry& entry, bool activate) {
    if (activate) {
        entry.hotkeyMatch = entry.hotkeySaved;
        entry.active = 1;
    } else {
        entry.hotkeyMatch = fitField(kInactiveMatch, kHotkeyWidth);
        entry.active = 0;
    }
}

std::string hotkeyCandidate(std::string_view lowerTail) {
    std::string out = trimBlanks(lowerTail);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

void assignCombination(CatalogueEntry& entry, std::string_view description, std::string_view target,
                       std::string_view display, std::string_view lowerTail) {
    entry.description = fitField(description, kDescriptionWidth);
    entry.target = fitField(target, kTargetWidth);
    entry.hotkeyDisplay = fitField(display, kHotkeyWidth);
    entry.hotkeyMatch = fitField(lowerTail, kHotkeyWidth);
    entry.hotkeySaved = entry.hotkeyMatch;
    entry.active = 1;
}

std::optional<std::string> renameRefusal(std::int16_t kind, bool fromListMenu) {
    switch (kind) {
    case kKindFunction: return fromListMenu ? kRenameFunctionsShortText : kRenameFunctionsText;
    case kKindCdOpenWait:
    case kKindCdCloseWait:
    case kKindCdOpen:
    case kKindCdClose: return kRenameCdText;
    default: return std::nullopt;
    }
}
