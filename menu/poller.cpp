#include "poller.h"

#include "vocabulary.h"

void pollTick(const Catalogue& catalogue, KeyStateSource& keys, int& currentIndex,
              const std::function<void()>& exepath) {
    keys.refresh();
    if (!keys.anyDown()) {
        currentIndex = catalogue.size();
        return;
    }
    const std::vector<PollRow>& rows = pollTable();
    for (currentIndex = 0; currentIndex < catalogue.size(); ++currentIndex) {
        const CatalogueEntry& entry = catalogue.entries()[static_cast<std::size_t>(currentIndex)];
        const bool deleted = entry.deleted == 1;
        for (const PollRow& row : rows) {
            unsigned word = 0xFFFF;
            for (std::uint8_t i = 0; i < row.codeCount; ++i)
                word &= static_cast<unsigned short>(keys.keyState(row.codes[i]));
            if (deleted) word = 0;
            if (word == 0) continue;
            if (entry.hotkeyMatch == row.padded) {
                // `entry` may not outlive exepath (a nested loop can reload
                // the catalogue), so it is not touched afterwards.
                try {
                    exepath();
                } catch (...) {
                }
            }
            break;
        }
    }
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
