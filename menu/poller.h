// The poll tick and the dispatch decision of an entry.
//
// pollTick() runs on every beat of the poll timer (100 ms) and at once on
// a key event: it refreshes the key-state source once, then for each
// catalogue index in order (kept in `currentIndex`) finds the first row of
// the poll table whose codes all read down; a deleted entry finds none.
// That row's padded name is compared with the entry's hotkeyMatch; on
// equality `exepath` runs (it reads currentIndex). No state is kept between
// ticks, so a held combination fires on every tick. Leaves currentIndex one
// past the last index. Exceptions from exepath are ignored; the tick goes on.
//
// The first row is the same for every entry, so the tick finds it once and
// looks it up in the catalogue's index: its cost depends on the keys held,
// not on the number of entries. While no key at all is down no row reads
// down, so nothing is walked: an idle launcher costs next to nothing.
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
