// The names list: one item per live entry of the book, kept sorted the way
// a sorted list box sorts, each item linked to its entry's index.
//
// Items sort by their text without regard to case or accents ("ávila" sits
// with "Avila"), then with regard to accents, then in the order they were
// added (an item goes after the items that compare equal to it).
//
// The list holds only the links, in a tree that counts its rows (a treap),
// so a row, a sorted insert and a removal each cost O(log n) however big
// the book; an item's text is asked of its owner (the book) when needed.
//
// An observer (the window's list model) hears of every change before and
// after it happens, so it can keep a view in step without copying the list.
#pragma once

#include "cores.h"
#include "largepages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// See NameSortHeadOf.
struct NameSortHead {
    std::uint64_t first = 0, second = 0;  // key bytes 0..7 and 8..15
};
// The heads of a list's items, indexed by link (a big list's in large pages).
using NameSortHeads = std::vector<NameSortHead, LargePageAllocator<NameSortHead, true>>;

class NamesListObserver {
public:
    virtual ~NamesListObserver() = default;
    virtual void beforeInsert(int row) = 0;
    virtual void afterInsert() = 0;
    virtual void beforeRemove(int row) = 0;
    virtual void afterRemove() = 0;
    // The whole list changes (loading a book, clearing it).
    virtual void beforeReset() = 0;
    virtual void afterReset() = 0;
    // Links changed but the texts and rows did not (the book was reordered).
    virtual void linksChanged() {}
};

class NamesList {
public:
    // Writes the text of the item linked to `link` into `out`.
    using TextOf = std::function<void(int link, std::string& out)>;

    explicit NamesList(TextOf textOf = {}) : textOf_(std::move(textOf)) {}
    void setTextOf(TextOf textOf) { textOf_ = std::move(textOf); }

    int size() const { return root_ < 0 ? 0 : static_cast<int>(nodes_[static_cast<std::size_t>(root_)].size); }
    bool empty() const { return root_ < 0; }
    std::string text(int row) const;
    int link(int row) const { return node(select(row)).link; }
    // Row of the item linked to `link`, or -1.
    int rowOfLink(int link) const;
    // Every link, row by row.
    std::vector<int> links() const;

    // The row an item with this text would be inserted at.
    int rowFor(std::string_view text) const;
    // Inserts the item in sorted place; returns the row.
    int insert(int link);
    void removeRow(int row);
    void clear() { assign({}); }
    // Replaces the whole list by these items, given in the order they were
    // added (sorted here at once: much faster than inserting one by one).
    // `heads`, when given, holds NameSortHeadOf each link's text (indexed
    // by link), worked out while the texts were at hand: a big book's
    // entries are no longer in the processor's cache when the list is
    // sorted, and most items are placed by their key's head alone.
    // `side`, when given, lends its threads (a big book's load has them
    // at hand).
    void assign(const std::vector<int>& links, const NameSortHeads* heads = nullptr,
                SideBySide* side = nullptr);
    // Adds these items (in the order given) as inserting them one by one
    // would, at the cost of one pass over the list.
    void add(const std::vector<int>& links);
    // Takes the items of `other` (a list of the same texts: a book read
    // elsewhere); this list keeps its own text source and observer.
    void adopt(NamesList&& other);
    // Maps every link through `newIndexOf` (old index -> new index).
    void relink(const std::vector<int>& newIndexOf);

    // Find as you type: the row of the first item whose text begins with
    // `typed` without regard to case, searching from the second item to the
    // end and then the first item; -1 when none matches. An empty text
    // matches every item.
    int findPrefix(std::string_view typed) const;

    void setObserver(NamesListObserver* observer) { observer_ = observer; }

private:
    struct Node {
        int link;
        std::uint32_t size;  // nodes in this subtree
        int left, right;
        std::uint32_t priority;  // above both children's
    };
    // New nodes are left unset: a big list's nodes are each made once,
    // side by side, not zeroed first; a big list's in large pages.
    using Nodes = std::vector<Node, LargePageAllocator<Node, true>>;
    const Node& node(int n) const { return nodes_[static_cast<std::size_t>(n)]; }
    Node& node(int n) { return nodes_[static_cast<std::size_t>(n)]; }
    std::uint32_t sizeOf(int n) const { return n < 0 ? 0 : node(n).size; }
    void update(int n) { node(n).size = 1 + sizeOf(node(n).left) + sizeOf(node(n).right); }
    int select(int row) const;
    void split(int tree, std::uint32_t count, int& first, int& rest);
    int merge(int a, int b);
    int newNode(int link);
    std::uint32_t nextPriority();
    // Row `row` of a tree of `count` rows made at once, in a shape fixed by
    // the rows alone.
    static void makeNode(Node& n, int link, std::size_t row, std::size_t count);
    // The tree of these links, in this row order.
    void build(const std::vector<int>& links);
    // The tree of `links` sorted (ties in the order given), made apart
    // from this list's; `prefixOf(i)` is the number made of links[i]'s
    // key's first eight bytes.
    Nodes sortedTree(const std::vector<int>& links, const NameSortHeads* heads,
                     SideBySide* side = nullptr) const;
    template <typename PrefixOf>
    Nodes sortedTree(const std::vector<int>& links, PrefixOf prefixOf, const NameSortHeads* heads,
                     SideBySide& team) const;

    // The sort key of the item linked to `link` (into a scratch buffer).
    const std::string& keyOfLink(int link, std::size_t* primaryLength = nullptr) const;
    // Rows of the items whose key sorts before `key` (or with it, when
    // `orEqual`).
    int rowsBefore(std::string_view key, bool orEqual) const;
    // The given links in sorted order, ties in the order given.
    std::vector<int> sorted(const std::vector<int>& links) const;

    TextOf textOf_;
    Nodes nodes_;
    std::vector<int> free_;  // nodes of removed items, reused
    int root_ = -1;
    std::uint32_t random_ = 0x9E3779B9u;
    NamesListObserver* observer_ = nullptr;
    mutable std::string scratchText_, scratchKey_;
};

// The list's order for other sorted lists of names (printing sorts by last
// name with it): texts sort as their keys do, byte by byte.
std::string NameSortKey(std::string_view text);
// The first sixteen bytes of the key of the list text `last` + " " +
// `first` (zeros past a shorter key) as two numbers that sort as they do:
// two texts whose heads differ sort as their heads do.
NameSortHead NameSortHeadOf(std::string_view last, std::string_view first);
// The same for the two names as the book file holds them (Windows-1252).
NameSortHead NameSortHeadOfWindows1252(std::string_view last, std::string_view first);
// Negative, zero or positive, as `a` sorts before, with or after `b`.
int CompareNames(std::string_view a, std::string_view b);

