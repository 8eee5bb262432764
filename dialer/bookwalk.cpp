#include "bookwalk.h"

#include "bookrecord.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

using bookrecord::nextField;
constexpr std::size_t kNone = bookrecord::kNotWhole;

// The true walk: from field `at`, the `field`th of its record (0 .. 17), up
// to the first field at or past `until`, noting every record start on the
// way. False when a field is broken (`at` is left there).
bool walkTrue(std::string_view bytes, std::size_t& at, std::size_t& field, std::size_t until,
              FilePlaces& starts) {
    while (at < until) {
        if (field == 0) starts.push_back(at);
        const std::size_t next = nextField(bytes, at);
        if (next == kNone) return false;
        at = next;
        field = field + 1 == kFieldCount ? 0 : field + 1;
    }
    return true;
}

// A part's walk from its guessed start: the chain of fields it stepped
// through last (a broken field starts the guess again a byte further on).
struct Guess;

// How many of a guess's first fields the true walk looks for. A wrong guess
// meets the true walk within a few fields in any book seen so far; a file
// where it does not is walked again, which only costs time.
constexpr std::size_t kProbe = 256;

struct Guess {
    std::size_t first[kProbe + 1];         // the chain's first fields (the last slot takes the rest)
    FilePlaces every;                      // its fields 0, 18, 36, ... (written past everyCount)
    std::size_t firstCount = 0, everyCount = 0;
    std::size_t end = 0, fields = 0;  // the first field at or past the part's end, and its number in the chain
};

// Where a part's walk had best start: the first byte from `from` on whose
// next eighteen fields all hold fewer than 256 bytes. Nearly every field of
// a book is that short, so its length's second byte is zero, which text
// rarely is: a walk that starts inside a text soon reads a length of
// thousands, and then jumps far past the place it should meet. Only a
// guess: any start gives the same result.
std::size_t likelyField(std::string_view bytes, std::size_t from, std::size_t to) {
    constexpr std::size_t kLooked = 4096;  // bytes tried before giving up
    for (std::size_t start = from; start < std::min(to, from + kLooked); ++start) {
        std::size_t at = start, f = 0;
        for (; f < kFieldCount && at < bytes.size(); ++f) {
            const std::size_t next = nextField(bytes, at);
            if (next == kNone || next - at - 2 >= 256) break;
            at = next;
        }
        if (f == kFieldCount) return start;
    }
    return from;
}

// Guesses for several parts at once, a step of each in turn: each walk is
// a chain of reads that waits on itself, but the processor runs the steps
// of different chains side by side.
constexpr std::size_t kChainsTogether = 4;

struct Chain {
    std::size_t at = 0, to = 0, count = 0, inRecord = 0;
    Guess* g = nullptr;
    // One step; false once the chain is past its part's end. Its notes
    // are written whether or not they count, which is cheaper than asking.
    [[gnu::always_inline]] bool step(std::string_view bytes) {
        if (at >= to) return false;
        g->first[std::min(count, kProbe)] = at;
        g->every[g->everyCount] = at;
        g->everyCount += inRecord == 0;
        const std::size_t next = nextField(bytes, at);
        if (next == kNone) {  // not a field after all: the guess starts again a byte on
            ++at;
            count = inRecord = g->everyCount = 0;
            return true;
        }
        at = next;
        ++count;
        inRecord = inRecord + 1 == kFieldCount ? 0 : inRecord + 1;
        return true;
    }
    bool canTakeRecord(std::string_view bytes) const;
};

// So far from the file's end that no eighteen lengths, whatever they
// hold, lead a read past it.
constexpr std::size_t kFarFromEnd = kFieldCount * (2 + 0xFFFF) + 2;

bool Chain::canTakeRecord(std::string_view bytes) const {
    return inRecord == 0 && count >= kProbe && at < to && bytes.size() - at > kFarFromEnd;
}

// A whole record of each chain marked `whole` at once (each stands at a
// record's first field past its probe, far from the file's end): its
// eighteen lengths are read without a check between them, the steps of the
// chains side by side, and checked once. A chain whose record holds a
// negative length or passes its part's end takes it a step at a time. The
// other chains are not moved (they read the file's first lengths meanwhile,
// which costs less than asking).
void takeRecords(std::string_view bytes, Chain (&chains)[kChainsTogether], const bool (&whole)[kChainsTogether]) {
    std::size_t at[kChainsTogether];
    std::size_t lengths[kChainsTogether] = {};
    for (std::size_t c = 0; c < kChainsTogether; ++c) at[c] = whole[c] ? chains[c].at : 0;
    for (std::size_t f = 0; f < kFieldCount; ++f)
        for (std::size_t c = 0; c < kChainsTogether; ++c) {
            const std::size_t length = bookrecord::storedLength(bytes.data() + at[c]);
            lengths[c] |= length;
            at[c] += 2 + length;
        }
    for (std::size_t c = 0; c < kChainsTogether; ++c) {
        Chain& chain = chains[c];
        if (!whole[c]) continue;
        if ((lengths[c] & 0x8000) == 0 && at[c] < chain.to) {
            chain.g->every[chain.g->everyCount++] = chain.at;
            chain.at = at[c];
            chain.count += kFieldCount;
            continue;
        }
        for (std::size_t f = 0; f < kFieldCount && chain.step(bytes) && chain.inRecord != 0; ++f) {
        }
    }
}

// The guesses of parts [first, first + n), n at most kChainsTogether.
void guessTogether(std::string_view bytes, const std::vector<std::size_t>& bounds, std::size_t first, std::size_t n,
                   std::vector<Guess>& guesses) {
    Chain chains[kChainsTogether];
    for (std::size_t c = 0; c < n; ++c) {
        Guess& g = guesses[first + c];
        const std::size_t from = bounds[first + c], to = bounds[first + c + 1];
        // A field takes two bytes at least; one more slot for the step past the end.
        g.every.resize((to - from) / (2 * kFieldCount) + 2);
        g.everyCount = 0;
        chains[c] = {likelyField(bytes, from, to), to, 0, 0, &g};
    }
    if (n == kChainsTogether) {
        bool going = true;
        while (going) {
            bool whole[kChainsTogether];
            going = false;
            for (std::size_t c = 0; c < n; ++c) going |= whole[c] = chains[c].canTakeRecord(bytes);
            if (going) takeRecords(bytes, chains, whole);
            for (std::size_t c = 0; c < n; ++c)
                if (!whole[c]) going |= chains[c].step(bytes);
        }
    } else {
        for (std::size_t c = 0; c < n; ++c)
            while (chains[c].step(bytes)) {
            }
    }
    for (std::size_t c = 0; c < n; ++c) {
        Guess& g = *chains[c].g;
        g.end = chains[c].at;
        g.fields = chains[c].count;
        g.firstCount = std::min(g.fields, kProbe);
    }
}

// A stretch of the final starts: either found by the true walk, or a
// guess's fields every[n] (n from `from` to `to`) moved on by `shift` fields.
struct Piece {
    FilePlaces found;
    const Guess* guess = nullptr;
    std::size_t from = 0, to = 0, shift = 0;
    std::size_t size() const { return guess ? to - from : found.size(); }
};

// The walk once its starts are all found: `whole` when its last record
// ended with the file; otherwise that record is the broken one.
RecordWalk ended(RecordWalk walk, bool whole, std::size_t fileBytes) {
    walk.whole = fileBytes;
    if (!whole) {
        walk.whole = walk.starts.back();
        walk.starts.pop_back();
    }
    return walk;
}

}  // namespace

std::size_t walkThreadsFor(std::size_t bytes) { return bytes / (kLeastPartBytes * kChainsTogether) + 1; }

RecordWalk walkRecords(std::string_view bytes) {
    RecordWalk walk;
    std::size_t at = 0, field = 0;
    const bool whole = walkTrue(bytes, at, field, bytes.size(), walk.starts);
    return ended(std::move(walk), whole && field == 0, bytes.size());
}

RecordWalk walkRecords(std::string_view bytes, SideBySide& side, std::size_t leastPartBytes) {
    const std::size_t parts =
        std::min(side.threads() * kChainsTogether, bytes.size() / std::max<std::size_t>(leastPartBytes, 1));
    if (parts < 2) return walkRecords(bytes);
    std::vector<std::size_t> bounds;
    for (std::size_t p = 0; p < parts; ++p) bounds.push_back(bytes.size() / parts * p);
    bounds.push_back(bytes.size());
    const auto partEnd = [&](std::size_t p) { return bounds[p + 1]; };
    std::vector<Guess> guesses(parts);
    side.run((parts + kChainsTogether - 1) / kChainsTogether, [&](std::size_t group) {
        const std::size_t first = group * kChainsTogether;
        guessTogether(bytes, bounds, first, std::min(kChainsTogether, parts - first), guesses);
    });

    // The true walk, from part to part: it steps only until it meets the
    // part's guess (or walks the part itself when it does not).
    std::vector<Piece> pieces;
    std::size_t at = 0, field = 0;
    bool whole = true;
    for (std::size_t p = 0; p < parts && whole; ++p) {
        const Guess& g = guesses[p];
        Piece& before = pieces.emplace_back();
        std::size_t m = 0;
        bool met = false;
        while (at < partEnd(p)) {
            while (m < g.firstCount && g.first[m] < at) ++m;
            if (m == g.firstCount) break;
            if (g.first[m] == at) {
                met = true;
                break;
            }
            if (field == 0) before.found.push_back(at);
            const std::size_t next = nextField(bytes, at);
            if (next == kNone) {
                whole = false;
                break;
            }
            at = next;
            field = field + 1 == kFieldCount ? 0 : field + 1;
        }
        if (!whole || at >= partEnd(p)) continue;
        if (!met) {
            whole = walkTrue(bytes, at, field, partEnd(p), before.found);
            continue;
        }
        // Field m of the guess's chain is the true walk's field `field` of
        // its record: the chain's field c starts a record when
        // c + field - m is a multiple of 18, so c = 18 n + shift.
        const std::size_t shift = (kFieldCount - (field + kFieldCount - m % kFieldCount) % kFieldCount) % kFieldCount;
        // The records from field m on up to (not with) the chain's last field.
        const std::size_t from = m > shift ? (m - shift + kFieldCount - 1) / kFieldCount : 0;
        const std::size_t to = g.fields > shift ? (g.fields - shift + kFieldCount - 1) / kFieldCount : 0;
        if (to > from) pieces.push_back({{}, &g, from, to, shift});
        at = g.end;
        field = (field + (g.fields - m)) % kFieldCount;
    }

    std::vector<std::size_t> offsets;
    std::size_t total = 0;
    for (const Piece& piece : pieces) {
        offsets.push_back(total);
        total += piece.size();
    }
    RecordWalk walk;
    walk.starts.resize(total);
    side.run(pieces.size(), [&](std::size_t i) {
        const Piece& piece = pieces[i];
        std::size_t* out = walk.starts.data() + offsets[i];
        if (!piece.guess) {
            std::copy(piece.found.begin(), piece.found.end(), out);
            return;
        }
        for (std::size_t n = piece.from; n < piece.to; ++n) {
            std::size_t start = piece.guess->every[n];
            for (std::size_t f = 0; f < piece.shift; ++f) start = nextField(bytes, start);  // fields the guess walked whole
            *out++ = start;
        }
    });
    return ended(std::move(walk), whole && field == 0, bytes.size());
}
