// The poll tick and the dispatch decision of an entry.
//
// pollTick() runs every 100 ms: it refreshes the key-state source once,
// then for each catalogue index in order (kept in `currentIndex`) walks the
// poll table from its first row, ANDing the key-state words of the row's
// codes (one query per code, no caching), until a row reads non-zero; a
// deleted entry reads zero on every row. That first row's padded name is
// compared with the entry's hotkeyMatch; on equality `exepath` runs (it
// reads currentIndex). No state is kept between ticks, so a held combination
// fires on every tick. Leaves currentIndex one past the last index.
// Exceptions from exepath are ignored; the tick goes on.
// While no key at all is down every row reads zero for every entry, so the
// walk is skipped: the outcome is the same, and an idle launcher costs
// next to nothing.
#pragma once

#include "catalogue.h"
#include "keystate.h"

#include <cstdint>
#include <functional>

void pollTick(const Catalogue& catalogue, KeyStateSource& keys, int& currentIndex,
              const std::function<void()>& exepath);

// What executing an entry of `kind` does.
enum class EntryAction {
    Nothing,
    Open,          // 1: open target through the desktop
    Function,      // 2: built-in function named by description
    CdOpenWait,    // 3
    CdCloseWait,   // 4
    CdOpen,        // 5
    CdClose,       // 6
    DriveSwitch,   // 8
};
EntryAction actionFor(std::int16_t kind);
