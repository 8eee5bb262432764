// The order both programs' printouts sort into: for each position i from the
// first, for each j after it, the items at i and j change places when key i
// is greater than key j. Equal keys end where that loop puts them (it is not
// a stable sort), and stored files keep that order, so it is reproduced
// exactly rather than replaced by a library sort.
//
// exchangeOrder(keys)[n] is the old index of the item that ends at n. The
// keys are ranked once, so the quadratic loop compares integers only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

template <class Key>
std::vector<int> exchangeOrder(const std::vector<Key>& keys) {
    const std::size_t n = keys.size();
    std::vector<int> byKey(n);
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    std::vector<int> rank(n);
    int r = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && keys[static_cast<std::size_t>(byKey[k - 1])] < keys[static_cast<std::size_t>(byKey[k])]) ++r;
        rank[static_cast<std::size_t>(byKey[k])] = r;
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        int least = rank[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            if (least > rank[j]) {
                std::swap(rank[i], rank[j]);
                std::swap(order[i], order[j]);
                least = rank[i];
            }
        }
    }
    return order;
}
