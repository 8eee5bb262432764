#include "nameslist.h"

#include "cores.h"
#include "cp1252.h"
#include "largepages.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

namespace {

// Next code point of UTF-8 text; a byte that does not start a valid
// sequence stands for itself, so any text has a key.
char32_t nextCodePoint(std::string_view s, std::size_t& at) {
    const std::size_t from = at;
    return utf8::next(s, at).value_or(static_cast<unsigned char>(s[from]));
}

void appendUtf8(std::string& out, char32_t cp) {
    utf8::append(out, cp == 0 ? 1 : cp);  // the key uses NUL to end its primary part
}

// Lower case without accents: the letter a list box files the name under.
char32_t baseLetter(char32_t cp) {
    cp = cp1252::lowerCase(cp);
    if (cp < 0xDF) return cp;
    if (cp <= 0xFF) {
        // ß à á â ã ä å æ ç è é ê ë ì í î ï ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
        static constexpr char32_t kBase[] = U"saaaaaaaceeeeiiiidnooooo\u00F7ouuuuy\u00FEy";
        static_assert(sizeof kBase / sizeof kBase[0] == 0xFF - 0xDF + 2);
        return kBase[cp - 0xDF];
    }
    switch (cp) {
    case 0x161: return 's';
    case 0x153: return 'o';
    case 0x17E: return 'z';
    default: return cp;
    }
}

// The key's letters for the code points below 0x100, which nearly all
// names are made of.
struct LatinLetters {
    std::array<char32_t, 0x100> primary, secondary;
};

const LatinLetters& latinLetters() {
    static const LatinLetters letters = [] {
        LatinLetters l{};
        for (char32_t cp = 0; cp < 0x100; ++cp) {
            l.primary[cp] = baseLetter(cp);
            l.secondary[cp] = cp1252::lowerCase(cp);
        }
        return l;
    }();
    return letters;
}

// One part of the key (primary or secondary). Runs of plain ASCII are
// lowered in one go; two-byte letters go through the table.
// Stops once `out` holds `limit` bytes or more.
void appendKeyPart(std::string& out, std::string_view text, bool primary, std::size_t limit = std::string::npos) {
    const std::array<char32_t, 0x100>& table = primary ? latinLetters().primary : latinLetters().secondary;
    for (std::size_t at = 0; at < text.size() && out.size() < limit;) {
        std::size_t run = at;
        const std::size_t most = std::min(text.size(), at + (limit - out.size()));
        while (run < most && static_cast<unsigned char>(text[run]) - 1u < 0x7Fu) ++run;
        if (run > at) {
            const std::size_t from = out.size();
            out.resize(from + (run - at));
            char* lowered = out.data() + from;
            for (; at < run; ++at) {
                const char c = text[at];
                *lowered++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
            }
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[at]);
        if ((lead == 0xC2 || lead == 0xC3) && at + 1 < text.size() &&
            (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
            const char32_t cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
            appendUtf8(out, table[cp]);
            at += 2;
            continue;
        }
        const char32_t cp = nextCodePoint(text, at);
        appendUtf8(out, primary ? baseLetter(cp) : cp1252::lowerCase(cp));
    }
}

// primary (no case, no accents) + '\0' + secondary (no case), into `out`.
void sortKeyInto(std::string_view text, std::string& out, std::size_t* primaryLength) {
    out.clear();
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) - 1u < 0x7Fu; })) {
        // Plain ASCII: both parts are the text in small letters.
        appendKeyPart(out, text, true);
        if (primaryLength) *primaryLength = out.size();
        out += '\0';
        out.append(out, 0, out.size() - 1);
        return;
    }
    appendKeyPart(out, text, true);
    if (primaryLength) *primaryLength = out.size();
    out += '\0';
    appendKeyPart(out, text, false);
}

// The key's first `bytes` bytes (fewer when the key is shorter).
void keyHeadInto(std::string_view text, std::string& out, std::size_t bytes = 8) {
    out.clear();
    appendKeyPart(out, text, true, bytes);
    if (out.size() >= bytes) return;
    out += '\0';
    appendKeyPart(out, text, false, bytes);
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The key's first eight bytes as a number that sorts as they do.
std::uint64_t keyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

}  // namespace

std::string NameSortKey(std::string_view text) {
    std::string key;
    sortKeyInto(text, key, nullptr);
    return key;
}

int CompareNames(std::string_view a, std::string_view b) { return NameSortKey(a).compare(NameSortKey(b)); }

namespace {

// Up to eight bytes of text as a number whose lowest byte is the first one
// (zeros past the text), read without touching memory past it.
std::uint64_t littleWord(const char* at, std::size_t size) {
    const auto little = [](auto w) {
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w) >> (64 - 8 * sizeof w);
        return static_cast<std::uint64_t>(w);
    };
    if (size >= 8) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return little(w);
    }
    if (size >= 4) {  // two overlapping four-byte reads
        std::uint32_t low, high;
        std::memcpy(&low, at, 4);
        std::memcpy(&high, at + size - 4, 4);
        return little(low) | (little(high) << (8 * (size - 4)));
    }
    if (size == 0) return 0;
    const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i); };
    return byte(0) | byte(size / 2) | byte(size - 1);
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// The high bit of each byte of `w` that is plain ASCII (1..7F); all else 0.
std::uint64_t plainBytes(std::uint64_t w) {
    const std::uint64_t low = w & (0x7F * kEveryByte);
    const std::uint64_t nonZero = low + 0x7F * kEveryByte;  // high bit set where the low seven bits are not all 0
    return nonZero & ~w & (0x80 * kEveryByte);
}

// The ASCII bytes of `w` in small letters; other bytes as they are.
std::uint64_t lowerPlain(std::uint64_t w) {
    const std::uint64_t low = w & (0x7F * kEveryByte);  // no carries between bytes below
    const std::uint64_t fromA = low + (0x80 - 'A') * kEveryByte, pastZ = low + (0x80 - 'Z' - 1) * kEveryByte;
    const std::uint64_t capital = fromA & ~pastZ & ~w & (0x80 * kEveryByte);
    return w | (capital >> 2);  // 0x80 >> 2 is the case bit
}

// Both parts of the key for the two-byte code points U+0080..U+00FF: their
// bytes in memory order, and how many the primary part has.
struct TwoByteLetters {
    std::array<std::uint16_t, 0x80> primary, secondary;
    std::array<std::uint8_t, 0x80> primaryLength;
};

const TwoByteLetters& twoByteLetters() {
    static const TwoByteLetters letters = [] {
        TwoByteLetters t{};
        const auto bytesOf = [](char32_t cp, std::uint8_t& length) {
            std::string utf8;
            appendUtf8(utf8, cp);
            length = static_cast<std::uint8_t>(utf8.size());
            utf8.resize(2);
            std::uint16_t bytes;
            std::memcpy(&bytes, utf8.data(), 2);
            return bytes;
        };
        for (char32_t cp = 0x80; cp < 0x100; ++cp) {
            std::uint8_t length = 0;
            t.primary[cp - 0x80] = bytesOf(latinLetters().primary[cp], t.primaryLength[cp - 0x80]);
            t.secondary[cp - 0x80] = bytesOf(latinLetters().secondary[cp], length);
        }
        return t;
    }();
    return letters;
}

void storeLittle(unsigned char* at, std::uint64_t w) {
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    std::memcpy(at, &w, 8);
}

std::uint64_t loadBig(const unsigned char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

// The head of the key of `last` + " " + `first` when the text (as far as
// the head needs it) is ASCII without NUL and two-byte letters below
// U+0100, as nearly every name is; false for anything else. Both parts of
// the key are made side by side, up to eight ASCII bytes at a time: the
// secondary part has as many bytes as the text, the primary fewer where
// accents fall away.
bool latinHeadOf(std::string_view last, std::string_view first, NameSortHead& head) {
    const TwoByteLetters& letters = twoByteLetters();
    // Each step writes eight bytes; what lies past a part's end is
    // written over or left out. Sixteen primary bytes come from at most
    // 32 bytes of text, as does the secondary part's start.
    unsigned char primary[16 + 8 + 16] = {}, secondary[32 + 8 + 8] = {};
    std::size_t p = 0, s = 0;
    const auto add = [&](std::string_view text) {
        for (std::size_t at = 0; at < text.size() && p < 16;) {
            const std::uint64_t w = littleWord(text.data() + at, text.size() - at);
            const std::uint64_t others = ~plainBytes(w) & (0x80 * kEveryByte);  // zeros past the text among them
            const std::size_t run = others ? static_cast<std::size_t>(std::countr_zero(others)) / 8 : 8;
            const std::uint64_t lowered = lowerPlain(w) & (run == 8 ? ~0ull : ~(~0ull << (8 * run)));
            storeLittle(primary + p, lowered);
            storeLittle(secondary + s, lowered);
            p += run;
            s += run;
            at += run;
            if (run == 8 || at >= text.size() || p >= 16) continue;
            const auto lead = static_cast<unsigned char>(text[at]);
            if ((lead != 0xC2 && lead != 0xC3) || at + 1 >= text.size() || (text[at + 1] & 0xC0) != 0x80) return false;
            const std::size_t cp = ((lead & 1u) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);  // less 0x80
            std::memcpy(primary + p, &letters.primary[cp], 2);
            std::memcpy(secondary + s, &letters.secondary[cp], 2);
            p += letters.primaryLength[cp];
            s += 2;
            at += 2;
        }
        return true;
    };
    if (!add(last)) return false;
    if (p < 16) {
        primary[p++] = ' ';
        secondary[s++] = ' ';
    }
    if (!add(first)) return false;
    if (p < 16) {
        // primary + NUL + the secondary's start (zeros past its end)
        primary[p] = 0;
        std::memcpy(primary + p + 1, secondary, 15);
    }
    head = {loadBig(primary), loadBig(primary + 8)};
    return true;
}

}  // namespace

namespace {

// Each Windows-1252 byte's share of the key: the UTF-8 of its primary and
// of its secondary letter (zeros after it), and how many bytes each is,
// made by the key's own rules.
struct Windows1252Letters {
    struct Letter {
        unsigned char bytes[4];
        std::uint8_t length;
    };
    std::array<Letter, 256> primary, secondary;
};

const Windows1252Letters& windows1252Letters() {
    static const Windows1252Letters letters = [] {
        Windows1252Letters l{};
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::string text = cp1252::toUtf8(std::string_view(&byte, 1));
            for (const bool primary : {true, false}) {
                std::string part;
                appendKeyPart(part, text, primary);
                Windows1252Letters::Letter& letter = (primary ? l.primary : l.secondary)[b];
                std::memcpy(letter.bytes, part.data(), std::min<std::size_t>(part.size(), 4));
                letter.length = static_cast<std::uint8_t>(part.size());
            }
        }
        return l;
    }();
    return letters;
}

}  // namespace

NameSortHead NameSortHeadOfWindows1252(std::string_view last, std::string_view first) {
    // Each byte gives its letter's bytes from a table: four are written
    // (zeros past its length), and the next letter goes over the zeros, so
    // whatever lies past the head's end is zero.
    const Windows1252Letters& letters = windows1252Letters();
    constexpr std::size_t kHead = 16;
    unsigned char head[kHead + 4] = {};
    std::size_t at = 0;
    const auto add = [&](const std::array<Windows1252Letters::Letter, 256>& table, std::string_view text) {
        for (std::size_t i = 0; i < text.size() && at < kHead; ++i) {
            const Windows1252Letters::Letter& letter = table[static_cast<unsigned char>(text[i])];
            std::memcpy(head + at, letter.bytes, 4);
            at += letter.length;
        }
    };
    const auto addText = [&](const std::array<Windows1252Letters::Letter, 256>& table) {
        add(table, last);
        add(table, " ");
        add(table, first);
    };
    addText(letters.primary);
    if (at < kHead) {
        head[at++] = 0;  // the primary part ends; the secondary follows
        addText(letters.secondary);
    }
    return {loadBig(head), loadBig(head + 8)};
}

NameSortHead NameSortHeadOf(std::string_view last, std::string_view first) {
    NameSortHead head;
    if (latinHeadOf(last, first, head)) return head;
    thread_local std::string text, key;
    text.assign(last);
    text += ' ';
    text += first;
    keyHeadInto(text, key, 16);
    return {keyPrefix(key), key.size() > 8 ? keyPrefix(std::string_view(key).substr(8)) : 0};
}

const std::string& NamesList::keyOfLink(int link, std::size_t* primaryLength) const {
    textOf_(link, scratchText_);
    sortKeyInto(scratchText_, scratchKey_, primaryLength);
    return scratchKey_;
}

std::string NamesList::text(int row) const {
    std::string text;
    textOf_(link(row), text);
    return text;
}

int NamesList::select(int row) const {
    int n = root_;
    auto r = static_cast<std::uint32_t>(row);
    for (;;) {
        const std::uint32_t left = sizeOf(node(n).left);
        if (r == left) return n;
        if (r < left) {
            n = node(n).left;
        } else {
            r -= left + 1;
            n = node(n).right;
        }
    }
}

int NamesList::rowOfLink(int link) const {
    const std::vector<int> all = links();
    const auto at = std::find(all.begin(), all.end(), link);
    return at == all.end() ? -1 : static_cast<int>(at - all.begin());
}

std::vector<int> NamesList::links() const {
    std::vector<int> out, path;
    out.reserve(static_cast<std::size_t>(size()));
    for (int n = root_; n >= 0 || !path.empty();) {
        if (n >= 0) {
            path.push_back(n);
            n = node(n).left;
            continue;
        }
        n = path.back();
        path.pop_back();
        out.push_back(node(n).link);
        n = node(n).right;
    }
    return out;
}

int NamesList::rowsBefore(std::string_view key, bool orEqual) const {
    int rows = 0;
    for (int n = root_; n >= 0;) {
        const int order = std::string_view(keyOfLink(node(n).link)).compare(key);
        if (order < 0 || (orEqual && order == 0)) {
            rows += static_cast<int>(sizeOf(node(n).left)) + 1;
            n = node(n).right;
        } else {
            n = node(n).left;
        }
    }
    return rows;
}

int NamesList::rowFor(std::string_view text) const { return rowsBefore(NameSortKey(text), true); }

std::uint32_t NamesList::nextPriority() {
    // xorshift32: priorities need only be spread, not secret
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return random_;
}

int NamesList::newNode(int link) {
    const Node fresh{link, 1, -1, -1, nextPriority()};
    if (!free_.empty()) {
        const int n = free_.back();
        free_.pop_back();
        node(n) = fresh;
        return n;
    }
    nodes_.push_back(fresh);
    return static_cast<int>(nodes_.size()) - 1;
}

void NamesList::split(int tree, std::uint32_t count, int& first, int& rest) {
    if (tree < 0) {
        first = rest = -1;
        return;
    }
    Node& n = node(tree);
    const std::uint32_t left = sizeOf(n.left);
    if (count <= left) {
        split(n.left, count, first, n.left);
        rest = tree;
    } else {
        split(n.right, count - left - 1, n.right, rest);
        first = tree;
    }
    update(tree);
}

int NamesList::merge(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (node(a).priority > node(b).priority) {
        node(a).right = merge(node(a).right, b);
        update(a);
        return a;
    }
    node(b).left = merge(a, node(b).left);
    update(b);
    return b;
}

int NamesList::insert(int link) {
    const int row = rowsBefore(std::string(keyOfLink(link)), true);
    if (observer_) observer_->beforeInsert(row);
    const int n = newNode(link);
    int first = -1, rest = -1;
    split(root_, static_cast<std::uint32_t>(row), first, rest);
    root_ = merge(merge(first, n), rest);
    if (observer_) observer_->afterInsert();
    return row;
}

void NamesList::removeRow(int row) {
    if (observer_) observer_->beforeRemove(row);
    int first = -1, middle = -1, rest = -1;
    split(root_, static_cast<std::uint32_t>(row), first, rest);
    split(rest, 1, middle, rest);
    node(middle).link = -1;
    free_.push_back(middle);
    root_ = merge(first, rest);
    if (observer_) observer_->afterRemove();
}

namespace {

// An item to sort: the number made of its key's first eight bytes, and its
// link. Every step of the sort is stable, so items with the same number
// keep their input order.
struct SortItem {
    std::uint64_t prefix;
    int link;
};

// Runs this short are sorted by insertion: cheaper than counting 256
// bytes for them.
constexpr std::size_t kInsertionRun = 48;

// Stable: the items come in input order.
void insertionSort(SortItem* items, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) {
        const SortItem item = items[i];
        std::size_t j = i;
        for (; j > 0 && items[j - 1].prefix > item.prefix; --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// A stable sort by prefix of the `count` items at `in` (in input order),
// a byte at a time from the highest (`shift` is the byte's): each byte's
// buckets are sorted on by the next, so only the bytes that tell items
// apart are read, and a byte a run's items all share costs one count and
// no move. Each move goes between `in` and `other`; the result ends in
// `other` when `intoOther`, else in `in`.
void radixSort(SortItem* in, SortItem* other, std::size_t count, int shift, bool intoOther) {
    std::array<std::uint32_t, 256> counts;
    for (;; shift -= 8) {
        if (count <= kInsertionRun || shift < 0) {
            if (shift >= 0) insertionSort(in, count);
            if (intoOther) std::copy(in, in + count, other);
            return;
        }
        counts.fill(0);
        for (std::size_t i = 0; i < count; ++i) ++counts[(in[i].prefix >> shift) & 0xFF];
        if (counts[(in[0].prefix >> shift) & 0xFF] != count) break;
    }
    std::array<std::uint32_t, 256> next;
    std::uint32_t at = 0;
    for (std::size_t b = 0; b < 256; ++b) at += counts[b], next[b] = at - counts[b];
    for (std::size_t i = 0; i < count; ++i) other[next[(in[i].prefix >> shift) & 0xFF]++] = in[i];
    for (std::size_t b = 0, from = 0; b < 256; from += counts[b++])
        if (counts[b] > 0) radixSort(other + from, in + from, counts[b], shift - 8, !intoOther);
}

// A thread per this many items at least: below it, starting one costs
// more than it saves.
constexpr std::size_t kItemsPerThread = 25000;

std::size_t teamSizeFor(std::size_t items) {
    return std::max<std::size_t>(1, std::min(usableCores(), items / kItemsPerThread));
}

}  // namespace

template <typename PrefixOf>
NamesList::Nodes NamesList::sortedTree(const std::vector<int>& links, PrefixOf prefixOf,
                                       const NameSortHeads* heads, SideBySide& team) const {
    // The items sort first by the number made of their key's first eight
    // bytes, which settles most of them; runs that share it sort by the
    // next eight (when known), and only runs that share those too compare
    // whole keys.
    const std::size_t count = links.size();
    // Threads lent for more than the list is worth are left out.
    const std::size_t members = std::min(team.threads(), teamSizeFor(count));
    // The sort's memory is taken before the tree's, so once freed it
    // leaves a gap the next sort reuses instead of memory given back to
    // the system and faulted in afresh.
    std::vector<SortItem, LargePageAllocator<SortItem, true>> memory(2 * count);
    SortItem* const items = memory.data();
    SortItem* const scratch = items + count;
    Nodes nodes(count);
    using Items = SortItem*;
    const auto sharedRun = [](Items from, Items end) {
        auto next = from + 1;
        while (next != end && next->prefix == from->prefix) ++next;
        return next;
    };
    // Puts the items of [begin, end) that share a prefix in key order (ties
    // in input order). Its own buffers: parts of the list go side by side.
    const auto settleTies = [&](Items begin, Items end) {
        std::string text, key, keys;
        std::vector<std::pair<std::uint32_t, int>> at;  // key's place in `keys`, item's link
        const auto byWholeKeys = [&](Items from, Items to) {
            keys.clear();
            at.clear();
            std::vector<std::uint32_t> ends;
            for (auto i = from; i != to; ++i) {
                textOf_(i->link, text);
                sortKeyInto(text, key, nullptr);
                at.emplace_back(static_cast<std::uint32_t>(keys.size()), i->link);
                keys += key;
                ends.push_back(static_cast<std::uint32_t>(keys.size()));
            }
            std::vector<std::uint32_t> index(at.size());
            std::iota(index.begin(), index.end(), 0u);
            const auto keyOf = [&](std::uint32_t k) {
                return std::string_view(keys).substr(at[k].first, ends[k] - at[k].first);
            };
            std::stable_sort(index.begin(), index.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
            for (std::size_t i = 0; i < index.size(); ++i) from[static_cast<std::ptrdiff_t>(i)].link = at[index[i]].second;
        };
        for (auto from = begin; from != end;) {
            const auto to = sharedRun(from, end);
            if (to - from > 1 && heads) {
                for (auto i = from; i != to; ++i) i->prefix = (*heads)[static_cast<std::size_t>(i->link)].second;
                std::stable_sort(from, to, [](const SortItem& a, const SortItem& b) { return a.prefix < b.prefix; });
                for (auto same = from; same != to;) {
                    const auto next = sharedRun(same, to);
                    if (next - same > 1) byWholeKeys(same, next);
                    same = next;
                }
            } else if (to - from > 1) {
                byWholeKeys(from, to);
            }
            from = to;
        }
    };
    // The items go into buckets, straight from the prefixes, each part of
    // the input counted and moved after the earlier parts' items (so ties
    // keep input order); then each bucket is sorted on its own. Alone,
    // the buckets are the prefix's top byte's. With a team, each holds
    // some runs of the prefix's top two bytes, as many runs as make about
    // as many items (judged by a sample), and there are more buckets than
    // members: members take the next one left, and finish together.
    std::vector<std::uint8_t> bucketOfTop;  // by the top two bytes
    std::size_t used = 256;
    if (members > 1) {
        const std::size_t buckets = std::min<std::size_t>(256, 8 * members), perBucket = 16;
        std::vector<std::uint64_t> sample;
        for (std::size_t s = 0; s < buckets * perBucket; ++s) sample.push_back(prefixOf(count * s / (buckets * perBucket)) >> 48);
        std::sort(sample.begin(), sample.end());
        bucketOfTop.resize(0x10000);
        std::size_t bucket = 0, at = 0;
        for (std::size_t top = 0; top < 0x10000; ++top) {
            bucketOfTop[top] = static_cast<std::uint8_t>(bucket);
            while (at < sample.size() && sample[at] <= top) ++at;  // the sample up to this run
            if (bucket + 1 < buckets && at >= (bucket + 1) * perBucket) ++bucket;
        }
        used = buckets;
    }
    const auto bucketOf = [&](std::uint64_t prefix) -> std::size_t {
        return members > 1 ? bucketOfTop[prefix >> 48] : prefix >> 56;
    };
    // Parts of the input, more than members, so members that start late
    // find some left.
    const std::size_t parts = members == 1 ? 1 : std::min<std::size_t>(count, 8 * members);
    std::vector<std::uint32_t> starts(parts * used);
    // Each part counts and moves with counters of its own on the stack:
    // counters side by side in memory would share cache lines between
    // the threads that bump them.
    team.run(parts, [&](std::size_t part) {
        const auto [from, to] = SideBySide::share(part, parts, count);
        std::array<std::uint32_t, 256> mine{};
        for (std::size_t i = from; i < to; ++i) ++mine[bucketOf(prefixOf(i))];
        std::copy(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(used), &starts[part * used]);
    });
    std::vector<std::uint32_t> bounds{0};
    std::uint32_t at = 0;
    for (std::size_t b = 0; b < used; ++b) {
        for (std::size_t part = 0; part < parts; ++part) at += std::exchange(starts[part * used + b], at);
        bounds.push_back(at);
    }
    team.run(parts, [&](std::size_t part) {
        const auto [from, to] = SideBySide::share(part, parts, count);
        std::array<std::uint32_t, 256> mine;
        std::copy(&starts[part * used], &starts[part * used] + used, mine.begin());
        for (std::size_t i = from; i < to; ++i) {
            const std::uint64_t prefix = prefixOf(i);
            scratch[mine[bucketOf(prefix)]++] = {prefix, links[i]};
        }
    });
    team.run(used, [&](std::size_t b) {
        if (bounds[b] == bounds[b + 1]) return;
        radixSort(scratch + bounds[b], items + bounds[b], bounds[b + 1] - bounds[b], members > 1 ? 56 : 48, true);
        settleTies(items + bounds[b], items + bounds[b + 1]);
    });
    team.run(parts, [&](std::size_t part) {
        const auto [from, to] = SideBySide::share(part, parts, count);
        for (std::size_t row = from; row < to; ++row) makeNode(nodes[row], items[row].link, row, count);
    });
    return nodes;
}

NamesList::Nodes NamesList::sortedTree(const std::vector<int>& links, const NameSortHeads* heads,
                                       SideBySide* side) const {
    if (heads) {
        const auto prefixOf = [&](std::size_t i) { return (*heads)[static_cast<std::size_t>(links[i])].first; };
        if (side) return sortedTree(links, prefixOf, heads, *side);
        SideBySide team(teamSizeFor(links.size()));
        return sortedTree(links, prefixOf, heads, team);
    }
    std::vector<std::uint64_t> prefixes(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        textOf_(links[i], scratchText_);
        keyHeadInto(scratchText_, scratchKey_);
        prefixes[i] = keyPrefix(scratchKey_);
    }
    SideBySide alone(1);
    return sortedTree(links, [&](std::size_t i) { return prefixes[i]; }, nullptr, alone);
}

std::vector<int> NamesList::sorted(const std::vector<int>& links) const {
    std::vector<int> out;
    out.reserve(links.size());
    for (const Node& n : sortedTree(links, nullptr)) out.push_back(n.link);
    return out;
}

void NamesList::makeNode(Node& n, int link, std::size_t row, std::size_t count) {
    // A tree of a fixed shape, as balanced as can be: with rows counted
    // from 1, row j = 2^t * odd heads the rows j - 2^t + 1 .. j + 2^t - 1
    // (or up to the last), so each node's children and size follow from
    // its row alone, and all nodes are made in one pass, in parts side by
    // side. A node's priority is in the band of its height, t ones and a
    // zero above random bits, so a later random priority goes above a
    // subtree of s nodes about one time in s, as in a treap built at
    // random.
    const std::size_t j = row + 1;
    const auto t = static_cast<unsigned>(std::countr_zero(j));
    const std::size_t right = std::min((std::size_t{1} << t) - 1, count - j);  // rows in the right subtree
    n.link = link;
    n.size = static_cast<std::uint32_t>((std::size_t{1} << t) + right);
    n.left = t == 0 ? -1 : static_cast<int>(j - (std::size_t{1} << (t - 1)) - 1);
    n.right = right == 0 ? -1 : static_cast<int>(j + std::bit_floor(right) - 1);
    const auto random = static_cast<std::uint32_t>((j * 0x9E3779B97F4A7C15u) >> 32);
    n.priority = ~(~0u >> t) | (random & (~0u >> (t + 1)));
}

void NamesList::build(const std::vector<int>& links) {
    Nodes fresh(links.size());
    SideBySide team(teamSizeFor(links.size()));
    const std::size_t parts = std::min<std::size_t>(links.size(), 8 * team.threads());
    team.run(parts, [&](std::size_t part) {
        const auto [from, to] = SideBySide::share(part, parts, links.size());
        for (std::size_t row = from; row < to; ++row) makeNode(fresh[row], links[row], row, links.size());
    });
    nodes_.swap(fresh);
    free_.clear();
    root_ = links.empty() ? -1 : static_cast<int>(std::bit_floor(links.size())) - 1;
}

void NamesList::assign(const std::vector<int>& links, const NameSortHeads* heads, SideBySide* side) {
    Nodes fresh = sortedTree(links, heads, side);
    if (observer_) observer_->beforeReset();
    nodes_.swap(fresh);
    free_.clear();
    root_ = links.empty() ? -1 : static_cast<int>(std::bit_floor(links.size())) - 1;
    if (observer_) observer_->afterReset();
}

void NamesList::adopt(NamesList&& other) {
    if (observer_) observer_->beforeReset();
    nodes_ = std::move(other.nodes_);
    free_ = std::move(other.free_);
    root_ = std::exchange(other.root_, -1);
    random_ = other.random_;
    if (observer_) observer_->afterReset();
}

void NamesList::add(const std::vector<int>& links) {
    if (links.empty()) return;
    const std::vector<int> fresh = sorted(links), old = this->links();
    std::vector<int> merged;
    merged.reserve(old.size() + fresh.size());
    // Each new item goes after the old items equal to it.
    std::string freshKey;
    std::size_t o = 0;
    for (int link : fresh) {
        freshKey = keyOfLink(link);
        while (o < old.size() && keyOfLink(old[o]) <= freshKey) merged.push_back(old[o++]);
        merged.push_back(link);
    }
    merged.insert(merged.end(), old.begin() + static_cast<std::ptrdiff_t>(o), old.end());
    if (observer_) observer_->beforeReset();
    build(merged);
    if (observer_) observer_->afterReset();
}

void NamesList::relink(const std::vector<int>& newIndexOf) {
    for (Node& n : nodes_)
        if (n.link >= 0) n.link = newIndexOf[static_cast<std::size_t>(n.link)];
    if (observer_) observer_->linksChanged();
}

int NamesList::findPrefix(std::string_view typed) const {
    std::size_t primaryLength = 0;
    std::string key;
    sortKeyInto(typed, key, &primaryLength);
    const std::string_view primary(key.data(), primaryLength);
    const std::string_view secondary = std::string_view(key).substr(primaryLength + 1);

    // Items that match without regard to accents stand together in the
    // list, from the first whose key is not below `primary`; the matches
    // (which regard accents) are among them. They are walked in order (the
    // path holds the nodes still to come, the next on top), and of each
    // item only as much of its key is worked out as the comparison needs.
    std::vector<int> path;
    int row = 0;
    for (int n = root_; n >= 0;) {
        if (std::string_view(keyOfLink(node(n).link)) < primary) {
            row += static_cast<int>(sizeOf(node(n).left)) + 1;
            n = node(n).right;
        } else {
            path.push_back(n);
            n = node(n).left;
        }
    }
    bool firstMatches = false;
    for (; !path.empty(); ++row) {
        const int n = path.back();
        path.pop_back();
        for (int next = node(n).right; next >= 0; next = node(next).left) path.push_back(next);
        textOf_(node(n).link, scratchText_);
        scratchKey_.clear();
        appendKeyPart(scratchKey_, scratchText_, true, primary.size());
        if (!startsWith(scratchKey_, primary)) break;
        scratchKey_.clear();
        appendKeyPart(scratchKey_, scratchText_, false, secondary.size());
        if (!startsWith(scratchKey_, secondary)) continue;
        if (row == 0) {
            firstMatches = true;  // the first item comes last in the search
            continue;
        }
        return row;
    }
    return firstMatches ? 0 : -1;
}
