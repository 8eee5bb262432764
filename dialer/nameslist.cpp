#include "nameslist.h"

#include "cores.h"
#include "cp1252.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <thread>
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

// A in the bytes of `w` that are plain ASCII (1..7F), the high bit set.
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
// bytes as the top bytes of a number, and how many there are.
struct TwoByteLetters {
    std::array<std::uint64_t, 0x80> primary, secondary;
    std::array<std::uint8_t, 0x80> primaryLength;
};

const TwoByteLetters& twoByteLetters() {
    static const TwoByteLetters letters = [] {
        TwoByteLetters t{};
        const auto bytesOf = [](char32_t cp, std::uint8_t& length) {
            std::string utf8;
            appendUtf8(utf8, cp);
            length = static_cast<std::uint8_t>(utf8.size());
            std::uint64_t top = 0;
            for (std::size_t i = 0; i < utf8.size(); ++i) top |= std::uint64_t{static_cast<unsigned char>(utf8[i])} << (56 - 8 * i);
            return top;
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

__extension__ typedef unsigned __int128 Uint128;  // GCC's and Clang's

// The first sixteen bytes of a key being made, as one number (the first
// byte highest), and how many bytes were made (which may be more).
struct HeadBytes {
    Uint128 bytes = 0;
    std::size_t count = 0;
    // Appends the `n` top bytes of `top` (the rest of it zeros).
    void append(std::uint64_t top, std::size_t n) {
        if (count < 16) bytes |= (static_cast<Uint128>(top) << 64) >> (8 * count);
        count += n;
    }
};

// The head of the key of `last` + " " + `first` when the text (as far as
// the head needs it) is ASCII without NUL and two-byte letters below
// U+0100, as nearly every name is; false for anything else. Both parts of
// the key are made side by side, up to eight ASCII bytes at a time, in
// registers: the secondary part has as many bytes as the text, the primary
// fewer where accents fall away.
bool latinHeadOf(std::string_view last, std::string_view first, NameSortHead& head) {
    const TwoByteLetters& letters = twoByteLetters();
    HeadBytes primary, secondary;
    const auto add = [&](std::string_view text) {
        for (std::size_t at = 0; at < text.size() && primary.count < 16;) {
            const std::uint64_t w = littleWord(text.data() + at, text.size() - at);
            const std::uint64_t others = ~plainBytes(w) & (0x80 * kEveryByte);  // zeros past the text among them
            const std::size_t run = others ? static_cast<std::size_t>(std::countr_zero(others)) / 8 : 8;
            const std::uint64_t top = __builtin_bswap64(lowerPlain(w)) & (run == 8 ? ~0ull : ~(~0ull >> (8 * run)));
            primary.append(top, run);
            secondary.append(top, run);
            at += run;
            if (run == 8 || at >= text.size()) continue;
            const auto lead = static_cast<unsigned char>(text[at]);
            if ((lead != 0xC2 && lead != 0xC3) || at + 1 >= text.size() || (text[at + 1] & 0xC0) != 0x80) return false;
            const std::size_t cp = ((lead & 1u) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);  // less 0x80
            primary.append(letters.primary[cp], letters.primaryLength[cp]);
            secondary.append(letters.secondary[cp], 2);
            at += 2;
        }
        return true;
    };
    if (!add(last)) return false;
    primary.append(std::uint64_t{' '} << 56, 1);
    secondary.append(std::uint64_t{' '} << 56, 1);
    if (!add(first)) return false;
    // Short of sixteen: primary + NUL + the secondary's start.
    Uint128 bytes = primary.bytes;
    if (primary.count < 15) bytes |= secondary.bytes >> (8 * (primary.count + 1));
    head = {static_cast<std::uint64_t>(bytes >> 64), static_cast<std::uint64_t>(bytes)};
    return true;
}

}  // namespace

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
    Node fresh;
    fresh.link = link;
    fresh.priority = nextPriority();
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
// place in the input, which orders items with the same number.
struct SortItem {
    std::uint64_t prefix;
    std::uint32_t order;
};

// A stable sort by prefix (so ties keep their input order: the order
// (prefix, order) gives), a byte at a time from the lowest, skipping the
// bytes all items share.
void radixSort(SortItem* items, std::size_t count, SortItem* scratch) {
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t b = 0; b < 8; ++b) ++counts[b][(items[i].prefix >> (8 * b)) & 0xFF];
    SortItem* from = items;
    SortItem* to = scratch;
    for (std::size_t b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& c = counts[b];
        if (c[(from[0].prefix >> (8 * b)) & 0xFF] == count) continue;  // every item has this byte
        std::uint32_t at = 0;
        for (std::uint32_t& n : c) at += std::exchange(n, at);
        for (std::size_t i = 0; i < count; ++i) to[c[(from[i].prefix >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items) std::copy(from, from + count, items);
}

// Sorts by (prefix, order); a big list in parts side by side on the cores
// this program may use, then merged.
void sortItems(std::vector<SortItem>& items) {
    if (items.empty()) return;
    const auto less = [](const SortItem& a, const SortItem& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.order < b.order;
    };
    constexpr std::size_t kBig = 65536, kMostParts = 8;
    std::vector<SortItem> scratch(items.size());
    std::size_t parts = std::min(kMostParts, usableCores());
    if (items.size() < kBig || parts < 2) {
        radixSort(items.data(), items.size(), scratch.data());
        return;
    }
    const auto at = [&](std::size_t part) { return items.size() * part / parts; };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back([&, part] { radixSort(&items[at(part)], at(part + 1) - at(part), &scratch[at(part)]); });
    radixSort(items.data(), at(1), scratch.data());
    for (std::thread& helper : helpers) helper.join();
    // Neighbouring sorted runs merged pairwise, side by side, until one is left.
    std::vector<std::size_t> bounds;
    for (std::size_t part = 0; part <= parts; ++part) bounds.push_back(at(part));
    SortItem* from = items.data();
    SortItem* to = scratch.data();
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        helpers.clear();
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const std::size_t a = bounds[r], m = bounds[r + 1], e = r + 2 < bounds.size() ? bounds[r + 2] : m;
            helpers.emplace_back([=] { std::merge(from + a, from + m, from + m, from + e, to + a, less); });
            merged.push_back(e);
        }
        for (std::thread& helper : helpers) helper.join();
        bounds = std::move(merged);
        std::swap(from, to);
    }
    if (from != items.data()) std::copy(from, from + items.size(), items.data());
}

}  // namespace

std::vector<int> NamesList::sorted(const std::vector<int>& links, const std::vector<NameSortHead>* heads) const {
    // The items sort first by the number made of their key's first eight
    // bytes, which settles most of them; runs that share it sort by the
    // next eight (when known), and only runs that share those too compare
    // whole keys.
    std::vector<SortItem> items;
    items.reserve(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (heads) {
            items.push_back({(*heads)[static_cast<std::size_t>(links[i])].first, static_cast<std::uint32_t>(i)});
            continue;
        }
        textOf_(links[i], scratchText_);
        keyHeadInto(scratchText_, scratchKey_);
        items.push_back({keyPrefix(scratchKey_), static_cast<std::uint32_t>(i)});
    }
    sortItems(items);
    using Items = std::vector<SortItem>::iterator;
    const auto sharedRun = [](Items from, Items end) {
        auto next = from + 1;
        while (next != end && next->prefix == from->prefix) ++next;
        return next;
    };
    // Puts the items of [begin, end) that share a prefix in key order (ties
    // in input order). Its own buffers: parts of the list go side by side.
    const auto settleTies = [&](Items begin, Items end) {
        std::string text, key, keys;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> at;  // key's place in `keys`, item's order
        const auto byWholeKeys = [&](Items from, Items to) {
            keys.clear();
            at.clear();
            std::vector<std::uint32_t> ends;
            for (auto i = from; i != to; ++i) {
                textOf_(links[i->order], text);
                sortKeyInto(text, key, nullptr);
                at.emplace_back(static_cast<std::uint32_t>(keys.size()), i->order);
                keys += key;
                ends.push_back(static_cast<std::uint32_t>(keys.size()));
            }
            std::vector<std::uint32_t> index(at.size());
            std::iota(index.begin(), index.end(), 0u);
            const auto keyOf = [&](std::uint32_t k) {
                return std::string_view(keys).substr(at[k].first, ends[k] - at[k].first);
            };
            std::stable_sort(index.begin(), index.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
            for (std::size_t i = 0; i < index.size(); ++i) from[static_cast<std::ptrdiff_t>(i)].order = at[index[i]].second;
        };
        for (auto from = begin; from != end;) {
            const auto to = sharedRun(from, end);
            if (to - from > 1 && heads) {
                for (auto i = from; i != to; ++i) i->prefix = (*heads)[static_cast<std::size_t>(links[i->order])].second;
                std::sort(from, to, [](const SortItem& a, const SortItem& b) {
                    return a.prefix != b.prefix ? a.prefix < b.prefix : a.order < b.order;
                });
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
    // A big list in parts that end where a prefix changes.
    constexpr std::size_t kBig = 65536, kMostParts = 8;
    const std::size_t parts = items.size() < kBig ? 1 : std::min(kMostParts, usableCores());
    std::vector<Items> bounds{items.begin()};
    for (std::size_t part = 1; part < parts; ++part) {
        auto cut = std::max(bounds.back(), items.begin() + static_cast<std::ptrdiff_t>(items.size() * part / parts));
        while (cut != items.begin() && cut != items.end() && cut != bounds.back() && (cut - 1)->prefix == cut->prefix) ++cut;
        bounds.push_back(cut);
    }
    bounds.push_back(items.end());
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part + 1 < bounds.size(); ++part)
        if (bounds[part] != bounds[part + 1]) helpers.emplace_back(settleTies, bounds[part], bounds[part + 1]);
    settleTies(bounds[0], bounds[1]);
    for (std::thread& helper : helpers) helper.join();
    std::vector<int> out;
    out.reserve(items.size());
    for (const SortItem& item : items) out.push_back(links[item.order]);
    return out;
}

std::uint32_t NamesList::sizeTree(int n) {
    if (n < 0) return 0;
    node(n).size = 1 + sizeTree(node(n).left) + sizeTree(node(n).right);
    return node(n).size;
}

void NamesList::build(const std::vector<int>& links) {
    nodes_.clear();
    free_.clear();
    nodes_.reserve(links.size());
    // A treap of items already in order: each new item is the rightmost,
    // so it hangs below the right spine where its priority fits (a
    // Cartesian tree, built in one pass).
    std::vector<int> spine;
    for (int link : links) {
        const int n = newNode(link);
        int last = -1;
        while (!spine.empty() && node(spine.back()).priority < node(n).priority) {
            last = spine.back();
            spine.pop_back();
        }
        node(n).left = last;
        if (!spine.empty()) node(spine.back()).right = n;
        spine.push_back(n);
    }
    root_ = spine.empty() ? -1 : spine.front();
    sizeTree(root_);
}

void NamesList::assign(const std::vector<int>& links, const std::vector<NameSortHead>* heads) {
    std::vector<int> order = sorted(links, heads);
    if (observer_) observer_->beforeReset();
    build(order);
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
