// Where each whole record (bookrecord.h) of a book file starts.
//
// A record's end is known only by reading its eighteen lengths one after
// the other, so the walk from the file's start is a chain of reads that no
// processor can hurry. A big file is walked in parts side by side instead:
// each part's walk starts at a guess (the first byte of the part that looks
// like a length) and records the fields it steps through; once the true
// walk from the part before lands on a field the guess stepped through too,
// both walks go on alike, and the guess's records are the true ones,
// shifted by a few fields where it counted them from the wrong field. A
// part whose guess never meets the true walk within its first fields is
// walked again from the true position, so every file gets the same starts
// as a plain walk, only the time differs.
#pragma once

#include "cores.h"
#include "largepages.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Places in a file (a big book's in large pages).
using FilePlaces = std::vector<std::size_t, LargePageAllocator<std::size_t, true>>;

struct RecordWalk {
    FilePlaces starts;  // of every whole record, in order
    std::size_t whole = 0;            // where the whole records end: the broken one's start, or the end
};

// The least a part is given: smaller parts cost more than they gain.
inline constexpr std::size_t kLeastPartBytes = 1u << 16;

// The threads worth starting for the walk of a file of `bytes`, however
// many cores there are (each thread walks several parts at once).
std::size_t walkThreadsFor(std::size_t bytes);

// The walk with the threads of `side` (a part each, fewer for a small file).
RecordWalk walkRecords(std::string_view bytes, SideBySide& side, std::size_t leastPartBytes = kLeastPartBytes);
// The plain walk from the start, on this thread.
RecordWalk walkRecords(std::string_view bytes);
