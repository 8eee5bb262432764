#include "poller.h"

#include "vocabulary.h"

#include <algorithm>

namespace {

// The first row of the poll table whose codes are all down, or nullptr.
const PollRow* pressedRow(const KeyStateSource& keys) {
    for (const PollRow& row : pollTable()) {
        unsigned word = 0xFFFF;
        for (std::uint8_t i = 0; i < row.codeCount && word != 0; ++i)
            word &= static_cast<unsigned short>(keys.keyState(row.codes[i]));
        if (word != 0) return &row;
    }
    return nullptr;
}

}  // namespace

void pollTick(const Catalogue& catalogue, KeyStateSource& keys, int& currentIndex,
              const std::function<void()>& exepath) {
    keys.refresh();
    // Every entry not deleted sees the same first row, so the entries that
    // fire are those whose hotkeyMatch is that row's, in index order. The
    // keys are read once: only a nested tick takes in new ones, and it
    // leaves currentIndex past the end, which ends this one too. The
    // look-up is made again after each exepath, which may reload the
    // catalogue.
    const PollRow* row = keys.anyDown() && !catalogue.empty() ? pressedRow(keys) : nullptr;
    for (currentIndex = 0; row && currentIndex < catalogue.size(); ++currentIndex) {
        const std::vector<int>& matching = catalogue.entriesMatching(row->padded);
        const auto next = std::lower_bound(matching.begin(), matching.end(), currentIndex);
        if (next == matching.end()) break;
        currentIndex = *next;
        try {
            exepath();
        } catch (...) {
        }
    }
    currentIndex = catalogue.size();
}

EntryAction actionFor(std::int16_t kind) {
    switch (kind) {
    case kKindOpen: return EntryAction::Open;
    case kKindFunction: return EntryAction::Function;
    case kKindCdOpenWait: return EntryAction::CdOpenWait;
    case kKindCdCloseWait: return EntryAction::CdCloseWait;
    case kKindCdOpen: return EntryAction::CdOpen;
    case kKindCdClose: return EntryAction::CdClose;
    case kKindDriveSwitch: return EntryAction::DriveSwitch;
    default: return EntryAction::Nothing;
    }
}
