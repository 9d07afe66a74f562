#include "listing/PairSort.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::vector<std::size_t> StableOrder(const PairList& pairs) {
    std::vector<std::size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return CompareKeys(pairs[a].key, pairs[b].key) < 0;
    });
    return order;
}

/// Puts the pairs `order[0]` to `order[placed - 1]` in front, in that order, followed by all
/// other pairs in the order they had.
void Arrange(PairList& pairs, const std::vector<std::size_t>& order, std::size_t placed) {
    PairList arranged;
    arranged.reserve(pairs.size());
    for (std::size_t i = 0; i < placed; ++i) {
        arranged.push_back(pairs[order[i]]);
    }
    if (placed < pairs.size()) {
        std::vector<bool> taken(pairs.size());
        for (std::size_t i = 0; i < placed; ++i) {
            taken[order[i]] = true;
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (!taken[i]) {
                arranged.push_back(pairs[i]);
            }
        }
    }
    pairs = std::move(arranged);
}

}  // namespace

int CompareKeys(const SortKey& a, const SortKey& b) {
    std::string_view restA = a.head;
    std::string_view restB = b.head;
    bool inTailA = false;
    bool inTailB = false;
    for (;;) {
        if (restA.empty() && !inTailA) {
            restA = a.tail;
            inTailA = true;
            continue;
        }
        if (restB.empty() && !inTailB) {
            restB = b.tail;
            inTailB = true;
            continue;
        }
        if (restA.empty() || restB.empty()) {
            return restA.empty() ? (restB.empty() ? 0 : -1) : 1;
        }
        const std::size_t n = std::min(restA.size(), restB.size());
        // The files of one folder share the bytes of its path, so equal keys often are the
        // same bytes.
        if (restA.data() != restB.data()) {
            if (const int c = std::memcmp(restA.data(), restB.data(), n); c != 0) {
                return c;
            }
        }
        restA.remove_prefix(n);
        restB.remove_prefix(n);
    }
}

void SortPairs(PairList& pairs) {
    if (pairs.size() > 1) {
        Arrange(pairs, StableOrder(pairs), pairs.size());
    }
}

bool SortFileSort(PairList& pairs, PassMode mode, const std::uint8_t& continueFlag,
                  SortObserver& observer) {
    if (mode == PassMode::Counter) {
        observer.CounterStarted();
    }
    if (pairs.size() < 2 || continueFlag == 0) {
        return continueFlag != 0;
    }
    // The order is known after one sort; the passes only mark its pairs as placed, keeping one
    // pause point per pair.
    const std::vector<std::size_t> order = StableOrder(pairs);
    std::size_t placed = 0;
    while (placed < pairs.size() && continueFlag != 0) {
        ++placed;
        observer.PassEnded(mode, static_cast<std::int32_t>(placed));
    }
    Arrange(pairs, order, placed);
    return continueFlag != 0;
}

std::string CounterStartText() {
    return "終了行.....         ";
}

std::string CounterText(std::int32_t pass) {
    return "終了行.....  " + IntToStr(pass);
}

}  // namespace qelm
